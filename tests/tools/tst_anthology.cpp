// The anthology 宋词三百首: its positions point at the selection's own rows of
// table shi, its tags are those the selection gives each poem; and in the real
// database every poem of the selection file is found, in the file's order.

#include "base/gbk_text.h"
#include "collection/author_pages.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/sqlite_connection.h"
#include "tools/anthology.h"
#include "tools/corpus.h"
#include "tools/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

using builder::AnthologyRow;
using builder::Poem;

class TestAnthology : public QObject
{
    Q_OBJECT

private slots:
    void joinTags_data();
    void joinTags();
    void positionsPointAtTheSelectionsRows();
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

    // The list the reader shows: every poem, in the file's order.
    const collection::ListRows list = collection::ListRows::read(connection, collection::anthologyStatement());
    QCOMPARE(list.rowCount(), int(selection.size()));
    for (int row = 0; row < list.rowCount(); ++row) {
        const Poem &poem = selection[std::size_t(row)];
        const builder::PoemRow expected = builder::rowFor(poem, row + 1);
        QCOMPARE(gbk::decode(list.cell(row, 0)), QString::number(row + 1));
        QCOMPARE(gbk::decode(list.cell(row, 1)), expected.title);
        QCOMPARE(gbk::decode(list.cell(row, 2)), poem.author);
    }

    // The tags, each poem's own; the file gives some poems more than the
    // anthology's tag.
    collection::SqliteStatement tags = connection.prepare("select position, id, tags from anthology order by position");
    int position = 0;
    int tagged = 0;
    while (tags.step()) {
        const Poem &poem = selection[std::size_t(position++)];
        QCOMPARE(tags.columnBytes(0).toInt(), position);
        QCOMPARE(tags.columnBytes(1).toInt(), position);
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
