#include "about/Unit3.h"
#include "about/offline_placeholder.h"
#include "about/web_engine_module.h"
#include "base/web_module.h"
#include "http_test_server.h"
#include "window_controls.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QWebEngineView>
#include <QSignalSpy>
#include <QTest>

namespace {

// The statistics page the dialog loads, served on 127.0.0.1.
class PageServer : public HttpTestServer
{
public:
    PageServer()
    {
        answer(200, "<html><body><p>statistics</p></body></html>", true, {}, "text/html");
        onlyAt("/softtj.php");
    }
    QUrl url() const
    {
        QUrl page = HttpTestServer::url(QStringLiteral("/softtj.php"));
        page.setQuery(QStringLiteral("soft=qv740&ref=shuoming"));
        return page;
    }
    int pageRequests() const { return requestCount("/softtj.php"); }
};

// Records the mouse and context-menu events that reach a widget.
class EventRecorder : public QObject
{
public:
    explicit EventRecorder(QObject *watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    QList<QEvent::Type> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            seen << event->type();
            break;
        default:
            break;
        }
        return false;
    }
};

// Catches what the dialog hands to the user's browser.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

QMouseEvent mouseEvent(QEvent::Type type, Qt::MouseButton button)
{
    const QPointF at(10, 10);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    return QMouseEvent(type, at, at, at, button, held, Qt::NoModifier);
}

} // namespace

class AboutDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheIntroduction();
    void hasTheDesignedFrame();
    void showsTheBanner();
    void swallowsRightClicksOverThePage_data();
    void swallowsRightClicksOverThePage();
    void rightClickElsewhereStillOpensAMenu();
    void loadsThePageOnceAtCreation();
    void returnHidesAndLinksOpenTheHomePage();
    void linksAreReachedAndPressedWithoutAMouse();
    void unreachablePageGivesAQuietPlaceholder_data();
    void unreachablePageGivesAQuietPlaceholder();
    void pageViewTakesItsPlace_data();
    void pageViewTakesItsPlace();

private:
    PageServer m_server;
};

void AboutDialogTest::initTestCase()
{
    web::provideLinkedWebModule();
    QVERIFY(m_server.listen());
}

void AboutDialogTest::showsTheIntroduction()
{
    TForm3 dialog(nullptr, m_server.url());
    const QPlainTextEdit *memo = support::AboutControls(dialog).FlatMemo1;
    const QString expected = QStringLiteral(
        "\u3000\u3000宋词是中国古代文学皇冠上光辉夺目的一颗巨钻，在古代文学的阆苑里，她是一块芬芳绚丽的园圃。"
        "她以姹紫嫣红、千姿百态的丰神，与唐诗争奇，与元曲斗妍，历来与唐诗并称双绝，都代表一代文学之胜。"
        "《Vennali》旨在以通俗、简洁、精要的方式介绍作者精选的三百首宋词作品，注释力求简明，疏通词义。\n"
        "\u3000\u3000《Vennali全集》以多媒体的形式整合了原诗、注释、赏析、朗读。"
        "宋词303首均可以真人语音全文朗读，很适合儿童早教，激发孩子的学习兴趣。");
    QCOMPARE(memo->toPlainText(), expected);
    QCOMPARE(memo->document()->blockCount(), 2);
    QVERIFY(memo->isReadOnly());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vennali 真人语音朗读版"));
}

void AboutDialogTest::hasTheDesignedFrame()
{
    TForm3 dialog(nullptr, m_server.url());
    QCOMPARE(dialog.size(), QSize(558, 495));
    QCOMPARE(dialog.minimumSize(), QSize(558, 495));
    QCOMPARE(dialog.maximumSize(), QSize(558, 495));

    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    const support::AboutControls form(dialog);
    QCOMPARE(form.GroupBox1->geometry(), QRect(16, 8, 529, 209));
    QCOMPARE(form.FlatMemo1->geometry(), QRect(8, 20, 513, 180));
    QCOMPARE(form.Image1->geometry(), QRect(40, 218, 468, 60));
    QCOMPARE(form.WebBrowser1->geometry(), QRect(16, 280, 529, 169));
    QCOMPARE(form.Label3->geometry(), QRect(16, 464, 73, 16));
    QCOMPARE(form.Button1->geometry(), QRect(472, 456, 73, 33));

    dialog.move(0, 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.frameGeometry().center(), dialog.screen()->geometry().center());
    QCOMPARE(dialog.size(), QSize(558, 495));
    QCOMPARE(form.Label3->font().pixelSize(), 13);
    QCOMPARE(form.Button1->font().pixelSize(), 13);
    QCOMPARE(form.FlatMemo1->font().pixelSize(), 16);
}

