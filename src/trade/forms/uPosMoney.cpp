/*
 * A modal dialog that takes the amount received for a till sale and shows the change while it is
 * typed. ask() stores the due and the step, prefills the entry and runs exec(); each text change
 * runs recompute(), and Enter goes to tryAccept(), which accepts only a parsed amount whose
 * posChange() result is accepted. Once the dialog is accepted, ask() parses the text again and
 * works out the change with the same due and step.
 */
#include "uPosMoney.h"

#include "store/AmountInput.h"
#include "trade/PosTill.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tavenor::trade {

namespace {

// Parsing rules for the entry: two decimals, no negatives, capped at kMaxReceived. typedAmount()
// treats any text these rules refuse as no amount.
store::AmountRules receivedRules() {
    store::AmountRules r;
    r.decimals = 2;
    r.allowNegative = false;
    r.max = kMaxReceived;
    r.label = QStringLiteral("实收金额");
    return r;
}

} // namespace

TPosMoneyForm::TPosMoneyForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPosMoneyForm"));
    setWindowTitle(QStringLiteral("实收金额"));
    // One bold font, eight points larger than the dialog's own, is shared by the captions, the
    // values and the entry.
    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    auto named = [this, &big](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(big);
        return l;
    };
    lbDue_ = named("lbDue");
    lbChange_ = named("lbChange");
    lbChange_->setStyleSheet(QStringLiteral("color: #c00000;"));
    edReceived_ = new QLineEdit(this);
    edReceived_->setObjectName(QStringLiteral("edReceived"));
    edReceived_->setFont(big);
    edReceived_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits only: no input method between the keypad and the field.
    edReceived_->setAttribute(Qt::WA_InputMethodEnabled, false);
    lbRounded_ = new QLabel(this);
    lbRounded_->setObjectName(QStringLiteral("lbRounded"));
    lbTip_ = new QLabel(kMsgReceivedTip, this);
    lbTip_->setObjectName(QStringLiteral("lbTip"));
    lbTip_->setStyleSheet(QStringLiteral("color: #c00000;"));
    lbTip_->hide();
    // The change is redrawn on every edit, so it keeps up with each key as it is typed.
    connect(edReceived_, &QLineEdit::textChanged, this, [this] { recompute(); });

    auto* g = new QGridLayout(this);
    auto caption = [this, &big](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFont(big);
        return l;
    };
    g->addWidget(caption("应收金额:"), 0, 0);
    g->addWidget(lbDue_, 0, 1, Qt::AlignRight);
    g->addWidget(caption("实收金额:"), 1, 0);
    g->addWidget(edReceived_, 1, 1);
    g->addWidget(caption("找零金额:"), 2, 0);
    g->addWidget(lbChange_, 2, 1, Qt::AlignRight);
    g->addWidget(lbRounded_, 3, 1, Qt::AlignRight);
    g->addWidget(lbTip_, 4, 0, 1, 2);
    setMinimumWidth(420);
}

std::optional<Money> TPosMoneyForm::typedAmount() const {
    const store::ParsedAmount p = store::parseAmount(edReceived_->text(), receivedRules());
    return p.ok() ? std::optional<Money>(p.value) : std::nullopt;
}

void TPosMoneyForm::recompute() {
    const std::optional<Money> received = typedAmount();
    // Text that does not parse blanks the change and rounding lines but leaves the tip as it was.
    if (!received) {
        lbChange_->clear();
        lbRounded_->clear();
        return;
    }
    const PosChange c = posChange(due_, *received, step_);
    lbChange_->setText(c.rounded.toString(2));
    // The rounding line stays empty when posChange() rounded nothing off.
    lbRounded_->setText(c.roundedOff().isZero() ? QString() : kTextRoundedOff.arg(c.roundedOff().toString(2)));
    // Only tryAccept() shows the tip; here it is only ever hidden, once the typed amount is
    // enough.
    if (c.accepted)
        lbTip_->hide();
}

void TPosMoneyForm::tryAccept() {
    const std::optional<Money> received = typedAmount();
    // A missing or too-small amount keeps the dialog open, shows the tip and selects the text, so
    // the next keys replace it.
    if (!received || !posChange(due_, *received, step_).accepted) {
        lbTip_->show();
        edReceived_->setFocus();
        edReceived_->selectAll();
        return;
    }
    accept();
}

void TPosMoneyForm::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter key go through tryAccept() instead of
    // QDialog's default-button handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tryAccept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

TPosMoneyForm::Answer TPosMoneyForm::ask(Money due, Money proposed, Money step) {
    due_ = due;
    step_ = step;
    lbDue_->setText(due.toString(2));
    lbTip_->hide();
    // A zero proposal leaves the entry empty rather than prefilled.
    edReceived_->setText(proposed.isZero() ? QString() : store::editableAmount(proposed));
    recompute();
    edReceived_->setFocus();
    edReceived_->selectAll();
    Answer a;
    // Esc or closing the dialog returns the default Answer, whose accepted is false.
    if (exec() != QDialog::Accepted)
        return a;
    a.accepted = true;
    // The dereference relies on tryAccept(), which accepts only after typedAmount() has parsed the
    // text.
    a.received = *typedAmount();
    a.change = posChange(due_, a.received, step_).rounded;
    return a;
}

} // namespace tavenor::trade
