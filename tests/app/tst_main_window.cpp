// The main window over a small encrypted collection: start-up failures, the
// list and its layout, the search and browse commands, showing and colouring
// a poem, and when the reading pane is reset.
#include "base/gbk_text.h"
#include "app/hidden_web_view.h"
#include "app/instructions_file.h"
#include "app/tangshi.h"
#include "collection/quick_search.h"
#include "main_window_fixture.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>

namespace {

const QString kIndent = QStringLiteral("\u3000\u3000");

// id order matches the vector order (1-based).
const std::vector<fixture::Poem> &poems()
{
    static const std::vector<fixture::Poem> all{
        {QStringLiteral("如梦令·昨夜雨疏风骤"), QStringLiteral("李清照"),
         QStringLiteral("昨夜雨疏风骤，浓睡不消残酒。\r\n试问卷帘人，却道海棠依旧。"), QStringLiteral("如梦令")},
        {QStringLiteral("&quot;菩萨蛮&quot;·小山"), QStringLiteral("温庭筠"),
         QStringLiteral("小山重叠金明灭，明月照人明月在，明月。"), QStringLiteral("菩萨蛮")},
        {QStringLiteral("Latin"), QStringLiteral("ABBA"), QStringLiteral("Spring SPRING spring\r\n\r\n \r\n"),
         QStringLiteral("菩萨蛮令")},
        {QStringLiteral("蝶恋花·AAAA"), QStringLiteral("某"), QStringLiteral("AAAA"), QStringLiteral("蝶恋花")},
        {QStringLiteral("It's"), QStringLiteral("无名氏"), QStringLiteral("君'来何迟。"), QStringLiteral("临江仙")},
        {QStringLiteral("浣溪沙·首句"), QStringLiteral("晏殊"), QStringLiteral("\r\n\r\n首句在此。"),
         QStringLiteral("浣溪沙")},
        {QStringLiteral("清平乐·村居"), QStringLiteral("辛弃疾"), QStringLiteral("茅檐低小，溪上青青草。"),
         QStringLiteral("清平乐")},
        {QStringLiteral("水调歌头·明月几时有"), QStringLiteral("苏轼"), QStringLiteral("明月几时有？把酒问青天。"),
         QStringLiteral("水调歌头")},
        {QStringLiteral("卜算子·咏梅"), QStringLiteral("陆游"), QStringLiteral("驿外断桥边。"),
         QStringLiteral("卜算子")},
        {QStringLiteral("满江红·写怀"), QStringLiteral("岳飞"), QStringLiteral("怒发冲冠。"), QStringLiteral("满江红")},
        {QStringLiteral("鹧鸪天·彩袖"), QStringLiteral("晏几道"), QStringLiteral("彩袖殷勤捧玉钟。"),
         QStringLiteral("鹧鸪天")},
        {QStringLiteral("菩萨蛮·其二"), QStringLiteral("韦庄"), QStringLiteral("人人尽说江南好。"),
         QStringLiteral("菩萨蛮")},
        {QStringLiteral("临江仙·李清照词"), QStringLiteral("李清照"), QStringLiteral("庭院深深深几许。"),
         QStringLiteral("临江仙")},
    };
    return all;
}

using support::idsOf;

// The [start, end) ranges of the pane's text that are shown in red.
QList<QPair<int, int>> redRanges(const QTextDocument &document)
{
    QList<QPair<int, int>> ranges;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().foreground().color() != QColor(255, 0, 0)
                || fragment.charFormat().foreground().style() == Qt::NoBrush)
                continue;
            const int start = fragment.position();
            const int end = start + fragment.length();
            if (!ranges.isEmpty() && ranges.last().second == start)
                ranges.last().second = end;
            else
                ranges.append({start, end});
        }
    }
    return ranges;
}

QList<QPair<int, int>> occurrences(const QString &text, const QString &term)
{
    QList<QPair<int, int>> found;
    for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive))
        found.append({int(at), int(at + term.size())});
    return found;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startupFailsOnBadDatabase_data();
    void startupFailsOnBadDatabase();
    void listShowsWholeCollectionWithLayout();
    void chineseIsDrawnWithSimplifiedChineseForms();
    void headingsStandAsTallAsQtMeasuresThem();
    void layoutIsRestoredAfterEveryCommand();
    void failedStatementLeavesListEmpty();
    void quickSearch_data();
    void quickSearch();
    void refusedSearchChangesNothing();
    void eachTuneListsOnlyThatTune();
    void browseAllEqualsRefreshAndStopsColouring();
    void showPoem_data();
    void showPoem();
    void clickingSameRowTwiceGivesSameResult();
    void arrowKeysShowThePoemOfTheNewRow();
    void movingKeysChooseARow_data();
    void movingKeysChooseARow();
    void focusOrANewCurrentRowShowsNothing();
    void tabLeavesTheListAfterTheRowsCells();
    void releaseOnAnotherRowShowsThatRow();
    void clickOnEmptyListDoesNothing();
    void rowThatIsNotValidGbkIsShownWithReplacementCharacters();
    void activationLoadsInstructionsAndRequestsStatistics();
    void activationAfterProgramWindowResetsPane();
    void tuneMenuHasItsItemsInOrder();
    void tuneMenuOpensBelowLeftOfTheCursor();
    void enlargingTheWindowGrowsListAndPane();
    void splitterMovesByMouseAndKeyboard();

