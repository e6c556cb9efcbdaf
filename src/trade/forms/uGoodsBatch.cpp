/*
 * Edits one purchase or sale bill: a header (date, settlement account, counterpart, memo), a grid
 * of goods lines and the amount paid now. The form holds the bill as draft_, shows it through
 * showDraft and setLine, and reads it back through gather and lineOf; the grid cells keep exact
 * values in kValueRole beside their texts. filling_ marks changes the code makes itself, so
 * onItemChanged reacts only to user edits. save checks the bill with planBill, asks
 * TConfirmBuyForm, posts it, then either starts a fresh bill of the same kind or hides and emits
 * finished.
 */
#include "uGoodsBatch.h"

#include "uConfirmBuy.h"
#include "uGoodsInfoSelect.h"

#include "ledger/Accounts.h"
#include "ledger/Currencies.h"
#include "store/AmountInput.h"
#include "store/forms/GridPrint.h"
#include "store/forms/uFuncForms.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenor::trade {

namespace {

// Values are stored as Money units, so lineOf reads back exactly what parsing accepted rather than
// a rounded display text.
constexpr int kValueRole = Qt::UserRole;       // goods id (编号) or exact units (数量, 价格, 折扣%)
// Comparing the edited text with this detects a real change; typing the same text back does
// nothing.
constexpr int kShownRole = Qt::UserRole + 1;   // the text a goods cell showed when it was taken
const QString kMsgNoSuchGoods = QStringLiteral("没有这样的商品:");

// Only the shown text goes through a double; the exact quantity stays in kValueRole.
QString quantityText(Money q) { return numberText(q.toDouble()); }

} // namespace

TGoodsBatchForm::TGoodsBatchForm(TGoodsEnv env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("TGoodsBatchForm"));
    setWindowTitle(QStringLiteral("商品交易"));

    lbTitle_ = new QLabel(this);
    lbTitle_->setObjectName(QStringLiteral("lbTitle"));
    lbTitle_->setAlignment(Qt::AlignCenter);
    QFont titleFont = lbTitle_->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    lbTitle_->setFont(titleFont);

    dtBusiDate_ = store::newBusiDateEdit(this, QStringLiteral("dtBusiDate"));
    auto* btnToday = new QPushButton(QStringLiteral("今天"), this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(btnToday, &QPushButton::clicked, this,
            [this] { dtBusiDate_->setDateTime(store::Moment::now().toEditable()); });
    cbFinaID_ = new QComboBox(this);
    cbFinaID_->setObjectName(QStringLiteral("cbFinaID"));
    cbCorpFinaID_ = new QComboBox(this);
    cbCorpFinaID_->setObjectName(QStringLiteral("cbCorpFinaID"));
    lbCurType_ = new QLabel(this);
    lbCurType_->setObjectName(QStringLiteral("lbCurType"));
    // Changing the settlement account changes the currency name shown beside the total.
    connect(cbFinaID_, &QComboBox::currentIndexChanged, this, [this] { updateTotal(); });
    edMemo_ = new QLineEdit(this);
    edMemo_->setObjectName(QStringLiteral("edMemo"));

    grid_ = new QTableWidget(0, ColCount, this);
    grid_->setObjectName(QStringLiteral("gridGoodsBatch"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                      QStringLiteral("库存"), QStringLiteral("单位"), QStringLiteral("数量"),
                                      QStringLiteral("价格"), QStringLiteral("折扣%"), QStringLiteral("金额")});
    // 折扣% is hidden but still feeds lineOf, so each line keeps the discount that setLine put
    // there.
    grid_->setColumnHidden(ColDiscount, true);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a cell start an edit, so a goods number can be typed straight
    // into 编号.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    connect(grid_, &QTableWidget::cellChanged, this, &TGoodsBatchForm::onItemChanged);

    auto named = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lbSumBal_ = named("lbSumBal");
    lbPay_ = named("lbPay");
    editGoodsBal_ = new QLineEdit(this);
    editGoodsBal_->setObjectName(QStringLiteral("editGoodsBal"));
    editGoodsBal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbOccur_ = named("lbOccur");
    lbOccurBal_ = named("lbOccurBal");
    lbTip_ = named("lbTip");

    auto button = [this](const char* caption, const char* name, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button("增加(&I)", "btnAdd", [this] { appendLine(); });
    btnDelete_ = button("删除(&D)", "btnDelete", [this] { deleteCurrentLine(); });
    btnPrint_ = button("打印单据", "btnPrint", [this] { printBill(); });
    button("确定", "btnOk", [this] { save(); });
    button("取消", "btnCancel", [this] {
        hide();
        Q_EMIT finished();
    });

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("发生日期:"), this), 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dtBusiDate_);
    dateRow->addWidget(btnToday);
    head->addLayout(dateRow, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("结算账户:"), this), 0, 2);
    head->addWidget(cbFinaID_, 0, 3);
    head->addWidget(lbCurType_, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("对方单位："), this), 1, 0);
    head->addWidget(cbCorpFinaID_, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("备注:"), this), 1, 2);
    head->addWidget(edMemo_, 1, 3, 1, 2);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(lbSumBal_);
    foot->addStretch();
    foot->addWidget(lbOccur_);
    foot->addWidget(lbOccurBal_);
    foot->addWidget(lbPay_);
    foot->addWidget(editGoodsBal_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbTip_);
    buttons->addStretch();
    // The buttons are placed by looking up their object names, so these names must match the ones
    // given when the buttons were made.
    for (const char* name : {"btnPrint", "btnAdd", "btnDelete", "btnOk", "btnCancel"})
        buttons->addWidget(findChild<QPushButton*>(QString::fromLatin1(name)));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle_);
    layout->addLayout(head);
    layout->addWidget(grid_, 1);
    layout->addLayout(foot);
    layout->addLayout(buttons);

    // One confirmation dialog is made up front and reused for every save.
    confirm_ = new TConfirmBuyForm(this);
}

