#include "whole_program.h"

#include "fixture_database.h"

#include "about/Unit3.h"
#include "app/startup.h"
#include "app/tangshi.h"
#include "app/vennali_application.h"
#include "promo/zhua.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace support {

namespace {

ProgramWindows programWindows()
{
    ProgramWindows windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        windows.main = windows.main ? windows.main : qobject_cast<Tftangshi *>(widget);
        windows.about = windows.about ? windows.about : qobject_cast<TForm3 *>(widget);
        windows.rotator = windows.rotator ? windows.rotator : qobject_cast<Tfz *>(widget);
    }
    return windows;
}

} // namespace

bool runWholeProgram(const std::function<bool(const ProgramWindows &)> &look, int *exitCode)
{
    QTemporaryDir dir;
    fixture::writeDatabase(dir.filePath(QStringLiteral("songci.idb")),
                           {{QStringLiteral("如梦令"), QStringLiteral("李清照"), QStringLiteral("昨夜雨疏风骤。"),
                             QStringLiteral("如梦令")}});
    const QString previousDir = QDir::currentPath();
    if (!QDir::setCurrent(dir.path()))
        return false;

    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
        if (look(programWindows()) || waited.elapsed() > 10000)
            qApp->quit();
    });
    poll.start(50);
    const int code = runVennali(*static_cast<VennaliApplication *>(qApp));
    QDir::setCurrent(previousDir);
    if (exitCode)
        *exitCode = code;
    return true;
}

} // namespace support