private:
    Tftangshi &window() { return m_fixture.window(); }
    void selectRowOfId(int id);
    int showPoemWithId(int id);
    void showActive();

    support::MainWindowFixture m_fixture{poems()};
};

void MainWindowTest::init()
{
    QFile::remove(QDir(m_fixture.folder()).filePath(instructions::kFileName));
    m_fixture.openWindow();
}

void MainWindowTest::cleanup()
{
    m_fixture.closeWindow();
}

void MainWindowTest::startupFailsOnBadDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("missing file") << "missing"
                                  << "no such file";
    // SQLite takes an empty file for an empty database.
    QTest::newRow("empty file") << "empty"
                                << "no such table: shi";
    QTest::newRow("random bytes") << "random"
                                  << "not a database";
    QTest::newRow("plain unencrypted SQLite") << "plain"
                                              << "not a database";
    QTest::newRow("wrong key") << "wrongkey"
                               << "not a database";
    QTest::newRow("no table shi") << "notable"
                                  << "no such table: shi";
}

void MainWindowTest::startupFailsOnBadDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, messagePart);
    m_fixture.closeWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("songci.idb"));
    if (kind == QLatin1String("empty") || kind == QLatin1String("random")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("random")) {
            QByteArray noise(8192, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919 + 13) % 251);
            file.write(noise);
        }
    } else if (kind == QLatin1String("plain")) {
        fixture::writeRawDatabase(path,
                                  {QStringLiteral("create table shi (id integer primary key, title, zz, nr, sort)")},
                                  {});
    } else if (kind == QLatin1String("wrongkey")) {
        fixture::writeDatabase(path, poems(), "another-key");
    } else if (kind == QLatin1String("notable")) {
        fixture::writeRawDatabase(path, {QStringLiteral("create table poems (id integer primary key)")}, fixture::kKey);
    }
    const QFileInfo before(path);
    const qint64 sizeBefore = before.exists() ? before.size() : -1;

    QString message;
    try {
        Tftangshi failing(path);
        QFAIL("the window opened a bad database");
    } catch (const collection::DatabaseError &error) {
        message = QString::fromUtf8(error.what());
    }
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    // Nothing was created or changed.
    const QFileInfo after(path);
    QCOMPARE(after.exists() ? after.size() : -1, sizeBefore);
}

void MainWindowTest::listShowsWholeCollectionWithLayout()
{
    const auto &ui = m_fixture.ui();
    const auto &list = window().listQuery();
    QCOMPARE(list.rowCount(), int(poems().size()));
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("作品"));
    QCOMPARE(list.headerData(2, Qt::Horizontal).toString(), QStringLiteral("作者"));
    QCOMPARE(list.data(list.index(0, 1)).toString(), poems()[0].title);
    QCOMPARE(list.data(list.index(0, 2)).toString(), poems()[0].author);
    QVERIFY(ui.DBGridEh1->isColumnHidden(0));
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155);
    QCOMPARE(ui.DBGridEh1->columnWidth(2), 55);
    QVERIFY(!(list.flags(list.index(0, 1)) & Qt::ItemIsEditable));
}

void MainWindowTest::headingsStandAsTallAsQtMeasuresThem()
{
    // The headings are measured in the font they are drawn in, not in its
    // bold as Qt measures them, and still stand as tall as Qt's own headings
    // over the same list, skin and font.
    const QHeaderView *headings = m_fixture.ui().DBGridEh1->horizontalHeader();
    QVERIFY(!headings->highlightSections());
    QHeaderView asQtMeasures(Qt::Horizontal);
    asQtMeasures.setFont(headings->font());
    asQtMeasures.setModel(headings->model());
    QVERIFY(asQtMeasures.sizeHint().height() > QFontMetrics(headings->font()).height());
    QCOMPARE(headings->sizeHint().height(), asQtMeasures.sizeHint().height());
}

