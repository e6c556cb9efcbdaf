/*
 * Builds the simple-mode income and expense page on top of TFinaEntryForm: one grid of item combo
 * with a picker button, amount and note is handed to the base frame through buildFrame. The
 * overridden hooks clear, fill, read and focus that single line, always as a list of one.
 * gatherLines parses the amount with rules that refuse zero but let an empty field through. The
 * item combo keeps its choice between entries, Enter walks from item to amount to note, and Enter
 * on the note saves through the event filter.
 */
#include "uFinaBatchSimple.h"

#include "QuickFindCombo.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include "store/AmountInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace tavenor::ledger {

namespace {
// The dialog's one amount is the entry: 0 typed is refused as an amount, not as nothing typed.
const store::AmountRules kAmountRules = [] {
    // Built once, before first use, from the shared entry rules; every rule except allowZero stays
    // as entryAmountRules gives it.
    store::AmountRules r = store::entryAmountRules();
    r.allowZero = false;
    return r;
}();
} // namespace

TFinaBatchSimpleForm::TFinaBatchSimpleForm(TLedgerEnv env, store::UserPrompts& prompts,
                                           QWidget* parent)
    : TFinaEntryForm(env, prompts, kSimpleInput, parent) {
    setObjectName(QStringLiteral("FinaBatchSimpleForm"));
    auto* part = new QWidget(this);
    auto* layout = new QGridLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);

    comboItem_ = new TQuickFindCombo(part);
    comboItem_->setObjectName(QStringLiteral("FinaItemComboBox1"));
    comboItem_->setMinimumWidth(200);
    btnPickItem_ = new QToolButton(part);
    btnPickItem_->setObjectName(QStringLiteral("btnPickItem"));
    btnPickItem_->setText(QStringLiteral("..."));
    btnPickItem_->setToolTip(QStringLiteral("选择科目 (F4)"));
    // Without focus the button stays out of the Tab chain, so Tab goes from the item combo
    // straight to the amount.
    btnPickItem_->setFocusPolicy(Qt::NoFocus);
    connect(btnPickItem_, &QToolButton::clicked, this, [this] { pickItem(); });
    // WidgetWithChildrenShortcut lets F4 fire only while the focus is somewhere inside this form.
    auto* pickKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    pickKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pickKey, &QShortcut::activated, this, [this] { pickItem(); });

    edCurBal_ = new QLineEdit(part);
    edCurBal_->setObjectName(QStringLiteral("edCurBal"));
    edCurBal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edCurBal_->setMaximumWidth(200);
    edMemo_ = new QLineEdit(part);
    edMemo_->setObjectName(QStringLiteral("edMemo"));

    // The captions take the width of the base form's account label so this part lines up with the
    // frame's account row; the label is read before buildFrame, so it has to exist by then.
    const int labelWidth = lbAccount_->sizeHint().width();
    // Each row puts its caption in column 0, with the field as buddy so the caption's mnemonic
    // focuses it, and the field plus an optional button in column 1, followed by a stretch that
    // keeps the field at its own width on the left.
    auto addRow = [&](int row, const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, part);
        label->setBuddy(field);
        label->setMinimumWidth(labelWidth);
        layout->addWidget(label, row, 0);
        auto* box = new QHBoxLayout;
        box->addWidget(field);
        if (extra)
            box->addWidget(extra);
        box->addStretch();
        layout->addLayout(box, row, 1);
    };
    addRow(0, QStringLiteral("收支项目:"), comboItem_, btnPickItem_);
    addRow(1, QStringLiteral("金  额:"), edCurBal_);
    addRow(2, QStringLiteral("说  明："), edMemo_);
    edMemo_->setMinimumWidth(320);
    // Column 1 takes the spare width and the empty row 3 takes the spare height, so the three rows
    // stay together at the top.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);

    enterMovesOn(comboItem_);
    enterMovesOn(edCurBal_);
    // The note is not given enterMovesOn: its Enter is caught in eventFilter and saves instead.
    edMemo_->installEventFilter(this);

    buildFrame(part);
    // Tab runs date, account, item, amount, note, save, close; the order is set after buildFrame
    // has placed the part in the frame.
    setTabOrder(busiDate_, comboAccount_);
    setTabOrder(comboAccount_, comboItem_);
    setTabOrder(comboItem_, edCurBal_);
    setTabOrder(edCurBal_, edMemo_);
    setTabOrder(edMemo_, btnSave_);
    setTabOrder(btnSave_, btnClose_);
    resize(560, 340);
}

bool TFinaBatchSimpleForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the note, the last field, saves.
    if (watched == edMemo_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Enter saves; with Shift, Ctrl or another modifier the key goes on to the
        // base filter, and returning true keeps the line edit from seeing it.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            save();
            return true;
        }
    }
    return TFinaEntryForm::eventFilter(watched, event);
}

void TFinaBatchSimpleForm::reloadItemLists() { fillItemCombo(comboItem_); }

void TFinaBatchSimpleForm::clearLines() {
    // The item list's current row stays: a run of entries often shares the item.
    if (comboItem_->currentId() == 0)
        comboItem_->setCurrentId(comboItem_->idAt(0));
    edCurBal_->clear();
    edMemo_->clear();
}

void TFinaBatchSimpleForm::showLines(const QList<FinaBatchLine>& lines) {
    // value(0) gives a default line when the list is empty, so the three fields are still written
    // rather than the call failing.
    const FinaBatchLine line = lines.value(0);
    comboItem_->setCurrentId(line.finaItemId);
    // When the stored item is not among the combo's entries, setCurrentId leaves another id
    // current; the line's own id and name are then added as an extra entry and chosen, e.g. item
    // 57 missing from the list still shows under its saved name.
    if (line.finaItemId != 0 && comboItem_->currentId() != line.finaItemId) {
        comboItem_->addExtraEntry({line.finaItemId, line.itemName, QString()});
        comboItem_->setCurrentId(line.finaItemId);
    }
    edCurBal_->setText(plainAmount(line.amount));
    edMemo_->setText(line.memo);
}

std::optional<QList<FinaBatchLine>> TFinaBatchSimpleForm::gatherLines(QString& problem) {
    // Turns whatever was typed into the combo into its current id before that id is read below.
    comboItem_->resolveTypedText();
    const store::ParsedAmount a = store::parseAmount(edCurBal_->text(), kAmountRules);
    // An empty amount is not reported here; any other parse problem stops the gathering with its
    // text in problem and the focus on the amount.
    if (!a.ok() && a.problem != store::AmountProblem::Empty) {
        problem = store::amountProblemText(a.problem, kAmountRules);
        edCurBal_->setFocus();
        return std::nullopt;
    }
    FinaBatchLine line{comboItem_->currentId(), a.value, edMemo_->text(), comboItem_->currentText()};
    return QList<FinaBatchLine>{line};
}

void TFinaBatchSimpleForm::focusLines() {
    comboItem_->setFocus();
    // Typing replaces the item shown, as when the field is reached with Tab.
    comboItem_->lineEdit()->selectAll();
}

void TFinaBatchSimpleForm::pickItem() {
    // A cancelled picker leaves the combo as it was; the focus moves to the amount either way.
    if (const std::optional<int> chosen = TFinaEntryForm::pickItem(comboItem_, comboItem_->currentId()))
        comboItem_->setCurrentId(*chosen);
    edCurBal_->setFocus();
}

} // namespace tavenor::ledger
