// The main window for a keyboard-only user and a screen reader: what the
// accessibility interfaces say (roles, names, actions) and what their actions
// do, Tab reaching every command, Enter and Space pressing them, the pane's
// menu at the caret and the tune menu from the keyboard.
#include "browser_recorder.h"
#include "main_window_fixture.h"

#include "about/Unit3.h"
#include "base/web_endpoints.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class KeyboardAndScreenReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainWindowIsAWindowNamedWithItsCaption();
    void controlsHaveRoleNameAndAction_data();
    void controlsHaveRoleNameAndAction();
    void pressActionsDoWhatAClickDoes();
    void tabReachesEveryCommandInReadingOrder();
    void enterAndSpacePressTheFocusedCommand_data();
    void enterAndSpacePressTheFocusedCommand();
    void enterOnTheButtonsRunsTheirCommands();
    void tuneMenuOpensUnderItsButtonFromTheKeyboard();
    void paneMenuOpensAtTheCaretWithShiftF10();

private:
    QWidget *control(const QString &name) const;
    // The About dialog, closed shortly after it opens; whether it did.
    bool closesAboutWhenShown();

    support::MainWindowFixture m_fixture{support::MainWindowFixture::twoPoems()};
    Tftangshi *m_window = nullptr;
    FakeSpeechService *m_speech = nullptr;
    std::unique_ptr<TForm3> m_about;
    support::BrowserRecorder m_browser;
};

void KeyboardAndScreenReaderTest::init()
{
    m_fixture.openWindow();
    m_window = &m_fixture.window();
    m_speech = &m_fixture.speech();
    // The About page comes from a port where nothing listens: no network.
    m_about = std::make_unique<TForm3>(m_window, QUrl(QStringLiteral("http://127.0.0.1:9/about")));
    m_window->attachAboutDialog(m_about.get());
    m_browser.clear();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void KeyboardAndScreenReaderTest::cleanup()
{
    m_about.reset();
    m_window = nullptr;
    m_speech = nullptr;
    m_fixture.closeWindow();
}

QWidget *KeyboardAndScreenReaderTest::control(const QString &name) const
{
    return m_window->findChild<QWidget *>(name);
}

bool KeyboardAndScreenReaderTest::closesAboutWhenShown()
{
    bool shown = false;
    QTimer::singleShot(100, m_about.get(), [&] {
        shown = m_about->isVisible();
        m_about->Button1Click();
    });
    return QTest::qWaitFor([&] { return shown && !m_about->isVisible(); }, 5000);
}

void KeyboardAndScreenReaderTest::mainWindowIsAWindowNamedWithItsCaption()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("《Vennali全集》 一部承诗启曲、绝唱千古的长短句总集"));
}

void KeyboardAndScreenReaderTest::controlsHaveRoleNameAndAction_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pressable");
    QTest::newRow("全文朗读") << "StaticText1" << int(QAccessible::Button) << QStringLiteral("全文朗读") << true;
    QTest::newRow("暂停朗读") << "StaticText2" << int(QAccessible::Button) << QStringLiteral("暂停朗读") << true;
    QTest::newRow("关于Vennali") << "Label5" << int(QAccessible::Button) << QStringLiteral("关于Vennali") << true;
    QTest::newRow("官方主页") << "Label6" << int(QAccessible::Link) << QStringLiteral("官方主页") << true;
    QTest::newRow("软件主页") << "Label15" << int(QAccessible::Link) << QStringLiteral("软件主页：") + web::host()
                              << true;
    QTest::newRow("result list") << "DBGridEh1" << int(QAccessible::Table) << QStringLiteral("作品列表") << false;
    QTest::newRow("reading pane") << "rc" << int(QAccessible::EditableText) << QStringLiteral("正文") << false;
    QTest::newRow("search box, after its caption")
        << "eso" << int(QAccessible::EditableText) << QStringLiteral("请输入：") << false;
}