// The picker is created on first use, and its picked signal is connected only at that moment.
TGoodsInfoSelectForm* TGoodsBatchForm::picker() {
    if (!picker_) {
        picker_ = new TGoodsInfoSelectForm(env_, this);
        connect(picker_, &TGoodsInfoSelectForm::picked, this, [this](const GoodsPick& pick) {
            // Only a goods pick is taken, and only while pickerRow_ is within the grid's rows.
            if (pick.kind != GoodsPick::Kind::Goods || pickerRow_ < 0 || pickerRow_ >= grid_->rowCount())
                return;
            const int row = pickerRow_;
            // Cleared before takeGoods, so a later pick without a new lookUp is ignored.
            pickerRow_ = -1;
            takeGoods(row, pick.goodsId);
        });
    }
    return picker_;
}

void TGoodsBatchForm::buildAccounts() {
    // Blocking signals keeps clear and addItem from firing currentIndexChanged into updateTotal on
    // half-built lists.
    const QSignalBlocker a(cbFinaID_), b(cbCorpFinaID_);
    cbFinaID_->clear();
    cbCorpFinaID_->clear();
    QList<BillAccountChoice> settles, counterparts;
    for (const ledger::AccountRow& r :
         ledger::pickerAccounts(env_.db, {ledger::kFinaTypeMoney, ledger::kFinaTypeBank}, false)) {
        // Closed accounts are left out unless the draft already uses one, so an existing bill
        // still shows its account.
        if (r.status == ledger::kAccountClosed && r.finaId != draft_.settleId)
            continue;
        cbFinaID_->addItem(r.name, r.finaId);
        // The account's currency type is kept in UserRole + 1 for updateTotal.
        cbFinaID_->setItemData(cbFinaID_->count() - 1, r.curType, Qt::UserRole + 1);
        settles << BillAccountChoice{r.finaId, r.finaTypeId};
    }
    for (const ledger::AccountRow& r :
         ledger::pickerAccounts(env_.db, {ledger::kFinaTypeDebit, ledger::kFinaTypeCredit}, true)) {
        if (r.status == ledger::kAccountClosed && r.finaId != draft_.counterpartId)
            continue;
        cbCorpFinaID_->addItem(r.name, r.finaId);
        counterparts << BillAccountChoice{r.finaId, r.finaTypeId};
    }
    // Only a new bill gets default accounts; a loaded bill keeps its own.
    if (draft_.isNew()) {
        const auto [counterpart, settle] = defaultBillAccounts(draft_.kind, env_.pickLists, counterparts, settles);
        draft_.counterpartId = counterpart;
        draft_.settleId = settle;
    }
    // findData gives -1 when the id is not listed, which leaves the combo with no selection;
    // gather then sends 0.
    cbFinaID_->setCurrentIndex(cbFinaID_->findData(draft_.settleId));
    cbCorpFinaID_->setCurrentIndex(cbCorpFinaID_->findData(draft_.counterpartId));
}

