/*
 * Serves one prepared response over loopback and records each request whose head arrives in full.
 * answer() prepares the bytes; connectionArrived() ties every new socket to readRequest(), which
 * gathers the head, records it, signals, and then replies or stays silent. This runs from Qt
 * signals, so the thread's event loop must be running. listen() has to succeed before url() can
 * give a usable port.
 */
#include "http_test_server.h"

#include <QTcpSocket>

#include <algorithm>

HttpTestServer::HttpTestServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::connectionArrived);
}

bool HttpTestServer::listen()
{
    // No port is named, so the system picks a free one.
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl HttpTestServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(path);
    return url;
}

// Listens briefly to get a free port, then closes it, so a connection there is refused unless
// something else takes the port meanwhile.
QUrl HttpTestServer::refusingUrl(const QString &path)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    return url;
}

namespace {

QByteArray pathOf(const QByteArray &target)
{
    // "/a?b=1" gives "/a".
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

} // namespace

// Without an announced length, the closing connection marks the end of the body. Each extra header
// must bring its own line ending.
void HttpTestServer::answer(int status, const QByteArray &body, bool announceLength, const QByteArray &extraHeaders,
                            const QByteArray &contentType)
{
    m_quiet = false;
    m_response = "HTTP/1.1 " + QByteArray::number(status)
                 + " Test\r\n"
                   "Content-Type: "
                 + contentType + "\r\nConnection: close\r\n" + extraHeaders;
    if (announceLength)
        m_response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    m_response += "\r\n" + body;
}

int HttpTestServer::requestCount(const QByteArray &path) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const RecordedRequest &request) { return pathOf(request.target) == path; }));
}

void HttpTestServer::connectionArrived()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void HttpTestServer::readRequest(QTcpSocket *socket)
{
    if (socket->property("seen").toBool())
        return;
    // GET has no body: the head ends at the first empty line.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    // The head can arrive in pieces, so what has come so far is kept on the socket.
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    socket->setProperty("seen", true);

    RecordedRequest request;
    // Splitting at the line feed leaves a carriage return, which trimmed() removes.
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_requests.append(request);
    // Sent before the reply is chosen, so a directly connected slot can still change it through
    // answer().
    emit requestReceived();

    if (m_quiet)
        return;
    if (!m_path.isEmpty() && pathOf(request.target) != m_path)
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    else
        socket->write(m_response);
    // Closes only after the pending bytes are written.
    socket->disconnectFromHost();
}
