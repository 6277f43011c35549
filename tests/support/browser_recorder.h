#pragma once
// Stands in for the desktop's browser while it lives: the http and https
// addresses the program hands to QDesktopServices are recorded instead of
// opened.

#include <QList>
#include <QObject>
#include <QUrl>

namespace support {

class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    BrowserRecorder();
    ~BrowserRecorder() override;
    BrowserRecorder(const BrowserRecorder &) = delete;
    BrowserRecorder &operator=(const BrowserRecorder &) = delete;

    const QList<QUrl> &opened() const { return m_opened; }
    void clear() { m_opened.clear(); }

public slots:
    void open(const QUrl &url) { m_opened.append(url); }

private:
    QList<QUrl> m_opened;
};

} // namespace support
