/*
 * A popup that lists the holdings of one kind for picking. open reloads holdings_ from heldOfKind
 * and rebuilds the grid so that grid row i shows holdings_[i]; a grid row number therefore indexes
 * that list directly. A double click, or confirmChoice for the current row, goes to choose. choose
 * hides the window and emits picked with a copy of that holding.
 */
#include "uStockInfoSelect.h"

#include "ledger/LedgerText.h"
#include "store/AmountInput.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::invest {

TStockInfoSelectForm::TStockInfoSelectForm(const QSqlDatabase& db, QWidget* parent)
    : ledger::TPopupWindow(parent), db_(db) {
    setObjectName(QStringLiteral("TStockInfoSelectForm"));
    setWindowTitle(QStringLiteral("选择理财产品"));
    // The grid starts with no rows; open fills its five columns.
    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("gridStockInfoSelect"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("数量"),
                                      QStringLiteral("成本价"), QStringLiteral("收益")});
    // Read-only, one whole row selected at a time. A row is a choice, not an edit.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setStyleSheet(QStringLiteral("QTableWidget::item:selected, QTableWidget::item:focus "
                                        "{ color: red; background: palette(tooltip-base); }"));
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(grid_);
    resize(420, 220);
}

void TStockInfoSelectForm::open(QWidget* at, const QString& stockKind) {
    holdings_ = heldOfKind(db_, stockKind);
    // Clears the rows left from the previous opening before refilling, so the grid stays aligned
    // with holdings_.
    grid_->setRowCount(0);
    for (const Holding& h : holdings_) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        const QStringList cells{h.stockNo, h.stockName, ledger::plainAmount(h.curNum), store::editableAmount(h.cost),
                                store::editableAmount(h.gain)};
        for (int c = 0; c < cells.size(); ++c)
            grid_->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    // Selects the first row so Enter has a current row. With no holdings nothing is selected, and
    // choose then ignores the row.
    if (!holdings_.isEmpty())
        grid_->setCurrentCell(0, 0);
    popupAt(at);
    grid_->setFocus();
}

// Rows outside holdings_, such as -1 when nothing is current, do nothing.
void TStockInfoSelectForm::choose(int row) {
    if (row < 0 || row >= holdings_.size())
        return;
    // The holding is copied and the window hidden before the signal goes out.
    const Holding h = holdings_[row];
    hide();
    Q_EMIT picked(h);
}

void TStockInfoSelectForm::confirmChoice() { choose(grid_->currentRow()); }

} // namespace tavenor::invest
