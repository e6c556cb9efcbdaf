/*
 * Builds the two entry forms, business and simple, docks both in the bookkeeping page, and routes
 * each opening to one of them. current() picks a form by the entry mode kept in the pick lists.
 * New receipts and payments come from the FinaLogGetAction and FinaLogPayAction items, and edits
 * come from the FinaLogEditAction action. A form's mode-switch request is posted to the window as
 * FinaInputChange; switchInputMode then flips the mode and reopens the same kind of work.
 */
#include "EntryPages.h"

#include "app/MainMessages.h"
#include "app/uDataModule.h"
#include "ledger/forms/uFinaBatch.h"
#include "ledger/forms/uFinaBatchSimple.h"
#include "organizer/DateCn.h"
#include "store/forms/DockHost.h"
#include "uBookkeepingPage.h"
#include "WindowEnv.h"
#include "uMain.h"

#include <QAction>

namespace tavenor::app {

EntryWindows::EntryWindows(TfrmMain& window, TDM& dm, ledger::TFinaItemSelectForm* itemPicker)
    : QObject(&window), window_(window), dm_(dm) {
    setObjectName(QStringLiteral("entryWindows"));
    const ledger::TLedgerEnv env = ledgerEnvOf(window, dm);
    // The simple window shows the Chinese-calendar date of the chosen day.
    ledger::TFinaEntryForm::setLunarText(&organizer::lunarDateText);
    page_ = TBookkeepingPage::of(window);
    business_ = new ledger::TFinaBatchForm(env, window.prompts());
    simple_ = new ledger::TFinaBatchSimpleForm(env, window.prompts());
    for (ledger::TFinaEntryForm* form : {static_cast<ledger::TFinaEntryForm*>(business_),
                                         static_cast<ledger::TFinaEntryForm*>(simple_)}) {
        // Both forms share one item picker and live in the same dock.
        form->setItemPicker(itemPicker);
        page_->dock()->dock(form);
        connect(form, &ledger::TFinaEntryForm::modeSwitchRequested, &window,
                [&window](int entryMode, int batchNo) {
                    postMainMessage(&window, MainMessage::FinaInputChange, entryMode, batchNo);
                });
    }

    // The factory returns null so that no page of its own is made; the item only opens a form.
    window.setItemPage(QStringLiteral("FinaLogGetAction"), [this](QWidget*) -> TBasePage* {
        openNew(ledger::kFinaGetKind);
        return nullptr; // the bookkeeping page is shown instead
    });
    window.setItemPage(QStringLiteral("FinaLogPayAction"), [this](QWidget*) -> TBasePage* {
        openNew(ledger::kFinaPayKind);
        return nullptr;
    });
    // The journal hands the batch in the action's data and triggers it.
    auto* edit = new QAction(QStringLiteral("修改"), &window);
    edit->setObjectName(QStringLiteral("FinaLogEditAction"));
    // The batch number is read from the action's data at trigger time, so the journal sets it just
    // before triggering.
    connect(edit, &QAction::triggered, this, [this, edit] { editBatch(edit->data().toInt()); });
    window.addAction(edit);

    window.setMessageHandler(MainMessage::FinaInputChange, [this](const MainMessageEvent& e) {
        switchInputMode(int(e.wParam), int(e.lParam));
    });
}

ledger::TFinaEntryForm* EntryWindows::current() const {
    if (dm_.pickLists().entryMode() == ledger::kSimpleInput)
        return simple_;
    return business_;
}

void EntryWindows::openNew(int kind) {
    ledger::TFinaEntryForm* form = current();
    page_->openDocked(form, [form, kind] { return form->openNew(kind); });
}

bool EntryWindows::editBatch(int batchNo) {
    // editDialogFor chooses, from the batch and the current mode, which kind of form edits this
    // batch.
    const int mode = ledger::editDialogFor(dm_.conn(), batchNo, dm_.pickLists().entryMode());
    ledger::TFinaEntryForm* form =
        mode == ledger::kSimpleInput ? static_cast<ledger::TFinaEntryForm*>(simple_) : business_;
    return page_->openDocked(form, [form, batchNo] { return form->openBatch(batchNo); });
}

void EntryWindows::switchInputMode(int entryMode, int batchNo) {
    // The mode flips: simple becomes business, and anything else becomes simple. The flip is
    // stored before reopening, so current() picks the other form.
    const int mode = dm_.pickLists().entryMode() == ledger::kSimpleInput ? ledger::kBusinessInput
                                                                         : ledger::kSimpleInput;
    dm_.pickLists().setEntryMode(mode);
    // An entryMode of 0 reopens a new receipt and 1 a new payment. Any other value edits batchNo
    // through editBatch under the flipped mode.
    switch (entryMode) {
    case 0: openNew(ledger::kFinaGetKind); break;
    case 1: openNew(ledger::kFinaPayKind); break;
    default: editBatch(batchNo); break;
    }
}

EntryWindows* installEntryWindows(TfrmMain& window, TDM& dm,
                                  ledger::TFinaItemSelectForm* itemPicker) {
    // The object is parented to the window, which owns it.
    return new EntryWindows(window, dm, itemPicker);
}

} // namespace tavenor::app
