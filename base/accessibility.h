#pragma once
// How the program's own widgets appear to assistive technology (screen
// readers, through AT-SPI): the main window as a window named with its
// caption, the clickable labels as links and buttons with a press action.

namespace accessibility {

// Registers the interfaces with Qt; any number of calls, the first counts.
void installInterfaces();

} // namespace accessibility