bool TGoodsBatchForm::openNew(BillKind kind) {
    draft_ = newBillDraft(kind);
    // lastSaved_ is cleared here, so save has to set it after calling openNew.
    lastSaved_ = 0;
    savedTotal_ = savedLinesAmount_ = savedOccur_ = Money();
    lbTip_->clear();
    showDraft();
    // A new bill starts with one empty line ready for a goods number.
    appendLine();
    return true;
}

bool TGoodsBatchForm::openBill(int goodsBatchId) {
    const std::optional<SavedBill> saved = loadBill(env_.db, goodsBatchId);
    if (!saved) {
        env_.prompts.warn(kMsgBillGone);
        return false;
    }
    draft_ = saved->draft;
    // The saved goods balance is kept as a magnitude, whatever sign the bill stored.
    savedTotal_ = saved->goodsBal < Money() ? -saved->goodsBal : saved->goodsBal;
    savedOccur_ = saved->occurBal;
    // The lines' sum as loaded; shownTotal adds only the change from this sum to savedTotal_.
    savedLinesAmount_ = Money();
    for (const BillLine& l : draft_.lines)
        savedLinesAmount_ += lineAmount(l).value_or(Money());
    lbTip_->clear();
    showDraft();
    return true;
}

void TGoodsBatchForm::showDraft() {
    const bool sale = draft_.kind == BillKind::Sale;
    lbTitle_->setText(sale ? QStringLiteral("商 品 销 售 单") : QStringLiteral("商 品 采 购 单"));
    lbPay_->setText(sale ? QStringLiteral("本次收取:") : QStringLiteral("本次支付:"));
    buildAccounts();
    dtBusiDate_->setDateTime(draft_.busiDate.toEditable());
    edMemo_->setText(draft_.memo);
    editGoodsBal_->setText(QStringLiteral("0"));
    // The sign of the amount already settled picks the label: positive shows 已收取, zero or negative
    // shows 已支付.
    lbOccur_->setText(savedOccur_ > Money() ? QStringLiteral("已收取:") : QStringLiteral("已支付:"));
    lbOccurBal_->setText(store::editableAmount(savedOccur_ < Money() ? -savedOccur_ : savedOccur_));
    lbOccur_->setVisible(!draft_.isNew());
    // Printing needs a saved bill: either an opened one, or a new one once lastSaved_ is set.
    btnPrint_->setEnabled(!draft_.isNew() || lastSaved_ > 0);
    lbOccurBal_->setVisible(!draft_.isNew());
    {
        // Rows are cleared with signals blocked so onItemChanged stays out; setLine then guards
        // each refill with filling_.
        const QSignalBlocker block(grid_);
        grid_->setRowCount(0);
    }
    for (const BillLine& l : draft_.lines) {
        grid_->insertRow(grid_->rowCount());
        setLine(grid_->rowCount() - 1, l);
    }
    updateTotal();
}

