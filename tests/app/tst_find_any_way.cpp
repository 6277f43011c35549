// Finding a poem however it is typed: traditional characters, pinyin for
// titles and authors, with what was found coloured red, over a small
// collection that also holds a traditional character of its own (後).
#include "main_window_fixture.h"
#include "pane_colours.h"

#include "app/tangshi.h"
#include "app/tune_panel.h"
#include "collection/quick_search.h"
#include "collection/tune_index.h"

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// id order matches the vector order (1-based).
const std::vector<fixture::Poem> &poems()
{
    static const std::vector<fixture::Poem> all{
        {u"清平乐·村居"_s, u"辛弃疾"_s, u"东风夜放花千树。清平乐。"_s, u"清平乐"_s},
        {u"清平乐·别来春半"_s, u"李煜"_s, u"别来春半。"_s, u"清平乐"_s},
        {u"水调歌头·明月几时有"_s, u"苏轼"_s, u"明月几时有？东风。"_s, u"水调歌头"_s},
        {u"临江仙·梦後楼台高锁"_s, u"晏几道"_s, u"梦後楼台高锁。"_s, u"临江仙"_s},
        {u"Sushi"_s, u"某"_s, u"sushi"_s, u"其他"_s},
        {u"长相思"_s, u"白居易"_s, u"汴水流。"_s, u"长相思"_s},
        {u"苏幕遮"_s, u"范仲淹"_s, u"碧云天。"_s, u"苏幕遮"_s},
        {u"无题"_s, u"佚名"_s, u"无。"_s, QString()},
        {u"菩萨蛮·小山重叠"_s, u"温庭筠"_s, u"小山重叠金明灭。"_s, u"菩萨蛮"_s},
    };
    return all;
}

using support::idsOf;
using support::redTexts;

} // namespace

class FindAnyWayTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void search_data();
    void search();
    void sameRowsAsSimplified_data();
    void sameRowsAsSimplified();
    void foundTextIsRed_data();
    void foundTextIsRed();
    void lengthCountsTheTextAsTyped();
    void otherCommandsStopTheExtraColouring();
    void tuneCounts();
    void tuneFilter_data();
    void tuneFilter();
    void tunePanelListsTheChosenTune_data();
    void tunePanelListsTheChosenTune();
    void tunePanelClosesOnEscape();
    void paneZoom_data();
    void paneZoom();
    void zoomKeepsColourAndClipboard();

private:
    Tftangshi &window() { return m_fixture.window(); }
    const support::MainWindowControls &ui() const { return m_fixture.ui(); }
    QAction *moreTunesItem() { return support::control<QAction>(window(), "N27"); }
    void search(const char *field, const QString &typed);
    void showPoemWithId(int id);

    support::MainWindowFixture m_fixture{poems()};
};

void FindAnyWayTest::init()
{
    m_fixture.openWindow();
}

void FindAnyWayTest::cleanup()
{
    m_fixture.closeWindow();
}

void FindAnyWayTest::search(const char *field, const QString &typed)
{
    window().findChild<QRadioButton *>(QLatin1String(field))->setChecked(true);
    ui().eso->setText(typed);
    window().Button1Click();
}

void FindAnyWayTest::showPoemWithId(int id)
{
    const auto &list = window().listQuery();
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.idAt(row).toInt() == id) {
            ui().DBGridEh1->setCurrentIndex(list.index(row, 1));
            window().DBGridEh1CellClick(ui().DBGridEh1->currentIndex());
            return;
        }
    }
    QFAIL("id not in list");
}

void FindAnyWayTest::search_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("traditional author") << "r3" << u"蘇軾"_s << QList<int>{3};
    QTest::newRow("traditional text") << "r2" << u"東風"_s << QList<int>{1, 3};
    QTest::newRow("traditional tune in title") << "r1" << u"清平樂"_s << QList<int>{1, 2};
    QTest::newRow("traditional character the collection holds") << "r1" << u"梦後"_s << QList<int>{4};
    QTest::newRow("pinyin title") << "r1" << u"qingpingyue"_s << QList<int>{1, 2};
    QTest::newRow("pinyin title, other reading") << "r1" << u"qingpingle"_s << QList<int>{1, 2};
    QTest::newRow("pinyin inside a title") << "r1" << u"mingyue"_s << QList<int>{3};
    QTest::newRow("pinyin initials") << "r1" << u"sdgt"_s << QList<int>{3};
    QTest::newRow("pinyin polyphonic") << "r1" << u"changxiangsi"_s << QList<int>{6};
    QTest::newRow("pinyin author") << "r3" << u"sushi"_s << QList<int>{3};
    QTest::newRow("pinyin author with tones") << "r3" << u"Sū Shì"_s << QList<int>{3};
    QTest::newRow("literal and pinyin together") << "r1" << u"sushi"_s << QList<int>{5};
    QTest::newRow("literal and pinyin, prefix") << "r1" << u"su"_s << QList<int>{4, 5, 7}; // 锁 suo
    QTest::newRow("pinyin text stays literal") << "r2" << u"mingyue"_s << QList<int>{};
    QTest::newRow("mixed is literal only") << "r3" << u"苏shi"_s << QList<int>{};
    QTest::newRow("nonsense") << "r1" << u"xyzzy"_s << QList<int>{};
    QTest::newRow("blanks and apostrophes only") << "r1" << u"' ' '"_s << QList<int>{};
    QTest::newRow("tone digits only") << "r3" << u"1234"_s << QList<int>{};
    QTest::newRow("ten thousand letters") << "r1" << QString(10000, u'a') << QList<int>{};
    QTest::newRow("unconvertible") << "r1" << u"\U00020000\uFFFF"_s << QList<int>{};
    QTest::newRow("lone surrogate") << "r3" << QString(QChar(0xD800)) << QList<int>{};
}

