#pragma once
// The X server of a test's session (tests/support/x-session.sh starts it and
// names it in DISPLAY), and what tests do in it as a user and a window manager
// would: find windows by title, read their title, type, process and size,
// click, type and press keys (xdotool, through XTEST), put characters on the
// keyboard map, see which keys the server holds down, take a picture of a
// window and ask a window to close as a window manager's close button does.
// Every call is bounded in time; only waitForWindow waits for a window.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>

struct xcb_connection_t;

namespace support {

using XWindow = quint32;

class XDisplay
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // Connects to the X server DISPLAY names. On failure returns false and
    // says why in `error`.
    bool open(QString *error);
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    // ":N", for DISPLAY.
    QString name() const { return m_name; }

    // Mapped windows whose title matches the regular expression (xdotool's
    // syntax), in stacking order; the first of them; the first to appear
    // within `timeout`.
    QList<XWindow> visibleWindows(const QString &titlePattern) const;
    std::optional<XWindow> visibleWindow(const QString &titlePattern) const;
    std::optional<XWindow> waitForWindow(const QString &titlePattern, std::chrono::milliseconds timeout) const;
    QString windowTitle(XWindow window) const;
    // The _NET_WM_WINDOW_TYPE atom's name, e.g. "_NET_WM_WINDOW_TYPE_DIALOG".
    QString windowType(XWindow window) const;
    std::optional<qint64> windowPid(XWindow window) const;
    QSize windowSize(XWindow window) const;

    // Puts the characters of `text` on spare keys of the keyboard map. Done
    // before the program starts, its keyboard map has them from the start:
    // xdotool would otherwise remap a key for each character while typing,
    // and a program may read the key before it has seen the new map.
    bool bindCharacters(const QString &text) const;

    // Gives the window the keyboard focus, as a window manager does.
    bool focus(XWindow window) const;
    // A left click at `at`, relative to the window.
    bool click(XWindow window, QPoint at) const;
    // Types `text` through XTEST, a character every 80 ms.
    bool type(const QString &text) const;
    // Gives the window the focus, then presses and releases a key (xdotool's
    // key names, e.g. "Return") as a keyboard does. Whether it arrived shows
    // in what the window does.
    void pressKey(XWindow window, const QString &key) const;
    // The keycodes the server holds down. A key left down repeats into
    // whatever window has the focus: a box opened later closes at once.
    QList<int> keysDown() const;

    // What the window shows in `area` (window coordinates); null when the
    // window is gone.
    QImage grab(XWindow window, const QRect &area) const;
    // Sends WM_DELETE_WINDOW, as a window manager does for the close button.
    // Without a window manager, Qt now and then misses one sent right after
    // its window was mapped (a bare QWidget shows it too): callers repeat it.
    bool requestClose(XWindow window) const;

private:
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr) const;
    quint32 atom(const char *name) const;

    QString m_name;
    xcb_connection_t *m_connection = nullptr;
};

} // namespace support
