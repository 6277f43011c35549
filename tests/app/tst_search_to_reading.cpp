// From a search to the poem on screen, as a first-time reader meets it, over a
// collection longer than the list can show: where a new list stands, what the
// line beside it says, what the pane shows of it, which keys in the list show
// a poem, and the keyboard's way from typing to reading.
#include "main_window_fixture.h"
#include "pane_colours.h"

#include "app/tangshi.h"
#include "app/tune_panel.h"
#include "collection/result_line.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using support::redTexts;

namespace {

const QStringList kTunes{u"水调歌头"_s, u"菩萨蛮"_s, u"南歌子"_s};
const QStringList kAuthors{u"苏轼"_s, u"辛弃疾"_s};
constexpr int kPoemCount = 90;

// Thirty poems of each tune, forty-five of each author: every list below is
// longer than the result list shows at once.
const std::vector<fixture::Poem> &poems()
{
    static const std::vector<fixture::Poem> all = [] {
        std::vector<fixture::Poem> made;
        for (int i = 0; i < kPoemCount; ++i) {
            const QString tune = kTunes[i % kTunes.size()];
            made.push_back({tune + u"·其"_s + QString::number(i + 1), kAuthors[(i / 3) % kAuthors.size()],
                            u"明月几时有？第"_s + QString::number(i + 1) + u"首。"_s, tune});
        }
        return made;
    }();
    return all;
}

// Types `text` into `widget` one character at a time as a keyboard with an
// input method does; QTest::keyClicks only types Latin-1.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

} // namespace

class SearchToReadingTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newListStartsAtItsTop_data();
    void newListStartsAtItsTop();
    void newListIsSaidAndItsFirstPoemShown_data();
    void newListIsSaidAndItsFirstPoemShown();
    void startingListIsSaidToo();
    void nothingFoundShowsNoPoem();
    void everyKeyThatMovesTheRowShowsItsPoem_data();
    void everyKeyThatMovesTheRowShowsItsPoem();
    void searchBoxHasTheFocusAtStart();
    void ctrlFAndF3GoToTheSearchBox_data();
    void ctrlFAndF3GoToTheSearchBox();
    void enterSearchesAndDownGoesToTheResults();
    void altKeysReachEveryControl_data();
    void altKeysReachEveryControl();

private:
    Tftangshi &window() { return m_fixture.window(); }
    const support::MainWindowControls &ui() const { return m_fixture.ui(); }
    void showActive();
    void search(const char *field, const QString &typed);
    // Runs the list command named in the tests' tables.
    void run(const QString &command);
    // The first line of poem `id` as the pane shows it.
    static QString headOf(int id);
    QString shownHead() const { return ui().rc->toPlainText().section(u'\n', 0, 0); }

    support::MainWindowFixture m_fixture{poems()};
};

void SearchToReadingTest::init()
{
    m_fixture.openWindow();
}

void SearchToReadingTest::cleanup()
{
    m_fixture.closeWindow();
}

void SearchToReadingTest::showActive()
{
    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void SearchToReadingTest::search(const char *field, const QString &typed)
{
    window().findChild<QRadioButton *>(QLatin1String(field))->setChecked(true);
    ui().eso->setText(typed);
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
}

void SearchToReadingTest::run(const QString &command)
{
    // The searches: the field's radio button and what is typed.
    static const QHash<QString, std::pair<const char *, QString>> searches{
        {u"title"_s, {"r1", u"水调歌头"_s}},
        {u"author"_s, {"r3", u"苏轼"_s}},
        {u"text"_s, {"r2", u"明月"_s}},
        {u"nothing"_s, {"r1", u"电脑手机"_s}},
        {u"nothing, blanks around"_s, {"r3", u"  电脑 "_s}},
        {u"pinyin text"_s, {"r2", u" mingyue "_s}},
    };
    if (const auto found = searches.constFind(command); found != searches.cend()) {
        search(found->first, found->second);
    } else if (command == u"tune menu"_s) {
        ui().N1->trigger();
    } else if (command == u"more tunes"_s) {
        support::control<QAction>(window(), "N27")->trigger();
        TunePanel *panel = window().tuneIndexPanel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        panel->filterField()->setText(u"南歌子"_s);
        QTest::keyClick(panel->filterField(), Qt::Key_Return);
        QTRY_VERIFY(!panel->isVisible());
    } else if (command == u"refresh all"_s) {
        QTest::mouseClick(ui().Button3, Qt::LeftButton);
    } else if (command == u"browse all"_s) {
        ui().N16->trigger();
    } else {
        QFAIL(qPrintable(u"no such command: "_s + command));
    }
}

void SearchToReadingTest::newListStartsAtItsTop_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("toTheEnd");
    for (const QString &command :
         {u"title"_s, u"author"_s, u"text"_s, u"tune menu"_s, u"more tunes"_s, u"refresh all"_s, u"browse all"_s}) {
        QTest::addRow("%s, list scrolled one row", qPrintable(command)) << command << false;
        QTest::addRow("%s, list scrolled to its end", qPrintable(command)) << command << true;
    }
}

