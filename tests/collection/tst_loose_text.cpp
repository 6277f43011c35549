// Searching as remembered: what is left out of texts and queries, and where
// a term stands in a text whose commas the reader did not type.

#include "base/gbk_text.h"
#include "collection/loose_text.h"
#include "collection/quick_search.h"
#include "collection/sqlite_connection.h"
#include "fixture_database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Ranges = QList<std::pair<int, int>>;

class TestLooseText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stripGbk_data();
    void stripGbk();
    void termRanges_data();
    void termRanges();
    void quickSearch_data();
    void quickSearch();
    void looseLike_data();
    void looseLike();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<collection::SqliteConnection> m_poems;
};

void TestLooseText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(u"songci.idb"_s);
    fixture::writeDatabase(file,
                           {{u"水调歌头·丙辰中秋"_s, u"苏轼"_s,
                             u"明月几时有？把酒问青天。\r\n我欲乘风归去，又恐琼楼玉宇"_s, u"水调歌头"_s},
                            {u"念奴娇·赤壁怀古"_s, u"苏轼"_s, u"大江东去，浪淘尽，千古风流人物。"_s, u"念奴娇"_s}});
    m_poems = std::make_unique<collection::SqliteConnection>(file, fixture::kKey);
}

void TestLooseText::stripGbk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full-width comma and stop") << u"我欲乘风归去，又恐琼楼玉宇。"_s << u"我欲乘风归去又恐琼楼玉宇"_s;
    QTest::newRow("indent and line breaks")
        << u"\u3000\u3000明月几时有？\r\n把酒问青天。"_s << u"明月几时有把酒问青天"_s;
    QTest::newRow("quotes, brackets, dash") << u"“人生”《如梦》——一樽、还酹；江月！"_s << u"人生如梦一樽还酹江月"_s;
    QTest::newRow("ascii punctuation") << u"a, b. c! (d)"_s << u"abcd"_s;
    // Symbols are words of the text: the □ of a lost character stays, as do
    // digits, full-width letters and pinyin letters.
    QTest::newRow("symbols stay") << u"□□春，２Ａā"_s << u"□□春２Ａā"_s;
    // GBK's stand-in for a character it lacks stands for a word.
    QTest::newRow("question mark stays") << u"正文?与?，"_s << u"正文?与?"_s;
    QTest::newRow("four-byte punctuation") << u"酹江月・念奴娇"_s << u"酹江月念奴娇"_s;
    QTest::newRow("four-byte character stays") << u"𠀀，字"_s << u"𠀀字"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only punctuation") << u"，。、"_s << QString();
}

void TestLooseText::stripGbk()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QByteArray out("left over from an earlier row");
    collection::stripIgnorableGbk(gbk::encode(text), out);
    QCOMPARE(gbk::decode(out), expected);
    // The QString side leaves out the same characters.
    QCOMPARE(collection::withoutIgnorable(text), expected);
}

void TestLooseText::termRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<Ranges>("expected");
    const QString shuidiao = u"明月几时有？把酒问青天。不知天上宫阙，今夕是何年。我欲乘风归去，又恐琼楼玉宇"_s;
    QTest::newRow("across the comma") << shuidiao << u"我欲乘风归去又恐"_s << Ranges{{25, 9}};
    QTest::newRow("typed with the comma") << shuidiao << u"归去，又恐"_s << Ranges{{29, 5}};
    QTest::newRow("typed with another mark") << shuidiao << u"归去 又恐。"_s << Ranges{{29, 5}};
    QTest::newRow("across a line break") << u"把酒问青天。\n不知天上"_s << u"青天不知"_s << Ranges{{3, 6}};
    QTest::newRow("plain term") << shuidiao << u"明月"_s << Ranges{{0, 2}};
    QTest::newRow("every occurrence, left to right") << u"天上宫阙，天上人间"_s << u"天上"_s << Ranges{{0, 2}, {5, 2}};
    QTest::newRow("no overlap") << u"人人人"_s << u"人人"_s << Ranges{{0, 2}};
    QTest::newRow("leading punctuation not coloured") << u"，明月"_s << u"明月"_s << Ranges{{1, 2}};
    QTest::newRow("latin without case") << u"Moon, moon"_s << u"MOON"_s << Ranges{{0, 4}, {6, 4}};
    QTest::newRow("latin across space") << u"Ming Yue"_s << u"mingyue"_s << Ranges{{0, 8}};
    QTest::newRow("not there") << shuidiao << u"东风"_s << Ranges{};
    QTest::newRow("term of punctuation only") << shuidiao << u"，。"_s << Ranges{};
    QTest::newRow("empty term") << shuidiao << QString() << Ranges{};
    QTest::newRow("empty text") << QString() << u"明月"_s << Ranges{};
    QTest::newRow("surrogate pair kept whole") << u"𠀀，字"_s << u"𠀀字"_s << Ranges{{0, 4}};
}

