#pragma once
// The web module's implementation over Qt WebEngine. The program loads it as
// the shared module libvennali_web.so; tests link it directly.

#include "base/web_module.h"

class QWebEngineView;

namespace offline {

// From now on, each failed load of `view` is replaced by the placeholder.
void replaceErrorPages(QWebEngineView &view);

} // namespace offline

namespace web {

// The one instance the module hands out.
WebModule &webEngineModule();

// For programs that link this code instead of loading the module (tests,
// tools): webModule() hands out this one from now on.
void provideLinkedWebModule();

} // namespace web
