#pragma once
// What the windows get from the web module, the only part of the program
// that links the web engine (and, through it, Qml and Quick). It is loaded
// after the main window's first paint; a window that finds it missing works
// on without its web pages.

#include <QUrl>

#include <memory>

class QObject;
class QWidget;

namespace web {

// A page that is never shown: it only requests addresses.
class HiddenPage
{
public:
    virtual ~HiddenPage() = default;
    virtual void load(const QUrl &url) = 0;
    // The web engine's page object, for watching its loads.
    virtual QObject *page() = 0;
};

class WebModule
{
public:
    virtual ~WebModule() = default;

    // A view, a child of `parent`, that starts loading `url` at once; it shows
    // a quiet placeholder instead of the web engine's error pages.
    virtual QWidget *makePageView(QWidget &parent, const QUrl &url) = 0;
    // Both keep nothing on disk (off-the-record profiles).
    virtual std::unique_ptr<HiddenPage> makeHiddenPage() = 0;
};

// The module's file and the C function in it that returns its WebModule.
inline constexpr char kModuleFile[] = "libvennali_web.so";
inline constexpr char kModuleEntry[] = "vennaliWebModule";
using ModuleEntry = WebModule *(*)();

// The program's web module, loaded on the first call; null when it cannot be
// found or loaded (the reason is logged once).
WebModule *webModule();

// For programs that link the module's code themselves (tests, tools): from
// now on webModule() returns `module` without looking for the file.
void provideWebModule(WebModule *module);

} // namespace web