void TestLooseText::termRanges()
{
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(Ranges, expected);
    QCOMPARE(collection::termRanges(text, term), expected);
}

void TestLooseText::quickSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<collection::SearchField>("field");
    QTest::addColumn<QString>("warning");
    const auto text = collection::SearchField::Text;
    const auto title = collection::SearchField::Title;
    QTest::newRow("text without comma") << u"我欲乘风归去又恐"_s << text << QString();
    QTest::newRow("text with comma") << u"归去，又恐"_s << text << QString();
    // The warnings count the text as typed, as they always did.
    QTest::newRow("one character is short") << u"我"_s << text << collection::kShortTextSearchWarning;
    QTest::newRow("one character and a comma") << u"我，"_s << text << QString();
    QTest::newRow("text of punctuation") << u"，。"_s << text << QString();
    QTest::newRow("title of punctuation") << u"《》"_s << title << QString();
    QTest::newRow("wildcards count as typed") << u"明_月"_s << text << QString();
}

void TestLooseText::quickSearch()
{
    QFETCH(QString, typed);
    QFETCH(collection::SearchField, field);
    QFETCH(QString, warning);
    const collection::QuickSearch search = collection::quickSearch(typed, field);
    QCOMPARE(search.warning, warning);
    QCOMPARE(search.statement.has_value(), warning.isEmpty());
}

// The statements over a small table: the rows found by title and by text.
void TestLooseText::looseLike_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<collection::SearchField>("field");
    QTest::addColumn<QStringList>("ids");
    const auto text = collection::SearchField::Text;
    const auto title = collection::SearchField::Title;
    QTest::newRow("across the comma") << u"我欲乘风归去又恐"_s << text << QStringList{u"1"_s};
    QTest::newRow("comma typed elsewhere") << u"我欲乘风，归去又恐"_s << text << QStringList{u"1"_s};
    QTest::newRow("as stored") << u"归去，又恐"_s << text << QStringList{u"1"_s};
    QTest::newRow("wildcard kept") << u"明%青天"_s << text << QStringList{u"1"_s};
    QTest::newRow("one-character wildcard") << u"乘_归"_s << text << QStringList{u"1"_s};
    QTest::newRow("not across a word") << u"乘风又恐"_s << text << QStringList{};
    QTest::newRow("traditional typed") << u"我欲乘風歸去又恐"_s << text << QStringList{u"1"_s};
    QTest::newRow("title across the dot") << u"水调歌头丙辰"_s << title << QStringList{u"1"_s};
    QTest::newRow("title as before") << u"念奴娇"_s << title << QStringList{u"2"_s};
    QTest::newRow("a mark typed before a word") << u"？把"_s << text << QStringList{u"1"_s};
    QTest::newRow("a comma typed before a word") << u"，浪"_s << text << QStringList{u"2"_s};
    // Punctuation alone is looked for as typed, not as the empty pattern
    // that would match every poem.
    QTest::newRow("punctuation only, not there") << u"《》"_s << title << QStringList{};
    QTest::newRow("punctuation only, there") << u"·"_s << title << QStringList{u"1"_s, u"2"_s};
}

void TestLooseText::looseLike()
{
    QFETCH(QString, typed);
    QFETCH(collection::SearchField, field);
    QFETCH(QStringList, ids);

    const collection::QuickSearch search = collection::quickSearch(typed, field);
    QVERIFY(search.statement);
    auto statement = m_poems->prepare(search.statement->sql);
    for (size_t i = 0; i < search.statement->params.size(); ++i)
        statement.bind(int(i) + 1, search.statement->params[i]);
    QStringList found;
    while (statement.step())
        found << gbk::decode(statement.columnView(0));
    QCOMPARE(found, ids);
}

QTEST_GUILESS_MAIN(TestLooseText)
#include "tst_loose_text.moc"