void MainWindowTest::chineseIsDrawnWithSimplifiedChineseForms()
{
    // Whatever the desktop's locale (the tests run under C.UTF-8), characters
    // are drawn from a Simplified Chinese face, never from the Japanese or
    // another form of a CJK font: in the controls, the list, its headings
    // (measured in bold) and the pane.
    const auto &ui = m_fixture.ui();
    QFont bold = ui.DBGridEh1->horizontalHeader()->font();
    bold.setBold(true);
    const QList<std::pair<const char *, QFont>> fonts{
        {"radio button", ui.r1->font()}, {"button", ui.Button1->font()},
        {"list", ui.DBGridEh1->font()},  {"headings", ui.DBGridEh1->horizontalHeader()->font()},
        {"headings in bold", bold},      {"pane", ui.rc->font()},
    };
    for (const auto &[what, font] : fonts) {
        QTextLayout layout(QStringLiteral("作品清平乐关"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY2(!runs.isEmpty(), what);
        for (const QGlyphRun &run : runs) {
            const QString family = run.rawFont().familyName();
            QVERIFY2(family.endsWith(QLatin1String(" SC")),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), family)));
        }
    }
}

void MainWindowTest::layoutIsRestoredAfterEveryCommand()
{
    const auto &ui = m_fixture.ui();
    ui.DBGridEh1->setColumnWidth(1, 300);
    ui.DBGridEh1->setColumnWidth(2, 20);
    // A search that finds nothing still shows the headings.
    ui.r1->setChecked(true);
    ui.eso->setText(QStringLiteral("没有这样的标题"));
    window().Button1Click();
    QCOMPARE(window().listQuery().rowCount(), 0);
    QCOMPARE(window().listQuery().headerData(1, Qt::Horizontal).toString(), QStringLiteral("作品"));
    QCOMPARE(window().listQuery().headerData(2, Qt::Horizontal).toString(), QStringLiteral("作者"));
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155);
    QCOMPARE(ui.DBGridEh1->columnWidth(2), 55);
    QVERIFY(ui.DBGridEh1->isColumnHidden(0));

    ui.DBGridEh1->setColumnWidth(1, 300);
    window().Button3Click();
    QCOMPARE(window().listQuery().rowCount(), int(poems().size()));
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155);
    QVERIFY(ui.DBGridEh1->isColumnHidden(0));
}

void MainWindowTest::failedStatementLeavesListEmpty()
{
    collection::PoemStatement broken{gbk::encode(QStringLiteral("select id from no_such_table")), {}};
    QVERIFY_THROWS_EXCEPTION(collection::DatabaseError, window().showxx(broken));
    QCOMPARE(window().listQuery().rowCount(), 0);
    QVERIFY(!window().listQuery().isOpen());
    // The next good command shows rows again.
    window().Button3Click();
    QCOMPARE(window().listQuery().rowCount(), int(poems().size()));
}

void MainWindowTest::quickSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("highlight");
    QTest::newRow("author with blanks around")
        << "r3" << QStringLiteral("  李清照\t") << QList<int>{1, 13} << QStringLiteral("李清照");
    QTest::newRow("one character title") << "r1" << QStringLiteral("梦") << QList<int>{1} << QStringLiteral("梦");
    QTest::newRow("text, two characters")
        << "r2" << QStringLiteral("明月") << QList<int>{2, 8} << QStringLiteral("明月");
    QTest::newRow("text, four Latin letters, any case")
        << "r2" << QStringLiteral("spri") << QList<int>{3} << QStringLiteral("spri");
    QTest::newRow("single quote in title") << "r1" << QStringLiteral("It's") << QList<int>{5} << QStringLiteral("It's");
    QTest::newRow("single quote in text")
        << "r2" << QStringLiteral("君'来") << QList<int>{5} << QStringLiteral("君'来");
    QTest::newRow("underscore is any one character")
        << "r1" << QStringLiteral("如_令") << QList<int>{1} << QStringLiteral("如_令");
    QTest::newRow("percent is any run") << "r2" << QStringLiteral("小山%明月") << QList<int>{2}
                                        << QStringLiteral("小山%明月");
    // Not trimmed from the term, but left out of the search as every space
    // is: a title is found as remembered.
    QTest::newRow("ideographic space is not trimmed, and ignored")
        << "r1" << QStringLiteral("\u3000梦") << QList<int>{1} << QStringLiteral("\u3000梦");
}

void MainWindowTest::quickSearch()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QList<int>, ids);
    QFETCH(QString, highlight);
    const auto &ui = m_fixture.ui();
    window().findChild<QRadioButton *>(field)->setChecked(true);
    ui.eso->setText(typed);
    window().Button1Click();
    QCOMPARE(m_fixture.messages().warnings(), QStringList());
    QCOMPARE(idsOf(window().listQuery()), ids);
    QCOMPARE(window().highlight.HighlightTerm, highlight);
}

