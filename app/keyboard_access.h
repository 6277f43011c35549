#pragma once
// Keys for what the mouse does in the main window: Enter on a push button,
// Shift+F10 for a context menu at the caret, keys that go to the search box
// and from it to the results.

#include <QKeySequence>
#include <QList>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace keyboard {

// Enter and Return press a focused push button as Space does. Qt leaves them
// to a dialog's default button, and the main window is no dialog.
void pressWithEnter(QAbstractButton &button);

// Whether the last click of such a button came from the keyboard.
bool clickedByKeyboard(const QAbstractButton &button);

// Shift+F10 asks `widget` for its context menu at the caret, as the Menu key
// does.
void contextMenuWithShiftF10(QWidget &widget);

// `keys`, anywhere in `window`, put the focus in `box` with its text
// selected, so that typing replaces the last search.
void focusWithKeys(QLineEdit &box, QWidget &window, const QList<QKeySequence> &keys);

// Alt+`letter`, anywhere in `window`, does what a click on `control` does: a
// button is pressed, a radio button checked (the focus staying where it is),
// and any other control gets the focus. The captions are the program's own and stay as they are, so the key
// is told where a reader and a screen reader look for it: in the tooltip.
void altKey(QWidget &control, QWidget &window, Qt::Key letter);

// Down in `box` passes the focus to `next`, as Tab would.
void downMovesFocusTo(QLineEdit &box, QWidget &next);

} // namespace keyboard
