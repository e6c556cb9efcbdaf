/*
 * Moves and resizes a frameless window, and drags panels inside their parent, through event
 * filters installed on widgets. startFrameGesture classifies a press with frameHitTest and hands
 * it to the window system as a move (caption) or an edge resize. WindowDrag calls it on a left
 * press; when the platform refuses, WindowDrag moves the window itself from the cursor offset it
 * recorded at the press. PressSink swallows mouse events so they never reach the frame filter
 * below. PanelDrag keeps a dragged panel inside its parent and marks it as moved. Each filter is
 * created with the watched widget as its QObject parent, so it goes away with that widget.
 */
#include "FrameDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tavenor::app {

namespace {
// Translates a hit area into the edge flags startSystemResize expects; for example, TopLeft gives
// TopEdge|LeftEdge. Caption gives no edges, but startFrameGesture sends Caption to a system move
// instead of a resize.
Qt::Edges edgesOf(FrameArea area) {
    switch (area) {
    case FrameArea::Left: return Qt::LeftEdge;
    case FrameArea::Top: return Qt::TopEdge;
    case FrameArea::Right: return Qt::RightEdge;
    case FrameArea::Bottom: return Qt::BottomEdge;
    case FrameArea::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case FrameArea::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case FrameArea::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case FrameArea::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    case FrameArea::Caption: break;
    }
    return {};
}
} // namespace

bool startFrameGesture(QWidget* window, const QPoint& windowPos) {
    QWindow* handle = window->windowHandle();
    // A widget that has not been shown yet has no native window, so the gesture is refused and
    // WindowDrag falls back to moving the window itself.
    if (!handle)
        return false;
    const FrameArea area =
        frameHitTest(windowPos.x(), windowPos.y(), window->width(), window->height());
    // Passes on whatever the window system reports, so a platform without system moves or resizes
    // returns false here.
    return area == FrameArea::Caption ? handle->startSystemMove()
                                      : handle->startSystemResize(edgesOf(area));
}

// Each call adds one more filter, parented to the widget it watches.
void WindowDrag::install(QWidget* widget) { widget->installEventFilter(new WindowDrag(widget)); }

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = widget->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // The hit test needs window coordinates, so the press is mapped up from the widget; for
        // example, a widget at (10,0) pressed at (2,3) gives (12,3).
        const QPoint windowPos = widget->mapTo(window, e->position().toPoint());
        // Without a window manager that moves windows, follow the mouse ourselves.
        manualMove_ = !startFrameGesture(window, windowPos);
        // The offset is recorded even when the system takes over, but it is only read in manual
        // mode. Example: a press at global (500,300) on a window at (400,200) gives (100,100); a
        // move to (520,310) then places the window at (420,210).
        grabOffset_ = e->globalPosition().toPoint() - window->pos();
        // Consuming the press keeps the widget under the filter from reacting to it as well.
        return true;
    }
    case QEvent::MouseMove:
        // Checking the held button means a move with the left button already up does not go on
        // dragging the window.
        if (manualMove_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() -
                         grabOffset_);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // The release is not consumed, so the widget still receives it.
        manualMove_ = false;
        return false;
    default:
        return false;
    }
}

void PressSink::install(QWidget* widget) { widget->installEventFilter(new PressSink(widget)); }

bool PressSink::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease) {
        // Press, move and release all stop here; every other event goes through the default
        // filter.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PanelDrag::install(QWidget* panel) { panel->installEventFilter(new PanelDrag(panel)); }

bool PanelDrag::eventFilter(QObject* watched, QEvent* event) {
    auto* panel = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        // The grab point is kept in panel coordinates, so the panel stays at the same spot under
        // the cursor while it moves.
        grabOffset_ = e->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            return false;
        QWidget* page = panel->parentWidget();
        // The cursor in parent coordinates minus the grab point gives the panel's wanted top-left
        // corner.
        const QPoint wanted =
            panel->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()) -
            grabOffset_;
        // Clamps the corner to the parent's area. qMax keeps the upper bound at 0 or more, so a
        // panel larger than its page is pinned at 0. Example: page width 800, panel width 300,
        // wanted x 600 gives x 500.
        panel->move(qBound(0, wanted.x(), qMax(0, page->width() - panel->width())),
                    qBound(0, wanted.y(), qMax(0, page->height() - panel->height())));
        // The property is set on every drag step, so even a one-pixel move marks the panel as
        // placed by the user.
        panel->setProperty(kMovedProperty, true);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_)
            return false;
        // The release is consumed only when it ends a drag that this filter started.
        dragging_ = false;
        return true;
    default:
        return false;
    }
}

} // namespace tavenor::app