void MainWindowTest::refusedSearchChangesNothing()
{
    struct Case
    {
        const char *field;
        QString typed;
        QString warning;
    };
    const Case cases[] = {
        {"r1", QStringLiteral(" \t "), collection::kEmptySearchWarning},
        {"r2", QString(), collection::kEmptySearchWarning},
        {"r2", QStringLiteral("月"), collection::kShortTextSearchWarning},
        {"r2", QStringLiteral(" abc "), collection::kShortTextSearchWarning},
    };
    const auto &ui = m_fixture.ui();
    // An earlier tune command sets the list and the colouring term.
    ui.N2->trigger();
    const QList<int> before = idsOf(window().listQuery());
    for (const Case &c : cases) {
        m_fixture.clearMessages();
        window().findChild<QRadioButton *>(QLatin1String(c.field))->setChecked(true);
        ui.eso->setText(c.typed);
        window().Button1Click();
        QCOMPARE(m_fixture.messages().warnings(), QStringList{c.warning});
        QCOMPARE(idsOf(window().listQuery()), before);
        QCOMPARE(window().highlight.HighlightTerm, QStringLiteral("蝶恋花"));
    }
}

void MainWindowTest::eachTuneListsOnlyThatTune()
{
    const auto &ui = m_fixture.ui();
    const QList<QAction *> tuneItems{ui.N1, ui.N2, ui.N3, ui.N4, ui.N5, ui.N6, ui.N7, ui.N8, ui.N26};
    QCOMPARE(tuneItems.size(), collection::browseTunes().size());
    for (int i = 0; i < tuneItems.size(); ++i) {
        const QString tune = collection::browseTunes()[i];
        QCOMPARE(tuneItems[i]->text(), tune);
        QList<int> expected;
        for (std::size_t p = 0; p < poems().size(); ++p) {
            if (poems()[p].tune == tune)
                expected.append(int(p) + 1);
        }
        tuneItems[i]->trigger();
        QCOMPARE(idsOf(window().listQuery()), expected);
        QCOMPARE(window().highlight.HighlightTerm, tune);
    }
}

void MainWindowTest::browseAllEqualsRefreshAndStopsColouring()
{
    const auto &ui = m_fixture.ui();
    ui.Button3->click();
    const QList<int> refreshed = idsOf(window().listQuery());
    ui.N1->trigger();
    QCOMPARE(window().highlight.HighlightTerm, QStringLiteral("菩萨蛮"));
    ui.N16->trigger();
    QCOMPARE(idsOf(window().listQuery()), refreshed);
    QCOMPARE(window().highlight.HighlightTerm, QString());
    QCOMPARE(window().listQuery().statement(), collection::allPoemsStatement());
    // A poem shown now carries no colour, even where the old term occurs.
    showPoemWithId(2);
    QVERIFY(ui.rc->toPlainText().contains(QStringLiteral("菩萨蛮")));
    QCOMPARE(redRanges(*ui.rc->document()), (QList<QPair<int, int>>{}));
}

void MainWindowTest::selectRowOfId(int id)
{
    const auto &list = window().listQuery();
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.idAt(row).toInt() == id) {
            m_fixture.ui().DBGridEh1->setCurrentIndex(list.index(row, 1));
            return;
        }
    }
    QFAIL("id not in list");
}

int MainWindowTest::showPoemWithId(int id)
{
    selectRowOfId(id);
    window().DBGridEh1CellClick(m_fixture.ui().DBGridEh1->currentIndex());
    return id;
}

void MainWindowTest::showPoem_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("redCount");
    const auto head = [](int id) {
        const fixture::Poem &p = poems()[std::size_t(id) - 1];
        return kIndent + QString(p.title).replace(QStringLiteral("&quot;"), QStringLiteral("\"")) + kIndent
               + QStringLiteral("【作者】：") + p.author + QStringLiteral("\n\n");
    };
    QTest::newRow("quote entity in title, no term")
        << 2 << QString() << head(2) + QStringLiteral("小山重叠金明灭，明月照人明月在，明月。") << 0;
    QTest::newRow("term three times") << 2 << QStringLiteral("明月")
                                      << head(2) + QStringLiteral("小山重叠金明灭，明月照人明月在，明月。") << 3;
    QTest::newRow("lower-case Latin term finds capitals")
        << 3 << QStringLiteral("spring") << head(3) + QStringLiteral("spring spring spring") << 3;
    QTest::newRow("term in the author line")
        << 1 << QStringLiteral("李清照")
        << head(1) + QStringLiteral("昨夜雨疏风骤，浓睡不消残酒。\n试问卷帘人，却道海棠依旧。") << 1;
    QTest::newRow("adjacent occurrences do not overlap")
        << 4 << QStringLiteral("AA") << head(4) + QStringLiteral("AAAA") << 4;
    QTest::newRow("leading blank lines of the body kept")
        << 6 << QString() << head(6) + QStringLiteral("\n\n首句在此。") << 0;
}

