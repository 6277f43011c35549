#pragma once
// A web view that the user sees never shows the web engine's error page
// ("This site can't be reached", a sad face): when its page cannot be loaded,
// a quiet local placeholder takes its place, in the colour of the window
// around it and with one line saying the page is on the web. Without the web
// module the same line stands where the view would be.

#include <QString>

class QWidget;

namespace offline {

// The line the placeholder shows.
QString placeholderLine();

// The placeholder as a page, in the colours of `view`.
QString placeholderHtml(const QWidget &view);

// The placeholder as a plain widget, a child of `parent`, for when there is
// no web engine to show pages at all.
QWidget *makePlaceholderWidget(QWidget &parent);

} // namespace offline