void TGoodsBatchForm::setLine(int row, const BillLine& line) {
    // filling_ goes back to its old value on leaving, after the updateAmount at the end.
    const QScopedValueRollback<bool> guard(filling_, true);
    // goodsId 0 marks an empty line; a goods id that is no longer found also leaves the goods
    // cells empty.
    const std::optional<GoodsRecord> g = line.goodsId ? findGoods(env_.db, line.goodsId) : std::nullopt;
    auto cell = [&](int column, const QString& text, bool editable) {
        QTableWidgetItem* item = grid_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setItem(row, column, item);
        }
        item->setText(text);
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        if (column >= ColNum)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    cell(ColNo, g ? g->goodsNo : QString(), true)->setData(kValueRole, line.goodsId);
    // kShownRole holds the texts just shown, the baseline that onItemChanged compares against and
    // lookUp restores.
    grid_->item(row, ColNo)->setData(kShownRole, grid_->item(row, ColNo)->text());
    cell(ColName, g ? g->goodsName : QString(), true)->setData(kShownRole, g ? g->goodsName : QString());
    cell(ColSpecifi, g ? g->specifi : QString(), false);
    // 库存 shows the goods' stock as it was when the line was set; it is not refreshed as quantities
    // change.
    cell(ColNum, g ? numberText(g->num) : QString(), false);
    cell(ColUnit, g ? g->unit : QString(), false);
    cell(ColQty, quantityText(line.quantity), true)->setData(kValueRole, qint64(line.quantity.units()));
    cell(ColPrice, store::editableAmount(line.price), true)->setData(kValueRole, qint64(line.price.units()));
    cell(ColDiscount, quantityText(line.discount), true)->setData(kValueRole, qint64(line.discount.units()));
    cell(ColAmt, QString(), false);
    updateAmount(row);
}

int TGoodsBatchForm::goodsOf(int row) const {
    const QTableWidgetItem* item = grid_->item(row, ColNo);
    // 0 when the row has no 编号 item or no goods.
    return item ? item->data(kValueRole).toInt() : 0;
}

void TGoodsBatchForm::appendLine() {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    setLine(row, BillLine{});
    btnDelete_->setEnabled(true);
    // The cursor goes to the new line's 编号, ready for typing.
    grid_->setCurrentCell(row, ColNo);
    updateTotal();
}

void TGoodsBatchForm::deleteCurrentLine() {
    const int row = grid_->currentRow();
    if (row < 0)
        return;
    grid_->removeRow(row);
    // Delete stays enabled while rows remain, and appendLine enables it again.
    btnDelete_->setEnabled(grid_->rowCount() > 0);
    updateTotal();
}

void TGoodsBatchForm::editLater(int row, int column) {
    // Deferred to the event loop so the new edit starts after the current editor has closed; the
    // row count and visibility are checked again because they may change meanwhile.
    QTimer::singleShot(0, this, [this, row, column] {
        if (row < grid_->rowCount() && isVisible()) {
            grid_->setCurrentCell(row, column);
            grid_->editItem(grid_->item(row, column));
        }
    });
}

void TGoodsBatchForm::onItemChanged(int row, int column) {
    if (filling_)
        return;
    QTableWidgetItem* item = grid_->item(row, column);
    if (!item)
        return;
    if (column == ColNo || column == ColName) {
        const QString text = item->text().trimmed();
        // Trimmed text equal to what was shown is not a lookup, for example when a cell is left
        // with its name unchanged.
        if (text == item->data(kShownRole).toString())
            return;
        lookUp(row, text);
        return;
    }
    // Any other column is 数量, 价格 or the hidden 折扣%, each with its own parsing rules.
    const store::AmountRules rules = column == ColQty     ? billQuantityRules()
                                     : column == ColPrice ? billPriceRules()
                                                          : billDiscountRules();
    // The previous exact value, used to put the old text back when parsing fails.
    const Money before = Money::fromUnits(item->data(kValueRole).toLongLong());
    const store::ParsedAmount p = store::parseAmount(item->text(), rules);
    {
        const QScopedValueRollback<bool> guard(filling_, true);
        if (!p.ok()) {
            // A bad entry is reverted before the warning, so the grid never keeps a text that has
            // no matching value.
            item->setText(column == ColPrice ? store::editableAmount(before) : quantityText(before));
        } else {
            item->setData(kValueRole, qint64(p.value.units()));
            item->setText(column == ColPrice ? store::editableAmount(p.value) : quantityText(p.value));
        }
    }
    if (!p.ok()) {
        env_.prompts.warn(store::amountProblemText(p.problem, rules));
        return;
    }
    updateAmount(row);
    updateTotal();
    // Enter walks the line: 数量 → 价格 → the next line's 编号.
    if (column == ColQty) {
        editLater(row, ColPrice);
    } else if (goodsOf(row) > 0) {
        // On the last line, an empty line is added first so there is always a 编号 to move to.
        if (row + 1 >= grid_->rowCount())
            appendLine();
        editLater(row + 1, ColNo);
    }
}