void AboutDialogTest::showsTheBanner()
{
    TForm3 dialog(nullptr, m_server.url());
    const QLabel *banner = support::AboutControls(dialog).Image1;
    QCOMPARE(banner->pixmap().size(), QSize(468, 60));
    QVERIFY(!banner->toolTip().isEmpty());
    QCOMPARE(banner->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(support::AboutControls(dialog).Label3->cursor().shape(), Qt::PointingHandCursor);
}

void AboutDialogTest::swallowsRightClicksOverThePage_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("eventType");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("swallowed");

    const int press = QEvent::MouseButtonPress;
    const int release = QEvent::MouseButtonRelease;
    const int doubleClick = QEvent::MouseButtonDblClick;
    const int menu = QEvent::ContextMenu;
    QTest::newRow("right press on the view") << "view" << press << int(Qt::RightButton) << true;
    QTest::newRow("right press on the page's drawing") << "drawing" << press << int(Qt::RightButton) << true;
    QTest::newRow("right release on the page's drawing") << "drawing" << release << int(Qt::RightButton) << true;
    QTest::newRow("right double-click on the page's drawing")
        << "drawing" << doubleClick << int(Qt::RightButton) << true;
    QTest::newRow("mouse context menu on the page's drawing") << "drawing" << menu << int(Qt::RightButton) << true;
    QTest::newRow("keyboard context menu on the page's drawing") << "drawing" << menu << int(Qt::NoButton) << false;
    QTest::newRow("left press on the page's drawing") << "drawing" << press << int(Qt::LeftButton) << false;
    QTest::newRow("left release on the page's drawing") << "drawing" << release << int(Qt::LeftButton) << false;
    QTest::newRow("right press on the dialog's button") << "button" << press << int(Qt::RightButton) << false;
    QTest::newRow("right press on the introduction") << "memo" << press << int(Qt::RightButton) << false;
    QTest::newRow("right press on another window") << "outside" << press << int(Qt::RightButton) << false;
    QTest::newRow("mouse context menu on another window") << "outside" << menu << int(Qt::RightButton) << false;
}

