/*
 * Turns key presses on a focused handle into calls of moveSplitter(), which a mouse drag uses too,
 * so both obey the same limits. KeyboardSplitter only swaps in its own handle type through
 * createHandle(); the handle does the key handling and draws its focus.
 */
#include "base/keyboard_splitter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

KeyboardSplitterHandle::KeyboardSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

int KeyboardSplitterHandle::position() const
{
    // The coordinate along the axis the handle moves on: a horizontal splitter sets its widgets
    // side by side, so its handles differ in x.
    return orientation() == Qt::Horizontal ? x() : y();
}

void KeyboardSplitterHandle::moveBy(int pixels)
{
    // moveSplitter clamps the position to what the widgets' minimum and
    // maximum sizes allow.
    moveSplitter(position() + pixels);
}

void KeyboardSplitterHandle::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ControlModifier ? 5 * kStep : kStep;
    const bool horizontal = orientation() == Qt::Horizontal;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // True when the key lies on the handle's axis: Left in a horizontal splitter (true ==
        // true) or Up in a vertical one (false == false). Up in a horizontal one gives false ==
        // true and goes on to the base class, so a parent widget may still use it.
        if ((event->key() == Qt::Key_Left) == horizontal) {
            moveBy(-step);
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if ((event->key() == Qt::Key_Right) == horizontal) {
            moveBy(step);
            return;
        }
        break;
    case Qt::Key_Home:
        moveSplitter(0);
        return;
    case Qt::Key_End:
        // Past the last place a handle can take; moveSplitter() brings it back to the furthest one
        // the widgets allow.
        moveSplitter(horizontal ? splitter()->width() : splitter()->height());
        return;
    default:
        break;
    }
    QSplitterHandle::keyPressEvent(event);
}

void KeyboardSplitterHandle::paintEvent(QPaintEvent *event)
{
    QSplitterHandle::paintEvent(event);
    if (!hasFocus())
        return;
    // A handle a few pixels wide shows its focus as the style's focus frame
    // around it, so a keyboard user sees what the arrows will move.
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void KeyboardSplitterHandle::focusInEvent(QFocusEvent *event)
{
    QSplitterHandle::focusInEvent(event);
    // paintEvent() draws the frame only with focus, so a change of focus needs a repaint.
    update();
}

void KeyboardSplitterHandle::focusOutEvent(QFocusEvent *event)
{
    QSplitterHandle::focusOutEvent(event);
    update();
}

KeyboardSplitter::KeyboardSplitter(QWidget *parent)
    : QSplitter(parent)
{
}

QSplitterHandle *KeyboardSplitter::createHandle()
{
    return new KeyboardSplitterHandle(orientation(), this);
}
