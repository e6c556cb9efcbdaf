#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>

namespace tavenor::app {

namespace {
int showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (buttons & QMessageBox::Yes) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    } else {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    return box.exec();
}
} // namespace

void MessageBoxes::info(const QString& text) {
    showBox(owner_, QMessageBox::Information, QStringLiteral("友情提示"), text, QMessageBox::Ok);
}

void MessageBoxes::warn(const QString& text) {
    showBox(owner_, QMessageBox::Warning, QStringLiteral("友情提示"), text, QMessageBox::Ok);
}

bool MessageBoxes::ask(const QString& question) {
    return showBox(owner_, QMessageBox::Question, QStringLiteral("询问"), question,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> MessageBoxes::input(const QString& caption, const QString& prompt,
                                           bool hidden) {
    QInputDialog box(owner_);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace tavenor::app
