/*
 * Keeps one process-wide answer to whether there is a web module, filled either by loading the
 * file on demand or by a caller handing its module in.
 */
#include "base/web_module.h"

#include "base/program_module.h"

#include <QtDebug>

#include <utility>

namespace web {

namespace {

struct ModuleState
{
    bool looked = false;
    WebModule *module = nullptr;
};

ModuleState &state()
{
    static ModuleState loaded;
    return loaded;
}

} // namespace

WebModule *webModule()
{
    ModuleState &loaded = state();
    // Marked as looked before loading, so a failure is remembered as null and neither retried nor
    // logged again.
    if (!std::exchange(loaded.looked, true)) {
        QString error;
        const auto entry = reinterpret_cast<ModuleEntry>(
            modules::resolveEntry(QLatin1String(kModuleFile), kModuleEntry, modules::searchFolders(), &error));
        if (entry)
            loaded.module = entry();
        else
            qWarning().noquote() << "Web pages are off: the web module cannot be loaded:" << error;
    }
    return loaded.module;
}

void provideWebModule(WebModule *module)
{
    state() = {true, module};
}

} // namespace web
