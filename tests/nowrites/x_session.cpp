/*
 * Drives another program's windows in two ways: mouse, keyboard and window searches run the
 * xdotool program, while sizes, pictures, key map changes and close requests go over one Xlib
 * connection. The constructor opens that connection, and the methods that use it return a failure
 * value when it is null; the xdotool methods depend on the display name instead. Window ids found
 * by title are passed to the other methods. A window can disappear between two calls, so results
 * have to be checked call by call.
 */
#include "x_session.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>

// Xlib's macros (None, Bool, Status ...) clash with Qt's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nowrites {

namespace {

constexpr int kToolTimeoutMs = 10000;

Display *asDisplay(void *connection)
{
    return static_cast<Display *>(connection);
}

// A window that went away between finding it and using it must not end the
// test process (Xlib's default handler exits).
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

XDriver::XDriver(const QString &display)
    : m_display(display)
{
    // The handler belongs to the whole process, not to one connection, so it stays in force after
    // this driver is destroyed.
    XSetErrorHandler(ignoreXErrors);
    m_connection = XOpenDisplay(display.toLocal8Bit().constData());
}

XDriver::~XDriver()
{
    if (m_connection)
        XCloseDisplay(asDisplay(m_connection));
}

bool XDriver::xdotool(const QStringList &arguments, QByteArray *output) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DISPLAY changes in the child's copy of the environment, so the driver can work on another
    // display than the test process itself.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // False on a timeout, but also when xdotool could not be started, so a missing tool ends here
    // too.
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(kToolTimeoutMs);
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

std::optional<XWindow> XDriver::visibleWindow(const QString &titlePattern) const
{
    QByteArray output;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern},
                 &output))
        return std::nullopt;
    bool ok = false;
    // xdotool prints one decimal id per line: "41\n57\n" gives 41. Without output the first part
    // is empty, toULong() fails and the result is nullopt.
    const XWindow window = output.split('\n').value(0).trimmed().toULong(&ok);
    return ok ? std::optional<XWindow>(window) : std::nullopt;
}

std::optional<XWindow> XDriver::waitForWindow(const QString &titlePattern, std::chrono::milliseconds timeout) const
{
    const QDeadlineTimer deadline(timeout);
    // The search runs at least once, even with a zero timeout. The deadline is checked between
    // searches, so a slow search or the sleep can carry the wait past it.
    do {
        if (const std::optional<XWindow> window = visibleWindow(titlePattern))
            return window;
        QThread::msleep(250);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::optional<qint64> XDriver::windowPid(XWindow window) const
{
    QByteArray output;
    if (!xdotool({QStringLiteral("getwindowpid"), QString::number(window)}, &output))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = output.trimmed().toLongLong(&ok);
    return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}

QSize XDriver::windowSize(XWindow window) const
{
    XWindowAttributes attributes{};
    // QSize() is invalid (-1 by -1), so a failure cannot pass for a real size.
    if (!m_connection || !XGetWindowAttributes(asDisplay(m_connection), window, &attributes))
        return QSize();
    return QSize(attributes.width, attributes.height);
}

bool XDriver::bindCharacters(const QString &text) const
{
    if (!m_connection)
        return false;
    Display *display = asDisplay(m_connection);
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int symbolsPerKey = 0;
    KeySym *map = XGetKeyboardMapping(display, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &symbolsPerKey);
    if (!map)
        return false;
    QList<int> spare;
    for (int keycode = maxKeycode; keycode >= minKeycode; --keycode) {
        // The map is a flat array with symbolsPerKey entries per keycode, starting at minKeycode:
        // with 8 as the lowest keycode and 7 symbols per key, keycode 10 starts at entry 14. A key
        // is spare when all its entries are empty.
        const KeySym *symbols = map + (keycode - minKeycode) * symbolsPerKey;
        if (std::all_of(symbols, symbols + symbolsPerKey, [](KeySym s) { return s == NoSymbol; }))
            spare.append(keycode);
    }
    XFree(map);

    const QList<uint> characters = text.toUcs4();
    // All or nothing: the map stays as it was unless there are enough keys. Repeated characters
    // take a key each, so "aab" needs three.
    if (spare.size() < characters.size())
        return false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // Unicode characters outside Latin-1 have the keysyms 0x1000000 + code.
        KeySym symbol = characters.at(i) < 0x100 ? KeySym(characters.at(i)) : KeySym(0x1000000 + characters.at(i));
        // For example é stays 0xE9, while 東 (U+6771) becomes 0x1006771.
        XChangeKeyboardMapping(display, spare.at(i), 1, &symbol, 1);
    }
    // Xlib buffers requests. The sync waits until the server has handled them, so a program
    // started afterwards finds the new map.
    XSync(display, False);
    return true;
}

bool XDriver::focus(XWindow window) const
{
    return xdotool({QStringLiteral("windowfocus"), QString::number(window)});
}

bool XDriver::click(XWindow window, QPoint at) const
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool XDriver::type(const QString &text) const
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
}

QImage XDriver::grab(XWindow window, const QRect &area) const
{
    if (!m_connection)
        return QImage();
    Display *display = asDisplay(m_connection);
    XImage *picture = XGetImage(display, window, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                                AllPlanes, ZPixmap);
    if (!picture)
        return QImage();
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        // The pixel value is used directly as 0xRRGGBB, so the visual must have that layout. The
        // top byte is set to opaque: 0x336699 becomes 0xff336699.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            row[x] = QRgb(XGetPixel(picture, x, y)) | 0xff000000u;
    }
    XDestroyImage(picture);
    return image;
}

bool XDriver::requestClose(XWindow window) const
{
    if (!m_connection)
        return false;
    Display *display = asDisplay(m_connection);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. A nonzero
    // result means that it was sent, not that the window has closed.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

} // namespace nowrites
