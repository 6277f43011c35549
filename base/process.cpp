#include "base/process.h"

#include <QCoreApplication>

#include <unistd.h>

void prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    // The poems and every caption are Simplified Chinese, so fonts are matched
    // for that language whatever the desktop's locale, as on a Chinese
    // desktop. Under another locale fontconfig draws the characters of some
    // controls with the Japanese forms of a CJK font, and opens that font
    // (regular and bold) besides the Chinese one the window needs anyway. A
    // language the user set for fontconfig is kept.
    if (!qEnvironmentVariableIsSet("FC_LANG"))
        qputenv("FC_LANG", "zh-cn");
    // Read by the web engine when it starts, which is later.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