void TGoodsBatchForm::lookUp(int row, const QString& text) {
    // restore puts back the texts both goods cells showed, undoing the typed lookup text.
    auto restore = [this, row] {
        const QScopedValueRollback<bool> guard(filling_, true);
        for (int c : {int(ColNo), int(ColName)})
            grid_->item(row, c)->setText(grid_->item(row, c)->data(kShownRole).toString());
    };
    if (text.isEmpty()) {
        restore();
        return;
    }
    // One match is taken at once; several open the picker, which answers later through picked.
    const QList<int> found = goodsNamedBy(env_.db, text);
    if (found.isEmpty()) {
        restore();
        env_.prompts.warn(kMsgNoSuchGoods + text);
        return;
    }
    if (found.size() == 1) {
        takeGoods(row, found.first());
        return;
    }
    restore();
    // pickerRow_ tells the picked handler which line asked.
    pickerRow_ = row;
    picker()->open(grid_, text);
}

void TGoodsBatchForm::takeGoods(int row, int goodsId) {
    // A goods already on another line is not repeated: that line's quantity rises by one unit
    // (Money::kScale), so 2 becomes 3.
    for (int r = 0; r < grid_->rowCount(); ++r) {
        if (r == row || goodsOf(r) != goodsId)
            continue;
        // Already on the bill: its line gains one.
        QTableWidgetItem* qty = grid_->item(r, ColQty);
        const Money more = Money::fromUnits(qty->data(kValueRole).toLongLong() + Money::kScale);
        {
            const QScopedValueRollback<bool> guard(filling_, true);
            qty->setData(kValueRole, qint64(more.units()));
            qty->setText(quantityText(more));
        }
        // An empty line that asked is removed; a line that held other goods keeps them and gets
        // its shown texts back.
        if (goodsOf(row) == 0) {
            grid_->removeRow(row);
        } else {
            const QScopedValueRollback<bool> guard(filling_, true);
            for (int c : {int(ColNo), int(ColName)})
                grid_->item(row, c)->setText(grid_->item(row, c)->data(kShownRole).toString());
        }
        // Removing a row above r shifts r up by one: with row 1 removed, the matching line at r =
        // 3 is now row 2.
        updateAmount(r < row || goodsOf(row) != 0 ? r : r - 1);
        updateTotal();
        return;
    }
    BillLine line = lineOf(row);
    line.goodsId = goodsId;
    // A line keeps its quantity when its goods change; an empty line starts at 1.
    if (line.quantity.isZero())
        line.quantity = Money::fromUnits(Money::kScale);
    // The price is always replaced by the proposal for the bill's kind, even on a line that
    // already had one.
    line.price = proposedPrice(env_.db, draft_.kind, goodsId);
    setLine(row, line);
    updateTotal();
    editLater(row, ColQty);
}

// Reads the exact values rather than the texts, and relies on setLine having created every cell of
// the row.
BillLine TGoodsBatchForm::lineOf(int row) const {
    auto units = [this, row](int column) {
        return Money::fromUnits(grid_->item(row, column)->data(kValueRole).toLongLong());
    };
    return {goodsOf(row), units(ColQty), units(ColPrice), units(ColDiscount)};
}

void TGoodsBatchForm::updateAmount(int row) {
    const std::optional<Money> amount = lineAmount(lineOf(row));
    const QScopedValueRollback<bool> guard(filling_, true);
    // A line for which lineAmount gives no value shows a dash and adds nothing to the total.
    grid_->item(row, ColAmt)->setText(amount ? store::editableAmount(*amount) : QStringLiteral("—"));
}

