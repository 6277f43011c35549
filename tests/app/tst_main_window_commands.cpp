// The reading pane's commands as the main window wires them: read aloud and
// stop (on a recording engine), the pane's menu, copying, the About dialog and
// the status-bar links.
#include "browser_recorder.h"
#include "main_window_fixture.h"

#include "about/Unit3.h"
#include "app/appearance.h"
#include "app/hidden_web_view.h"
#include "app/instructions_file.h"
#include "base/web_endpoints.h"
#include "reader/speech_module.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class MainWindowCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void paneMenuHasItsItemsInOrder();
    void rightClickOnThePaneOpensItsMenu();
    void readAloudFromFrameAndMenu();
    void speechFailureIsShownInTheErrorBox();
    void missingSpeechModuleIsShownInTheErrorBox();
    void readingIsShownWhileTheServiceSpeaks();
    void failureToSpeakIsReportedOnce_data();
    void failureToSpeakIsReportedOnce();
    void readingCommandsLookAndActAsButtons();
    void copyingWhileReadingDoesNotStopIt();
    void closingAboutResetsThePaneAndRequestsStatisticsAgain();
    void unreadableInstructionsGiveOneBoxPerActivation();
    void statusLinksOpenTheHomePage();

private:
    void showPoem(int row) { m_fixture.showRow(row); }
    QLabel *statusLine() const;
    // "speaking" or "idle", as the window shows the reading.
    QString speakingShown() const;

    support::MainWindowFixture m_fixture{support::MainWindowFixture::twoPoems()};
    Tftangshi *m_window = nullptr;
    FakeSpeechService *m_speech = nullptr;
    support::BrowserRecorder m_browser;
};

void MainWindowCommandsTest::init()
{
    m_fixture.openWindow(support::MainWindowFixture::englishAndChinese());
    m_window = &m_fixture.window();
    m_speech = &m_fixture.speech();
    m_browser.clear();
}

void MainWindowCommandsTest::cleanup()
{
    m_window = nullptr;
    m_speech = nullptr;
    m_fixture.closeWindow();
}

void MainWindowCommandsTest::paneMenuHasItsItemsInOrder()
{
    QStringList captions;
    for (QAction *item : m_window->paneMenu()->actions())
        captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(captions, (QStringList{QStringLiteral("复制所选"), QStringLiteral("复制全文"), QStringLiteral("打印..."),
                                    QStringLiteral("导出 PDF..."), QStringLiteral("-"), QStringLiteral("全文朗读"),
                                    QStringLiteral("暂停朗读"), QStringLiteral("-"), QStringLiteral("作者简介"),
                                    QStringLiteral("全部作品"), QStringLiteral("随机一首"), QStringLiteral("繁體显示"),
                                    QStringLiteral("平仄"), QStringLiteral("拼音"), QStringLiteral("背诵"),
                                    QStringLiteral("-"), QStringLiteral("关于...")}));
}

void MainWindowCommandsTest::rightClickOnThePaneOpensItsMenu()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QWidget *viewport = m_fixture.ui().rc->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(viewport, &event);
    QTRY_VERIFY(m_window->paneMenu()->isVisible());
    m_window->paneMenu()->hide();
}

void MainWindowCommandsTest::readAloudFromFrameAndMenu()
{
    const auto &ui = m_fixture.ui();
    showPoem(0);
    const QString text = ui.rc->toPlainText();
    QVERIFY(!m_window->VoiceChosen());
    QCOMPARE(m_speech->enginesMade, 0);

    // Speech runs on its own thread: the calls arrive shortly after.
    ui.StaticText1->clicked();
    const QStringList first{QStringLiteral("voices"), QStringLiteral("voice Chinese (Mandarin)"),
                            QStringLiteral("rate -3"), QStringLiteral("purge"), QStringLiteral("speak ") + text};
    QTRY_COMPARE(m_speech->callsMade(), first);
    QVERIFY(m_window->VoiceChosen());

    // Asking again restarts from the top, without choosing the voice again.
    ui.N20->trigger();
    const QStringList again
        = first + QStringList{QStringLiteral("rate -3"), QStringLiteral("purge"), QStringLiteral("speak ") + text};
    QTRY_COMPARE(m_speech->callsMade(), again);

    const qsizetype before = m_speech->callsMade().size();
    ui.StaticText2->clicked();
    QTRY_COMPARE(m_speech->callsMade().size(), before + 1);
    ui.N21->trigger();
    QTRY_COMPARE(m_speech->callsMade().mid(before), (QStringList{QStringLiteral("purge"), QStringLiteral("purge")}));
    QCOMPARE(m_speech->enginesMade, 1);
}

