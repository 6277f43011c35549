#include "about/offline_placeholder.h"

#include <QPalette>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace offline {

QString placeholderLine()
{
    return QStringLiteral("此页面可在网上查看。");
}

namespace {

QString placeholderHtml(const QWidget &view)
{
    const QPalette palette = view.palette();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                          "<body style=\"margin:0;background:%1;color:%2;font-size:13px;"
                          "display:flex;height:100vh;align-items:center;justify-content:center;"
                          "overflow:hidden\">%3</body></html>")
        .arg(palette.color(QPalette::Window).name(), palette.color(QPalette::WindowText).name(),
             placeholderLine().toHtmlEscaped());
}

} // namespace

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
