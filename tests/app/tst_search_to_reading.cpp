// From a search to the poem on screen, as a first-time reader meets it, over a
// collection longer than the list can show: where a new list stands.
#include "main_window_fixture.h"

#include "app/tangshi.h"
#include "app/tune_panel.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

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

} // namespace

class SearchToReadingTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newListStartsAtItsTop_data();
    void newListStartsAtItsTop();

private:
    Tftangshi &window() { return m_fixture.window(); }
    const support::MainWindowControls &ui() const { return m_fixture.ui(); }
    void showActive();
    void search(const char *field, const QString &typed);
    // Runs the list command named in the tests' tables.
    void run(const QString &command);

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
    if (command == u"title"_s) {
        search("r1", u"水调歌头"_s);
    } else if (command == u"author"_s) {
        search("r3", u"苏轼"_s);
    } else if (command == u"text"_s) {
        search("r2", u"明月"_s);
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

VENNALI_TEST_MAIN(SearchToReadingTest)
#include "tst_search_to_reading.moc"
