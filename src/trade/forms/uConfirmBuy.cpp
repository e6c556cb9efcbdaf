/*
 * A modal yes/no dialog for a bill's summary text. confirm blocks in exec until 确定 accepts or 取消
 * rejects; closing the window also counts as a reject.
 */
#include "uConfirmBuy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::trade {

TConfirmBuyForm::TConfirmBuyForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TConfirmBuyForm"));
    setWindowTitle(QStringLiteral("确认商品交易"));
    setModal(true);
    lbText_ = new QLabel(this);
    lbText_->setObjectName(QStringLiteral("lbConfirmText"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // 确定 is the default button, so Enter accepts.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText_);
    layout->addLayout(buttons);
}

bool TConfirmBuyForm::confirm(const QString& text) {
    // Trimmed so that leading or trailing newlines in the text add no blank space to the label.
    lbText_->setText(text.trimmed());
    return exec() == QDialog::Accepted;
}

} // namespace tavenor::trade
