#pragma once
// The one account dialog (TFinaInfoEditForm) serves two kinds of asker: an accounts page docks
// it beside its list ("增加"/"修改"), and the account picker's "增加…账户" opens it as a tool
// window over the window that owns the picker (an entry dialog). Where a saved account goes
// depends on who asked.
//
// State:
//   `asker_`, who has the dialog now:
//     Nobody  — nobody asked yet, or the dialog was saved or cancelled;
//     Page    — an accounts page docked it (the pages list again through the change hub);
//     Picker  — the picker asked; after a save of a new account the picker opens again on it.
//   `savedAsker_`, who had it at the last save, until the handler of the save (queued, so it
//   runs once the dialog has gone) takes it with takeSavedAsker().
// A page that docks the dialog while the picker had it takes it over (the dialog is in one
// place only), so the picker is not reopened for an account added on a page.

#include <QObject>
#include <QPointer>
#include <utility>

namespace tavenor::ledger {
class TFinaInfoEditForm;
class TFinaInfoSelectForm;
} // namespace tavenor::ledger

namespace tavenor::app {

class AccountEditorRoute : public QObject {
    Q_OBJECT
public:
    enum class Asker { Nobody, Page, Picker };

    AccountEditorRoute(ledger::TFinaInfoEditForm* editor, ledger::TFinaInfoSelectForm* picker,
                       QObject* parent);
    Asker asker() const { return asker_; }
    // Who had the dialog at its last save, once.
    Asker takeSavedAsker() { return std::exchange(savedAsker_, Asker::Nobody); }

protected:
    // Follows the dialog between parents: docked in a page means the page has it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openForPicker(int finaTypeId);

    QPointer<ledger::TFinaInfoEditForm> editor_;
    QPointer<ledger::TFinaInfoSelectForm> picker_;
    Asker asker_ = Asker::Nobody;
    Asker savedAsker_ = Asker::Nobody;
};

} // namespace tavenor::app
