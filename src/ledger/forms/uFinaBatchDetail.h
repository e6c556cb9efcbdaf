#pragma once
// TFinaBatchDetailForm ("关联明细表"): explains a batch in sentences. A borderless window placed
// at the mouse that hides when it loses the focus: the sentence block (mmSentence), the account
// lines (lbPanel), the batch's note (lbMemo) and, for income and expense, the category lines
// (gridDetail) with their total (lbTotal).

#include "PopupWindow.h"
#include "ledger/BatchDetail.h"

#include <QSqlDatabase>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace tavenor::ledger {

class TFinaBatchDetailForm : public TPopupWindow {
    Q_OBJECT
public:
    explicit TFinaBatchDetailForm(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Fills the window for a journal row of `finaItemType` keyed as the journal keys it and
    // shows it at `globalPos`; `memo` is the row's note. False when the row is gone.
    bool showFor(int finaItemType, int key, const QString& memo, const QPoint& globalPos);
    const BatchDetail& detail() const { return detail_; }

private:
    const QSqlDatabase& db_;
    BatchDetail detail_;
    QPlainTextEdit* mmSentence_;
    QLabel* lbPanel_;
    QLabel* lbMemo_;
    QTableWidget* gridDetail_;
    QLabel* lbTotal_;
};

} // namespace tavenor::ledger
