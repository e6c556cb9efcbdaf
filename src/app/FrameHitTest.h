#pragma once
// The borderless main window answers "where is this point on the frame?" itself. In client
// coordinates of a window W × H: x ≤ 4 is the left edge, y ≤ 4 the top edge, x > W − 25 the
// right edge and y > H − 25 the bottom edge. Corners are tested first, so a point on two edges
// is the corner they share. Anywhere else drags the window like a caption.

#include <QRect>

namespace tavenor::app {

enum class FrameArea { Caption, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

inline constexpr int kFrameNearEdge = 4;  // left and top
inline constexpr int kFrameFarEdge = 25;  // right and bottom

constexpr FrameArea frameHitTest(int x, int y, int width, int height) {
    const bool left = x <= kFrameNearEdge;
    const bool top = y <= kFrameNearEdge;
    const bool right = x > width - kFrameFarEdge;
    const bool bottom = y > height - kFrameFarEdge;
    if (left && top)
        return FrameArea::TopLeft;
    if (right && top)
        return FrameArea::TopRight;
    if (left && bottom)
        return FrameArea::BottomLeft;
    if (right && bottom)
        return FrameArea::BottomRight;
    if (left)
        return FrameArea::Left;
    if (top)
        return FrameArea::Top;
    if (right)
        return FrameArea::Right;
    if (bottom)
        return FrameArea::Bottom;
    return FrameArea::Caption;
}

// Maximised, the window fills the work area less one pixel on the right and at the bottom, so
// the desktop still sees a normal window (and its panels stay reachable).
inline QRect maximisedGeometry(const QRect& workArea) { return workArea.adjusted(0, 0, -1, -1); }

} // namespace tavenor::app
