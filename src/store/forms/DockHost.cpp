#include "DockHost.h"

#include <QEvent>
#include <QStackedLayout>

namespace tavenor::store {

namespace {

// The stack takes the size of every window it holds unless told to ignore it: only the one on
// view counts, so a short window leaves the rest of the page to what is below it.
void countInSize(QWidget* window, bool counts) {
    const QSizePolicy::Policy p = counts ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    window->setSizePolicy(p, p);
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
    return QWidget::eventFilter(watched, event);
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