void MainWindowTest::showPoem()
{
    QFETCH(int, id);
    QFETCH(QString, term);
    QFETCH(QString, expectedText);
    QFETCH(int, redCount);
    window().highlight.HighlightTerm = term;
    showPoemWithId(id);
    const QTextDocument &document = *m_fixture.ui().rc->document();
    // QTextDocument keeps paragraphs, not CR LF: compare line by line.
    QCOMPARE(document.toPlainText(), expectedText);
    const QList<QPair<int, int>> red = redRanges(document);
    if (term.isEmpty()) {
        QVERIFY(red.isEmpty());
        return;
    }
    // Every occurrence is red, nothing else is.
    QList<QPair<int, int>> expected = occurrences(document.toPlainText(), term);
    QCOMPARE(expected.size(), redCount);
    // Adjacent occurrences merge into one red run; compare character sets.
    QSet<int> redChars, expectedChars;
    for (auto [s, e] : red)
        for (int i = s; i < e; ++i)
            redChars.insert(i);
    for (auto [s, e] : expected)
        for (int i = s; i < e; ++i)
            expectedChars.insert(i);
    QCOMPARE(redChars, expectedChars);
}

void MainWindowTest::clickingSameRowTwiceGivesSameResult()
{
    window().highlight.HighlightTerm = QStringLiteral("明月");
    showPoemWithId(2);
    const QString html = m_fixture.ui().rc->toHtml();
    const QString text = m_fixture.ui().rc->toPlainText();
    showPoemWithId(2);
    QCOMPARE(m_fixture.ui().rc->toPlainText(), text);
    QCOMPARE(m_fixture.ui().rc->toHtml(), html);
    QCOMPARE(redRanges(*m_fixture.ui().rc->document()).size(), 3);
}

void MainWindowTest::arrowKeysShowThePoemOfTheNewRow()
{
    const auto &ui = m_fixture.ui();
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    showPoemWithId(1);
    ui.DBGridEh1->setFocus();
    QTest::keyClick(ui.DBGridEh1, Qt::Key_Down);
    QVERIFY(ui.rc->toPlainText().contains(poems()[1].author));
    QTest::keyClick(ui.DBGridEh1, Qt::Key_Up);
    QVERIFY(ui.rc->toPlainText().contains(poems()[0].author));
    // A real mouse click on a row shows that row.
    const QModelIndex third = window().listQuery().index(2, 1);
    QTest::mouseClick(ui.DBGridEh1->viewport(), Qt::LeftButton, {}, ui.DBGridEh1->visualRect(third).center());
    QVERIFY(ui.rc->toPlainText().contains(poems()[2].author));
}

void MainWindowTest::showActive()
{
    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

// The first line of the composed text of poem `id`, as the pane shows it.
static QString headOf(int id)
{
    const fixture::Poem &p = poems()[std::size_t(id) - 1];
    return kIndent + QString(p.title).replace(QStringLiteral("&quot;"), QStringLiteral("\"")) + kIndent
           + QStringLiteral("【作者】：") + p.author;
}

void MainWindowTest::movingKeysChooseARow_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chosenRow");
    // All 13 rows fit in the list: a page moves to its first or last row.
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("Up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("Up on the first row chooses it") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("PageDown") << 0 << int(Qt::Key_PageDown) << 12;
    QTest::newRow("PageUp") << 12 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("Home") << 7 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 3 << int(Qt::Key_End) << 12;
}

void MainWindowTest::movingKeysChooseARow()
{
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, chosenRow);
    const auto &ui = m_fixture.ui();
    showActive();
    QCOMPARE(window().listQuery().rowCount(), 13);
    ui.DBGridEh1->setFocus(Qt::TabFocusReason);
    QVERIFY(ui.DBGridEh1->hasFocus());
    ui.DBGridEh1->setCurrentIndex(window().listQuery().index(startRow, 1));
    QCOMPARE(ui.rc->toPlainText(), QString());
    QTest::keyClick(ui.DBGridEh1, Qt::Key(key));
    QCOMPARE(ui.DBGridEh1->currentIndex().row(), chosenRow);
    const int id = window().listQuery().idAt(chosenRow).toInt();
    QVERIFY2(ui.rc->toPlainText().startsWith(headOf(id)), qPrintable(ui.rc->toPlainText()));
}

