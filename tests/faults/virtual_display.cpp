#include "virtual_display.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kToolTimeoutMs = 5000;

} // namespace

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay()
{
    close();
}

bool VirtualDisplay::open(QString *error)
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

void VirtualDisplay::close()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

bool VirtualDisplay::xdotool(const QStringList &arguments, QByteArray *output) const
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

QList<quint32> VirtualDisplay::visibleWindows(const QString &titlePattern) const
{
    QByteArray output;
    // xdotool search exits with 1 when nothing matches: that is an empty list.
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern},
            &output);
    QList<quint32> windows;
    for (const QByteArray &line : output.split('\n')) {
        bool ok = false;
        const quint32 id = line.trimmed().toUInt(&ok);
        if (ok)
            windows.append(id);
    }
    return windows;
}

QString VirtualDisplay::windowTitle(quint32 window) const
{
    QByteArray output;
    if (!xdotool({QStringLiteral("getwindowname"), QString::number(window)}, &output))
        return {};
    return QString::fromUtf8(output).chopped(output.endsWith('\n') ? 1 : 0);
}

quint32 VirtualDisplay::atom(const char *name) const
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const quint32 result = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QString VirtualDisplay::windowType(quint32 window) const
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

bool VirtualDisplay::click(quint32 window, QPoint at) const
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void VirtualDisplay::pressKey(quint32 window, const QString &key) const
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

QList<int> VirtualDisplay::keysDown() const
{
    QList<int> down;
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

bool VirtualDisplay::requestClose(quint32 window) const
{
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
