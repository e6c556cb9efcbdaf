#include "PopupWindow.h"

#include "store/forms/uFuncForms.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

namespace tavenor::ledger {

TPopupWindow::TPopupWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}

void TPopupWindow::popupAt(QWidget* at) {
    if (at)
        store::placePopup(at, this);
    show();
    raise();
    activateWindow();
}

bool TPopupWindow::waitUntilHidden() {
    if (isHidden())
        return true;
    const QPointer<TPopupWindow> alive(this);
    QEventLoop loop;
    connect(this, &TPopupWindow::hidden, &loop, &QEventLoop::quit);
    // A window deleted while shown sends no hide event of its own; `destroyed` ends the wait.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec();
    return !alive.isNull();
}

void TPopupWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT hidden();
}

void TPopupWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Losing the focus to another window closes the picker, as a drop-down list does.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !QApplication::activeModalWidget())
        hide();
}

void TPopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirmChoice();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavenor::ledger
