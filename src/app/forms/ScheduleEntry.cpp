/*
 * Builds the schedule editor and list once, docks both in the bookkeeping page's dock host and
 * switches between them. Opening the editor from the list shows the editor, a save brings the list
 * back, and a cancel hides every docked window.
 */
#include "ScheduleEntry.h"

#include "app/uDataModule.h"
#include "ledger/forms/uFinaTimer.h"
#include "ledger/forms/uFinaTimerEdit.h"
#include "store/forms/DockHost.h"
#include "uBookkeepingPage.h"
#include "WindowEnv.h"
#include "uMain.h"

namespace tavenor::app {

TScheduleEntry::TScheduleEntry(TfrmMain& window, TDM& dm, ledger::TFinaInfoSelectForm* accounts,
                               ledger::TFinaItemSelectForm* items)
    : QObject(&window) {
    const ledger::TLedgerEnv env = ledgerEnvOf(window, dm);
    page_ = TBookkeepingPage::of(window);
    // The editor is made first because the list is built with a reference to it.
    editor_ = new ledger::TFinaTimerEditForm(env, window.prompts());
    editor_->setPickers(accounts, items);
    list_ = new ledger::TFinaTimerForm(env, window.prompts(), *editor_);
    page_->dock()->dock(list_);
    page_->dock()->dock(editor_);

    connect(list_, &ledger::TFinaTimerForm::editorOpened, this,
            [this] { page_->dock()->showDocked(editor_); });
    // The list has requeried itself on the save; it comes back in the editor's place.
    connect(editor_, &ledger::TFinaTimerEditForm::saved, this,
            [this] { page_->dock()->showDocked(list_); });
    connect(editor_, &ledger::TFinaTimerEditForm::cancelled, page_->dock(), &store::TDockHost::hideAll);

    // Each click on the item runs open(), so the list is requeried every time it is chosen.
    window.setItemPage(QStringLiteral("FinaLogTimerAction"), [this](QWidget*) -> TBasePage* {
        open();
        return nullptr; // the 记账 page shows it
    });
}

void TScheduleEntry::open() {
    // The list is requeried on every opening, not only on the first.
    page_->openDocked(list_, [this] {
        list_->refreshList();
        return true;
    });
}

} // namespace tavenor::app
