#include "about/web_engine_module.h"

#include "about/offline_placeholder.h"

#include <QPalette>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace offline {

void replaceErrorPages(QWebEngineView &view)
{
    // No error page at all: the placeholder follows at once instead.
    view.settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // The placeholder's own load is not a page that failed.
    auto placing = std::make_shared<bool>(false);
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&view, placing](bool ok) {
        if (std::exchange(*placing, false) || ok)
            return;
        *placing = true;
        view.page()->setBackgroundColor(view.palette().color(QPalette::Window));
        view.setHtml(placeholderHtml(view));
    });
}

} // namespace offline

namespace web {

namespace {

// A view whose page lives on a profile of its own; the page has to go
// before the profile it was created on.
class PageView final : public QWebEngineView
{
public:
    explicit PageView(QWidget &parent)
        : QWebEngineView(&parent)
        // No storage name: an off-the-record profile, so the page leaves no
        // cookies or cache on disk.
        , m_profile(std::make_unique<QWebEngineProfile>())
    {
        setPage(new QWebEnginePage(m_profile.get(), this));
    }

    ~PageView() override { delete page(); }

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
};

class EngineHiddenPage final : public HiddenPage
{
public:
    EngineHiddenPage()
        : m_profile(std::make_unique<QWebEngineProfile>())
        , m_page(std::make_unique<QWebEnginePage>(m_profile.get()))
    {
    }

    ~EngineHiddenPage() override
    {
        // The page must go before the profile it was created on.
        m_page.reset();
        m_profile.reset();
    }

    void load(const QUrl &url) override { m_page->load(url); }
    QObject *page() override { return m_page.get(); }

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;
};

class EngineWebModule final : public WebModule
{
public:
    QWidget *makePageView(QWidget &parent, const QUrl &url) override
    {
        auto *view = new PageView(parent);
        // Offline, the usual case, a quiet placeholder instead of an error page.
        offline::replaceErrorPages(*view);
        view->load(url);
        return view;
    }

    std::unique_ptr<HiddenPage> makeHiddenPage() override { return std::make_unique<EngineHiddenPage>(); }
};

} // namespace

WebModule &webEngineModule()
{
    static EngineWebModule module;
    return module;
}

void provideLinkedWebModule()
{
    provideWebModule(&webEngineModule());
}

} // namespace web