void KeyboardAndScreenReaderTest::controlsHaveRoleNameAndAction()
{
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(bool, pressable);
    QWidget *widget = control(object);
    QVERIFY(widget);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->state().focusable);
    if (pressable) {
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

void KeyboardAndScreenReaderTest::pressActionsDoWhatAClickDoes()
{
    const auto &ui = m_fixture.ui();
    ui.DBGridEh1->setCurrentIndex(m_window->listQuery().index(0, 1));
    m_window->DBGridEh1CellClick(ui.DBGridEh1->currentIndex());
    const QString text = ui.rc->toPlainText();
    const auto press = [](QWidget *widget) {
        QAccessible::queryAccessibleInterface(widget)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    };

    press(ui.StaticText1);
    QTRY_VERIFY(m_speech->callsMade().contains(QStringLiteral("speak ") + text));
    const qsizetype before = m_speech->callsMade().size();
    press(ui.StaticText2);
    QTRY_COMPARE(m_speech->callsMade().mid(before), QStringList{QStringLiteral("purge")});

    press(ui.Label6);
    press(ui.Label15);
    QTRY_COMPARE(m_browser.opened(), (QList<QUrl>{QUrl(web::homePageUrl()), QUrl(web::homePageUrlWithoutSlash())}));

    // The press returns at once; the dialog opens from the event loop.
    press(ui.Label5);
    QVERIFY(!m_about->isVisible());
    QVERIFY(closesAboutWhenShown());
}

void KeyboardAndScreenReaderTest::tabReachesEveryCommandInReadingOrder()
{
    // From the search box on, Tab goes through each command once and back to
    // the start: the results come right after the search button, then the
    // reading commands, the tune buttons, the status bar and the search
    // field's choice, which Shift+Tab from the box reaches at once.
    const auto &ui = m_fixture.ui();
    // With a poem shown, so that the commands about its author take part.
    m_fixture.showRow(0);
    ui.eso->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 30 && (reached.isEmpty() || QApplication::focusWidget() != ui.eso); ++i) {
        reached << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // In the list Tab goes from the title to the author, then out to the
    // splitter's handle beside it.
    QCOMPARE(reached, (QStringList{"eso", "Button1", "DBGridEh1", "DBGridEh1", "qt_splithandle_", "StaticText1",
                                   "StaticText2", "AuthorLabel", "AuthorWorksLabel", "TraditionalBox", "ToneMarksBox",
                                   // No 拼音: the test's collection holds no readings.
                                   "ReciteBox", "rc", "Button3", "Button2", "RandomButton", "Label15", "Label5",
                                   "Label6", "r1"}));
}

void KeyboardAndScreenReaderTest::enterAndSpacePressTheFocusedCommand_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void KeyboardAndScreenReaderTest::enterAndSpacePressTheFocusedCommand()
{
    QFETCH(int, key);
    const auto &ui = m_fixture.ui();
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    ui.DBGridEh1->setCurrentIndex(m_window->listQuery().index(1, 1));
    m_window->DBGridEh1CellClick(ui.DBGridEh1->currentIndex());

    ui.StaticText1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.StaticText1, Qt::Key(key), modifiers);
    QTRY_VERIFY(m_speech->callsMade().contains(QStringLiteral("speak ") + ui.rc->toPlainText()));
    const qsizetype before = m_speech->callsMade().size();
    ui.StaticText2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.StaticText2, Qt::Key(key), modifiers);
    QTRY_COMPARE(m_speech->callsMade().mid(before), QStringList{QStringLiteral("purge")});

    ui.Label6->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.Label6, Qt::Key(key), modifiers);
    QCOMPARE(m_browser.opened(), QList<QUrl>{QUrl(web::homePageUrl())});

    ui.Label5->setFocus(Qt::TabFocusReason);
    QTimer::singleShot(0, ui.Label5, [&] { QTest::keyClick(ui.Label5, Qt::Key(key), modifiers); });
    QVERIFY(closesAboutWhenShown());
}

void KeyboardAndScreenReaderTest::enterOnTheButtonsRunsTheirCommands()
{
    const auto &ui = m_fixture.ui();
    ui.r3->setChecked(true);
    ui.eso->setText(QStringLiteral("李清照"));
    ui.Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.Button1, Qt::Key_Return);
    QCOMPARE(m_window->listQuery().rowCount(), 1);
    QCOMPARE(m_window->highlight.HighlightTerm, QStringLiteral("李清照"));
    ui.Button3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.Button3, Qt::Key_Return);
    QCOMPARE(m_window->listQuery().rowCount(), 2);
    QCOMPARE(m_window->highlight.HighlightTerm, QString());
}

void KeyboardAndScreenReaderTest::tuneMenuOpensUnderItsButtonFromTheKeyboard()
{
    const auto &ui = m_fixture.ui();
    QCursor::setPos(790, 590);
    ui.Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.Button2, Qt::Key_Return);
    QTRY_VERIFY(m_window->tuneMenu()->isVisible());
    QCOMPARE(m_window->tuneMenu()->pos(), ui.Button2->mapToGlobal(QPoint(0, ui.Button2->height())));
    // Down and Enter choose a tune.
    QTest::keyClick(m_window->tuneMenu(), Qt::Key_Down);
    QTest::keyClick(m_window->tuneMenu(), Qt::Key_Return);
    QTRY_VERIFY(!m_window->tuneMenu()->isVisible());
    QCOMPARE(m_window->highlight.HighlightTerm, QStringLiteral("菩萨蛮"));
}

void KeyboardAndScreenReaderTest::paneMenuOpensAtTheCaretWithShiftF10()
{
    const auto &ui = m_fixture.ui();
    ui.DBGridEh1->setCurrentIndex(m_window->listQuery().index(0, 1));
    m_window->DBGridEh1CellClick(ui.DBGridEh1->currentIndex());
    ui.rc->setFocus(Qt::TabFocusReason);
    QTextCursor caret = ui.rc->textCursor();
    caret.setPosition(5);
    ui.rc->setTextCursor(caret);
    // The mouse is far from the caret.
    QCursor::setPos(790, 590);
    QTest::keyClick(ui.rc, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(m_window->paneMenu()->isVisible());
    QCOMPARE(m_window->paneMenu()->pos(), ui.rc->viewport()->mapToGlobal(ui.rc->cursorRect().center()));
    // "复制全文" with the keyboard.
    QTest::keyClick(m_window->paneMenu(), Qt::Key_Down);
    QTest::keyClick(m_window->paneMenu(), Qt::Key_Down);
    QTest::keyClick(m_window->paneMenu(), Qt::Key_Return);
    QTRY_VERIFY(!m_window->paneMenu()->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), ui.rc->toPlainText());
}

VENNALI_TEST_MAIN(KeyboardAndScreenReaderTest)
#include "tst_keyboard_and_screen_reader.moc"
