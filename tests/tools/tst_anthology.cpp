// The anthology 宋词三百首: its positions point at the selection's own rows of
// table shi, its tags are those the selection gives each poem; the builder's
// order is the book's, checked against the source's table of contents
// (fixtures/tz300_contents.tsv); and in the real database every poem of the
// selection file is found, in the book's order.

#include "base/gbk_text.h"
#include "collection/author_pages.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/sqlite_connection.h"
#include "collection/traditional_text.h"
#include "tools/anthology.h"
#include "tools/corpus.h"
#include "tools/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

using builder::AnthologyRow;
using builder::Poem;

class TestAnthology : public QObject
{
    Q_OBJECT

private slots:
    void joinTags_data();
    void joinTags();
    void positionsPointAtTheSelectionsRows();
    void selectionSortedInTheBooksOrder();
    void bookOrderFollowsTheContents();
    void realDatabaseHoldsTheWholeSelection();
};

void TestAnthology::joinTags_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("joined");

    QTest::newRow("the anthology's own tag only") << QStringList{"宋词三百首"} << "";
    QTest::newRow("no tags") << QStringList{} << "";
    QTest::newRow("one place") << QStringList{"宋词三百首", "西湖"} << "西湖";
    QTest::newRow("file order kept") << QStringList{"长江", "宋词三百首", "洞庭湖"} << "长江、洞庭湖";
    QTest::newRow("blank, repeated, padded") << QStringList{" 西湖 ", "", "西湖", "\t", "宋词三百首 "} << "西湖";
    // Another tag that merely contains the anthology's name is a tag.
    QTest::newRow("tag containing the name") << QStringList{"宋词三百首补遗"} << "宋词三百首补遗";
}

void TestAnthology::joinTags()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, joined);
    QCOMPARE(builder::joinTags(tags), joined);
}

void TestAnthology::positionsPointAtTheSelectionsRows()
{
    const std::vector<Poem> selection{
        {"黄孝迈", "湘春夜月", {"近清明。"}, {"宋词三百首"}},
        {"苏轼", "念奴娇・赤壁怀古", {"大江东去，浪淘尽。"}, {"宋词三百首", "长江"}},
        {"无名氏", "九张机", {}, {"宋词三百首"}},
    };
    const std::vector<builder::CorpusFile> files{
        {"ci.song.0.json", {{"和岘", "十二时・忆少年", {"承宝运，驯致隆平。"}}, {"黄孝迈", "湘春夜月", {"近清明。"}}}},
    };
    const std::vector<builder::PoemRow> rows = builder::assembleRows(selection, files);
    const std::vector<AnthologyRow> anthology = builder::anthologyRows(selection);

    const std::vector<AnthologyRow> expected{{1, 1, ""}, {2, 2, "长江"}, {3, 3, ""}};
    QCOMPARE(anthology, expected);
    for (const AnthologyRow &entry : anthology) {
        const Poem &poem = selection[std::size_t(entry.position - 1)];
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const builder::PoemRow &candidate) { return candidate.id == entry.id; });
        QVERIFY(row != rows.end());
        QCOMPARE(*row, builder::rowFor(poem, entry.id));
    }
}

void TestAnthology::selectionSortedInTheBooksOrder()
{
    // Three poems the order knows, in the file's order backwards, and one it
    // does not know, which goes last.
    const std::vector<Poem> selection{
        {"范仲淹", "苏幕遮", {"碧云天，黄叶地。"}, {"宋词三百首"}},
        {"无名氏", "九张机", {"一张机。"}, {"宋词三百首"}},
        {"钱惟演", "木兰花・玉楼春", {"城上风光莺语乱。"}, {"宋词三百首", "城楼"}},
        {"赵佶", "燕山亭", {"裁翦冰绡，打叠数重，"}, {"宋词三百首"}},
    };
    const std::vector<AnthologyRow> expected{{1, 4, ""}, {2, 3, "城楼"}, {3, 1, ""}, {4, 2, ""}};
    QCOMPARE(builder::anthologyRows(selection), expected);
    QCOMPARE(builder::openingOf(selection[3]), QStringLiteral("裁翦冰绡打叠"));
}