void MainWindowTest::focusOrANewCurrentRowShowsNothing()
{
    const auto &ui = m_fixture.ui();
    showActive();
    const QString instructions = ui.rc->toPlainText();
    // Tab into the list: Qt makes the first row current.
    ui.Button1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(ui.Button1, Qt::Key_Tab);
    QVERIFY(ui.DBGridEh1->hasFocus());
    QVERIFY(ui.DBGridEh1->currentIndex().isValid());
    QCOMPARE(ui.rc->toPlainText(), instructions);

    // The poem being read stays while the program moves the current row, or
    // the focus comes back; a new list shows its own first poem, which then
    // stays the same way.
    showPoemWithId(4);
    const QString reading = ui.rc->toPlainText();
    ui.DBGridEh1->setCurrentIndex(window().listQuery().index(9, 1));
    QCOMPARE(ui.rc->toPlainText(), reading);
    ui.rc->setFocus(Qt::TabFocusReason);
    ui.DBGridEh1->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(ui.rc->toPlainText(), reading);
    ui.N1->trigger();
    const QString firstOfTheList = ui.rc->toPlainText();
    QVERIFY2(firstOfTheList.startsWith(headOf(window().listQuery().idAt(0).toInt())), qPrintable(firstOfTheList));
    ui.DBGridEh1->setCurrentIndex(window().listQuery().index(1, 1));
    QCOMPARE(ui.rc->toPlainText(), firstOfTheList);
}

void MainWindowTest::tabLeavesTheListAfterTheRowsCells()
{
    const auto &ui = m_fixture.ui();
    showActive();
    ui.DBGridEh1->setFocus(Qt::TabFocusReason);
    ui.DBGridEh1->setCurrentIndex(window().listQuery().index(3, 1));
    // From the title to the author of the same row, then out of the list,
    // without choosing the next row.
    QTest::keyClick(ui.DBGridEh1, Qt::Key_Tab);
    QVERIFY(ui.DBGridEh1->hasFocus());
    QCOMPARE(ui.DBGridEh1->currentIndex(), window().listQuery().index(3, 2));
    QTest::keyClick(ui.DBGridEh1, Qt::Key_Tab);
    QVERIFY(!ui.DBGridEh1->hasFocus());
    QCOMPARE(ui.DBGridEh1->currentIndex().row(), 3);
    QCOMPARE(ui.rc->toPlainText(), QString());
}

void MainWindowTest::releaseOnAnotherRowShowsThatRow()
{
    const auto &ui = m_fixture.ui();
    showActive();
    showPoemWithId(1);
    QWidget *rows = ui.DBGridEh1->viewport();
    const auto centreOfRow
        = [&](int row) { return ui.DBGridEh1->visualRect(window().listQuery().index(row, 1)).center(); };
    QTest::mousePress(rows, Qt::LeftButton, {}, centreOfRow(2));
    QTest::mouseMove(rows, centreOfRow(5));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, centreOfRow(5));
    // The row let go on is both selected and shown.
    QCOMPARE(ui.DBGridEh1->currentIndex().row(), 5);
    QSet<int> selectedRows;
    for (const QModelIndex &cell : ui.DBGridEh1->selectionModel()->selectedIndexes())
        selectedRows.insert(cell.row());
    QCOMPARE(selectedRows, QSet<int>{5});
    QVERIFY2(ui.rc->toPlainText().startsWith(headOf(6)), qPrintable(ui.rc->toPlainText()));
}

void MainWindowTest::clickOnEmptyListDoesNothing()
{
    const auto &ui = m_fixture.ui();
    showPoemWithId(7);
    ui.r1->setChecked(true);
    ui.eso->setText(QStringLiteral("没有这样的标题"));
    window().Button1Click();
    QCOMPARE(window().listQuery().rowCount(), 0);
    const QString shown = ui.rc->toPlainText();
    QVERIFY(shown.startsWith(QStringLiteral("未找到")));
    window().DBGridEh1CellClick(QModelIndex());
    QCOMPARE(ui.rc->toPlainText(), shown);
}