void SearchToReadingTest::newListStartsAtItsTop()
{
    QFETCH(QString, command);
    QFETCH(bool, toTheEnd);
    showActive();
    QScrollBar *scroll = ui().DBGridEh1->verticalScrollBar();
    QVERIFY2(scroll->maximum() > 1, "the collection fits in the list: nothing to scroll");
    scroll->setValue(toTheEnd ? scroll->maximum() : 1);
    QVERIFY(scroll->value() > 0);

    run(command);
    QVERIFY(window().listQuery().rowCount() > 1);
    QCOMPARE(scroll->value(), 0);
    // The first hit is the first row on screen.
    const QModelIndex first = window().listQuery().index(0, 1);
    QCOMPARE(ui().DBGridEh1->indexAt(QPoint(2, 2)).row(), 0);
    QVERIFY(ui().DBGridEh1->viewport()->rect().contains(ui().DBGridEh1->visualRect(first)));
}

QString SearchToReadingTest::headOf(int id)
{
    const fixture::Poem &poem = poems()[std::size_t(id) - 1];
    return u"\u3000\u3000"_s + poem.title + u"\u3000\u3000【作者】："_s + poem.author;
}

void SearchToReadingTest::newListIsSaidAndItsFirstPoemShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("red");
    QTest::newRow("title") << u"title"_s << u"共 30 首"_s << u"水调歌头"_s;
    QTest::newRow("author") << u"author"_s << u"共 45 首"_s << u"苏轼"_s;
    QTest::newRow("text") << u"text"_s << u"共 90 首"_s << u"明月"_s;
    QTest::newRow("tune menu") << u"tune menu"_s << u"共 30 首"_s << u"菩萨蛮"_s;
    QTest::newRow("more tunes") << u"more tunes"_s << u"共 30 首"_s << u"南歌子"_s;
    QTest::newRow("refresh all") << u"refresh all"_s << u"共 90 首"_s << QString();
    QTest::newRow("browse all") << u"browse all"_s << u"共 90 首"_s << QString();
}

void SearchToReadingTest::newListIsSaidAndItsFirstPoemShown()
{
    QFETCH(QString, command);
    QFETCH(QString, line);
    QFETCH(QString, red);
    const auto label = [this] { return support::control<QLabel>(window(), "Label4"); };
    showActive();
    // A poem coloured for an earlier search, which none of the commands lists
    // first.
    search("r1", u"其89"_s);
    QCOMPARE(label()->text(), u"共 1 首"_s);
    QCOMPARE(redTexts(*ui().rc->document()), QStringList{u"其89"_s});

    run(command);
    QCOMPARE(label()->text(), line);
    const int firstId = window().listQuery().idAt(0).toInt();
    QCOMPARE(shownHead(), headOf(firstId));
    QCOMPARE(ui().DBGridEh1->currentIndex().row(), 0);
    // Only the new term is red, wherever it occurs in the poem.
    const QString text = ui().rc->toPlainText();
    QCOMPARE(redTexts(*ui().rc->document()), QStringList(red.isEmpty() ? 0 : text.count(red), red));
}

void SearchToReadingTest::startingListIsSaidToo()
{
    QCOMPARE(support::control<QLabel>(window(), "Label4")->text(), u"共 90 首"_s);
}

void SearchToReadingTest::nothingFoundShowsNoPoem()
{
    const auto label = [this] { return support::control<QLabel>(window(), "Label4"); };
    for (const auto &[command, line] :
         {std::pair{u"nothing"_s, u"未找到 电脑手机"_s}, std::pair{u"nothing, blanks around"_s, u"未找到 电脑"_s},
          std::pair{u"pinyin text"_s, u"未找到 mingyue："_s + collection::kPinyinFindsTitlesAndAuthors}}) {
        // Tunes are red in the poem of a tune list.
        ui().N1->trigger();
        m_fixture.showRow(3);
        QCOMPARE(redTexts(*ui().rc->document()), (QStringList{u"菩萨蛮"_s}));

        run(command);
        QCOMPARE(window().listQuery().rowCount(), 0);
        QCOMPARE(label()->text(), line);
        // No poem that could be taken for a find: what was looked for, whole,
        // and what to try; nothing red, and the poem's commands wait.
        const QStringList pane = ui().rc->toPlainText().split(u'\n');
        QCOMPARE(pane.first(), line);
        QVERIFY2(pane.size() > 3 && pane[2].startsWith(u"可以试试"_s), qPrintable(pane.join(u'|')));
        QCOMPARE(redTexts(*ui().rc->document()), QStringList());
        for (QAction *command : {ui().N20, ui().AuthorPageAction, ui().AuthorWorksAction})
            QVERIFY2(!command->isEnabled(), qPrintable(command->text()));
        QVERIFY(!ui().StaticText1->isEnabled());
    }
    // A poem shown again brings them back.
    ui().N1->trigger();
    for (QAction *command : {ui().N20, ui().AuthorPageAction, ui().AuthorWorksAction})
        QVERIFY2(command->isEnabled(), qPrintable(command->text()));
    QVERIFY(ui().StaticText1->isEnabled());
}

