#pragma once
// Moving and resizing the borderless main window, and moving a panel within its page.
//
// WindowDrag makes a widget act as the window's frame: a left press on it resizes the window
// when it lies on a frame edge (FrameHitTest.h) and otherwise drags the window. PressSink
// keeps presses on a widget from reaching the frame below it. PanelDrag lets a panel be dragged
// inside its parent and no further.

#include "../FrameHitTest.h"

#include <QObject>
#include <QPoint>

class QWidget;

namespace tavenor::app {

// Asks the window system to move or resize the window from a press at `windowPos` (window
// coordinates). False when the platform cannot (offscreen).
bool startFrameGesture(QWidget* window, const QPoint& windowPos);

class WindowDrag : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    QPoint grabOffset_;
    bool manualMove_ = false;
};

class PressSink : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

class PanelDrag : public QObject {
    Q_OBJECT
public:
    // Set on the panel once the user has moved it, so layout code leaves it where it was put.
    static constexpr char kMovedProperty[] = "movedByUser";
    static void install(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    QPoint grabOffset_;
    bool dragging_ = false;
};

} // namespace tavenor::app
