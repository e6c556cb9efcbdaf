/*
 * Creates the journal page, puts it on the bookkeeping page, and adds the menu commands only when
 * ledger windows are given. Its settings and first load wait for workingFaceOpening.
 */
#include "JournalPage.h"

#include "JournalActions.h"
#include "LedgerPages.h"
#include "reports/forms/uFinaLog.h"
#include "uBookkeepingPage.h"
#include "WindowEnv.h"
#include "uMain.h"

namespace tavenor::app {

reports::TFinaLogPage* installJournalPage(TfrmMain& window, TDM& dm, const LedgerWindows* ledger) {
    auto* journal = new reports::TFinaLogPage(journalEnvOf(window, dm));
    TBookkeepingPage::of(window)->setJournal(journal);
    // TJournalActions makes itself a child of the journal, so no pointer to it needs to be kept.
    if (ledger)
        new TJournalActions(window, dm, journal, ledger->entry, ledger->speciBusi);

    QObject::connect(&window, &TfrmMain::workingFaceOpening, journal,
                     [journal, &dm] {
                         // The settings file exists only after the start stages.
                         journal->setSettings(dm.settings());
                         // Loading runs after the settings are set, so the first query uses them.
                         journal->openAfterLogin();
                     });
    return journal;
}

} // namespace tavenor::app
