/*
 * Edits one securities trade as a TradeDraft. openNew or openTrade loads the draft, showDraft
 * copies it into the header widgets and the grid, and gather() reads everything back for postTrade
 * when saving. Each grid line keeps its exact 数量, 价格 and 费用 as Money units under kValueRole, and
 * the cell text only displays them, so lineOf() never parses text. The filling_ flag is raised
 * around every cell write made by the code, so cellChanged reaches onItemChanged only for typed
 * edits. Every change to a line, to the line count or to the account ends in updateTotals(), which
 * refreshes the footers, the currency and the total.
 */
#include "uStockBatch.h"

#include "uStockInfoSelect.h"

#include "ledger/Accounts.h"
#include "ledger/Currencies.h"
#include "ledger/LedgerText.h"
#include "store/AmountInput.h"
#include "store/forms/uFuncForms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::invest {

namespace {

// Item data role that holds a cell's value as Money units; the visible text is built from it and
// rebuilt after each parse.
constexpr int kValueRole = Qt::UserRole; // exact units of 数量, 价格, 费用

// Absolute value, so the total label shows the trade amount without its sign: -1500.00 is shown as
// 1500.00.
Money magnitude(Money m) { return m < Money() ? -m : m; }

} // namespace

TStockBatchForm::TStockBatchForm(TStockEnv env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("TStockBatchForm"));
    setWindowTitle(QStringLiteral("股票交易"));

    lbTitle_ = new QLabel(this);
    lbTitle_->setObjectName(QStringLiteral("lbTitle"));
    lbTitle_->setAlignment(Qt::AlignCenter);
    QFont titleFont = lbTitle_->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    lbTitle_->setFont(titleFont);

    dtBusiDate_ = store::newBusiDateEdit(this, QStringLiteral("dtBusiDate"));
    cbFinaID_ = new QComboBox(this);
    cbFinaID_->setObjectName(QStringLiteral("cbFinaID"));
    lbCurType_ = new QLabel(this);
    lbCurType_->setObjectName(QStringLiteral("lbCurType"));
    // The currency label and the total depend on the chosen account, so any change of account
    // refreshes them.
    connect(cbFinaID_, &QComboBox::currentIndexChanged, this, [this] { updateTotals(); });
    edMemo_ = new QLineEdit(this);
    edMemo_->setObjectName(QStringLiteral("edMemo"));

    rgBatchName_ = new QGroupBox(QStringLiteral("投资理财种类:"), this);
    rgBatchName_->setObjectName(QStringLiteral("rgBatchName"));
    kinds_ = new QButtonGroup(this);
    auto* kindGrid = new QGridLayout(rgBatchName_);
    // Button ids are indexes into stockKinds(), which stockKind() relies on. Seven buttons go in
    // each row, so index 9 lands in row 1, column 2.
    for (int i = 0; i < stockKinds().size(); ++i) {
        auto* b = new QRadioButton(stockKinds()[i], rgBatchName_);
        b->setObjectName(QStringLiteral("rbKind%1").arg(i));
        kinds_->addButton(b, i);
        kindGrid->addWidget(b, i / 7, i % 7);
    }
    // Choosing another kind only changes the title; the lines are kept.
    connect(kinds_, &QButtonGroup::idClicked, this, [this] { updateTitle(); });

    grid_ = new QTableWidget(0, ColCount, this);
    grid_->setObjectName(QStringLiteral("gridStockDetail"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("代码"), QStringLiteral("名称"),
                                      QStringLiteral("数量"), QStringLiteral("价格"), QStringLiteral("金额"),
                                      QStringLiteral("费用")});
    // 序号 is hidden but still kept numbered by setLine and deleteCurrentLine.
    grid_->setColumnHidden(ColRecNo, true);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    connect(grid_, &QTableWidget::cellChanged, this, &TStockBatchForm::onItemChanged);
    // In a sale the code is chosen, not typed: a double click opens the picker.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // In a sale these cells are not editable (see setLine), so a double click reaches only
        // this handler.
        if (draft_.kind == TradeKind::Sell && (column == ColCode || column == ColName))
            pickForCurrentLine();
    });

    lbFooter_ = new QLabel(this);
    lbFooter_->setObjectName(QStringLiteral("lbFooter"));
    lbSumBal_ = new QLabel(this);
    lbSumBal_->setObjectName(QStringLiteral("lbSumBal"));

    auto button = [this](const char* caption, const char* name, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton* pick = button("选择代码", "btnPickStock", [this] { pickForCurrentLine(); });
    QPushButton* add = button("增加(&I)", "btnAdd", [this] { appendLine(); });
    btnDelete_ = button("删除(&D)", "btnDelete", [this] { deleteCurrentLine(); });
    QPushButton* ok = button("确定", "btnOk", [this] { save(); });
    QPushButton* cancelButton = button("取消", "btnCancel", [this] { cancel(); });

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("发生日期:"), this), 0, 0);
    head->addWidget(dtBusiDate_, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("结算账户:"), this), 0, 2);
    head->addWidget(cbFinaID_, 0, 3);
    head->addWidget(lbCurType_, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("备注:"), this), 1, 0);
    head->addWidget(edMemo_, 1, 1, 1, 4);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(lbFooter_);
    foot->addStretch();
    foot->addWidget(lbSumBal_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pick);
    buttons->addStretch();
    for (QPushButton* b : {add, btnDelete_, ok, cancelButton})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle_);
    layout->addLayout(head);
    layout->addWidget(rgBatchName_);
    layout->addWidget(grid_, 1);
    layout->addLayout(foot);
    layout->addLayout(buttons);
}

