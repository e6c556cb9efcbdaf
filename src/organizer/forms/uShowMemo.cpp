/*
 * Shows a note's text in a fixed-size, frameless modal dialog centred on the main window, and
 * through editBox() writes the edited text back into the box it came from. editBox() builds the
 * dialog on the stack, runs it with exec() and compares the text before and after. Only a changed
 * text is copied back, as one undoable edit.
 */
#include "uShowMemo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tavenor::organizer {

TShowMemoForm::TShowMemoForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("ShowMemoForm"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memoShow"));
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in the memo is a new line, not the default button.
    memo_->setTabChangesFocus(false);
}

void TShowMemoForm::setText(const QString& text) { memo_->setPlainText(text); }

QString TShowMemoForm::text() const { return memo_->toPlainText(); }

void TShowMemoForm::showEvent(QShowEvent* event) {
    // The dialog is centred on the main window's top-level frame; without a main window it uses
    // the screen's available area, and with neither it stays where it is.
    const QRect area = mainWindow_ ? mainWindow_->window()->frameGeometry()
                                   : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    memo_->setFocus();
    QDialog::showEvent(event);
}

bool TShowMemoForm::editBox(QPlainTextEdit* box, QWidget* mainWindow) {
    if (!box)
        return false;
    // Without mainWindow, the box's own top-level window becomes the parent and the centring
    // target.
    TShowMemoForm viewer(mainWindow ? mainWindow : box->window());
    const QString before = box->toPlainText();
    viewer.setText(before);
    // The result of exec() is not read: however the dialog closes, the edited text is compared.
    viewer.exec();
    const QString after = viewer.text();
    // Unchanged text returns false and leaves the box's document and its undo history as they
    // were.
    if (after == before)
        return false;
    // Replace through the box's cursor: one undo step, and textChanged as typing gives it.
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(after);
    cursor.endEditBlock();
    return true;
}

} // namespace tavenor::organizer
