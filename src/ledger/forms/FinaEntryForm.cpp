/*
 * Provides the shared frame of the income and expense entry window: date with lunar text,
 * settlement account, tip line, save and close buttons, and the simple/business mode radios.
 * buildFrame places a caller-supplied lines part in that frame. openNew starts a fresh draft of a
 * kind, and openBatch loads a stored batch. Both reload the account and item lists before the
 * lines are shown. save collects the lines and extra fields through gatherLines and gatherExtra,
 * posts with postFinaBatch and emits saved. After a new entry it reopens on the same account for
 * the next one; after an edit it hides. Mode changes leave the form and are handed on through
 * modeSwitchRequested.
 */
#include "FinaEntryForm.h"

#include "QuickFindCombo.h"
#include "uFinaItemSelect.h"
#include "store/forms/uFuncForms.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {

// One callable shared by every form. It is empty until setLunarText is called, and while empty
// showLunarDate clears the label.
TFinaEntryForm::LunarText& lunarText() {
    static TFinaEntryForm::LunarText text;
    return text;
}

// The title and account label are blue for income and red for expense.
const QColor kIncomeColour(Qt::blue);
const QColor kExpenseColour(Qt::red);

} // namespace

void TFinaEntryForm::setLunarText(LunarText text) { lunarText() = std::move(text); }

TFinaEntryForm::TFinaEntryForm(TLedgerEnv env, store::UserPrompts& prompts, int inputMode,
                               QWidget* parent)
    : QWidget(parent), env_(env), prompts_(prompts), inputMode_(inputMode) {
    setWindowTitle(QStringLiteral("收支管理"));
    lbTitle_ = store::newTitleLabel(this, QStringLiteral("lbTitle"));
    lbTitle_->setAlignment(Qt::AlignCenter);

    busiDate_ = store::newBusiDateEdit(this, QStringLiteral("BusiDate"));
    // Every date change, including those made by openNew and openBatch, refreshes the lunar text.
    connect(busiDate_, &QDateTimeEdit::dateChanged, this, [this] { showLunarDate(); });
    labelCN_ = new QLabel(this);
    labelCN_->setObjectName(QStringLiteral("labelCN"));

    comboAccount_ = new TQuickFindCombo(this);
    comboAccount_->setObjectName(inputMode == kSimpleInput ? QStringLiteral("RzDBLookupComboBox1")
                                                           : QStringLiteral("comboFinaAcct"));
    comboAccount_->setMinimumWidth(200);
    // Choosing an account refreshes the total, whose currency depends on the account.
    connect(comboAccount_, &TQuickFindCombo::entryChosen, this, [this] { showTotal(); });
    lbAccount_ = new QLabel(QStringLiteral("结算账户:"), this);
    lbAccount_->setBuddy(comboAccount_);

    lbTip_ = new QLabel(this);
    lbTip_->setObjectName(QStringLiteral("lbTip"));
    lbTip_->setStyleSheet(QStringLiteral("color: #008000;"));

    btnSave_ = new QPushButton(QStringLiteral("保存"), this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnSave_->setToolTip(QStringLiteral("保存 (Ctrl+S)"));
    btnClose_ = new QPushButton(QStringLiteral("关闭"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    connect(btnSave_, &QPushButton::clicked, this, [this] { save(); });
    connect(btnClose_, &QPushButton::clicked, this, &QWidget::hide);
    // WidgetWithChildrenShortcut makes Ctrl+S work only while focus is inside this form.
    auto* saveKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });

    rbSimple_ = new QRadioButton(QStringLiteral("简洁模式"), this);
    rbSimple_->setObjectName(QStringLiteral("rbSimple"));
    rbSimple_->setToolTip(QStringLiteral("简洁的收入支出模式，每次录入一项收入或支出。"));
    rbBusiness_ = new QRadioButton(QStringLiteral("商务模式"), this);
    rbBusiness_->setObjectName(QStringLiteral("rbBusiness"));
    rbBusiness_->setToolTip(QStringLiteral("专业的商务输入收支。一次可以批量录入多项项目。"));
    (inputMode == kSimpleInput ? rbSimple_ : rbBusiness_)->setChecked(true);
    // Only the button of the other mode is connected, so clicking the current mode's button does
    // nothing.
    QRadioButton* other = inputMode == kSimpleInput ? rbBusiness_ : rbSimple_;
    // Clicked, not toggled: setting the check back must not switch again.
    connect(other, &QRadioButton::clicked, this, [this] { switchMode(); });

    enterMovesOn(busiDate_);
    enterMovesOn(comboAccount_);
}

// Creates the form's top layout, so it can be called only once per form. extraFields may be null,
// and linesPart takes all the spare height.
void TFinaEntryForm::buildFrame(QWidget* linesPart, QWidget* extraFields) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(lbTitle_);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("发生日期:"), this), 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(busiDate_);
    dateRow->addWidget(labelCN_);
    dateRow->addStretch();
    fields->addLayout(dateRow, 0, 1);
    fields->addWidget(lbAccount_, 1, 0);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(comboAccount_);
    accountRow->addStretch();
    fields->addLayout(accountRow, 1, 1);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);
    if (extraFields)
        layout->addWidget(extraFields);
    layout->addWidget(linesPart, 1);
    layout->addWidget(lbTip_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(rbSimple_);
    buttons->addWidget(rbBusiness_);
    buttons->addStretch();
    buttons->addWidget(btnSave_);
    buttons->addWidget(btnClose_);
    layout->addLayout(buttons);
}

