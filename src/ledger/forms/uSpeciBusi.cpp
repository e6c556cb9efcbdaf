/*
 * Enters and edits the eight special businesses in one hidden, docked form. Each open* call first
 * runs applyKind, which sets the captions, colours and hint and reloads both account lists for the
 * kind, then replaces draft_, sets the accounts and lets showDraft fill the fields. While the user
 * works, the account combos, the amount fields and the date write back into draft_ and update the
 * currencies and fee line. save gathers the controls into a copy of the draft and hands it to
 * postSpeciBusi; on refusal it warns and moves focus to the field named by the refusal, on success
 * it hides and emits saved.
 */
#include "uSpeciBusi.h"

#include "ledger/SpeciBusiChoices.h"
#include "store/AmountInput.h"

#include "uFinaDBCombo.h"
#include "uFinaInfoSelect.h"
#include "store/forms/uFuncForms.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {

const char* const kBlue = "#0000ff";
const char* const kRed = "#ff0000";
const char* const kFuchsia = "#ff00ff";

// Each colour is applied as a style sheet on one label, which replaces any style sheet that label
// had before.
void paint(QLabel* label, const char* colour) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

const char* titleColour(SpeciTitleColour c) {
    switch (c) {
    case SpeciTitleColour::Blue: return kBlue;
    case SpeciTitleColour::Red: return kRed;
    // Any title colour other than blue and red is shown in fuchsia.
    default: return kFuchsia;
    }
}

// The captions are matched to speciRadioOrder by position while each radio's id is the kind found
// at that position, so both lists must keep the same order.
const QStringList& radioCaptions() {
    static const QStringList captions{QStringLiteral("存款"), QStringLiteral("取款"),
                                      QStringLiteral("转账"), QStringLiteral("兑换"),
                                      QStringLiteral("借出"), QStringLiteral("借入"),
                                      QStringLiteral("收款"), QStringLiteral("付款")};
    return captions;
}

// Amount fields select their text when entered, so typing replaces the "0.000".
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        // Returning false lets the line edit still get its own focus event.
        return false;
    }
};

} // namespace

TSpeciBusiForm::TSpeciBusiForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), env_(env), prompts_(prompts) {
    setObjectName(QStringLiteral("SpeciBusiForm"));
    buildControls();
    // The form stays hidden until one of the open calls fills it and shows it.
    hide();
}