void FindAnyWayTest::search()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QList<int>, ids);
    search(field.toLatin1().constData(), typed);
    QCOMPARE(m_fixture.messages().warnings(), QStringList());
    QCOMPARE(idsOf(window().listQuery()), ids);
}

void FindAnyWayTest::sameRowsAsSimplified_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("traditional");
    QTest::addColumn<QString>("simplified");
    QTest::newRow("author") << "r3" << u"蘇軾"_s << u"苏轼"_s;
    QTest::newRow("text") << "r2" << u"東風"_s << u"东风"_s;
    QTest::newRow("title") << "r1" << u"水調歌頭"_s << u"水调歌头"_s;
}

void FindAnyWayTest::sameRowsAsSimplified()
{
    QFETCH(QString, field);
    QFETCH(QString, traditional);
    QFETCH(QString, simplified);
    search(field.toLatin1().constData(), simplified);
    const QList<int> expected = idsOf(window().listQuery());
    QVERIFY(!expected.isEmpty());
    search(field.toLatin1().constData(), traditional);
    QCOMPARE(idsOf(window().listQuery()), expected);
    QCOMPARE(window().highlight.HighlightTerm, simplified);
}

void FindAnyWayTest::foundTextIsRed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("red");

    QTest::newRow("traditional text") << "r2" << u"東風"_s << 1 << QStringList{u"东风"_s};
    QTest::newRow("pinyin title") << "r1" << u"qingpingyue"_s << 1 << QStringList{u"清平乐"_s, u"清平乐"_s};
    QTest::newRow("pinyin inside a title") << "r1" << u"mingyue"_s << 3 << QStringList{u"明月"_s, u"明月"_s};
    QTest::newRow("pinyin author") << "r3" << u"sushi"_s << 3 << QStringList{u"苏轼"_s};
    // The typed term replaces what it found, as always.
    QTest::newRow("literal match of Latin") << "r1" << u"sushi"_s << 5 << QStringList{u"sushi"_s, u"sushi"_s};
    QTest::newRow("traditional as stored") << "r1" << u"梦後"_s << 4 << QStringList{u"梦後"_s, u"梦後"_s};
}

void FindAnyWayTest::foundTextIsRed()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, id);
    QFETCH(QStringList, red);
    search(field.toLatin1().constData(), typed);
    showPoemWithId(id);
    QCOMPARE(redTexts(*ui().rc->document()), red);
}

void FindAnyWayTest::lengthCountsTheTextAsTyped()
{
    // One traditional character is two bytes, as typed: refused for a text search.
    search("r2", u"東"_s);
    QCOMPARE(m_fixture.messages().warnings(), QStringList{collection::kShortTextSearchWarning});
}

void FindAnyWayTest::otherCommandsStopTheExtraColouring()
{
    search("r1", u"qingpingyue"_s);
    ui().N5->trigger(); // 清平乐: the tune as the only term
    showPoemWithId(1);
    QCOMPARE(redTexts(*ui().rc->document()), (QStringList{u"清平乐"_s, u"清平乐"_s}));
    search("r3", u"sushi"_s);
    window().Button3Click();
    showPoemWithId(3);
    QCOMPARE(redTexts(*ui().rc->document()), QStringList{});
}

void FindAnyWayTest::tuneCounts()
{
    const collection::SqliteConnection connection(m_fixture.database(), collection::kCollectionKey);
    const std::vector<collection::TuneCount> expected{
        {u"清平乐"_s, 2}, {u"水调歌头"_s, 1}, {u"临江仙"_s, 1}, {u"其他"_s, 1},
        {u"长相思"_s, 1}, {u"苏幕遮"_s, 1},   {u"菩萨蛮"_s, 1},
    };
    QVERIFY(collection::readTuneCounts(connection) == expected);
}

