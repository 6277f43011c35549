// vennali-close-request WINDOW
// Asks an X window to close (WM_DELETE_WINDOW), as a window manager's close
// button does; the X server is the one DISPLAY names. For checks that drive
// the program from a shell, where no window manager runs (xdotool has no such
// command). Exits 0 when the request was sent.
#include "x_display.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    char *end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
    if (argc != 2 || !end || *end || window == 0 || window > 0xffffffffUL) {
        std::fprintf(stderr, "usage: vennali-close-request WINDOW\n");
        return 2;
    }
    support::XDisplay display;
    QString error;
    if (!display.open(&error)) {
        std::fprintf(stderr, "vennali-close-request: %s\n", qPrintable(error));
        return 1;
    }
    if (!display.requestClose(support::XWindow(window))) {
        std::fprintf(stderr, "vennali-close-request: no window %lu\n", window);
        return 1;
    }
    return 0;
}