// Created on first use and then reused. A pick fills whichever row is current when the signal
// arrives, and is dropped when no row is current.
TStockInfoSelectForm* TStockBatchForm::picker() {
    if (!picker_) {
        picker_ = new TStockInfoSelectForm(env_.db, this);
        connect(picker_, &TStockInfoSelectForm::picked, this, [this](const Holding& h) {
            const int row = grid_->currentRow();
            if (row >= 0)
                takeHolding(row, h);
        });
    }
    return picker_;
}

QString TStockBatchForm::stockKind() const {
    const int id = kinds_->checkedId();
    // When no button is checked (id -1), the draft's own kind is used.
    return id >= 0 ? stockKinds()[id] : draft_.stockKind;
}

void TStockBatchForm::setStockKind(const QString& kind) {
    // indexOf gives -1 for an unknown kind, and the group has no button with that id, so nothing
    // gets checked; the title is refreshed either way.
    if (QAbstractButton* b = kinds_->button(int(stockKinds().indexOf(kind))))
        b->setChecked(true);
    updateTitle();
}

void TStockBatchForm::updateTitle() { lbTitle_->setText(tradeTitle(stockKind(), draft_.kind)); }

bool TStockBatchForm::openNew(TradeKind kind) {
    draft_ = newTradeDraft(kind);
    // With zero saved sums, the footers count the new lines in full.
    savedAmounts_ = savedFees_ = Money();
    showDraft();
    appendLine();
    return true;
}

bool TStockBatchForm::openTrade(int batchNo) {
    const std::optional<TradeDraft> saved = loadTrade(env_.db, batchNo);
    if (!saved) {
        env_.prompts.warn(ledger::kMsgBatchGone);
        return false;
    }
    draft_ = *saved;
    // The footers show changes since the window opened, so the saved lines' sums become the
    // baseline. Saved amounts of 1000.00 edited to 1200.00 show 金额: 200.00; a line without an
    // amount counts as zero.
    savedAmounts_ = savedFees_ = Money();
    for (const TradeLine& l : draft_.lines) {
        savedAmounts_ += tradeLineAmount(l).value_or(Money());
        savedFees_ += l.fee;
    }
    showDraft();
    return true;
}

void TStockBatchForm::showDraft() {
    {
        // Signals are blocked so that refilling the combo does not run updateTotals once per item;
        // the explicit call at the end runs it once.
        const QSignalBlocker block(cbFinaID_);
        cbFinaID_->clear();
        QList<ledger::AccountChoice> offered;
        for (const ledger::AccountRow& r : ledger::pickerAccounts(env_.db, {}, false)) {
            // A closed account is offered only when the draft already uses it, so a saved trade
            // still shows its account.
            if (r.status == ledger::kAccountClosed && r.finaId != draft_.finaId)
                continue;
            cbFinaID_->addItem(r.name, r.finaId);
            // The account's currency type, read back by updateTotals for the unit label.
            cbFinaID_->setItemData(cbFinaID_->count() - 1, r.curType, Qt::UserRole + 1);
            offered << ledger::AccountChoice{r.finaId, r.finaTypeId};
        }
        if (draft_.isNew())
            draft_.finaId = defaultTradeAccount(draft_.kind, env_.pickLists, offered);
        // findData yields -1 when the account is not offered, which leaves no selection; gather()
        // then turns that into account 0.
        cbFinaID_->setCurrentIndex(cbFinaID_->findData(draft_.finaId));
    }
    dtBusiDate_->setDateTime(draft_.busiDate.toEditable());
    edMemo_->setText(draft_.memo);
    // The kind can be changed only on a new trade.
    rgBatchName_->setEnabled(draft_.isNew());
    setStockKind(draft_.stockKind);
    {
        // Blocked so that clearing the rows raises no cellChanged.
        const QSignalBlocker block(grid_);
        grid_->setRowCount(0);
    }
    for (const TradeLine& l : draft_.lines) {
        grid_->insertRow(grid_->rowCount());
        setLine(grid_->rowCount() - 1, l);
    }
    btnDelete_->setEnabled(grid_->rowCount() > 0);
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, ColCode);
    updateTotals();
}