void MainWindowTest::rowThatIsNotValidGbkIsShownWithReplacementCharacters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("songci.idb"));
    // A lone lead byte, a lead byte before a blank, and 0xFF, which GBK never uses.
    fixture::writeRawDatabase(
        path,
        {
            QStringLiteral("create table shi (id integer primary key, title text, zz text, nr text, sort text)"),
            QStringLiteral("insert into shi values (1, cast(X'D4C281' as text), cast(X'FF41' as text), "
                           "cast(X'C3F720D4C2' as text), 'x')"),
        },
        fixture::kKey);
    Tftangshi broken(path);
    QCOMPARE(broken.listQuery().rowCount(), 1);
    QVERIFY(broken.listQuery().data(broken.listQuery().index(0, 1)).toString().contains(QChar::ReplacementCharacter));
    const support::MainWindowControls brokenUi(broken);
    brokenUi.DBGridEh1->setCurrentIndex(broken.listQuery().index(0, 1));
    broken.DBGridEh1CellClick(brokenUi.DBGridEh1->currentIndex());
    const QString shown = brokenUi.rc->toPlainText();
    QVERIFY2(shown.startsWith(kIndent + QStringLiteral("月")), qPrintable(shown));
    QVERIFY(shown.contains(QChar::ReplacementCharacter));
    QVERIFY(shown.contains(QStringLiteral("A")));
}

void MainWindowTest::activationLoadsInstructionsAndRequestsStatistics()
{
    const auto &ui = m_fixture.ui();
    window().FormActivate();
    QCOMPARE(ui.rc->toPlainText(), QString());

    const QString instructionsText = QStringLiteral("　　使用说明\n点击一首词。");
    QFile file(instructions::kFileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(instructionsText));
    file.close();
    // The last poem had its term in red; none of it may colour the instructions.
    window().highlight.HighlightTerm = QStringLiteral("明月");
    showPoemWithId(2);
    QCOMPARE(redRanges(*ui.rc->document()).size(), 3);
    QSignalSpy requests(ui.EmbeddedWB1, &HiddenWebView::requested);
    window().FormActivate();
    QCOMPARE(ui.rc->toPlainText(), instructionsText);
    QCOMPARE(redRanges(*ui.rc->document()), (QList<QPair<int, int>>{}));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().first().toUrl().path(), QStringLiteral("/softtj.php"));
    QCOMPARE(requests.first().first().toUrl().query(), QStringLiteral("soft=qv740index&ref=shuoming"));
}

void MainWindowTest::activationAfterProgramWindowResetsPane()
{
    QWidget about;
    about.setWindowTitle(QStringLiteral("about"));
    about.resize(200, 100);
    QWidget stranger;
    stranger.resize(200, 100);
    window().registerProgramWindow(&about);
    QSignalSpy activations(&window(), &Tftangshi::activated);

    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QTRY_COMPARE(activations.size(), 1);

    // Back from another window that is not one of the program's forms: no reset.
    showPoemWithId(1);
    stranger.show();
    stranger.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&stranger));
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QCOMPARE(activations.size(), 1);
    QVERIFY(!m_fixture.ui().rc->toPlainText().isEmpty());

    // Back from a program window (the About dialog): the pane is reset.
    about.show();
    about.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    about.hide();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QTRY_COMPARE(activations.size(), 2);
    QCOMPARE(m_fixture.ui().rc->toPlainText(), QString());
}

