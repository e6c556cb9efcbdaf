#pragma once
// Plugs the income and expense windows into the main window: the 记账 page with its dock for
// entry windows, the actions FinaLogGetAction ("收入"), FinaLogPayAction ("支出") and
// FinaLogEditAction ("修改", on an income or expense batch), message 1225 (switch between
// the simple and the business window, reopening the same entry). What a save changed reaches
// the views through the data module's change hub.
//
// The input mode (1 business, 2 simple) lives in the pick-list FinaInputType, so the last mode
// used is kept from one run to the next.

#include <QObject>

namespace tavenor::ledger {
class TFinaBatchForm;
class TFinaBatchSimpleForm;
class TFinaEntryForm;
class TFinaItemSelectForm;
} // namespace tavenor::ledger

namespace tavenor::app {

class TBookkeepingPage;
class TDM;
class TfrmMain;

class EntryWindows : public QObject {
    Q_OBJECT
public:
    EntryWindows(TfrmMain& window, TDM& dm, ledger::TFinaItemSelectForm* itemPicker);

    TBookkeepingPage* page() const { return page_; }
    ledger::TFinaBatchForm* business() const { return business_; }
    ledger::TFinaBatchSimpleForm* simple() const { return simple_; }
    // The window of the current input mode.
    ledger::TFinaEntryForm* current() const;

    // The three actions: a new income (kind 1) or expense (kind 2) in the window of the current
    // input mode; an edit of an income or expense batch in the window its lines allow.
    void openNew(int kind);
    bool editBatch(int batchNo);

private:
    void switchInputMode(int entryMode, int batchNo);

    TfrmMain& window_;
    TDM& dm_;
    TBookkeepingPage* page_;
    ledger::TFinaBatchForm* business_;
    ledger::TFinaBatchSimpleForm* simple_;
};

// Made once, after the ledger pages (it uses their item picker); lives with the main window.
EntryWindows* installEntryWindows(TfrmMain& window, TDM& dm,
                                  ledger::TFinaItemSelectForm* itemPicker);

} // namespace tavenor::app