void TStockBatchForm::setLine(int row, const TradeLine& line) {
    // Raised for the whole rewrite so that none of the cell writes below reach onItemChanged; the
    // rollback restores the earlier value on return.
    const QScopedValueRollback<bool> guard(filling_, true);
    const bool sale = draft_.kind == TradeKind::Sell;
    auto cell = [&](int column, const QString& text, bool editable) {
        QTableWidgetItem* item = grid_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setItem(row, column, item);
        }
        item->setText(text);
        // In a sale, 代码 and 名称 are read-only and change only through the holdings picker.
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        // 数量, 价格, 金额 and 费用 are right-aligned.
        if (column >= ColQty)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    cell(ColRecNo, QString::number(row + 1), false);
    cell(ColCode, line.code, !sale);
    cell(ColName, line.name, !sale);
    // The text is only the formatted display; the exact value goes under kValueRole for lineOf().
    cell(ColQty, ledger::plainAmount(line.quantity), true)->setData(kValueRole, qint64(line.quantity.units()));
    cell(ColPrice, store::editableAmount(line.price), true)->setData(kValueRole, qint64(line.price.units()));
    // 金额 is never typed; updateAmount below fills it from the other cells.
    cell(ColAmt, QString(), false);
    cell(ColFare, store::editableAmount(line.fee), true)->setData(kValueRole, qint64(line.fee.units()));
    updateAmount(row);
}

TradeLine TStockBatchForm::lineOf(int row) const {
    // Exact values are read from kValueRole, not from the text. Every cell of the row must exist,
    // which setLine ensures.
    auto units = [this, row](int column) {
        return Money::fromUnits(grid_->item(row, column)->data(kValueRole).toLongLong());
    };
    // 代码 is trimmed; 名称 is taken exactly as typed. 金额 is not part of a line.
    return {grid_->item(row, ColCode)->text().trimmed(), grid_->item(row, ColName)->text(), units(ColQty),
            units(ColPrice), units(ColFare)};
}

void TStockBatchForm::appendLine() {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    // An empty line with zero values; 代码 becomes current so that typing starts there.
    setLine(row, TradeLine{});
    btnDelete_->setEnabled(true);
    grid_->setCurrentCell(row, ColCode);
    updateTotals();
}

void TStockBatchForm::deleteCurrentLine() {
    const int row = grid_->currentRow();
    if (row < 0)
        return;
    grid_->removeRow(row);
    // Guarded because each renumbering setText raises cellChanged, and onItemChanged would
    // otherwise parse 序号 by the fee rules.
    const QScopedValueRollback<bool> guard(filling_, true);
    for (int r = 0; r < grid_->rowCount(); ++r)
        grid_->item(r, ColRecNo)->setText(QString::number(r + 1));
    btnDelete_->setEnabled(grid_->rowCount() > 0);
    updateTotals();
}

void TStockBatchForm::pickForCurrentLine() {
    // Makes sure a line and a current row exist before the picker opens; an empty grid gets a new
    // line first.
    if (grid_->rowCount() == 0)
        appendLine();
    if (grid_->currentRow() < 0)
        grid_->setCurrentCell(0, ColCode);
    const int row = grid_->currentRow();
    QWidget* at = grid_->viewport();
    // The picker opens for the current stock kind and is then moved to just below the current
    // line's 代码 cell, in screen coordinates.
    picker()->open(at, stockKind());
    const QRect cell = grid_->visualRect(grid_->model()->index(row, ColCode));
    picker()->move(grid_->viewport()->mapToGlobal(cell.bottomLeft()));
}

void TStockBatchForm::takeHolding(int row, const Holding& h) {
    TradeLine line = lineOf(row);
    line.code = h.stockNo;
    line.name = h.stockName;
    // A purchase keeps the line's typed price and quantity; a sale takes the holding's cost and
    // quantity.
    if (draft_.kind == TradeKind::Sell) {
        line.price = h.cost;
        line.quantity = h.curNum;
    }
    setLine(row, line);
    updateTotals();
}

