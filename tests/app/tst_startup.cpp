// Start-up failures and the general error handler, on the real application
// object.
#include "about/Unit3.h"
#include "app/startup.h"
#include "app/tangshi.h"
#include "main_window_fixture.h"
#include "whole_program.h"
#include "promo/zhua.h"
#include "app/vennali_application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void missingDatabaseEndsStartupWithItsMessage();
    void failureInAHandlerIsShownAndTheProgramGoesOn();
    void startupCreatesTheThreeWindowsAndShowsOnlyTheMainOne();
    void openingOnItsOwnThread_data();
    void openingOnItsOwnThread();

private:
    const QStringList &errors() const { return m_messages->errors(); }

    std::optional<support::CapturedMessages> m_messages;
};

void StartupTest::init()
{
    m_messages.emplace();
    // Each test sees the window icon start-up sets, not one left by another.
    qApp->setWindowIcon(QIcon());
}

void StartupTest::cleanup()
{
    m_messages.reset();
}

void StartupTest::missingDatabaseEndsStartupWithItsMessage()
{
    QTemporaryDir dir;
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const int exitCode = runVennali(*static_cast<VennaliApplication *>(qApp));
    QDir::setCurrent(previousDir);

    QCOMPARE(exitCode, 1);
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains(QStringLiteral("songci.idb")), qPrintable(errors().first()));
    QVERIFY2(errors().first().contains(QStringLiteral("no such file")), qPrintable(errors().first()));
    // Opening read-only never creates the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void StartupTest::failureInAHandlerIsShownAndTheProgramGoesOn()
{
    QPushButton button;
    int laterClicks = 0;
    bool fail = true;
    // Handlers catch at their own edge, so nothing unwinds through Qt's code.
    connect(&button, &QPushButton::clicked, &button, guarded([&] {
        if (fail)
            throw std::runtime_error("cannot read from the database: disk I/O error");
        ++laterClicks;
    }));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    // The box comes once the click has been handled.
    QTRY_COMPARE(errors(), QStringList{QStringLiteral("cannot read from the database: disk I/O error")});

    // The next event is handled as usual.
    fail = false;
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(laterClicks, 1);

    // Whatever slips past a handler is caught by the application object.
    QTimer::singleShot(0, &button, [] { throw std::runtime_error("timer failed"); });
    QTRY_COMPARE(errors().size(), 2);
    QCOMPARE(errors().last(), QStringLiteral("timer failed"));
    QCOMPARE(VennaliApplication::title(), QStringLiteral("Vennali"));
    QCOMPARE(qApp->applicationName(), QStringLiteral("Vennali"));
}

void StartupTest::startupCreatesTheThreeWindowsAndShowsOnlyTheMainOne()
{
    // The About dialog and the rotator come after the main window's first
    // paint: look until all three are there.
    bool checked = false;
    QList<QSize> iconSizes;
    // Header height and the height it asks for, then the width of each
    // column (0 when hidden).
    QList<int> listLayout;
    int headingsHeight = 0;
    int exitCode = -1;
    QVERIFY(support::runWholeProgram(
        [&](const support::ProgramWindows &windows) {
            if (!windows.main || !windows.about || !windows.rotator)
                return false;
            checked = windows.main->isVisible() && !windows.about->isVisible() && !windows.rotator->isVisible()
                      && windows.main->listQuery().rowCount() == 1;
            // The icon is set after the main window's first paint, before the
            // other windows are made.
            iconSizes = qApp->windowIcon().availableSizes();
            // The window is laid out before its list arrives; once it is
            // there, the headings' row fits the headings and the columns
            // have their widths.
            const auto *list = windows.main->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
            listLayout
                = {list->horizontalHeader()->height(), list->horizontalHeader()->sizeHint().height(),
                   list->isColumnHidden(0) ? 0 : list->columnWidth(0), list->columnWidth(1), list->columnWidth(2)};
            headingsHeight = QFontMetrics(list->horizontalHeader()->font()).height();
            return true;
        },
        &exitCode));
    QVERIFY(checked);
    QCOMPARE(iconSizes, QList<QSize>{QSize(256, 256)});
    QCOMPARE(listLayout.size(), 5);
    QVERIFY2(listLayout[0] > headingsHeight, qPrintable(QString::number(listLayout[0])));
    QCOMPARE(listLayout, (QList<int>{listLayout[1], listLayout[1], 0, 155, 55}));
    QCOMPARE(exitCode, 0);
    QCOMPARE(errors(), QStringList());
}

void StartupTest::openingOnItsOwnThread_data()
{
    // file: what songci.idb holds ("" for no file); error: what the start-up
    // box says, empty when the program starts.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");

    QTest::newRow("collection") << "poems" << QString();
    QTest::newRow("missing file") << QString() << "cannot open songci.idb: no such file";
    QTest::newRow("not a database") << "bytes"
                                    << "cannot open songci.idb: file is encrypted or is not a database";
    QTest::newRow("no table shi") << "notable"
                                  << "no such table: shi";
}

void StartupTest::openingOnItsOwnThread()
{
    QFETCH(QString, file);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("songci.idb"));
    if (file == QLatin1String("poems")) {
        fixture::writeDatabase(database, {{QStringLiteral("如梦令"), QStringLiteral("李清照"),
                                           QStringLiteral("昨夜雨疏风骤。"), QStringLiteral("如梦令")},
                                          {QStringLiteral("声声慢"), QStringLiteral("李清照"),
                                           QStringLiteral("寻寻觅觅。"), QStringLiteral("声声慢")}});
    } else if (file == QLatin1String("bytes")) {
        QFile bytes(database);
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write(QByteArray(4096, 'x'));
    } else if (file == QLatin1String("notable")) {
        fixture::writeRawDatabase(database, {QStringLiteral("create table other (a)")}, fixture::kKey);
    }
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    // When the main window is first shown, its list is already there.
    int rowsWhenShown = -1;
    QTimer poll;
    connect(&poll, &QTimer::timeout, qApp, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<Tftangshi *>(widget); main && main->isVisible()) {
                rowsWhenShown = main->listQuery().rowCount();
                qApp->quit();
            }
        }
    });
    poll.start(0);
    const int exitCode = runVennali(*static_cast<VennaliApplication *>(qApp),
                                    collection::openCollectionInBackground(QStringLiteral("songci.idb")));
    poll.stop();
    QDir::setCurrent(previousDir);

    if (error.isEmpty()) {
        QCOMPARE(exitCode, 0);
        QCOMPARE(errors(), QStringList());
        QCOMPARE(rowsWhenShown, 2);
    } else {
        QCOMPARE(exitCode, 1);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains(error), qPrintable(errors().first()));
        // Nothing was shown, and the error box wore the program's icon.
        QCOMPARE(rowsWhenShown, -1);
        QCOMPARE(qApp->windowIcon().availableSizes(), QList<QSize>{QSize(256, 256)});
    }
}

VENNALI_TEST_MAIN(StartupTest)

#include "tst_startup.moc"