// The builder's order against the table of contents as the source gives it:
// the same poems in the same order, the one move (赵佶 first) aside, and the
// same poets but for the poems the selection file names otherwise.
void TestAnthology::bookOrderFollowsTheContents()
{
    QFile file(qEnvironmentVariable("VENNALI_BOOK_CONTENTS"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    std::map<int, std::pair<QString, QString>> contents; // number: author, tune
    int expectedNumber = 1;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0].toInt(), expectedNumber++);
        contents[fields[0].toInt()] = {fields[1], fields[2]};
    }
    QCOMPARE(contents.size(), 310u);

    const std::vector<builder::BookEntry> &order = builder::bookOrder();
    QCOMPARE(order.size(), 280u);
    QCOMPARE(contents[order.front().number], std::pair(QStringLiteral("趙佶"), QStringLiteral("燕山亭")));
    QCOMPARE(contents[order[1].number].first, QStringLiteral("錢惟演"));

    // The selection file's poet where it differs from the book's (the book's
    // number, the file's name).
    const std::map<int, QString> namedOtherwise{
        {6, "晏几道"},  {16, "欧阳修"}, {17, "欧阳修"},  {35, "无名氏"}, {39, "欧阳修"},  {53, "王安石"}, {60, "王观"},
        {97, "晏几道"}, {153, "苏过"},  {165, "李重元"}, {170, "潘汾"},  {273, "无名氏"}, {303, "仲殊"},
    };
    const QRegularExpression note(QStringLiteral("（.*）"));
    std::map<int, int> seen;
    std::set<int> otherwiseSeen;
    int previous = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const builder::BookEntry &entry = order[i];
        QVERIFY2(contents.count(entry.number), qPrintable(QString::number(entry.number)));
        if (i > 0) {
            QVERIFY2(entry.number >= previous,
                     qPrintable(QStringLiteral("%1 after %2").arg(entry.number).arg(previous)));
            previous = entry.number;
        }
        ++seen[entry.number];
        const QString bookAuthor = collection::toSimplified(QString(contents[entry.number].first).remove(note));
        const QString author = entry.author.toString();
        // The file writes some names without their rarest character (韩 for 韩疁).
        if (author == bookAuthor || (author.size() < bookAuthor.size() && bookAuthor.startsWith(author)))
            continue;
        const auto otherwise = namedOtherwise.find(entry.number);
        QVERIFY2(otherwise != namedOtherwise.end() && otherwise->second == author,
                 qPrintable(QStringLiteral("%1: %2, the book has %3").arg(entry.number).arg(author, bookAuthor)));
        otherwiseSeen.insert(entry.number);
    }
    QCOMPARE(otherwiseSeen.size(), namedOtherwise.size());
    // A poem the file holds twice, under two names, appears twice; no other.
    for (const auto &[number, count] : seen)
        QVERIFY2(count == 1 || (count == 2 && namedOtherwise.count(number)), qPrintable(QString::number(number)));
}

void TestAnthology::realDatabaseHoldsTheWholeSelection()
{
    const QString corpus = qEnvironmentVariable("VENNALI_CORPUS_DIR");
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    if (corpus.isEmpty() || !QFileInfo(database).isFile())
        QSKIP("no corpus or no songci.idb: configure with VENNALI_CORPUS_DIR and build the 'database' target");

    QFile file(QDir(corpus).filePath(builder::kSelectionFileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<Poem> selection = builder::parsePoems(file.readAll(), builder::kSelectionFileName);
    // chinese-poetry 2.0.1's selection.
    QCOMPARE(selection.size(), 280u);

    const collection::SqliteConnection connection(database, collection::kCollectionKey);
    QVERIFY(collection::hasAnthology(connection));

    // The list the reader shows: every poem, in the book's order, which
    // knows every poem of this selection.
    const collection::ListRows list = collection::ListRows::read(connection, collection::anthologyStatement());
    QCOMPARE(list.rowCount(), int(selection.size()));
    const std::vector<builder::BookEntry> &order = builder::bookOrder();
    std::set<std::size_t> shown;
    for (int row = 0; row < list.rowCount(); ++row) {
        const std::size_t index = gbk::decode(list.cell(row, 0)).toULongLong() - 1;
        QVERIFY(index < selection.size());
        QVERIFY(shown.insert(index).second);
        const Poem &poem = selection[index];
        QCOMPARE(gbk::decode(list.cell(row, 1)), builder::rowFor(poem, qint64(index) + 1).title);
        QCOMPARE(gbk::decode(list.cell(row, 2)), poem.author);
        QCOMPARE(poem.author, order[std::size_t(row)].author.toString());
        QCOMPARE(builder::openingOf(poem), order[std::size_t(row)].opening.toString());
    }
    QVERIFY(gbk::decode(list.cell(0, 1)).startsWith(QStringLiteral("燕山亭")));
    QCOMPARE(collection::anthologyStatusText(list.rowCount()), QStringLiteral("宋词三百首 本库收录 280 首"));

    // The tags, each poem's own; the file gives some poems more than the
    // anthology's tag.
    collection::SqliteStatement tags = connection.prepare("select position, id, tags from anthology order by position");
    int position = 0;
    int tagged = 0;
    while (tags.step()) {
        ++position;
        const Poem &poem = selection[std::size_t(tags.columnBytes(1).toInt() - 1)];
        QCOMPARE(tags.columnBytes(0).toInt(), position);
        const QString stored = gbk::decode(tags.columnView(2));
        QCOMPARE(stored, builder::joinTags(poem.tags));
        QVERIFY2(!stored.contains(builder::kSelectionTag), qPrintable(stored));
        if (!stored.isEmpty())
            ++tagged;
    }
    QCOMPARE(position, int(selection.size()));
    QVERIFY(tagged > 0);
}

QTEST_GUILESS_MAIN(TestAnthology)
#include "tst_anthology.moc"
