#pragma once
// The entry points of special businesses in the main window. The side bar of the 记账 page
// offers "存取转账" (a pop-up menu: 存款, 取款, 转账, 兑换), "借出", "借入", "收款" and "付款";
// the main window carries the actions FinaLogSaveAction (存款), FinaLogTakeAction (取款) and
// FinaLogExchangeAction (兑换); the journal opens a stored business for editing, the repayment
// of a selected loan, and marks a loan repaid, through the functions below. The one
// TSpeciBusiForm is shown docked in the page's content, so no other entry window of the page
// shows at the same time; what a save changed reaches the views through the change hub.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMenu;

namespace tavenor::ledger {
class TFinaInfoSelectForm;
class TSpeciBusiForm;
} // namespace tavenor::ledger

namespace tavenor::app {

class TBookkeepingPage;
class TDM;
class TfrmMain;

class TSpeciBusiEntry : public QObject {
    Q_OBJECT
public:
    TSpeciBusiEntry(TfrmMain& window, TDM& dm, ledger::TFinaInfoSelectForm* picker);

    ledger::TSpeciBusiForm* form() const { return form_; }
    QMenu* tranMenu() const { return tranMenu_; }

    // A new business of a kind (1-8), docked in the 记账 page.
    void openNew(int busiProp);
    // "收款" (6) and "付款" (5) as repayment entries.
    void openRepaymentEntry(int busiProp);
    // FinaLogEditAction for batches of types 3 to 8: the business the batch belongs to.
    bool openEdit(int speciId);
    bool openEditOfBatch(qint64 batchId);
    // FinaLogBackOutAction / FinaLogBackInAction: the repayment of a loan, by its SpeciID or by
    // the ID of one of its batches.
    bool openRepayment(int speciId);
    bool openRepaymentOfBatch(qint64 batchId);
    // "设为已还款": marks a loan repaid; false after a warning.
    bool markRepaid(int speciId);
    bool markRepaidOfBatch(qint64 batchId);

private:
    // Brings the 记账 page up with the form docked on it, and runs `open` there.
    bool dockAndRun(const std::function<bool()>& open);

    TfrmMain& window_;
    TDM& dm_;
    TBookkeepingPage* page_;
    ledger::TSpeciBusiForm* form_;
    QMenu* tranMenu_;
};

} // namespace tavenor::app
