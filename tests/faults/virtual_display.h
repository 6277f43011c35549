#pragma once
// The X server of the test's session (tests/support/x-session.sh starts it
// and names it in DISPLAY), and what the tests do in it: find windows by name,
// click, press keys (xdotool), read a window's type, see which keys the server
// holds down and ask a window to close as a window manager's close button
// would (X protocol). Every call is bounded in time; none waits for a window
// to appear.

#include <QList>
#include <QPoint>
#include <QString>

struct xcb_connection_t;

class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Connects to the session's X server. On failure returns false and says
    // why in `error`.
    bool open(QString *error);
    void close();
    // ":N", for DISPLAY.
    QString name() const { return m_name; }

    // Mapped windows whose title matches the regular expression (xdotool's
    // syntax), in stacking order.
    QList<quint32> visibleWindows(const QString &titlePattern) const;
    QString windowTitle(quint32 window) const;
    // The _NET_WM_WINDOW_TYPE atom's name, e.g. "_NET_WM_WINDOW_TYPE_DIALOG".
    QString windowType(quint32 window) const;

    // A left click at `at`, relative to the window.
    bool click(quint32 window, QPoint at) const;
    // Gives the window the keyboard focus, as a window manager does when it
    // is clicked, then presses and releases a key (xdotool's key names, e.g.
    // "Return") as a keyboard does. Whether it arrived shows in what the
    // window does.
    void pressKey(quint32 window, const QString &key) const;
    // The keycodes the server holds down. A key left down repeats into
    // whatever window has the focus: a box opened later closes at once.
    QList<int> keysDown() const;
    // Sends WM_DELETE_WINDOW, as a window manager does for the close button.
    // Without a window manager, Qt now and then misses one sent right after
    // its window was mapped (a bare QWidget shows it too): callers repeat it.
    bool requestClose(quint32 window) const;

private:
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr) const;
    quint32 atom(const char *name) const;

    QString m_name;
    xcb_connection_t *m_connection = nullptr;
};
