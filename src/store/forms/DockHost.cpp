#include "DockHost.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextEdit>

namespace tavenor::store {

namespace {

// The stack takes the size of every window it holds unless told to ignore it: only the one on
// view counts, so a short window leaves the rest of the page to what is below it.
void countInSize(QWidget* window, bool counts) {
    const QSizePolicy::Policy p = counts ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    window->setSizePolicy(p, p);
}

bool isInputField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

bool takesFocus(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The first input field in the window's tab order, else the first widget that takes focus.
QWidget* firstField(QWidget* window) {
    QWidget* first = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !takesFocus(w))
            continue;
        if (isInputField(w))
            return w;
        if (!first)
            first = w;
    }
    return first;
}

QPushButton* visibleButton(QWidget* window, const QString& name) {
    auto* b = window->findChild<QPushButton*>(name);
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
}

} // namespace

TDockHost::TDockHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dockHost"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // An empty page, so the host takes no room from the page's other parts while nothing shows.
    stack_->addWidget(new QWidget(this));
    setVisible(false);
}

void TDockHost::dock(QWidget* window) {
    if (!window || holds(window))
        return;
    window->setParent(this, Qt::Widget);
    window->hide();
    countInSize(window, false);
    stack_->addWidget(window);
    docked_.append(window);
    window->installEventFilter(this);
}

bool TDockHost::eventFilter(QObject* watched, QEvent* event) {
    // HideToParent: the window itself was hidden, not the page around it.
    if (event->type() == QEvent::HideToParent && stack_->currentWidget() == watched)
        setVisible(false);
    // A key its field left alone comes up to the window.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        keyPressed(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TDockHost::keyPressed(QWidget* window, QKeyEvent* key) {
    if (!window->isVisible() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (key->key() == Qt::Key_Escape) {
        if (QPushButton* b = visibleButton(window, QStringLiteral("btnCancel")))
            b->click();
        else if (QPushButton* b = visibleButton(window, QStringLiteral("btnClose")))
            b->click();
        else
            window->hide();
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The window's own focus field also while another window is active (a test, a tool window).
    if (!focus || !window->isAncestorOf(focus))
        focus = window->focusWidget();
    if (focus && !focus->isVisible())
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
        button->click();
        return true;
    }
    if (focus && (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)))
        return false;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

void TDockHost::showDocked(QWidget* window) {
    dock(window);
    for (const QPointer<QWidget>& w : std::as_const(docked_))
        if (w && w != window) {
            w->hide();
            countInSize(w, false);
        }
    countInSize(window, true);
    stack_->setCurrentWidget(window);
    window->show();
    setVisible(true);
    // The typing goes into the window that came up, not into what had the focus before.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !window->isAncestorOf(focus))
        if (QWidget* first = firstField(window))
            first->setFocus(Qt::OtherFocusReason);
}

void TDockHost::hideAll() {
    for (const QPointer<QWidget>& w : std::as_const(docked_))
        if (w)
            w->hide();
    stack_->setCurrentIndex(0);
    setVisible(false);
}

QWidget* TDockHost::current() const {
    for (const QPointer<QWidget>& w : docked_)
        if (w && w->isVisible())
            return w;
    return nullptr;
}

} // namespace tavenor::store
