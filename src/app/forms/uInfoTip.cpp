#include "uInfoTip.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::app {

TInfoTipForm::TInfoTipForm(QWidget* parent, Kind kind) : QDialog(parent) {
    setObjectName(QStringLiteral("InfoTipForm"));
    setWindowTitle(QStringLiteral("信息提示"));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lbInfo"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    if (kind == Kind::WithButton) {
        setWindowFlag(Qt::WindowStaysOnTopHint);
        okButton_ = new QPushButton(QStringLiteral("确定"), this);
        okButton_->setObjectName(QStringLiteral("btnOK"));
        okButton_->setDefault(true);
        connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(okButton_, 0, Qt::AlignHCenter);
        setMinimumWidth(320);
        setFixedHeight(190);
    } else {
        setObjectName(QStringLiteral("ProgressTip"));
        setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        setFixedSize(360, 88);
    }
}

void TInfoTipForm::showText(const QString& text) {
    label_->setText(text);
    show();
    raise();
}

QString TInfoTipForm::text() const { return label_->text(); }

} // namespace tavenor::app
