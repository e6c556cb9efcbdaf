#pragma once
// The journal's menu on the 记账 page, routed by the business type (FinaItemType) of the
// current row, in both journal styles:
// - "修改": 0 the balance correction (docked), 1–2 the income or expense window, 3–8 the
//   special-business window, 9–12 not built yet ("该功能正在建设中，敬请期待。");
// - "删除": the question, the deletion with every balance restored, the journal again at its
//   row, "删除完毕!";
// - "调整余额": a new correction on the row's account and day (docked);
// - "借出归还" / "借入归还": the repayment of the row's loan; "设为已还款"; enabled only on
//   the batches of a stored lending / borrowing;
// - a click on "详情": the detail viewer at the mouse.

#include "ledger/BatchDeletion.h"

#include <QObject>
#include <QPoint>
#include <QVariant>

namespace tavenor::ledger {
class TFinaBalEditForm;
class TFinaBatchDetailForm;
} // namespace tavenor::ledger
namespace tavenor::reports {
class TFinaLogPage;
}

namespace tavenor::app {

class EntryWindows;
class TBookkeepingPage;
class TDM;
class TfrmMain;
class TSpeciBusiEntry;

class TJournalActions : public QObject {
    Q_OBJECT
public:
    TJournalActions(TfrmMain& window, TDM& dm, reports::TFinaLogPage* journal,
                    EntryWindows* entry, TSpeciBusiEntry* speciBusi);

    ledger::TFinaBalEditForm* balanceForm() const { return balEdit_; }
    ledger::TFinaBatchDetailForm* detailForm() const { return detail_; }

    void edit();
    void remove();
    void adjustBalance();
    void repay();
    void markRepaid();
    void showDetail(const QPoint& globalPos);

private:
    // The removers of the batches other units own, handed to the deletion router.
    static ledger::BatchRemovers removers();
    // The row's business type and the key the type is kept by (BatchNo, SpeciID or
    // GoodsBatchID; in the business style the GoodsBatchID column carries it).
    int rowType() const;
    int rowKey() const;
    // The row's special business (types 3-8); 0 for any other row.
    int rowSpeciId() const;
    QVariant rowValue(const char* field) const;

    TfrmMain& window_;
    TDM& dm_;
    reports::TFinaLogPage* journal_;
    TBookkeepingPage* page_;
    EntryWindows* entry_;
    TSpeciBusiEntry* speciBusi_;
    ledger::TFinaBalEditForm* balEdit_;
    ledger::TFinaBatchDetailForm* detail_;
    ledger::BatchDeletion deletion_;
};

} // namespace tavenor::app