void AboutDialogTest::swallowsRightClicksOverThePage()
{
    QFETCH(QString, target);
    QFETCH(int, eventType);
    QFETCH(int, button);
    QFETCH(bool, swallowed);

    TForm3 dialog(nullptr, m_server.url());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTextEdit outside;
    // A real menu would be left open and take the mouse from later tests.
    outside.setContextMenuPolicy(Qt::CustomContextMenu);
    outside.show();

    QWebEngineView *view = support::AboutControls(dialog).WebBrowser1;
    QWidget *drawing = nullptr;
    if (target == QLatin1String("drawing")) {
        // The engine draws into a child widget that takes focus and input for the view.
        QTRY_VERIFY(view->focusProxy() != nullptr);
        drawing = view->focusProxy();
        QVERIFY(view->isAncestorOf(drawing));
    }
    const QHash<QString, QWidget *> targets{{QStringLiteral("view"), view},
                                            {QStringLiteral("drawing"), drawing},
                                            {QStringLiteral("button"), support::AboutControls(dialog).Button1},
                                            {QStringLiteral("memo"),
                                             support::AboutControls(dialog).FlatMemo1->viewport()},
                                            {QStringLiteral("outside"), outside.viewport()}};
    QWidget *receiver = targets.value(target);
    QVERIFY(receiver);
    EventRecorder recorder(receiver);

    const auto type = QEvent::Type(eventType);
    if (type == QEvent::ContextMenu) {
        const auto reason = button == Qt::RightButton ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard;
        QContextMenuEvent event(reason, QPoint(10, 10), receiver->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(receiver, &event);
    } else {
        QMouseEvent event = mouseEvent(type, Qt::MouseButton(button));
        QApplication::sendEvent(receiver, &event);
    }
    QCOMPARE(recorder.seen.isEmpty(), swallowed);
}

void AboutDialogTest::rightClickElsewhereStillOpensAMenu()
{
    // With the dialog alive, a right click on a text box of another window
    // (as the reading pane is) still raises its context menu, while one on
    // the page raises none. The clicks go through the windows, as the user's
    // do, so Qt makes its context-menu events from them.
    TForm3 dialog(nullptr, m_server.url());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(support::AboutControls(dialog).WebBrowser1->focusProxy() != nullptr);
    QWidget *drawing = support::AboutControls(dialog).WebBrowser1->focusProxy();

    QTextEdit pane;
    pane.setContextMenuPolicy(Qt::CustomContextMenu);
    pane.resize(200, 100);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy menus(&pane, &QWidget::customContextMenuRequested);
    QTest::mouseClick(pane.windowHandle(), Qt::RightButton, {}, pane.viewport()->mapTo(&pane, QPoint(20, 20)));
    QTRY_COMPARE(menus.count(), 1);

    EventRecorder recorder(drawing);
    QTest::mouseClick(dialog.windowHandle(), Qt::RightButton, {}, drawing->mapTo(&dialog, QPoint(20, 20)));
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, drawing->mapTo(&dialog, QPoint(20, 20)));
    QTest::qWait(200);
    // Only the left press and release get through.
    QCOMPARE(recorder.seen, QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    QVERIFY(!QApplication::activePopupWidget());
}

void AboutDialogTest::loadsThePageOnceAtCreation()
{
    PageServer server;
    QVERIFY(server.listen());
    TForm3 dialog(nullptr, server.url());
    QWebEngineView *view = support::AboutControls(dialog).WebBrowser1;
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    QTRY_COMPARE_WITH_TIMEOUT(server.pageRequests(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(view->url(), server.url());

    QSignalSpy started(view, &QWebEngineView::loadStarted);
    for (int shown = 0; shown < 2; ++shown) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(200);
        support::AboutControls(dialog).Button1->click();
        QVERIFY(!dialog.isVisible());
    }
    QTest::qWait(200);
    QCOMPARE(started.count(), 0);
    QCOMPARE(server.pageRequests(), 1);
}

void AboutDialogTest::returnHidesAndLinksOpenTheHomePage()
{
    BrowserCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });

    TForm3 dialog(nullptr, m_server.url());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(support::AboutControls(dialog).Label3, Qt::LeftButton);
    QTest::mouseClick(support::AboutControls(dialog).Image1, Qt::LeftButton);
    QCOMPARE(browser.opened, QList<QUrl>({QUrl(web::homePageUrl()), QUrl(web::homePageUrl())}));
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(support::AboutControls(dialog).Button1, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void AboutDialogTest::linksAreReachedAndPressedWithoutAMouse()
{
    BrowserCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
    TForm3 dialog(nullptr, m_server.url());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // To a screen reader: two links, named by caption and by hint, pressed
    // by their action.
    const support::AboutControls form(dialog);
    for (QLabel *link : {static_cast<QLabel *>(form.Label3), static_cast<QLabel *>(form.Image1)}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(iface->role(), QAccessible::Link);
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(form.Label3)->text(QAccessible::Name), QStringLiteral("官方主页"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form.Image1)->text(QAccessible::Name), form.Image1->toolTip());
    QTRY_COMPARE(browser.opened, QList<QUrl>({QUrl(web::homePageUrl()), QUrl(web::homePageUrl())}));

    // By keyboard: Tab reaches both, Enter follows them.
    browser.opened.clear();
    for (QLabel *link : {static_cast<QLabel *>(form.Label3), static_cast<QLabel *>(form.Image1)}) {
        QVERIFY(link->focusPolicy() & Qt::TabFocus);
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Return);
    }
    QCOMPARE(browser.opened, QList<QUrl>({QUrl(web::homePageUrl()), QUrl(web::homePageUrl())}));
    QVERIFY(dialog.isVisible());
}

// What the page view shows, as text, and its body's background colour.
static QString shownText(QWebEngineView &view)
{
    QString text;
    bool done = false;
    view.page()->toPlainText([&](const QString &result) {
        text = result;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("(no answer)");
    return text;
}

static QColor shownBackground(QWebEngineView &view)
{
    QString colour;
    bool done = false;
    view.page()->runJavaScript(QStringLiteral("getComputedStyle(document.body).backgroundColor"),
                               [&](const QVariant &result) {
                                   colour = result.toString();
                                   done = true;
                               });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return {};
    // "rgb(r, g, b)"
    const QStringList parts = colour.mid(colour.indexOf('(') + 1).chopped(1).split(QLatin1Char(','));
    if (parts.size() != 3)
        return {};
    return QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
}

void AboutDialogTest::unreachablePageGivesAQuietPlaceholder_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("connection refused (closed port)") << "closed";
    QTest::newRow("connection closed without an answer") << "silent";
    QTest::newRow("page that loads") << "answering";
}

void AboutDialogTest::unreachablePageGivesAQuietPlaceholder()
{
    QFETCH(QString, server);
    QTcpServer silent;
    QUrl page;
    if (server == QLatin1String("closed")) {
        // A port that was free a moment ago, closed again: nothing listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        page = QUrl(QStringLiteral("http://127.0.0.1:%1/softtj.php?soft=qv740&ref=shuoming").arg(probe.serverPort()));
    } else if (server == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection()) {
                socket->setParent(&silent);
                socket->close();
            }
        });
        page = QUrl(QStringLiteral("http://127.0.0.1:%1/softtj.php?soft=qv740&ref=shuoming").arg(silent.serverPort()));
    } else {
        page = m_server.url();
    }

    TForm3 dialog(nullptr, page);
    QWebEngineView *view = support::AboutControls(dialog).WebBrowser1;
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (server == QLatin1String("answering")) {
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 30000);
        QCOMPARE(shownText(*view), QStringLiteral("statistics"));
        QCOMPARE(finished.count(), 1);
        return;
    }
    // The failed load, then the placeholder's.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, 30000);
    QCOMPARE(finished.at(0).first().toBool(), false);
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(shownText(*view), offline::placeholderLine());
    QCOMPARE(shownBackground(*view), dialog.palette().color(QPalette::Window));
    QTest::qWait(200);
    QCOMPARE(finished.count(), 2);

    // The links to the site still lead there.
    BrowserCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
    QTest::mouseClick(support::AboutControls(dialog).Label3, Qt::LeftButton);
    QTest::mouseClick(support::AboutControls(dialog).Image1, Qt::LeftButton);
    QCOMPARE(browser.opened, QList<QUrl>({QUrl(web::homePageUrl()), QUrl(web::homePageUrl())}));
}