void MainWindowCommandsTest::speechFailureIsShownInTheErrorBox()
{
    m_speech->failingCall = QStringLiteral("speak");
    showPoem(0);
    m_fixture.ui().N20->trigger();
    QTRY_COMPARE(m_fixture.messages().errors(), QStringList{QStringLiteral("无法朗读：speak failed")});
}

void MainWindowCommandsTest::missingSpeechModuleIsShownInTheErrorBox()
{
    // A broken install: the folders the program looks in have no speech
    // module, or one that is not a library.
    QTemporaryDir empty, broken;
    QVERIFY(empty.isValid() && broken.isValid());
    QFile garbage(broken.filePath(QLatin1String(reader::kSpeechModuleFile)));
    QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write("not a library") > 0);
    garbage.close();
    m_fixture.openWindow(support::MainWindowFixture::englishAndChinese(),
                         reader::speechModuleFactory({empty.path(), broken.path()}));
    showPoem(0);
    m_fixture.ui().N20->trigger();
    QTRY_COMPARE(m_fixture.messages().errors().size(), 1);
    const QString error = m_fixture.messages().errors().constFirst();
    QVERIFY2(error.startsWith(QStringLiteral("无法朗读：the speech module cannot be loaded: ")), qPrintable(error));
    QVERIFY2(error.contains(garbage.fileName()), qPrintable(error));
    // The window goes on: the next request fails the same way, no worse.
    m_fixture.ui().N20->trigger();
    QTRY_COMPARE(m_fixture.messages().errors().size(), 2);
    QCOMPARE(m_fixture.messages().errors().constLast(), error);
}

QLabel *MainWindowCommandsTest::statusLine() const
{
    return support::control<QLabel>(*m_window, "Label4");
}

QString MainWindowCommandsTest::speakingShown() const
{
    const ClickableLabel &read = *m_fixture.ui().StaticText1;
    const bool control = read.property("speaking").toBool();
    const bool line = statusLine()->text() == QStringLiteral("正在朗读…");
    const bool told = !read.accessibleDescription().isEmpty();
    // The control, the line and what a screen reader is told agree.
    if (control != line || control != told)
        return QStringLiteral("control %1, line %2, screen reader %3").arg(control).arg(line).arg(told);
    return control ? QStringLiteral("speaking") : QStringLiteral("idle");
}

void MainWindowCommandsTest::readingIsShownWhileTheServiceSpeaks()
{
    const auto &ui = m_fixture.ui();
    {
        const QMutexLocker lock(&m_speech->mutex);
        m_speech->tellsSpeaking = true;
    }
    // A tune list shows its first poem and says what it holds.
    ui.N6->trigger();
    const QString listLine = statusLine()->text();
    QCOMPARE(listLine, QStringLiteral("共 1 首"));
    QCOMPARE(speakingShown(), QStringLiteral("idle"));

    ui.StaticText1->clicked();
    QTRY_COMPARE(speakingShown(), QStringLiteral("speaking"));
    QVERIFY(m_speech->callsMade().contains(QStringLiteral("speak ") + ui.rc->toPlainText()));
    // The service ends by itself: the list's line is back.
    m_speech->endSpeaking();
    QTRY_COMPARE(speakingShown(), QStringLiteral("idle"));
    QCOMPARE(statusLine()->text(), listLine);

    // Stopping ends it too.
    ui.StaticText1->clicked();
    QTRY_COMPARE(speakingShown(), QStringLiteral("speaking"));
    ui.StaticText2->clicked();
    QTRY_COMPARE(speakingShown(), QStringLiteral("idle"));
    QCOMPARE(m_fixture.messages().errors(), QStringList());
}