void FindAnyWayTest::tuneFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("tunes");
    const QStringList all{u"清平乐（2）"_s, u"水调歌头（1）"_s, u"临江仙（1）"_s, u"其他（1）"_s,
                          u"长相思（1）"_s, u"苏幕遮（1）"_s,   u"菩萨蛮（1）"_s};
    QTest::newRow("empty") << QString() << all;
    QTest::newRow("blanks") << u"  "_s << all;
    QTest::newRow("simplified") << u"菩萨"_s << QStringList{u"菩萨蛮（1）"_s};
    QTest::newRow("traditional") << u"清平樂"_s << QStringList{u"清平乐（2）"_s};
    QTest::newRow("pinyin") << u"pusa"_s << QStringList{u"菩萨蛮（1）"_s};
    QTest::newRow("pinyin initials") << u"sdgt"_s << QStringList{u"水调歌头（1）"_s};
    QTest::newRow("pinyin polyphonic") << u"qingpingle"_s << QStringList{u"清平乐（2）"_s};
    QTest::newRow("pinyin several") << u"s"_s
                                    << QStringList{u"水调歌头（1）"_s, u"长相思（1）"_s, u"苏幕遮（1）"_s,
                                                   u"菩萨蛮（1）"_s};
    QTest::newRow("nothing") << u"xyzzy"_s << QStringList{};
    QTest::newRow("mixed") << u"苏mu"_s << QStringList{};
}

void FindAnyWayTest::tuneFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, tunes);
    moreTunesItem()->trigger();
    TunePanel *panel = window().tuneIndexPanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QVERIFY(panel->filterField()->hasFocus() || !QApplication::focusWidget());
    panel->filterField()->setText(filter);
    QStringList shown;
    for (int row = 0; row < panel->tuneList()->count(); ++row) {
        if (!panel->tuneList()->item(row)->isHidden())
            shown << panel->tuneList()->item(row)->text();
    }
    QCOMPARE(shown, tunes);
    // The first tune shown is the one Enter chooses.
    QListWidgetItem *current = panel->tuneList()->currentItem();
    QCOMPARE(current ? current->text() : QString(), tunes.value(0));
}

void FindAnyWayTest::tunePanelListsTheChosenTune_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter in the filter") << u"enter"_s;
    QTest::newRow("double click") << u"double click"_s;
    QTest::newRow("Down, then Enter in the list") << u"down"_s;
}

void FindAnyWayTest::tunePanelListsTheChosenTune()
{
    QFETCH(QString, how);
    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));

    // What the menu's own 清平乐 item lists.
    ui().N5->trigger();
    const QList<int> menuIds = idsOf(window().listQuery());
    const collection::PoemStatement menuStatement = window().listQuery().statement();
    window().Button3Click();

    moreTunesItem()->trigger();
    TunePanel *panel = window().tuneIndexPanel();
    QVERIFY(panel && panel->isVisible());
    // A pop-up: the main window stays the active one.
    QCOMPARE(QApplication::activeWindow(), &window());
    QListWidget *list = panel->tuneList();
    if (how == u"enter") {
        QTest::keyClicks(panel->filterField(), u"qingping"_s);
        QTest::keyClick(panel->filterField(), Qt::Key_Return);
    } else if (how == u"double click") {
        QListWidgetItem *item = list->findItems(u"清平乐（2）"_s, Qt::MatchExactly).value(0);
        QVERIFY(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        // The arrows work from the filter field.
        QTest::keyClick(panel->filterField(), Qt::Key_Down);
        QCOMPARE(list->currentItem()->text(), u"水调歌头（1）"_s);
        QTest::keyClick(panel->filterField(), Qt::Key_Up);
        QCOMPARE(list->currentItem()->text(), u"清平乐（2）"_s);
        QTest::keyClick(panel->filterField(), Qt::Key_Return);
    }
    QVERIFY(!panel->isVisible());
    QCOMPARE(idsOf(window().listQuery()), menuIds);
    QVERIFY(window().listQuery().statement() == menuStatement);
    QCOMPARE(window().highlight.HighlightTerm, u"清平乐"_s);
}

