#pragma once
// The program's look on a Linux desktop, shared by all windows.

class QApplication;

// The layouts name the Windows fonts "宋体" and "MS Sans Serif": they are
// mapped to installed fonts that carry Chinese glyphs. Then the skin style
// sheet from the resources (controls whose dynamic property "tag" is 99 keep
// the plain look) and the window icon. Needs vennali_resources linked.
void applyLook(QApplication &app);
