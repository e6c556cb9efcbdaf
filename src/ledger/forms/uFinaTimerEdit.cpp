/*
 * Builds and runs the editor of one scheduled income or expense. openNew or openEdit fills draft_,
 * then showDraft copies the draft into the controls, shows the form and lets showRule pick the
 * visible parameter panel. On "确定", save reads the controls into a copy of the draft and hands it
 * to saveSchedule; only when that succeeds is the copy kept, the form hidden and saved emitted
 * with the stored key, while a refusal is warned and the form stays open. setPickers binds the
 * pickers once, and showDraft binds the item picker again for the draft's kind each time.
 */
#include "uFinaTimerEdit.h"

#include "uFinaDBCombo.h"
#include "uFinaInfoSelect.h"
#include "store/AmountInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {
// Amounts of a schedule are typed with up to three decimals, of either sign.
const store::AmountRules kAmountRules = store::entryAmountRules();

// Puts the parts left to right in a margin-free child widget, so a row nests into the form layout
// without extra spacing; the trailing stretch keeps the parts packed to the left.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> parts) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : parts)
        l->addWidget(part);
    l->addStretch();
    return w;
}
} // namespace

TFinaTimerEditForm::TFinaTimerEditForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), env_(env), prompts_(prompts) {
    setObjectName(QStringLiteral("TFinaTimerEditForm"));
    setWindowTitle(QStringLiteral("定期收支编辑"));
    auto* layout = new QVBoxLayout(this);
    lbTitle_ = new QLabel(this);
    lbTitle_->setObjectName(QStringLiteral("lbTitle"));
    QFont big = lbTitle_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lbTitle_->setFont(big);
    layout->addWidget(lbTitle_);

    auto* form = new QFormLayout;
    cbFinaInfo_ = new TFinaDBComboBox(env_, TFinaDBComboBox::AccountKind, this);
    cbFinaInfo_->setObjectName(QStringLiteral("cbFinaInfo"));
    form->addRow(QStringLiteral("结算账户:"), cbFinaInfo_);
    cbFinaItem_ = new TFinaDBComboBox(env_, TFinaDBComboBox::ItemKind, this);
    cbFinaItem_->setObjectName(QStringLiteral("cbFinaItem"));
    form->addRow(QStringLiteral("收支项目:"), cbFinaItem_);
    // Keyboard choices in the combos write through to their fields.
    for (TFinaDBComboBox* combo : {cbFinaInfo_, cbFinaItem_})
        connect(combo, &QComboBox::activated, combo, [combo](int index) {
            // activated is emitted only for choices made by the user, so the setValue calls in
            // showDraft do not come back through here.
            combo->setValue(combo->itemData(index));
        });
    edOccurBal_ = new QLineEdit(this);
    edOccurBal_->setObjectName(QStringLiteral("edOccurBal"));
    form->addRow(QStringLiteral("金额:"), edOccurBal_);
    cbBusiType_ = new QComboBox(this);
    cbBusiType_->setObjectName(QStringLiteral("cbBusiType"));
    // Each rule keeps its value as item data; save reads the rule back from currentData, not from
    // the index.
    for (int rule = kMonthly; rule <= kOnce; ++rule)
        cbBusiType_->addItem(scheduleRuleText(rule), rule);
    form->addRow(QStringLiteral("定期策略:"), cbBusiType_);

    edP1_ = new QSpinBox(this);
    edP1_->setObjectName(QStringLiteral("edP1"));
    edP1_->setRange(1, 31);
    pnlP1_ = row(this, {new QLabel(QStringLiteral("每月第"), this), edP1_,
                        new QLabel(QStringLiteral("号"), this)});
    cbP2_ = new QComboBox(this);
    cbP2_->setObjectName(QStringLiteral("cbP2"));
    for (const char* day : {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"})
        cbP2_->addItem(QString::fromUtf8(day), cbP2_->count() + 1);
    pnlP2_ = row(this, {new QLabel(QStringLiteral("每周的"), this), cbP2_});
    edP3_ = new QDateEdit(this);
    edP3_->setObjectName(QStringLiteral("edP3"));
    edP3_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edP3_->setCalendarPopup(true);
    pnlP3_ = row(this, {edP3_});
    auto* params = row(this, {pnlP1_, pnlP2_, pnlP3_});
    form->addRow(QString(), params);
    // The panels follow the combo whenever another rule is picked; showDraft also calls showRule
    // itself, because setting an index that is already current emits nothing.
    connect(cbBusiType_, &QComboBox::currentIndexChanged, this,
            [this] { showRule(cbBusiType_->currentData().toInt()); });

    edMyMemo_ = new QLineEdit(this);
    edMyMemo_->setObjectName(QStringLiteral("edMyMemo"));
    form->addRow(QStringLiteral("备注:"), edMyMemo_);
    layout->addLayout(form);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(row(this, {ok, cancel}));
    layout->addStretch();
    connect(ok, &QPushButton::clicked, this, &TFinaTimerEditForm::save);
    connect(cancel, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT cancelled();
    });
    // Enter confirms from any field (the default button, pressed by the dock), Esc cancels.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WidgetWithChildrenShortcut lets Esc act only while the focus is inside this form; it clicks
    // the cancel button, so Esc takes the same hide-and-signal path.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, cancel, &QPushButton::click);
}

// The item picker is remembered because its filter depends on the draft's kind, which openNew and
// openEdit change; showDraft rebinds it with that kind.
void TFinaTimerEditForm::setPickers(TFinaInfoSelectForm* accounts, TFinaItemSelectForm* items) {
    cbFinaInfo_->setAccountPicker(accounts, TFinaPickerConfig{});
    itemPicker_ = items;
    cbFinaItem_->setItemPicker(items, draft_.finaItemType);
}

void TFinaTimerEditForm::openNew(int finaItemType) {
    // With no accounts the draft starts on account 1, and with no items of the kind on item 0;
    // kind 1 takes the income items, any other value the expense items.
    const int firstAccount = env_.dicts.dicFinaInfo.isEmpty() ? 1 : env_.dicts.dicFinaInfo.first().finaId;
    const auto& items = finaItemType == 1 ? env_.dicts.dicFinaItem1 : env_.dicts.dicFinaItem2;
    draft_ = newScheduleDraft(finaItemType, firstAccount, items.isEmpty() ? 0 : items.first().finaItemId);
    showDraft();
}

bool TFinaTimerEditForm::openEdit(qint64 id) {
    const std::optional<ScheduleRow> s = loadSchedule(env_.db, id);
    if (!s) {
        prompts_.warn(kMsgScheduleGone);
        return false;
    }
    draft_ = ScheduleDraft{s->id, s->finaItemType, s->finaId, s->finaItemId, s->occurBal, s->timing,
                           s->memo};
    // A stored schedule without a valid date gets tomorrow, so the date field has a usable value
    // if the rule is switched to the dated one.
    if (!draft_.timing.p3.isValid())
        draft_.timing.p3 = QDate::currentDate().addDays(1);
    showDraft();
    return true;
}

void TFinaTimerEditForm::showDraft() {
    const bool income = draft_.finaItemType == 1;
    lbTitle_->setText((income ? QStringLiteral("定 期 收 入") : QStringLiteral("定 期 支 出")) +
                      (draft_.id == 0 ? QStringLiteral(" 增 加") : QStringLiteral(" 修 改")));
    cbFinaItem_->setItemPicker(itemPicker_, draft_.finaItemType);
    cbFinaItem_->refreshList();
    cbFinaInfo_->setValue(draft_.finaId);
    cbFinaItem_->setValue(draft_.finaItemId);
    // The field shows only the magnitude: a stored amount of -25 appears as 25.
    const Money magnitude = draft_.amount < Money() ? -draft_.amount : draft_.amount;
    edOccurBal_->setText(store::editableAmount(magnitude));
    // The rule maps to index busiType - 1, clamped to the first five entries: busiType 3 selects
    // index 2, and 0 or less falls to index 0.
    cbBusiType_->setCurrentIndex(qBound(0, draft_.timing.busiType - 1, 4));
    edP1_->setValue(qBound(1, draft_.timing.p1, 31));
    // p2 of 1 to 7 maps to index 0 to 6, so a weekday of 7 selects Sunday and out-of-range values
    // are clamped to the ends.
    cbP2_->setCurrentIndex(qBound(0, draft_.timing.p2 - 1, 6));
    edP3_->setDate(draft_.timing.p3);
    edMyMemo_->setText(draft_.memo);
    showRule(draft_.timing.busiType);
    show();
    // Focus lands on the amount with its text selected, so typing replaces the shown value.
    edOccurBal_->setFocus();
    edOccurBal_->selectAll();
}

void TFinaTimerEditForm::showRule(int busiType) {
    pnlP1_->setVisible(busiType == kMonthly);
    pnlP2_->setVisible(busiType == kWeekly);
    pnlP3_->setVisible(busiType == kOnce);
}

void TFinaTimerEditForm::save() {
    // The amount is checked before anything else; a bad one is warned, focus goes back to the
    // field and neither draft_ nor the store is touched.
    const store::ParsedAmount amount = store::parseAmount(edOccurBal_->text(), kAmountRules);
    if (!amount.ok()) {
        prompts_.warn(store::amountProblemText(amount.problem, kAmountRules));
        edOccurBal_->setFocus();
        return;
    }
    // Working on a copy means a refused save leaves draft_ as it was.
    ScheduleDraft d = draft_;
    d.finaId = cbFinaInfo_->value().toInt();
    d.finaItemId = cbFinaItem_->value().toInt();
    d.amount = amount.value;
    d.timing.busiType = cbBusiType_->currentData().toInt();
    d.timing.p1 = edP1_->value();
    d.timing.p2 = cbP2_->currentData().toInt();
    d.timing.p3 = edP3_->date();
    d.memo = edMyMemo_->text();
    const PostingOutcome r = saveSchedule(env_.db, d);
    if (!r.ok()) {
        prompts_.warn(r.refusal);
        return;
    }
    draft_ = d;
    // draft_ keeps the key returned by the store as its id.
    draft_.id = r.key;
    hide();
    Q_EMIT saved(r.key);
    // d still holds the id from before the save, so 0 here means the schedule was new and picks
    // the "added" message; it is shown after the form has hidden and saved has been emitted.
    prompts_.info(d.id == 0 ? kMsgScheduleAdded : kMsgScheduleChanged);
}

} // namespace tavenor::ledger