Money TGoodsBatchForm::shownTotal() const {
    Money sum;
    for (int r = 0; r < grid_->rowCount(); ++r)
        sum += lineAmount(lineOf(r)).value_or(Money());
    // For a loaded bill, the stored balance is adjusted by the edits: stored 100.00, lines loaded
    // at 100.00 and now 120.00 show 120.00. On a new bill both saved figures are zero, so the
    // plain sum shows.
    return savedTotal_ + (sum - savedLinesAmount_);
}

void TGoodsBatchForm::updateTotal() {
    // Currency names are read again on each call, so the label follows the selected account's
    // currency type.
    ledger::CurrencyCache currencies;
    currencies.load(env_.db);
    const QString currency = currencies.name(cbFinaID_->currentData(Qt::UserRole + 1).toInt());
    lbCurType_->setText(QStringLiteral("单位:") + currency);
    lbSumBal_->setText(QStringLiteral("合计金额:%1 %2").arg(shownTotal().toString(2), currency));
}

std::optional<BillDraft> TGoodsBatchForm::gather() {
    BillDraft d = draft_;
    // With no selection, 0 is sent as the account id.
    d.counterpartId = cbCorpFinaID_->currentIndex() < 0 ? 0 : cbCorpFinaID_->currentData().toInt();
    d.settleId = cbFinaID_->currentIndex() < 0 ? 0 : cbFinaID_->currentData().toInt();
    d.busiDate = store::Moment::fromEditable(dtBusiDate_->dateTime());
    d.memo = edMemo_->text();
    d.lines.clear();
    // Every row goes into the draft, empty ones included.
    for (int r = 0; r < grid_->rowCount(); ++r)
        d.lines << lineOf(r);
    const store::AmountRules rules = billPaymentRules(d.kind);
    const store::ParsedAmount paid = store::parseAmount(editGoodsBal_->text(), rules);
    // An empty payment field means nothing paid now; any other text that does not parse stops the
    // save with a warning and puts focus on the field.
    if (paid.problem == store::AmountProblem::Empty) {
        d.paidNow = Money();
    } else if (!paid.ok()) {
        env_.prompts.warn(store::amountProblemText(paid.problem, rules));
        editGoodsBal_->setFocus();
        return std::nullopt;
    } else {
        d.paidNow = paid.value;
    }
    return d;
}

// A new bill prints the one this form saved last; an opened bill prints itself.
int TGoodsBatchForm::billToPrint() const { return draft_.isNew() ? lastSaved_ : draft_.goodsBatchId; }

void TGoodsBatchForm::printBill() {
    const std::optional<store::PrintDocument> doc = billPrintDocument(env_.db, billToPrint());
    if (!doc) {
        env_.prompts.warn(kMsgBillGone);
        return;
    }
    store::previewPrintDocument(this, *doc, this);
}

bool TGoodsBatchForm::save() {
    const std::optional<BillDraft> d = gather();
    if (!d)
        return false;
    const BillPlan plan = planBill(env_.db, *d);
    // Refusals are matched by their text to move focus to the matching field; the kMsgNoDebt text
    // ends a longer message, hence endsWith.
    if (!plan.ok()) {
        env_.prompts.warn(plan.refusal);
        if (plan.refusal == kMsgNoCounterpart)
            cbCorpFinaID_->setFocus();
        else if (plan.refusal == kMsgNoSettleAccount)
            cbFinaID_->setFocus();
        else if (plan.refusal.endsWith(kMsgNoDebt))
            editGoodsBal_->setFocus();
        return false;
    }
    // 取消 in the confirmation returns with the form and draft unchanged.
    if (!confirm_->confirm(confirmationText(plan)))
        return false;
    const PostingOutcome r = postBill(env_.db, *d, env_.pickLists);
    if (!r.ok()) {
        env_.prompts.warn(r.refusal);
        return false;
    }
    // After a new bill is saved, the form clears for another bill of the same kind; openNew resets
    // lastSaved_, so lastSaved_ is set afterwards.
    if (d->isNew()) {
        openNew(d->kind);
        lastSaved_ = r.key;
        btnPrint_->setEnabled(true);
        lbTip_->setText(kTipBillSaved);
        return true;
    }
    // An edited bill closes the form once it is posted.
    hide();
    Q_EMIT finished();
    return true;
}

} // namespace tavenor::trade