void MainWindowCommandsTest::failureToSpeakIsReportedOnce_data()
{
    QTest::addColumn<int>("startFailures");
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<bool>("alsoTellsTheListener");
    QTest::addColumn<QString>("failsAfterStarting");
    QTest::addColumn<QString>("reported");
    QTest::newRow("no service") << 1 << QString() << false << QString()
                                << QStringLiteral("无法朗读：no speech service");
    QTest::newRow("refused, and said so as the state as well")
        << 0 << QStringLiteral("speak") << true << QString() << QStringLiteral("无法朗读：speak failed");
    QTest::newRow("fails after starting") << 0 << QString() << false << QStringLiteral("Opening audio failed")
                                          << QStringLiteral("无法朗读：Opening audio failed");
}

void MainWindowCommandsTest::failureToSpeakIsReportedOnce()
{
    QFETCH(int, startFailures);
    QFETCH(QString, failingCall);
    QFETCH(bool, alsoTellsTheListener);
    QFETCH(QString, failsAfterStarting);
    QFETCH(QString, reported);
    {
        const QMutexLocker lock(&m_speech->mutex);
        m_speech->tellsSpeaking = true;
        m_speech->startFailures = startFailures;
        m_speech->failingCall = failingCall;
        m_speech->refusalsTellTheListener = alsoTellsTheListener;
    }
    showPoem(0);
    m_fixture.ui().N20->trigger();
    if (!failsAfterStarting.isEmpty()) {
        QTRY_COMPARE(speakingShown(), QStringLiteral("speaking"));
        m_speech->failWhileSpeaking(failsAfterStarting);
    }
    QTRY_COMPARE(m_fixture.messages().errors(), QStringList{reported});
    QCOMPARE(speakingShown(), QStringLiteral("idle"));
    // The next request, which succeeds, is worked on after anything the
    // failure could still post: once the service has it, every report of
    // the failure has arrived.
    {
        const QMutexLocker lock(&m_speech->mutex);
        m_speech->failingCall.clear();
    }
    m_fixture.ui().N20->trigger();
    QTRY_COMPARE(m_speech->callsMade().count(QStringLiteral("speak ") + m_fixture.ui().rc->toPlainText()),
                 qsizetype(startFailures == 0 ? 2 : 1));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_fixture.messages().errors(), QStringList{reported});
}

void MainWindowCommandsTest::readingCommandsLookAndActAsButtons()
{
    // In the program's own look, for this test only.
    const QString plain = qApp->styleSheet();
    const auto restore = qScopeGuard([&plain] { qApp->setStyleSheet(plain); });
    applyLook(*qApp);
    const auto &ui = m_fixture.ui();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    for (ClickableLabel *command : {ui.StaticText1, ui.StaticText2}) {
        QVERIFY2(!command->toolTip().isEmpty(), qPrintable(command->objectName()));
        QVERIFY(command->focusPolicy() & Qt::TabFocus);
        // The skin draws it otherwise under the mouse.
        QVERIFY(command->testAttribute(Qt::WA_Hover));
        const QImage away = command->grab().toImage();
        command->setAttribute(Qt::WA_UnderMouse, true);
        const QImage under = command->grab().toImage();
        command->setAttribute(Qt::WA_UnderMouse, false);
        QVERIFY2(under != away, qPrintable(command->objectName()));
        // Its whole caption shows inside the frame.
        QVERIFY(command->contentsRect().width() >= command->fontMetrics().horizontalAdvance(command->text()));
    }
}

void MainWindowCommandsTest::copyingWhileReadingDoesNotStopIt()
{
    const auto &ui = m_fixture.ui();
    m_window->highlight.HighlightTerm = QStringLiteral("明月");
    showPoem(0);
    ui.N20->trigger();
    QTRY_VERIFY(m_speech->callsMade().size() >= 5);
    const QStringList spoken = m_speech->callsMade();

    ui.N24->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), ui.rc->toPlainText());
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());

    // With nothing selected, what was copied elsewhere stays on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("从别处复制的"));
    ui.rc->moveCursor(QTextCursor::Start);
    ui.N17->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("从别处复制的"));

    QTextCursor cursor = ui.rc->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    ui.rc->setTextCursor(cursor);
    ui.N17->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), ui.rc->toPlainText().mid(2, 6));
    QTest::qWait(50);
    QCOMPARE(m_speech->callsMade(), spoken);
}