void TStockBatchForm::onItemChanged(int row, int column) {
    // Changes made by the code itself under the filling_ guard are ignored.
    if (filling_)
        return;
    QTableWidgetItem* item = grid_->item(row, column);
    if (!item)
        return;
    // A new code rebuilds the whole line. The name comes from proposedLine(), and the price and
    // quantity too when the code is already held; otherwise the typed values stay.
    if (column == ColCode) {
        const QString code = item->text().trimmed();
        TradeLine line = lineOf(row);
        line.code = code;
        const ProposedLine p = proposedLine(env_.db, stockKind(), code);
        line.name = p.name;
        if (p.fromHolding) {
            line.price = p.price;
            line.quantity = p.quantity;
        }
        setLine(row, line);
        updateTotals();
        return;
    }
    // 名称 is free text that lineOf reads straight from the cell, so nothing is parsed.
    if (column == ColName)
        return;
    // Any column that is neither 数量 nor 价格 gets the fee rules.
    const store::AmountRules rules = column == ColQty     ? tradeQuantityRules()
                                     : column == ColPrice ? tradePriceRules()
                                                          : tradeFeeRules();
    // The last accepted value, restored when the new text is refused: typing abc over 10.50 shows
    // 10.50 again and raises a warning.
    const Money before = Money::fromUnits(item->data(kValueRole).toLongLong());
    const store::ParsedAmount p = store::parseAmount(item->text(), rules);
    {
        const QScopedValueRollback<bool> guard(filling_, true);
        // On success the text is rewritten in its normal format, so the display always matches the
        // stored units.
        const Money shown = p.ok() ? p.value : before;
        item->setData(kValueRole, qint64(shown.units()));
        item->setText(column == ColQty ? ledger::plainAmount(shown) : store::editableAmount(shown));
    }
    // A refusal leaves the amount and the totals untouched, since the stored value did not change.
    if (!p.ok()) {
        env_.prompts.warn(store::amountProblemText(p.problem, rules));
        return;
    }
    updateAmount(row);
    updateTotals();
}

void TStockBatchForm::updateAmount(int row) {
    const std::optional<Money> amount = tradeLineAmount(lineOf(row));
    const QScopedValueRollback<bool> guard(filling_, true);
    // When tradeLineAmount gives no amount, the cell shows a dash.
    grid_->item(row, ColAmt)->setText(amount ? store::editableAmount(*amount) : QStringLiteral("—"));
}

void TStockBatchForm::updateTotals() {
    Money amounts, fees;
    // Lines without an amount count as zero.
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const TradeLine l = lineOf(r);
        amounts += tradeLineAmount(l).value_or(Money());
        fees += l.fee;
    }
    // These are differences from the sums at opening: the full sums for a new trade, only the
    // change for a saved one.
    lbFooter_->setText(QStringLiteral("金额: %1    费用: %2")
                           .arg((amounts - savedAmounts_).toString(2), (fees - savedFees_).toString(2)));
    // The currency table is read from the database on every update.
    ledger::CurrencyCache currencies;
    currencies.load(env_.db);
    // Uses the currency type that showDraft stored with the chosen account.
    const QString currency = currencies.name(cbFinaID_->currentData(Qt::UserRole + 1).toInt());
    lbCurType_->setText(QStringLiteral("单位:") + currency);
    // The total comes from the trade logic over the gathered draft, not from the footer sums, and
    // is shown without its sign; no amount counts as zero.
    const Money total = magnitude(tradeAmount(gather()).value_or(Money()));
    lbSumBal_->setText(QStringLiteral("合计金额:%1 %2").arg(total.toString(2), currency));
}

TradeDraft TStockBatchForm::gather() const {
    TradeDraft d = draft_;
    // When no account is chosen, the draft gets account 0.
    d.finaId = cbFinaID_->currentIndex() < 0 ? 0 : cbFinaID_->currentData().toInt();
    d.busiDate = store::Moment::fromEditable(dtBusiDate_->dateTime());
    d.memo = edMemo_->text();
    d.stockKind = stockKind();
    d.lines.clear();
    for (int r = 0; r < grid_->rowCount(); ++r)
        d.lines << lineOf(r);
    // -1 when no row is current.
    d.currentLine = grid_->currentRow();
    return d;
}

bool TStockBatchForm::save() {
    const TradeDraft d = gather();
    // All checks belong to postTrade; the window only shows its refusal.
    const PostingOutcome r = postTrade(env_.db, d, env_.pickLists);
    if (!r.ok()) {
        env_.prompts.warn(r.refusal);
        // A missing-account refusal moves the focus to the account box.
        if (r.refusal == ledger::kMsgNoAccount)
            cbFinaID_->setFocus();
        return false;
    }
    // Once saved, the window hides, and finished() tells the caller to close it.
    hide();
    Q_EMIT finished();
    return true;
}

void TStockBatchForm::cancel() {
    // Nothing is posted; the caller learns of it the same way as after a save.
    hide();
    Q_EMIT finished();
}

} // namespace tavenor::invest
