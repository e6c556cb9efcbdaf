/*
 * Builds a message dialog in one of two shapes. WithButton is a stay-on-top window with a centred
 * OK row; Embedded is a borderless, fixed-size child widget that has only the label. showText sets
 * the text, then shows and raises the dialog; addButton adds extra buttons to the OK row, each of
 * which also closes it.
 */
#include "uInfoTip.h"

#include <QHBoxLayout>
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
        buttons_ = new QHBoxLayout;
        buttons_->addStretch();
        buttons_->addWidget(okButton_);
        buttons_->addStretch();
        layout->addLayout(buttons_);
        setMinimumWidth(320);
        setFixedHeight(190);
    } else {
        setObjectName(QStringLiteral("ProgressTip"));
        // Qt::Widget replaces the dialog's window type, so this tip is drawn inside its parent
        // rather than as a window of its own.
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

QPushButton* TInfoTipForm::addButton(const QString& caption, const QString& objectName) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    if (buttons_)
        buttons_->insertWidget(buttons_->count() - 1, button);
    return button;
}

} // namespace tavenor::app
