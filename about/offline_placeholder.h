#pragma once
// A web view that the user sees never shows the web engine's error page
// ("This site can't be reached", a sad face): when its page cannot be loaded,
// a quiet local placeholder takes its place, in the colour of the window
// around it and with one line saying the page is on the web.

#include <QString>

class QWebEngineView;

namespace offline {

// The line the placeholder shows.
QString placeholderLine();

// From now on, each failed load of `view` is replaced by the placeholder.
void replaceErrorPages(QWebEngineView &view);

} // namespace offline