void TFinaEntryForm::enterMovesOn(QWidget* field) { field->installEventFilter(this); }

bool TFinaEntryForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only an unmodified Return or Enter is taken; other keys and modified presses go to the
        // field as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // The combo turns its typed text into a choice before focus leaves it, so a typed name
            // is not lost.
            if (watched == comboAccount_)
                comboAccount_->resolveTypedText();
            focusNextChild();
            // Returning true consumes the key, so the field itself never acts on Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFinaEntryForm::fillAccounts() {
    env_.dicts.requeryAccounts(env_.db);
    QList<TQuickFindCombo::Entry> entries;
    // The entries follow the freshly requeried dictionary, each showing its account type's
    // caption.
    for (const AccountRow& a : env_.dicts.dicFinaInfo)
        entries.append({a.finaId, a.name, finaTypeCaption(a.finaTypeId)});
    comboAccount_->setEntries(entries);
}

void TFinaEntryForm::fillItemCombo(TQuickFindCombo* combo) const {
    QHash<int, QString> groups;
    // Group names are looked up by group item id; an item whose group is not found shows an empty
    // group.
    for (const ItemChoice& g : pickerGroups(env_.db, draft_.kind))
        groups.insert(g.finaItemId, g.name);
    QList<TQuickFindCombo::Entry> entries;
    // Income drafts list the first item dictionary, and every other kind lists the second.
    for (const FinaItemRow& i : draft_.kind == kFinaGetKind ? env_.dicts.dicFinaItem1
                                                            : env_.dicts.dicFinaItem2)
        entries.append({i.finaItemId, i.name, groups.value(i.group)});
    combo->setEntries(entries);
}

std::optional<int> TFinaEntryForm::pickItem(QWidget* at, int current) {
    // No picker or a cancelled choice both give nullopt, and the lists are left alone.
    if (!itemPicker_)
        return std::nullopt;
    const std::optional<ItemChoice> choice = itemPicker_->choose(draft_.kind, at, current);
    if (!choice)
        return std::nullopt;
    // The picker may have added an item: the lists follow.
    env_.dicts.requeryItems(env_.db);
    reloadItemLists();
    return choice->finaItemId;
}

QString TFinaEntryForm::currencyName() const {
    // Falls back to the name of currency 0 when no listed account matches the current choice.
    for (const AccountRow& a : env_.dicts.dicFinaInfo)
        if (a.finaId == comboAccount_->currentId())
            return env_.dicts.currencies.name(a.curType);
    return env_.dicts.currencies.name(0);
}

void TFinaEntryForm::showTitle() {
    const bool income = draft_.kind == kFinaGetKind;
    const QString text = draft_.isNew() ? (income ? QStringLiteral("增 加 收 入")
                                                  : QStringLiteral("增 加 支 出"))
                                        : (income ? QStringLiteral("修 改 收 入")
                                                  : QStringLiteral("修 改 支 出"));
    lbTitle_->setText(text);
    const QString colour = QStringLiteral("color: %1;").arg(
        (income ? kIncomeColour : kExpenseColour).name());
    lbTitle_->setStyleSheet(colour);
    lbAccount_->setStyleSheet(colour);
}

void TFinaEntryForm::showLunarDate() {
    // Reads the date from the editor, so it reflects what is shown, not the draft.
    labelCN_->setText(lunarText() ? lunarText()(busiDate_->date()) : QString());
}

void TFinaEntryForm::showTip(const QString& text) { lbTip_->setText(text); }

