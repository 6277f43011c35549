#pragma once
// A one-trick HTTP server on 127.0.0.1 for the tests of the link rotator and
// the About dialog: it records each request head and answers with whatever
// the test set up (an oversized body included), stays silent, or hangs up.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

class HttpTestServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpTestServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path) const;

    void answer(int status, const QByteArray &body, bool announceLength = true, const QByteArray &extraHeaders = {},
                const QByteArray &contentType = "text/plain");
    // From now on only requests for `path` (whatever their query) get the
    // answer; any other path, such as a browser's /favicon.ico, gets 404.
    void onlyAt(const QByteArray &path) { m_path = path; }
    // Accept, read the request and keep the connection open without a word.
    void stayQuiet() { m_quiet = true; }
    // Accept, read the request and close the connection without a word.
    void hangUp()
    {
        m_quiet = false;
        m_response.clear();
    }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // How many requests asked for `path`, whatever their query.
    int requestCount(const QByteArray &path) const;

    // An address on which nothing listens: connections to it are refused.
    static QUrl refusingUrl(const QString &path);

signals:
    void requestReceived();

private:
    void connectionArrived();
    void readRequest(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_path;
    bool m_quiet = false;
    QList<RecordedRequest> m_requests;
};