void TSpeciBusiForm::buildControls() {
    lbTitle_ = store::newTitleLabel(this, QStringLiteral("lbTitle"));
    lbTitle_->setAlignment(Qt::AlignCenter);

    edBusiDate_ = store::newBusiDateEdit(this, QStringLiteral("edBusiDate"));
    labelCN_ = new QLabel(this);
    labelCN_->setObjectName(QStringLiteral("labelCN"));

    lbActDest_ = new QLabel(this);
    lbActDest_->setObjectName(QStringLiteral("lbActDest"));
    lbActSrc_ = new QLabel(this);
    lbActSrc_->setObjectName(QStringLiteral("lbActSrc"));
    comboFinaAcctDest_ = new TFinaDBComboBox(env_, TFinaDBComboBox::AccountKind, this);
    comboFinaAcctDest_->setObjectName(QStringLiteral("comboFinaAcctDest"));
    comboFinaAcctSrc_ = new TFinaDBComboBox(env_, TFinaDBComboBox::AccountKind, this);
    comboFinaAcctSrc_->setObjectName(QStringLiteral("comboFinaAcctSrc"));

    auto* selectAll = new SelectOnFocus(this);
    lbBalDest_ = new QLabel(this);
    lbBalDest_->setObjectName(QStringLiteral("lbBalDest"));
    lbBalSrc_ = new QLabel(this);
    lbBalSrc_->setObjectName(QStringLiteral("lbBalSrc"));
    edCurBal_ = new QLineEdit(this);
    edCurBal_->setObjectName(QStringLiteral("edCurBal"));
    edCurBal_->installEventFilter(selectAll);
    edCurBal2_ = new QLineEdit(this);
    edCurBal2_->setObjectName(QStringLiteral("edCurBal2"));
    edCurBal2_->installEventFilter(selectAll);
    lbCurDest_ = new QLabel(this);
    lbCurDest_->setObjectName(QStringLiteral("lbCurDest"));
    lbCurSrc_ = new QLabel(this);
    lbCurSrc_->setObjectName(QStringLiteral("lbCurSrc"));
    lbFare_ = new QLabel(this);
    lbFare_->setObjectName(QStringLiteral("lbFare"));
    edMyMemo_ = new QLineEdit(this);
    edMyMemo_->setObjectName(QStringLiteral("edMyMemo"));

    rgBusiProp_ = new QGroupBox(QStringLiteral("相关业务"), this);
    rgBusiProp_->setObjectName(QStringLiteral("rgBusiProp"));
    busiPropButtons_ = new QButtonGroup(this);
    auto* radioGrid = new QGridLayout(rgBusiProp_);
    // Four radios per row: with eight kinds, i / 4 and i % 4 place them in two rows of four.
    for (int i = 0; i < speciRadioOrder().size(); ++i) {
        const int kind = speciRadioOrder().at(i);
        auto* radio = new QRadioButton(radioCaptions().at(i), rgBusiProp_);
        radio->setObjectName(QStringLiteral("radioBusiProp%1").arg(kind));
        busiPropButtons_->addButton(radio, kind);
        radioGrid->addWidget(radio, i / 4, i % 4);
    }

    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true); // Enter saves from any field
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    statusBar_ = new QLabel(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setFrameShape(QFrame::StyledPanel);
    statusBar_->setWordWrap(true);

    auto* grid = new QGridLayout;
    auto* dateLabel = new QLabel(QStringLiteral("发生日期"), this);
    grid->addWidget(dateLabel, 0, 0);
    grid->addWidget(edBusiDate_, 0, 1);
    grid->addWidget(labelCN_, 0, 2, 1, 2);
    grid->addWidget(lbActDest_, 1, 0);
    grid->addWidget(comboFinaAcctDest_, 1, 1);
    grid->addWidget(lbBalDest_, 1, 2);
    auto* destAmount = new QHBoxLayout;
    destAmount->addWidget(edCurBal_, 1);
    destAmount->addWidget(lbCurDest_);
    grid->addLayout(destAmount, 1, 3);
    grid->addWidget(lbActSrc_, 2, 0);
    grid->addWidget(comboFinaAcctSrc_, 2, 1);
    grid->addWidget(lbBalSrc_, 2, 2);
    auto* srcAmount = new QHBoxLayout;
    srcAmount->addWidget(edCurBal2_, 1);
    srcAmount->addWidget(lbCurSrc_);
    grid->addLayout(srcAmount, 2, 3);
    grid->addWidget(lbFare_, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("备注:"), this), 4, 0);
    grid->addWidget(edMyMemo_, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitle_);
    layout->addLayout(grid);
    layout->addWidget(rgBusiProp_);
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(statusBar_);

    // The date writes straight into the draft and refreshes the Chinese-calendar text; with no
    // lunar function set, the label is cleared.
    connect(edBusiDate_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& m) {
        draft_.busiDate = store::Moment::fromEditable(m);
        labelCN_->setText(lunar_ ? lunar_(m.date()) : QString());
    });
    // A change of either account can change its currency, so both the currency captions and the
    // fee line are recomputed.
    for (TFinaDBComboBox* combo : {comboFinaAcctDest_, comboFinaAcctSrc_})
        connect(combo->field(), &TBoundField::changed, this, [this] {
            showCurrencies();
            refreshFee();
        });
    // textEdited fires only for typing, not for setText, so filling the fields in showDraft never
    // counts as an edit.
    connect(edCurBal_, &QLineEdit::textEdited, this, [this] { firstAmountEdited_ = true; });
    connect(edCurBal_, &QLineEdit::editingFinished, this, &TSpeciBusiForm::firstAmountLeft);
    connect(edCurBal2_, &QLineEdit::editingFinished, this, [this] {
        // A valid second amount is written back in its editable form; a refused one keeps the
        // typed text so the save can report it.
        if (readAmount(edCurBal2_, draft_.occurBal2).isEmpty())
            edCurBal2_->setText(store::editableAmount(draft_.occurBal2));
        refreshFee();
    });
    connect(busiPropButtons_, &QButtonGroup::idClicked, this, [this](int kind) {
        // Picking another kind starts a new business of that kind, and so does any pick while a
        // stored business is open; picking the current kind on a new draft keeps what was typed.
        if (kind != draft_.busiProp || draft_.speciId != 0)
            openNew(kind);
    });
    connect(btnOK_, &QPushButton::clicked, this, &TSpeciBusiForm::save);
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT cancelled();
    });
}