void FindAnyWayTest::tunePanelClosesOnEscape()
{
    ui().N2->trigger();
    window().Button3Click();
    const QList<int> before = idsOf(window().listQuery());
    moreTunesItem()->trigger();
    TunePanel *panel = window().tuneIndexPanel();
    QVERIFY(panel && panel->isVisible());
    QTest::keyClicks(panel->filterField(), u"pusa"_s);
    QTest::keyClick(panel->filterField(), Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QCOMPARE(idsOf(window().listQuery()), before);
    QCOMPARE(window().highlight.HighlightTerm, QString());
    // Opened again, it starts unfiltered.
    moreTunesItem()->trigger();
    QCOMPARE(panel->filterField()->text(), QString());
    QCOMPARE(panel->tuneList()->currentItem()->text(), u"清平乐（2）"_s);
    // The menu offers it right after "浏览全部".
    const QList<QAction *> items = window().tuneMenu()->actions();
    QCOMPARE(items.size(), 22);
    QCOMPARE(items.at(20)->text(), u"浏览全部"_s);
    QCOMPARE(items.at(21), moreTunesItem());
    QCOMPARE(moreTunesItem()->text(), u"更多词牌…"_s);
}

void FindAnyWayTest::paneZoom_data()
{
    // Steps: + and - are Ctrl++ and Ctrl+-, = is Ctrl+=, 0 is Ctrl+0, w and W
    // one wheel notch up and down with Ctrl, h half a notch up, s a wheel
    // notch without Ctrl.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<double>("points");
    QTest::newRow("designed") << QString() << 12.0;
    QTest::newRow("larger") << u"+"_s << 14.0;
    QTest::newRow("larger with =") << u"=+"_s << 16.0;
    QTest::newRow("smaller") << u"-"_s << 10.0;
    QTest::newRow("back to designed") << u"+++0"_s << 12.0;
    QTest::newRow("least") << u"-----"_s << 8.0;
    QTest::newRow("most") << QString(20, u'+') << 36.0;
    QTest::newRow("most, then smaller") << QString(20, u'+') + u"-"_s << 34.0;
    QTest::newRow("wheel") << u"ww"_s << 16.0;
    QTest::newRow("wheel down") << u"W"_s << 10.0;
    QTest::newRow("half notches add up") << u"hhh"_s << 14.0;
    QTest::newRow("wheel without Ctrl scrolls") << u"s"_s << 12.0;
    QTest::newRow("wheel then Ctrl+0") << u"ww0"_s << 12.0;
}

void FindAnyWayTest::paneZoom()
{
    QFETCH(QString, steps);
    QFETCH(double, points);

    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QWidget *viewport = ui().rc->viewport();
    const auto wheel = [viewport](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    for (const QChar step : steps) {
        switch (step.unicode()) {
        case '+':
            QTest::keyClick(&window(), Qt::Key_Plus, Qt::ControlModifier);
            break;
        case '=':
            QTest::keyClick(&window(), Qt::Key_Equal, Qt::ControlModifier);
            break;
        case '-':
            QTest::keyClick(&window(), Qt::Key_Minus, Qt::ControlModifier);
            break;
        case '0':
            QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
            break;
        case 'w':
            wheel(120, Qt::ControlModifier);
            break;
        case 'W':
            wheel(-120, Qt::ControlModifier);
            break;
        case 'h':
            wheel(60, Qt::ControlModifier);
            break;
        case 's':
            wheel(120, Qt::NoModifier);
            break;
        }
    }
    QCOMPARE(ui().rc->font().pointSizeF(), points);
    // The actions are there for the keyboard and for assistive tools.
    for (const char *name : {"ZoomIn", "ZoomOut", "ZoomReset"}) {
        const QAction *action = window().findChild<QAction *>(QLatin1String(name));
        QVERIFY(action);
        QVERIFY(!action->text().isEmpty());
        QVERIFY(!action->shortcut().isEmpty());
    }
}

void FindAnyWayTest::zoomKeepsColourAndClipboard()
{
    search("r1", u"qingpingyue"_s);
    showPoemWithId(1);
    const support::MainWindowControls &ui = m_fixture.ui();
    const QString text = ui.rc->toPlainText();
    const QStringList red = redTexts(*ui.rc->document());
    QVERIFY(!red.isEmpty());

    window().findChild<QAction *>(u"ZoomIn"_s)->trigger();
    window().findChild<QAction *>(u"ZoomIn"_s)->trigger();
    QCOMPARE(ui.rc->font().pointSizeF(), 16.0);
    QCOMPARE(ui.rc->toPlainText(), text);
    QCOMPARE(redTexts(*ui.rc->document()), red);
    ui.N24->trigger(); // copy all
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    // A poem shown after zooming comes in the zoomed size, coloured as before.
    showPoemWithId(2);
    QCOMPARE(ui.rc->font().pointSizeF(), 16.0);
    QCOMPARE(redTexts(*ui.rc->document()), (QStringList{u"清平乐"_s}));
}

VENNALI_TEST_MAIN(FindAnyWayTest)
#include "tst_find_any_way.moc"