void AboutDialogTest::pageViewTakesItsPlace_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::newRow("web module loaded") << true;
    // A broken install: the web module could not be found or loaded.
    QTest::newRow("no web module") << false;
}

void AboutDialogTest::pageViewTakesItsPlace()
{
    QFETCH(bool, withModule);
    web::WebModule *module = withModule ? web::webModule() : nullptr;
    QVERIFY(!withModule || module);
    PageServer server;
    QVERIFY(server.listen());
    TForm3 dialog(nullptr, server.url(), module);

    // One control of the name, where the form puts it, whatever it is.
    const QList<QWidget *> named = dialog.findChildren<QWidget *>(QStringLiteral("WebBrowser1"));
    QCOMPARE(named.size(), 1);
    QWidget *view = named.constFirst();
    QCOMPARE(view->geometry(), QRect(16, 280, 529, 169));
    QCOMPARE(qobject_cast<QWebEngineView *>(view) != nullptr, withModule);
    if (!withModule)
        QCOMPARE(qobject_cast<QLabel *>(view)->text(), offline::placeholderLine());
    const QList<QWidget *> chain = [&dialog] {
        QList<QWidget *> widgets;
        for (QWidget *w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
            widgets << w;
        return widgets;
    }();
    if (withModule) {
        // In the tab order where the form has it: before the link and the button.
        const support::AboutControls form(dialog);
        QVERIFY(chain.indexOf(view) < chain.indexOf(form.Label3));
        QVERIFY(chain.indexOf(view) < chain.indexOf(form.Button1));
    }

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(view->isVisible());
    if (withModule)
        QTRY_COMPARE(server.pageRequests(), 1);
    else
        QTest::qWait(300);
    QCOMPARE(server.pageRequests(), withModule ? 1 : 0);
    support::control<QPushButton>(dialog, "Button1")->click();
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(AboutDialogTest)
#include "tst_about_dialog.moc"
