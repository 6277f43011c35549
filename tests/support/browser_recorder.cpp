/*
 * Registers the open slot, by name, as the handler for both web schemes on construction, and
 * unregisters them on destruction so that no call reaches a dead object.
 */
#include "browser_recorder.h"

#include <QDesktopServices>

namespace support {

namespace {
const QString kSchemes[] = {QStringLiteral("http"), QStringLiteral("https")};
}

BrowserRecorder::BrowserRecorder()
{
    for (const QString &scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

BrowserRecorder::~BrowserRecorder()
{
    for (const QString &scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace support
