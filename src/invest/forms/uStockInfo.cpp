/*
 * Builds the holdings register page on top of TRegisterPage. The constructor lays out the buttons,
 * the warning, the columns, the StockType pick list and the typed-into columns, then points the
 * grid's model at holdingsStatement. A cell edit comes back through storeField, which maps the
 * column to a holding field and writes it. Adding and deleting call the holdings store functions,
 * then hand over to the base's showAdded and deleteCurrent. updateTotals and rowsChanged override
 * the base's virtuals to refresh the totals label and the enabled state of the delete button and
 * the grid.
 */
#include "uStockInfo.h"

#include "invest/Securities.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tavenor::invest {

TStockInfoPage::TStockInfoPage(TInvestEnv env, QWidget* parent)
    : TRegisterPage(std::move(env), QStringLiteral("StockMemo"), store::DataKind::Securities, parent) {
    setObjectName(QStringLiteral("TStockInfoPage"));
    grid_->setObjectName(QStringLiteral("gridStockInfo"));
    add_ = new QPushButton(QStringLiteral("增加"), this);
    add_->setObjectName(QStringLiteral("btnAdd"));
    delete_ = new QPushButton(QStringLiteral("删除"), this);
    delete_->setObjectName(QStringLiteral("btnDelete"));
    auto* warning = new QLabel(kHoldingsWarning, this);
    warning->setObjectName(QStringLiteral("lblWarning"));
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));
    buttons_->addWidget(add_);
    buttons_->addWidget(delete_);
    buttons_->addSpacing(16);
    buttons_->addWidget(warning);
    buttons_->addStretch();

    using store::ColumnKind;
    grid_->setColumns({{QStringLiteral("ID"), QStringLiteral("ID"), ColumnKind::Int, {}, 40, false},
                       {QStringLiteral("StockType"), QStringLiteral("类型"), ColumnKind::Text, {}, 60},
                       {QStringLiteral("StockNo"), QStringLiteral("代码"), ColumnKind::Text, {}, 70},
                       {QStringLiteral("StockName"), QStringLiteral("名称"), ColumnKind::Text, {}, 100},
                       {QStringLiteral("CurNum"), QStringLiteral("数量"), ColumnKind::Number, {}, 80},
                       {QStringLiteral("Cost"), QStringLiteral("成本价"), ColumnKind::Money, QStringLiteral("0.0000"), 80},
                       {QStringLiteral("StockAmt"), QStringLiteral("金额"), ColumnKind::Money, {}, 90},
                       {QStringLiteral("StockGetMoney"), QStringLiteral("收益"), ColumnKind::Money, {}, 90},
                       {QStringLiteral("StockDate"), QStringLiteral("交易日期"), ColumnKind::Date, {}, 90},
                       {QStringLiteral("StockProfit"), QStringLiteral("获利评估"), ColumnKind::Text, {}, 70},
                       {QStringLiteral("StockSafe"), QStringLiteral("风险评估"), ColumnKind::Text, {}, 70}});
    delegate_->setPickList(QStringLiteral("StockType"), stockKinds(), true);
    // Only these columns take typing. ID, StockAmt and StockDate are left out, so the amount and
    // the trade date are shown here but never typed in.
    setEditable({QStringLiteral("StockType"), QStringLiteral("StockNo"), QStringLiteral("StockName"),
                 QStringLiteral("CurNum"), QStringLiteral("Cost"), QStringLiteral("StockGetMoney"),
                 QStringLiteral("StockProfit"), QStringLiteral("StockSafe")});
    // The statement is set only after the columns and editable fields exist, so the first load
    // already has its layout.
    grid_->model()->setStatement(holdingsStatement());
    connect(add_, &QPushButton::clicked, this, &TStockInfoPage::addRow);
    connect(delete_, &QPushButton::clicked, this, &TStockInfoPage::deleteRow);
    // Fills the totals label once at construction, before any edit has happened.
    updateTotals();
}

// Returns whatever setHoldingField returns. A column with no HoldingField mapping writes nothing
// and returns an empty string.
QString TStockInfoPage::storeField(qint64 id, const QString& field, const QString& text) {
    const std::optional<HoldingField> f = holdingFieldOf(field);
    return f ? setHoldingField(env_.db, id, *f, text) : QString();
}

void TStockInfoPage::updateTotals() { totals_->setText(holdingTotalsText(holdingTotals(env_.db))); }

// With no rows, both the delete button and the grid are disabled; one row or more enables both.
void TStockInfoPage::rowsChanged(bool hasRows) {
    delete_->setEnabled(hasRows);
    grid_->setEnabled(hasRows);
}

// The remark box is posted before the new holding is inserted and shown. showAdded gets an empty
// first member and the key returned by addHolding.
void TStockInfoPage::addRow() {
    postMemo();
    showAdded({{}, addHolding(env_.db)});
}

// The removal itself is the callback, called with a row id. The base receives it together with
// kMsgDeleteHolding.
void TStockInfoPage::deleteRow() {
    deleteCurrent(kMsgDeleteHolding, [this](qint64 id) { deleteHolding(env_.db, id); });
}

} // namespace tavenor::invest
