#pragma once
// Placing top-level windows by their frame (title bar and borders included),
// which the window system only knows once it has mapped the window: before
// that the frame is taken to be the window itself, so callers place again
// once the window has painted.

#include <QPoint>
#include <QRect>

class QWidget;

namespace placement {

// Where a frame goes: at its own place, moved only as far as needed to lie
// inside `area`; when it is larger, its top left corner stays on the area.
QPoint keptInside(const QRect &frame, const QRect &area);

// Moves a window's frame to `wanted`, then onto the available area of the
// screen there, so no part of the frame is off the screen.
void moveOntoScreen(QWidget &window, QPoint wanted);

// Centres a window's frame on its screen.
void centreOnScreen(QWidget &window);

} // namespace placement
