#include "app/hidden_web_view.h"

#include "base/after_first_paint.h"

#include <utility>

HiddenWebView::HiddenWebView(QWidget *parent)
    : QWidget(parent)
{
    setVisible(false);
}

HiddenWebView::~HiddenWebView() = default;

void HiddenWebView::navigate(const QUrl &url)
{
    m_pending = url;
    if (m_loadScheduled)
        return;
    m_loadScheduled = true;
    QWidget *top = window();
    const auto load = [this] {
        m_loadScheduled = false;
        loadPending();
    };
    if (!m_windowPainted && top && top != this && top->isVisible()) {
        runAfterFirstPaint(top, [this, load] {
            m_windowPainted = true;
            load();
        });
        return;
    }
    load();
}

void HiddenWebView::loadPending()
{
    if (m_pending.isEmpty())
        return;
    if (!std::exchange(m_pageMade, true)) {
        if (web::WebModule *module = web::webModule())
            m_page = module->makeHiddenPage();
    }
    const QUrl url = std::exchange(m_pending, QUrl());
    ++m_requests;
    emit requested(url);
    if (m_page)
        m_page->load(url);
}