bool TFinaEntryForm::openNew(int kind, bool continuing) {
    // Read before fillAccounts rebuilds the combo, so a continued entry can return to the same
    // account.
    const int previousAccount = comboAccount_->currentId();
    // entryCount_ counts the entries of one run of new entries; a fresh open also clears the tip.
    if (continuing) {
        ++entryCount_;
    } else {
        showTip(QString());
        entryCount_ = 1;
    }
    env_.dicts.requeryItems(env_.db);
    fillAccounts();
    // Without any account nothing can be entered, so the form warns, hides and reports failure.
    if (env_.dicts.dicFinaInfo.isEmpty()) {
        prompts_.warn(kMsgNoAccountsYet);
        hide();
        return false;
    }
    draft_ = newFinaBatchDraft(kind);
    draft_.inputMode = inputMode_;
    showTitle();
    busiDate_->setDateTime(draft_.busiDate.toEditable());
    showLunarDate();
    QList<AccountChoice> open;
    for (const AccountRow& a : env_.dicts.dicFinaInfo)
        open.append({a.finaId, a.finaTypeId});
    // The default comes from the kind, the pick-lists and the open accounts; a continuing run
    // overrides it with the previous account when one was set.
    int account = defaultEntryAccount(kind, env_.pickLists, open);
    if (continuing && previousAccount != 0)
        account = previousAccount;
    comboAccount_->setCurrentId(account);
    reloadItemLists();
    clearLines();
    showTotal();
    show();
    focusLines();
    return true;
}

bool TFinaEntryForm::openBatch(int batchNo) {
    std::optional<FinaBatchDraft> stored = loadFinaBatch(env_.db, batchNo);
    if (!stored) {
        prompts_.warn(kMsgBatchGone);
        return false;
    }
    env_.dicts.requeryItems(env_.db);
    fillAccounts();
    showTip(QString());
    // An edit is not part of a run, so the count restarts at 0.
    entryCount_ = 0;
    draft_ = *stored;
    draft_.inputMode = inputMode_;
    showTitle();
    busiDate_->setDateTime(draft_.busiDate.toEditable());
    showLunarDate();
    comboAccount_->setCurrentId(draft_.finaId);
    // The id did not stick because the account is not among the listed ones.
    if (comboAccount_->currentId() != draft_.finaId) {
        // A closed account is not offered for new entries, yet its batches stay editable.
        if (const auto a = findAccount(env_.db, draft_.finaId)) {
            comboAccount_->addExtraEntry({a->finaId, a->name, finaTypeCaption(a->finaTypeId)});
            comboAccount_->setCurrentId(a->finaId);
        }
    }
    reloadItemLists();
    showLines(draft_.lines);
    showTotal();
    show();
    focusLines();
    return true;
}

bool TFinaEntryForm::save() {
    // Text typed but not yet confirmed in the combo counts as the chosen account.
    comboAccount_->resolveTypedText();
    QString problem;
    const std::optional<QList<FinaBatchLine>> lines = gatherLines(problem);
    if (!lines) {
        prompts_.warn(problem);
        return false;
    }
    FinaBatchDraft draft = draft_;
    draft.finaId = comboAccount_->currentId();
    draft.busiDate = store::Moment::fromEditable(busiDate_->dateTime());
    draft.lines = *lines;
    gatherExtra(draft);
    const PostingOutcome outcome = postFinaBatch(env_.db, draft, env_.pickLists);
    if (!outcome.ok()) {
        prompts_.warn(outcome.refusal);
        // A missing-account refusal puts focus on the account combo.
        if (outcome.refusal == kMsgNoAccount)
            comboAccount_->setFocus();
        return false;
    }
    const bool wasNew = draft.isNew();
    Q_EMIT saved(outcome.key, outcome.accountsTouched);
    if (!wasNew) {
        hide();
        return true;
    }
    // The next entry of the same kind follows at once, on the same account.
    const QString tip = continueTip(draft.kind, entryCount_);
    openNew(draft.kind, true);
    showTip(tip);
    return true;
}

void TFinaEntryForm::switchMode() {
    QRadioButton* own = inputMode_ == kSimpleInput ? rbSimple_ : rbBusiness_;
    // Puts the check back on the current mode, since only a listener of modeSwitchRequested
    // changes modes.
    own->setChecked(true);
    // Business mode with two or more lines cannot become a simple entry, so the switch is refused
    // there.
    if (inputMode_ == kBusinessInput && lineCount() >= 2) {
        prompts_.warn(kMsgTooManyLinesForSimple);
        return;
    }
    const int mode = entryMode();
    const int batch = draft_.batchNo;
    hide();
    // The batch number is 0 for a new draft or the stored batch's number, so the other mode can
    // reopen the same entry.
    Q_EMIT modeSwitchRequested(mode, batch);
}

} // namespace tavenor::ledger
