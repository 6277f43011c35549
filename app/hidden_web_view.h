#pragma once
// A web view that is never shown: it only requests pages. It holds a page
// without a view, on an off-the-record profile so nothing is written to disk,
// and loads the web module and starts the web engine only after its window has
// painted, so neither delays the first look at the window. Without the web
// module the requests are made to nobody.

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "base/web_module.h"

class HiddenWebView : public QWidget
{
    Q_OBJECT
public:
    explicit HiddenWebView(QWidget *parent = nullptr);
    ~HiddenWebView() override;

    void navigate(const QUrl &url);
    // The web engine's page, once the first request has been made; null
    // before, and without the web module.
    QObject *page() const { return m_page ? m_page->page() : nullptr; }
    int requestCount() const { return m_requests; }

signals:
    void requested(const QUrl &url);

private:
    void loadPending();

    std::unique_ptr<web::HiddenPage> m_page;
    bool m_pageMade = false;
    QUrl m_pending;
    bool m_windowPainted = false;
    bool m_loadScheduled = false;
    int m_requests = 0;
};