void MainWindowTest::tuneMenuHasItsItemsInOrder()
{
    QStringList captions;
    for (QAction *item : window().tuneMenu()->actions()) {
        if (item->isVisible())
            captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    // This collection file has no anthology, so the menu has no entry for it.
    QStringList expected;
    for (const QString &tune : collection::browseTunes())
        expected << tune << QStringLiteral("-");
    // Every other tune is one item further, in its own panel.
    expected << QStringLiteral("浏览全部") << QStringLiteral("更多词牌…");
    QCOMPARE(captions, expected);
}

void MainWindowTest::tuneMenuOpensBelowLeftOfTheCursor()
{
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QCursor::setPos(400, 300);
    if (QCursor::pos() != QPoint(400, 300))
        QSKIP("this platform does not move the cursor");
    window().Button2Click();
    QTRY_VERIFY(window().tuneMenu()->isVisible());
    QCOMPARE(window().tuneMenu()->pos(), QPoint(370, 312));
    window().tuneMenu()->hide();
}

namespace {

// Where a control is in the window, whatever holds it.
QRect inWindow(const QWidget &control)
{
    return QRect(control.mapTo(control.window(), QPoint(0, 0)), control.size());
}

} // namespace

void MainWindowTest::enlargingTheWindowGrowsListAndPane()
{
    const auto &ui = m_fixture.ui();
    window().resize(809, 612);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    // The designed layout.
    QCOMPARE(inWindow(*ui.GroupBox3), QRect(8, 8, 425, 81));
    QCOMPARE(inWindow(*ui.GroupBox4), QRect(448, 8, 353, 81));
    QCOMPARE(inWindow(*ui.GroupBox1), QRect(8, 96, 249, 487));
    QCOMPARE(inWindow(*ui.GroupBox2), QRect(264, 96, 537, 489));
    QCOMPARE(inWindow(*ui.Panel1), QRect(0, 592, 809, 20));
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155);
    QCOMPARE(ui.DBGridEh1->columnWidth(2), 55);
    // Inside a group box the frame the style draws takes a few pixels, so the
    // list and the pane are checked by how they follow the window.
    const QSize listSize = ui.DBGridEh1->size();
    const QSize paneSize = ui.rc->size();
    QVERIFY(qAbs(listSize.width() - 233) <= 8 && qAbs(listSize.height() - 469) <= 12);
    // The pane's switches take a row above the text.
    const int switchesHeight = ui.ToneMarksBox->height() + 4;
    QVERIFY2(qAbs(paneSize.width() - 521) <= 8 && qAbs(paneSize.height() + switchesHeight - 465) <= 12,
             qPrintable(QStringLiteral("%1x%2").arg(paneSize.width()).arg(paneSize.height())));

    // 200 pixels more: the list and the pane share them as they share the
    // width (249 : 537), and the titles get what the list gains.
    window().resize(1009, 712);
    QTRY_COMPARE(ui.GroupBox4->width(), 553);
    QCOMPARE(inWindow(*ui.GroupBox3), QRect(8, 8, 425, 81));
    const int listGain = ui.GroupBox1->width() - 249;
    QVERIFY2(qAbs(listGain - 200 * 249 / 786) <= 1, qPrintable(QString::number(listGain)));
    QCOMPARE(inWindow(*ui.GroupBox1), QRect(8, 96, 249 + listGain, 587));
    QCOMPARE(inWindow(*ui.GroupBox2), QRect(264 + listGain, 96, 537 + 200 - listGain, 589));
    QCOMPARE(inWindow(*ui.Panel1), QRect(0, 692, 1009, 20));
    QCOMPARE(ui.DBGridEh1->size(), listSize + QSize(listGain, 100));
    QCOMPARE(ui.rc->size(), paneSize + QSize(200 - listGain, 100));
    // A quarter of what the list gains goes to the authors, the rest to the
    // titles.
    QCOMPARE(ui.DBGridEh1->columnWidth(2), 55 + listGain / 4);
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155 + listGain - listGain / 4);
    // The tune buttons keep to the middle of their wider group.
    QCOMPARE(ui.Button3->x(), 12 + (553 - 353) / 2);
    QCOMPARE(ui.StaticText1->geometry(), QRect(120, -1, 52, 17));
}

void MainWindowTest::splitterMovesByMouseAndKeyboard()
{
    const auto &ui = m_fixture.ui();
    window().resize(809, 612);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QSplitterHandle *handle = ui.ListPaneSplitter->handle(1);
    QVERIFY(handle);

    // The keyboard: the handle is next before the reading commands (Shift+Tab
    // from the first); Right widens the list by ten pixels, Ctrl+Right by
    // fifty, Left narrows it.
    ui.StaticText1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.StaticText1, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), handle);
    QTest::keyClick(handle, Qt::Key_Right);
    QCOMPARE(ui.GroupBox1->width(), 259);
    QTest::keyClick(handle, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(ui.GroupBox1->width(), 309);
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155 + 60 - 60 / 4);
    QCOMPARE(ui.DBGridEh1->columnWidth(2), 55 + 60 / 4);
    QTest::keyClick(handle, Qt::Key_Left);
    QCOMPARE(ui.GroupBox1->width(), 299);
    // Home: as narrow as the list's group allows, never collapsed.
    QTest::keyClick(handle, Qt::Key_Home);
    QCOMPARE(ui.GroupBox1->width(), ui.GroupBox1->minimumWidth());
    QVERIFY(ui.DBGridEh1->columnWidth(1) > 0);

    // The mouse: dragging the handle 40 pixels to the right of the design.
    ui.ListPaneSplitter->setSizes({249, 537});
    QTRY_COMPARE(ui.GroupBox1->width(), 249);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(40, 0));
    QCOMPARE(ui.GroupBox1->width(), 289);
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155 + 40 - 40 / 4);

    // The headings are dragged too: a wider author column leaves the title
    // column what remains.
    QCOMPARE(ui.DBGridEh1->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    QCOMPARE(ui.DBGridEh1->horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive);
    ui.DBGridEh1->horizontalHeader()->resizeSection(2, 75);
    ui.ListPaneSplitter->setSizes({299, 487});
    QTRY_COMPARE(ui.GroupBox1->width(), 299);
    QCOMPARE(ui.DBGridEh1->columnWidth(2), 75);
    QCOMPARE(ui.DBGridEh1->columnWidth(1), 155 + 50 - 20);
}

VENNALI_TEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
