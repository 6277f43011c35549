#pragma once
// How the program's own widgets appear to assistive technology (screen
// readers, through AT-SPI): the main window as a window named with its
// caption, the clickable labels as links and buttons with a press action.

class QString;
class QWidget;

namespace accessibility {

// Registers the interfaces with Qt; any number of calls, the first counts.
void installInterfaces();

// Says `text` to a screen reader without moving the focus: something the
// reader should hear that changed elsewhere (a search that found nothing, a
// poem shown by a menu). Qt 6.8 and later have an announcement for it; with
// an older Qt a notification in `source`'s window shows the text, which a
// screen reader speaks wherever the focus is.
void announce(QWidget &source, const QString &text);

} // namespace accessibility