void SearchToReadingTest::everyKeyThatMovesTheRowShowsItsPoem_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("chosenRow");
    // Rows are ids 1..90 in order; titles start with 水调歌头, 菩萨蛮,
    // 南歌子 in turn.
    QTest::newRow("typing the start of a title") << 0 << u"南"_s << 0 << 0 << 2;
    QTest::newRow("typing, the next such title") << 2 << u"水"_s << 0 << 0 << 3;
    QTest::newRow("Home") << 40 << QString() << int(Qt::Key_Home) << 0 << 0;
    QTest::newRow("End") << 3 << QString() << int(Qt::Key_End) << 0 << kPoemCount - 1;
    QTest::newRow("Ctrl+Home") << 40 << QString() << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+End") << 3 << QString() << int(Qt::Key_End) << int(Qt::ControlModifier) << kPoemCount - 1;
    QTest::newRow("PageDown") << 0 << QString() << int(Qt::Key_PageDown) << 0 << -1;
    QTest::newRow("PageUp") << 60 << QString() << int(Qt::Key_PageUp) << 0 << -1;
}

void SearchToReadingTest::everyKeyThatMovesTheRowShowsItsPoem()
{
    QFETCH(int, startRow);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, chosenRow);
    showActive();
    QTableView *list = ui().DBGridEh1;
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(window().listQuery().index(startRow, 1));
    // A poem other than the one the key moves to.
    window().DBGridEh1CellClick(list->currentIndex());
    QCOMPARE(shownHead(), headOf(startRow + 1));

    if (typed.isEmpty())
        QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    else
        typeText(list, typed);
    const int row = list->currentIndex().row();
    if (chosenRow >= 0)
        QCOMPARE(row, chosenRow);
    QVERIFY(row != startRow);
    QCOMPARE(shownHead(), headOf(window().listQuery().idAt(row).toInt()));
}

void SearchToReadingTest::searchBoxHasTheFocusAtStart()
{
    showActive();
    QCOMPARE(QApplication::focusWidget(), ui().eso);
    // Typing at once goes into the box.
    QTest::keyClicks(QApplication::focusWidget(), u"sushi"_s);
    QCOMPARE(ui().eso->text(), u"sushi"_s);
}

void SearchToReadingTest::ctrlFAndF3GoToTheSearchBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("from");
    QTest::newRow("Ctrl+F from the list") << int(Qt::Key_F) << int(Qt::ControlModifier) << u"DBGridEh1"_s;
    QTest::newRow("Ctrl+F from the pane") << int(Qt::Key_F) << int(Qt::ControlModifier) << u"rc"_s;
    QTest::newRow("F3 from the list") << int(Qt::Key_F3) << 0 << u"DBGridEh1"_s;
    QTest::newRow("F3 from a button") << int(Qt::Key_F3) << 0 << u"Button2"_s;
}

void SearchToReadingTest::ctrlFAndF3GoToTheSearchBox()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, from);
    showActive();
    ui().eso->setText(u"苏轼"_s);
    ui().eso->deselect();
    QWidget *start = window().findChild<QWidget *>(from);
    start->setFocus(Qt::TabFocusReason);
    QVERIFY(start->hasFocus());
    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(ui().eso->hasFocus());
    // The last search is selected: what is typed next replaces it.
    QCOMPARE(ui().eso->selectedText(), u"苏轼"_s);
    QTest::keyClicks(ui().eso, u"xin"_s);
    QCOMPARE(ui().eso->text(), u"xin"_s);
}

void SearchToReadingTest::enterSearchesAndDownGoesToTheResults()
{
    showActive();
    QVERIFY(ui().eso->hasFocus());
    ui().r3->setChecked(true);
    typeText(ui().eso, u"辛弃疾"_s);
    QTest::keyClick(ui().eso, Qt::Key_Return);
    QCOMPARE(window().listQuery().rowCount(), 45);
    QVERIFY(ui().eso->hasFocus());
    QTest::keyClick(ui().eso, Qt::Key_Down);
    QVERIFY(ui().DBGridEh1->hasFocus());
    QCOMPARE(ui().DBGridEh1->currentIndex().row(), 0);
    // The next Down reads the second result.
    QTest::keyClick(ui().DBGridEh1, Qt::Key_Down);
    QCOMPARE(shownHead(), headOf(window().listQuery().idAt(1).toInt()));
    // Tab from the search button reaches the list next.
    ui().Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui().Button1, Qt::Key_Tab);
    QVERIFY(ui().DBGridEh1->hasFocus());
}

