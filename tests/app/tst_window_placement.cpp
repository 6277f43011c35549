// Where the windows open: the main window at its designed place but wholly on
// a screen smaller than the designer's, title bar and borders included; the
// About dialog centred by its frame. The screen is the offscreen platform's,
// 1024 × 768, whose windows have a frame.
#include "about/Unit3.h"
#include "about/web_engine_module.h"
#include "app/startup.h"
#include "app/tangshi.h"
#include "app/vennali_application.h"
#include "base/process.h"
#include "base/window_placement.h"
#include "whole_program.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class WindowPlacementTest : public QObject
{
    Q_OBJECT
private slots:
    void keptInside_data();
    void keptInside();
    void windowsArePlacedByTheirFrames();
};

void WindowPlacementTest::keptInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("fits where it is") << QRect(320, 100, 400, 300) << QPoint(320, 100);
    QTest::newRow("off the right edge") << QRect(800, 100, 400, 300) << QPoint(624, 100);
    QTest::newRow("off the bottom by the title bar") << QRect(320, 521, 813, 650) << QPoint(211, 118);
    QTest::newRow("off the top left") << QRect(-10, -30, 400, 300) << QPoint(0, 0);
    QTest::newRow("larger than the area") << QRect(50, 50, 1100, 900) << QPoint(0, 0);
    QTest::newRow("exactly the area") << QRect(3, 4, 1024, 768) << QPoint(0, 0);
}

void WindowPlacementTest::keptInside()
{
    QFETCH(QRect, frame);
    QFETCH(QPoint, placed);
    // The rows' frames are placed on a 1024 x 768 screen.
    const QRect area(0, 0, 1024, 768);
    QCOMPARE(placement::keptInside(frame, area), placed);
}

void WindowPlacementTest::windowsArePlacedByTheirFrames()
{
    QRect mainFrame, mainWindow, aboutFrame;
    QVERIFY(support::runWholeProgram([&](const support::ProgramWindows &windows) {
        // The About dialog is made once the main window has painted, and
        // its placement has been corrected by then.
        if (!windows.about)
            return false;
        if (!windows.about->isVisible()) {
            mainFrame = windows.main->frameGeometry();
            mainWindow = windows.main->geometry();
            windows.about->show();
            return false;
        }
        aboutFrame = windows.about->frameGeometry();
        windows.about->hide();
        return true;
    }));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(screen, QRect(0, 0, 1024, 768));
    QVERIFY(!mainFrame.isEmpty());
    // The platform gives windows a frame; the window is inside it.
    QVERIFY(mainFrame.contains(mainWindow) && mainFrame != mainWindow);
    QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(mainFrame),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                            .arg(mainFrame.x())
                            .arg(mainFrame.y())
                            .arg(mainFrame.width())
                            .arg(mainFrame.height())));
    // As near the designed place (320, 521) as the screen allows.
    QCOMPARE(mainFrame.bottomRight(), QPoint(1023, 767));
    QCOMPARE(aboutFrame.center(), screen.center());
}

int main(int argc, char *argv[])
{
    // A screen smaller than the designer's, given to the offscreen platform.
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"windowFrameMargins": true,
                   "screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    prepareProcess();
    VennaliApplication app(argc, argv);
    web::provideLinkedWebModule();
    WindowPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_placement.moc"
