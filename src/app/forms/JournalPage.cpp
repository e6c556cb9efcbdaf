#include "JournalPage.h"

#include "JournalActions.h"
#include "LedgerPages.h"
#include "reports/forms/uFinaLog.h"
#include "uBookkeepingPage.h"
#include "uMain.h"

namespace tavenor::app {

reports::TFinaLogPage* installJournalPage(TfrmMain& window, TDM& dm, const LedgerWindows* ledger) {
    auto* journal = new reports::TFinaLogPage(
        reports::TJournalEnv{dm.conn(), dm.ledgerDicts, dm.settings(), window.prompts(), &dm.closing});
    TBookkeepingPage::of(window)->setJournal(journal);
    if (ledger)
        new TJournalActions(window, dm, journal, ledger->entry, ledger->speciBusi);

    QObject::connect(&window, &TfrmMain::workingFaceOpening, journal,
                     [journal, &dm] {
                         // The settings file exists only after the start stages.
                         journal->setSettings(dm.settings());
                         journal->openAfterLogin();
                     });
    window.setMessageHandler(MainMessage::RefreshFinaBatch, [journal, &dm](const MainMessageEvent&) {
        if (dm.loggedIn)
            journal->refresh();
    });
    window.addMessageHandler(MainMessage::RefreshFinaInfo,
                             [journal](const MainMessageEvent&) { journal->markRebuild(); });
    return journal;
}

} // namespace tavenor::app