void TSpeciBusiForm::setAccountPicker(TFinaInfoSelectForm* picker) {
    picker_ = picker;
    // Uses the kind the draft has now; applyKind binds both combos again with the remembered
    // picker whenever the kind changes.
    const SpeciKind& kind = speciKind(draft_.busiProp);
    comboFinaAcctDest_->setAccountPicker(picker, {kind.destTypes, kind.destPreselect});
    comboFinaAcctSrc_->setAccountPicker(picker, {kind.srcTypes, kind.srcPreselect});
}

void TSpeciBusiForm::setLunarText(std::function<QString(const QDate&)> lunar) {
    lunar_ = std::move(lunar);
    labelCN_->setText(lunar_ ? lunar_(edBusiDate_->date()) : QString());
}

// Captions, colours, hint and the account lists of a kind.
void TSpeciBusiForm::applyKind(int busiProp, bool withRadio) {
    const SpeciKind& kind = speciKind(busiProp);
    draft_.busiProp = kind.busiProp;
    setWindowTitle(kind.name);
    lbTitle_->setText(kind.title);
    paint(lbTitle_, titleColour(kind.titleColour));
    lbActDest_->setText(kind.destLabel);
    lbActSrc_->setText(kind.srcLabel);
    lbBalDest_->setText(kind.destAmountLabel());
    lbBalSrc_->setText(kind.srcAmountLabel());
    const bool destBlue = kind.destLabelBlue();
    // The two sides always have opposite colours: if the first account's captions are blue, the
    // second's are red, and the reverse.
    for (QLabel* l : {lbActDest_, lbBalDest_})
        paint(l, destBlue ? kBlue : kRed);
    for (QLabel* l : {lbActSrc_, lbBalSrc_})
        paint(l, destBlue ? kRed : kBlue);
    statusBar_->setText(kSpeciHintPrefix + kind.hint);
    if (withRadio) {
        // Only openNew passes withRadio; the other open calls leave the group's visibility as it
        // was, and openEdit and openRepaymentOf hide it before calling here.
        rgBusiProp_->setVisible(true);
        if (QAbstractButton* b = busiPropButtons_->button(kind.busiProp))
            b->setChecked(true);
    }
    // The data module's lists: dicFinaInfo2 for the first account, dicFinaInfo1 for the second.
    env_.dicts.setAccountTypes(env_.db, kind.srcTypes, kind.destTypes);
    comboFinaAcctDest_->setAccountPicker(picker_, {kind.destTypes, kind.destPreselect});
    comboFinaAcctSrc_->setAccountPicker(picker_, {kind.srcTypes, kind.srcPreselect});
    // The combos reload after the dictionaries have been switched to the kind's account types, so
    // setAccounts can find the accounts that follow.
    comboFinaAcctDest_->refreshList();
    comboFinaAcctSrc_->refreshList();
    // Unlocks the first account and amount, which openRepaymentOf may have locked before.
    setLocked(false);
}

void TSpeciBusiForm::setLocked(bool locked) {
    comboFinaAcctDest_->setEnabled(!locked);
    edCurBal_->setEnabled(!locked);
}

void TSpeciBusiForm::setAccounts(std::optional<int> dest, std::optional<int> src) {
    draft_.finaId = dest;
    draft_.finaId2 = src;
    // An absent account becomes a null QVariant, which leaves the combo with no choice.
    comboFinaAcctDest_->setValue(dest ? QVariant(*dest) : QVariant());
    comboFinaAcctSrc_->setValue(src ? QVariant(*src) : QVariant());
}

