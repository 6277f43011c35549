#pragma once
// The program's look on a Linux desktop, shared by all windows.

class QApplication;

// The layouts name the Windows fonts "宋体" and "MS Sans Serif": they are
// mapped to installed fonts that carry Chinese glyphs. Then the skin style
// sheet from the resources (controls whose dynamic property "tag" is 99 keep
// the plain look). Needs vennali_resources linked.
void applyLook(QApplication &app);

// The window icon of every window. Reading it means decoding a 256-pixel PNG
// and asking each image-format plugin whether it is theirs, several
// milliseconds that nothing in a window's first paint needs: start-up sets it
// right after the main window's first paint, which changes the icon of the
// windows already there. Needs vennali_resources linked.
void applyWindowIcon(QApplication &app);
