#include "x_display.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace support {

namespace {

constexpr int kToolTimeoutMs = 10000;

// An xcb reply, freed with free().
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> owned(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

} // namespace

XDisplay::XDisplay() = default;

XDisplay::~XDisplay()
{
    close();
}

bool XDisplay::open(QString *error)
{
    m_name = qEnvironmentVariable("DISPLAY");
    if (m_name.isEmpty()) {
        *error = QStringLiteral("DISPLAY is not set: run the test in tests/support/x-session.sh (ctest does)");
        return false;
    }
    m_connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        *error = QStringLiteral("cannot connect to the X server %1").arg(m_name);
        close();
        return false;
    }
    return true;
}

void XDisplay::close()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

bool XDisplay::xdotool(const QStringList &arguments, QByteArray *output) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QList<XWindow> XDisplay::visibleWindows(const QString &titlePattern) const
{
    QByteArray output;
    // xdotool search exits with 1 when nothing matches: that is an empty list.
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern},
            &output);
    QList<XWindow> windows;
    for (const QByteArray &line : output.split('\n')) {
        bool ok = false;
        const quint32 id = line.trimmed().toUInt(&ok);
        if (ok)
            windows.append(id);
    }
    return windows;
}

QString XDisplay::windowTitle(XWindow window) const
{
    QByteArray output;
    if (!xdotool({QStringLiteral("getwindowname"), QString::number(window)}, &output))
        return {};
    return QString::fromUtf8(output).chopped(output.endsWith('\n') ? 1 : 0);
}

quint32 XDisplay::atom(const char *name) const
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const quint32 result = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QString XDisplay::windowType(XWindow window) const
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(m_connection, 0, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 1);
    xcb_get_property_reply_t *property = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!property)
        return {};
    xcb_atom_t type = XCB_ATOM_NONE;
    if (xcb_get_property_value_length(property) >= int(sizeof(xcb_atom_t)))
        type = *static_cast<const xcb_atom_t *>(xcb_get_property_value(property));
    std::free(property);
    if (type == XCB_ATOM_NONE)
        return {};
    xcb_get_atom_name_reply_t *name
        = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, type), nullptr);
    if (!name)
        return {};
    const QString result = QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
    std::free(name);
    return result;
}

bool XDisplay::click(XWindow window, QPoint at) const
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void XDisplay::pressKey(XWindow window, const QString &key) const
{
    // Both the press and the release go through XTEST, as from a keyboard.
    // `xdotool key --window` would not do that: it sends each event through
    // XTEST while the window has the focus and as a synthetic event to the
    // window otherwise, so the press that closes a box is real and the
    // release, sent to the box that is gone, never happens (BadWindow). The
    // server then holds the key down and repeats it into every window that
    // gets the focus later, and each later box closes as it opens.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // A round trip: the server has set the focus before xdotool's key comes.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    xdotool({QStringLiteral("key"), key});
}

QList<int> XDisplay::keysDown() const
{
    QList<int> down;
    if (!m_connection)
        return down;
    xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr);
    if (!keymap)
        return down;
    for (int keycode = 8; keycode < 256; ++keycode) {
        if (keymap->keys[keycode / 8] & (1 << (keycode % 8)))
            down.append(keycode);
    }
    std::free(keymap);
    return down;
}

bool XDisplay::requestClose(XWindow window) const
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t cookie = xcb_send_event_checked(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                            reinterpret_cast<const char *>(&message));
    xcb_generic_error_t *failure = xcb_request_check(m_connection, cookie);
    const bool sent = failure == nullptr;
    std::free(failure);
    return sent;
}

std::optional<XWindow> XDisplay::visibleWindow(const QString &titlePattern) const
{
    const QList<XWindow> windows = visibleWindows(titlePattern);
    return windows.isEmpty() ? std::nullopt : std::optional<XWindow>(windows.first());
}

std::optional<XWindow> XDisplay::waitForWindow(const QString &titlePattern, std::chrono::milliseconds timeout) const
{
    const QDeadlineTimer deadline(timeout);
    do {
        if (const std::optional<XWindow> window = visibleWindow(titlePattern))
            return window;
        QThread::msleep(250);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::optional<qint64> XDisplay::windowPid(XWindow window) const
{
    QByteArray output;
    if (!xdotool({QStringLiteral("getwindowpid"), QString::number(window)}, &output))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = output.trimmed().toLongLong(&ok);
    return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}

QSize XDisplay::windowSize(XWindow window) const
{
    if (!m_connection)
        return QSize();
    const auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

bool XDisplay::bindCharacters(const QString &text) const
{
    if (!m_connection)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    const auto map = owned(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, xcb_keycode_t(first), uint8_t(count)), nullptr));
    if (!map)
        return false;
    const int perKey = map->keysyms_per_keycode;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    if (xcb_get_keyboard_mapping_keysyms_length(map.get()) < count * perKey)
        return false;
    QList<int> spare;
    for (int keycode = first + count - 1; keycode >= first; --keycode) {
        const xcb_keysym_t *key = symbols + (keycode - first) * perKey;
        if (std::all_of(key, key + perKey, [](xcb_keysym_t symbol) { return symbol == 0; }))
            spare.append(keycode);
    }
    const QList<uint> characters = text.toUcs4();
    if (spare.size() < characters.size())
        return false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // Unicode characters outside Latin-1 have the keysyms 0x1000000 + code.
        const xcb_keysym_t symbol = characters.at(i) < 0x100 ? characters.at(i) : 0x1000000 + characters.at(i);
        const auto failure
            = owned(xcb_request_check(m_connection,
                                      xcb_change_keyboard_mapping_checked(m_connection, 1, xcb_keycode_t(spare.at(i)),
                                                                          1, &symbol)));
        if (failure)
            return false;
    }
    return true;
}

bool XDisplay::focus(XWindow window) const
{
    return xdotool({QStringLiteral("windowfocus"), QString::number(window)});
}

bool XDisplay::type(const QString &text) const
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
}

QImage XDisplay::grab(XWindow window, const QRect &area) const
{
    if (!m_connection || area.isEmpty())
        return QImage();
    const auto picture = owned(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x()),
                                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr));
    // The session's screen is 24 bits deep, four bytes a pixel (0x00RRGGBB).
    if (!picture || picture->depth != 24
        || xcb_get_image_data_length(picture.get()) != area.width() * area.height() * 4)
        return QImage();
    QImage image(area.size(), QImage::Format_RGB32);
    const uint8_t *data = xcb_get_image_data(picture.get());
    for (int y = 0; y < area.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::memcpy(row, data + qsizetype(y) * area.width() * 4, size_t(area.width()) * 4);
        for (int x = 0; x < area.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return image;
}

} // namespace support