void TSpeciBusiForm::showDraft() {
    // Blocking the date edit keeps dateTimeChanged from writing the converted time back into
    // draft_.busiDate; the label is set here instead, because the blocked signal cannot do it.
    const QSignalBlocker quiet(edBusiDate_);
    edBusiDate_->setDateTime(draft_.busiDate.toEditable());
    labelCN_->setText(lunar_ ? lunar_(draft_.busiDate.date()) : QString());
    edCurBal_->setText(store::editableAmount(draft_.occurBal));
    edCurBal2_->setText(store::editableAmount(draft_.occurBal2));
    edMyMemo_->setText(draft_.myMemo);
    // Cleared after the texts are set, so leaving the first amount without typing does not copy it
    // into the second.
    firstAmountEdited_ = false;
    showCurrencies();
    refreshFee();
}

void TSpeciBusiForm::showCurrencies() {
    lbCurDest_->setText(env_.dicts.currencies.name(comboFinaAcctDest_->curType()));
    lbCurSrc_->setText(env_.dicts.currencies.name(comboFinaAcctSrc_->curType()));
}

void TSpeciBusiForm::refreshFee() {
    // The fee text comes from the kind, both amounts, both currency types and the rate of the
    // first account's currency.
    lbFare_->setText(speciFeeText(draft_.busiProp, draft_.occurBal, draft_.occurBal2,
                                  comboFinaAcctDest_->curType(), comboFinaAcctSrc_->curType(),
                                  env_.dicts.currencies.rate(comboFinaAcctDest_->curType())));
}

// Leaving the first amount after a change: with one currency on both sides the second amount
// follows it, so a fee shows only once the second amount is edited.
void TSpeciBusiForm::firstAmountLeft() {
    if (!firstAmountEdited_)
        return;
    firstAmountEdited_ = false;
    // A refused first amount keeps the typed text and stops here; the save will show the problem.
    if (!readAmount(edCurBal_, draft_.occurBal).isEmpty())
        return;
    edCurBal_->setText(store::editableAmount(draft_.occurBal));
    // Mirroring works only on equal currency types: if both accounts share one currency and 100 is
    // typed first, the second amount becomes 100 as well, and a difference between the two appears
    // as a fee only after the second one is changed.
    if (comboFinaAcctDest_->curType() == comboFinaAcctSrc_->curType()) {
        draft_.occurBal2 = draft_.occurBal;
        edCurBal2_->setText(store::editableAmount(draft_.occurBal2));
    }
    refreshFee();
}

// The side's amount by its rule; the rule's message when refused. A field that still shows the
// value it was given keeps that value exactly; an empty one is 0 (the posting says so).
QString TSpeciBusiForm::readAmount(QLineEdit* edit, Money& target) {
    const SpeciKind& kind = speciKind(draft_.busiProp);
    // Each side gets the rules named after its own amount caption, so the refusal message names
    // the field that is wrong.
    const store::AmountRules rules =
        speciAmountRules(edit == edCurBal_ ? kind.destAmountLabel() : kind.srcAmountLabel());
    const store::ShownAmount shown = store::ShownAmount::of(target);
    const store::ParsedAmount a = shown.read(edit->text(), rules);
    // An empty field is 0 and no problem; the posting logic decides whether a zero amount is
    // allowed.
    if (a.problem == store::AmountProblem::Empty) {
        target = Money();
        return {};
    }
    if (!a.ok())
        return store::amountProblemText(a.problem, rules);
    target = a.value;
    return {};
}

bool TSpeciBusiForm::openNew(int busiProp) {
    applyKind(busiProp, true);
    const SpeciKind& kind = speciKind(busiProp);
    // Checked after applyKind, because it is applyKind that loads the kind's account list into
    // dicFinaInfo1; with no such account the form hides and nothing is opened.
    if (env_.dicts.dicFinaInfo1.isEmpty()) {
        hide();
        prompts_.warn(kMsgNoAccountsYet);
        return false;
    }
    // The draft is reset after applyKind and given back its kind, so nothing from a former
    // business is carried over.
    draft_ = SpeciBusiDraft{};
    draft_.busiProp = kind.busiProp;
    draft_.busiDate = store::Moment::now();
    // The start accounts come from the remembered choices in env_.pickLists and, failing those,
    // from the two lists just loaded.
    const SpeciAccounts start =
        newSpeciAccounts(kind.busiProp, env_.pickLists, env_.dicts.dicFinaInfo2, env_.dicts.dicFinaInfo1);
    setAccounts(start.dest, start.src);
    showDraft();
    show();
    return true;
}

