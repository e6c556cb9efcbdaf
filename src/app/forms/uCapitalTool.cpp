/*
 * Builds the amount-to-capitals page: an input line, a read-only result line, a convert button and
 * a copy button. Convert, from a click or from Enter, parses the trimmed text as Money, turns it
 * into capital numerals and enables copying. Any edit by the user clears the result and disables
 * copy again, so copy is offered only for a result of the current input. Failures are reported
 * through the shared prompts and put the focus back on the input.
 */
#include "uCapitalTool.h"

#include "store/Money.h"
#include "store/uFunc.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::app {

TCapitalToolPage::TCapitalToolPage(UserPrompts& prompts, QWidget* parent)
    : TBasePage(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("CapitalToolPage"));
    auto* title = new QLabel(QStringLiteral("换算工具"), this);
    title->setObjectName(QStringLiteral("lbCapitalTitle"));
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);

    edAmount_ = new QLineEdit(this);
    edAmount_->setObjectName(QStringLiteral("edAmount"));
    edAmount_->setPlaceholderText(QStringLiteral("如 1234.50"));
    edCapital_ = new QLineEdit(this);
    edCapital_->setObjectName(QStringLiteral("edCapital"));
    edCapital_->setReadOnly(true);
    btnConvert_ = new QPushButton(QStringLiteral("转换"), this);
    btnConvert_->setObjectName(QStringLiteral("btnConvert"));
    btnCopy_ = new QPushButton(QStringLiteral("到剪贴板"), this);
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    btnCopy_->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("小写金额:"), this), 0, 0);
    grid->addWidget(edAmount_, 0, 1);
    grid->addWidget(btnConvert_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("大写金额:"), this), 1, 0);
    grid->addWidget(edCapital_, 1, 1);
    grid->addWidget(btnCopy_, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addStretch();
    // The fields keep a readable width on a wide page.
    setMaximumWidth(640);

    connect(btnConvert_, &QPushButton::clicked, this, &TCapitalToolPage::convert);
    connect(edAmount_, &QLineEdit::returnPressed, this, &TCapitalToolPage::convert);
    // Reacts only to user typing (textEdited), clearing a result that no longer matches the
    // amount.
    connect(edAmount_, &QLineEdit::textEdited, this, [this] {
        edCapital_->clear();
        btnCopy_->setEnabled(false);
    });
    connect(btnCopy_, &QPushButton::clicked, this, &TCapitalToolPage::copy);
}

void TCapitalToolPage::convert() {
    // Cleared first, so every failed conversion leaves no stale result and copy disabled.
    edCapital_->clear();
    btnCopy_->setEnabled(false);
    const std::optional<Money> amount = Money::parse(edAmount_->text().trimmed());
    if (!amount) {
        prompts_.warn(kMsgCapitalNotANumber);
        edAmount_->setFocus();
        return;
    }
    const QString capitals = store::amountInCapitals(amount->toDouble());
    // An empty string from amountInCapitals is taken as an amount outside the range the warning
    // names.
    if (capitals.isEmpty()) {
        prompts_.warn(kMsgCapitalOutOfRange);
        edAmount_->setFocus();
        return;
    }
    edCapital_->setText(capitals);
    btnCopy_->setEnabled(true);
}

void TCapitalToolPage::copy() {
    // Nothing is copied or announced while no result is shown.
    if (edCapital_->text().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(edCapital_->text());
    prompts_.info(kMsgCapitalCopied);
}

} // namespace tavenor::app
