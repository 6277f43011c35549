/*
 * Computes window positions from frame and screen rectangles. moveOntoScreen() clamps to the area
 * free of panels, while centreOnScreen() centres on the whole screen without clamping.
 */
#include "base/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace placement {

QPoint keptInside(const QRect &frame, const QRect &area)
{
    // For an area from 0 to 999 and a frame 300 wide at 900, x becomes 700. A frame 1200 wide
    // would give an upper bound of -200; qMax raises it to 0.
    const int x = qBound(area.left(), frame.left(), qMax(area.left(), area.right() + 1 - frame.width()));
    const int y = qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

void moveOntoScreen(QWidget &window, QPoint wanted)
{
    const QScreen *screen = QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A window's position is its frame's.
    QRect frame = window.frameGeometry();
    frame.moveTopLeft(wanted);
    window.move(screen ? keptInside(frame, screen->availableGeometry()) : wanted);
}

void centreOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window.move(frame.topLeft());
}

} // namespace placement