bool TSpeciBusiForm::openRepaymentEntry(int busiProp) {
    applyKind(busiProp, false);
    if (env_.dicts.dicFinaInfo1.isEmpty()) {
        hide();
        prompts_.warn(kMsgNoAccountsYet);
        return false;
    }
    draft_ = SpeciBusiDraft{};
    draft_.busiProp = busiProp;
    draft_.busiDate = store::Moment::now();
    draft_.myMemo = speciKind(busiProp).name;
    const SpeciAccounts start = repaymentEntryAccounts(env_.dicts.dicFinaInfo2, env_.dicts.dicFinaInfo1);
    setAccounts(start.dest, start.src);
    showDraft();
    show();
    return true;
}

bool TSpeciBusiForm::openEdit(int speciId) {
    const std::optional<StoredSpeciBusi> stored = loadSpeciBusi(env_.db, speciId);
    if (!stored) {
        prompts_.warn(kMsgSpeciGone);
        return false;
    }
    rgBusiProp_->setVisible(false);
    applyKind(stored->draft.busiProp, false);
    // The stored draft replaces draft_ only after applyKind has switched the lists, so setAccounts
    // can find its accounts.
    draft_ = stored->draft;
    setAccounts(draft_.finaId, draft_.finaId2);
    showDraft();
    show();
    return true;
}

bool TSpeciBusiForm::openRepaymentOf(int loanSpeciId) {
    const RepaymentDraft repayment = repaymentOf(env_.db, loanSpeciId);
    if (!repayment.ok()) {
        prompts_.warn(repayment.refusal);
        return false;
    }
    rgBusiProp_->setVisible(false);
    applyKind(repayment.draft.busiProp, false);
    draft_ = repayment.draft;
    setAccounts(draft_.finaId, draft_.finaId2);
    showDraft();
    // Locked after showDraft because applyKind unlocks; the first account and first amount of a
    // repayment stay as the loan gave them.
    setLocked(true);
    show();
    return true;
}

void TSpeciBusiForm::save() {
    // A field still being typed in counts as left.
    firstAmountLeft();
    SpeciBusiDraft d = draft_;
    d.finaId = comboFinaAcctDest_->value().isNull()
                   ? std::nullopt
                   : std::optional<int>(comboFinaAcctDest_->value().toInt());
    d.finaId2 = comboFinaAcctSrc_->value().isNull()
                    ? std::nullopt
                    : std::optional<int>(comboFinaAcctSrc_->value().toInt());
    d.busiDate = store::Moment::fromEditable(edBusiDate_->dateTime());
    d.myMemo = edMyMemo_->text();
    // The first amount that is refused is warned and focused, and nothing is posted.
    for (QLineEdit* edit : {edCurBal_, edCurBal2_}) {
        if (const QString problem = readAmount(edit, edit == edCurBal_ ? d.occurBal : d.occurBal2);
            !problem.isEmpty()) {
            prompts_.warn(problem);
            edit->setFocus();
            return;
        }
    }
    // The pick lists are passed so the posting can update the remembered accounts.
    const PostingOutcome r = postSpeciBusi(env_.db, d, &env_.pickLists);
    if (!r.ok()) {
        prompts_.warn(r.refusal);
        const SpeciKind& kind = speciKind(d.busiProp);
        // The refusal text is compared with the known messages to choose a field: a missing first
        // account focuses its combo, a zero amount focuses the first amount, and any other refusal
        // leaves the focus where it is.
        if (r.refusal == kMsgSpeciChoose + kind.destLabel)
            comboFinaAcctDest_->setFocus();
        else if (r.refusal == kind.name + kMsgSpeciZeroAmount)
            edCurBal_->setFocus();
        return;
    }
    hide();
    Q_EMIT saved(r.key);
}

} // namespace tavenor::ledger