void SearchToReadingTest::altKeysReachEveryControl_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Alt+T 标题") << int(Qt::Key_T) << u"r1"_s << u"checked"_s;
    QTest::newRow("Alt+A 作者") << int(Qt::Key_A) << u"r3"_s << u"checked"_s;
    QTest::newRow("Alt+C 内容") << int(Qt::Key_C) << u"r2"_s << u"checked"_s;
    QTest::newRow("Alt+F 查找") << int(Qt::Key_F) << u"Button1"_s << u"searched"_s;
    QTest::newRow("Alt+R 刷新全部") << int(Qt::Key_R) << u"Button3"_s << u"all listed"_s;
    QTest::newRow("Alt+B 按词牌浏览") << int(Qt::Key_B) << u"Button2"_s << u"tune menu under the button"_s;
    QTest::newRow("Alt+L the list") << int(Qt::Key_L) << u"DBGridEh1"_s << u"focused"_s;
    QTest::newRow("Alt+W the poem's text") << int(Qt::Key_W) << u"rc"_s << u"focused"_s;
    QTest::newRow("Alt+S 全文朗读") << int(Qt::Key_S) << u"StaticText1"_s << u"read aloud"_s;
    QTest::newRow("Alt+P 暂停朗读") << int(Qt::Key_P) << u"StaticText2"_s << u"stopped"_s;
}

void SearchToReadingTest::altKeysReachEveryControl()
{
    QFETCH(int, letter);
    QFETCH(QString, control);
    QFETCH(QString, outcome);
    showActive();
    // A list of one poem, its text in the pane, and a text to search for.
    search("r1", u"其89"_s);
    ui().eso->setText(u"辛弃疾"_s);
    ui().r3->setChecked(true);
    QWidget *target = window().findChild<QWidget *>(control);
    QVERIFY(target);
    const QString key = QKeySequence(Qt::ALT | Qt::Key(letter)).toString(QKeySequence::NativeText);
    // The key is told where the reader looks for it.
    QVERIFY2(target->toolTip().contains(key), qPrintable(target->toolTip()));
    if (outcome == u"checked"_s) {
        ui().r1->setChecked(true);
        ui().eso->setFocus(Qt::OtherFocusReason);
    }
    // Something to stop.
    qsizetype callsBefore = 0;
    if (outcome == u"stopped"_s) {
        ui().N20->trigger();
        QTRY_VERIFY(m_fixture.speech().callsMade().contains(u"speak "_s + ui().rc->toPlainText()));
        callsBefore = m_fixture.speech().callsMade().size();
    }

    QTest::keyClick(&window(), Qt::Key(letter), Qt::AltModifier);
    if (outcome == u"checked"_s) {
        QVERIFY(qobject_cast<QRadioButton *>(target)->isChecked());
        // The choice is made while typing: the focus stays in the box, so
        // what is typed next goes there and Enter searches it.
        QVERIFY(ui().eso->hasFocus());
        if (control == u"r3"_s) {
            ui().eso->clear();
            // Typed as an input method hands over a name: one event, its text.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, u"辛弃疾"_s,
                                Qt::NoModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(window().listQuery().rowCount(), 45);
        }
    } else if (outcome == u"searched"_s) {
        QCOMPARE(window().listQuery().rowCount(), 45);
        QCOMPARE(window().highlight.HighlightTerm, u"辛弃疾"_s);
    } else if (outcome == u"all listed"_s) {
        QCOMPARE(window().listQuery().rowCount(), kPoemCount);
    } else if (outcome == u"tune menu under the button"_s) {
        QTRY_VERIFY(window().tuneMenu()->isVisible());
        QCOMPARE(window().tuneMenu()->pos(), ui().Button2->mapToGlobal(QPoint(0, ui().Button2->height())));
        window().tuneMenu()->hide();
    } else if (outcome == u"focused"_s) {
        QVERIFY(target->hasFocus());
    } else if (outcome == u"read aloud"_s) {
        QTRY_VERIFY(m_fixture.speech().callsMade().contains(u"speak "_s + ui().rc->toPlainText()));
    } else if (outcome == u"stopped"_s) {
        QTRY_COMPARE(m_fixture.speech().callsMade().mid(callsBefore), QStringList{u"purge"_s});
    } else {
        QFAIL(qPrintable(u"no such outcome: "_s + outcome));
    }
}

VENNALI_TEST_MAIN(SearchToReadingTest)
#include "tst_search_to_reading.moc"