void MainWindowCommandsTest::closingAboutResetsThePaneAndRequestsStatisticsAgain()
{
    // The About page comes from a port where nothing listens: no network.
    TForm3 about(m_window, QUrl(QStringLiteral("http://127.0.0.1:9/about")));
    m_window->attachAboutDialog(&about);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The first showing requests the statistics page once the window painted.
    QTRY_COMPARE(m_fixture.ui().EmbeddedWB1->requestCount(), 1);
    showPoem(1);
    QVERIFY(!m_fixture.ui().rc->toPlainText().isEmpty());

    QSignalSpy activations(m_window, &Tftangshi::activated);
    QSignalSpy requests(m_fixture.ui().EmbeddedWB1, &HiddenWebView::requested);
    bool wasShown = false;
    QTimer::singleShot(100, &about, [&] {
        wasShown = about.isVisible();
        about.Button1Click();
    });
    m_fixture.ui().Label5->clicked();
    QVERIFY(wasShown);
    QVERIFY(!about.isVisible());
    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(m_fixture.ui().rc->toPlainText(), QString());
    QTRY_COMPARE(requests.size(), 1);
    QCOMPARE(requests.first().first().toUrl(), QUrl(web::mainStatsUrl()));

    // The menu item opens it the same way.
    QTimer::singleShot(100, &about, [&] { about.Button1Click(); });
    m_fixture.ui().N23->trigger();
    QTRY_COMPARE(activations.size(), 2);
}

void MainWindowCommandsTest::unreadableInstructionsGiveOneBoxPerActivation()
{
    auto removeFolder = qScopeGuard([] { QDir().rmdir(instructions::kFileName); });
    TForm3 about(m_window, QUrl(QStringLiteral("http://127.0.0.1:9/about")));
    m_window->attachAboutDialog(&about);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_COMPARE(m_fixture.ui().EmbeddedWB1->requestCount(), 1);
    QCOMPARE(m_fixture.messages().errors(), QStringList());

    // A folder where the instructions file should be: it exists, but cannot
    // be read as a file.
    QVERIFY(QDir().mkdir(instructions::kFileName));
    for (int opened = 1; opened <= 2; ++opened) {
        // The window system may hand the focus back before the dialog's own
        // loop has ended (the second round); or only afterwards (the first).
        const bool focusBeforeReturn = opened == 2;
        QTimer::singleShot(100, &about, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&about));
            about.Button1Click();
            if (focusBeforeReturn) {
                m_window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(m_window));
            }
        });
        m_fixture.ui().Label5->clicked();
        QTRY_COMPARE(m_fixture.messages().errors().size(), opened);
        // Every box that one activation could post has been shown by now.
        QTest::qWait(300);
        QCOMPARE(m_fixture.messages().errors().size(), opened);
        QVERIFY2(m_fixture.messages().errors().last().contains(instructions::kFileName),
                 qPrintable(m_fixture.messages().errors().last()));
    }
}

void MainWindowCommandsTest::statusLinksOpenTheHomePage()
{
    m_fixture.ui().Label6->clicked();
    // Before the rotator shows a caption its link is the site root.
    m_fixture.ui().Label15->clicked();
    QCOMPARE(m_browser.opened(), (QList<QUrl>{QUrl(web::homePageUrl()), QUrl(web::homePageUrlWithoutSlash())}));
    QVERIFY(m_fixture.ui().Label15->text().startsWith(QStringLiteral("软件主页：")));
    // The whole caption is shown, on the designed place.
    const QLabel &label = *m_fixture.ui().Label15;
    QVERIFY2(label.width() >= label.sizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(label.width()).arg(label.sizeHint().width())));
    QCOMPARE(label.pos(), QPoint(303, 0));
    QVERIFY(label.width() >= 202);
}

VENNALI_TEST_MAIN(MainWindowCommandsTest)
#include "tst_main_window_commands.moc"
