// The pinyin matcher, on a small reading table so that every case states its
// own readings, and on the real Unihan table for the titles readers type.

#include "base/gbk_text.h"
#include "collection/han_readings.h"
#include "collection/pinyin_match.h"
#include "collection/reading_search.h"

#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using collection::HanReadings;
using collection::PinyinQuery;
using namespace Qt::StringLiterals;

namespace {

const HanReadings &smallTable()
{
    static const HanReadings table("6E05 qing1\n"         // 清
                                   "5E73 ping2\n"         // 平
                                   "4E50 le4 yue4\n"      // 乐
                                   "957F zhang3 chang2\n" // 长
                                   "76F8 xiang1 xiang4\n" // 相
                                   "601D si1\n"           // 思
                                   "6C34 shui3\n"         // 水
                                   "8C03 diao4 tiao2\n"   // 调
                                   "6B4C ge1\n"           // 歌
                                   "5934 tou2 tou0\n"     // 头
                                   "82CF su1\n"           // 苏
                                   "8F7C shi4\n"          // 轼
                                   "5973 nv3 ru3\n"       // 女
                                   "660E ming2\n"         // 明
                                   "6708 yue4\n"          // 月
                                   "897F xi1\n"           // 西
                                   "5B89 an1\n"           // 安
                                   "5148 xian1\n"         // 先
                                   "bad line\n"
                                   "4E00 yi9\n"); // 一, with a tone that does not exist: no reading
    return table;
}

} // namespace

class TestPinyinMatch : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void matches_data();
    void matches();
    void matchedRuns_data();
    void matchedRuns();
    void unihan_data();
    void unihan();
    void longQueryMatchesNoShortText();
    void columnMatcherAgreesWithOneRowMatching();
    void databaseFunction_data();
    void databaseFunction();
    void databaseFunctionFollowsItsArguments();
};

void TestPinyinMatch::parse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("isPinyin");
    QTest::addColumn<QByteArray>("normalized");

    QTest::newRow("letters") << u"sushi"_s << true << "sushi"_ba;
    QTest::newRow("capitals") << u"SuShi"_s << true << "sushi"_ba;
    QTest::newRow("blank") << u"su shi"_s << true << "su'shi"_ba;
    QTest::newRow("apostrophes and blanks") << u"xi' 'an"_s << true << "xi'an"_ba;
    QTest::newRow("curly apostrophe") << u"xi\u2019an"_s << true << "xi'an"_ba;
    QTest::newRow("leading and trailing separators") << u"' su '"_s << true << "su"_ba;
    QTest::newRow("tone digits") << u"qing1ping2yue4"_s << true << "qing1ping2yue4"_ba;
    QTest::newRow("neutral tone digit") << u"tou5"_s << true << "tou5"_ba;
    QTest::newRow("tone marks") << u"qīngpíngyuè"_s << true << "qiAngpiBngyueD"_ba;
    QTest::newRow("capital tone mark") << u"Ǖ"_s << true << "vA"_ba;
    QTest::newRow("u umlaut") << u"lü"_s << true << "lv"_ba;
    QTest::newRow("u colon") << u"lu:"_s << true << "lv"_ba;
    QTest::newRow("v") << u"LV"_s << true << "lv"_ba;
    QTest::newRow("u umlaut with tone") << u"nǚ"_s << true << "nvC"_ba;
    QTest::newRow("empty") << QString() << false << QByteArray();
    QTest::newRow("blanks and apostrophes only") << u" ' ''  "_s << false << QByteArray();
    QTest::newRow("tone digits only") << u"1234"_s << false << QByteArray();
    QTest::newRow("digit 6") << u"qing6"_s << false << QByteArray();
    QTest::newRow("digit 0") << u"qing0"_s << false << QByteArray();
    QTest::newRow("mixed with Han") << u"苏shi"_s << false << QByteArray();
    QTest::newRow("Han only") << u"苏轼"_s << false << QByteArray();
    QTest::newRow("colon without u") << u"a:"_s << false << QByteArray();
    QTest::newRow("percent") << u"su%"_s << false << QByteArray();
    QTest::newRow("ideographic space") << u"su\u3000shi"_s << false << QByteArray();
    QTest::newRow("full-width letters") << u"ｓｕ"_s << false << QByteArray();
    QTest::newRow("mark without letter") << u"\u0301a"_s << false << QByteArray();
}

void TestPinyinMatch::parse()
{
    QFETCH(QString, typed);
    QFETCH(bool, isPinyin);
    QFETCH(QByteArray, normalized);

    const std::optional<PinyinQuery> query = PinyinQuery::parse(typed);
    QCOMPARE(query.has_value(), isPinyin);
    if (!query)
        return;
    QCOMPARE(query->normalized(), normalized);
    const std::optional<PinyinQuery> again = PinyinQuery::fromNormalized(query->normalized());
    QVERIFY(again);
    QCOMPARE(again->normalized(), normalized);
}

void TestPinyinMatch::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("expected");

    const QString qpl = u"清平乐"_s;
    QTest::newRow("whole syllables") << qpl << u"qingpingyue"_s << true;
    QTest::newRow("other reading") << qpl << u"qingpingle"_s << true;
    QTest::newRow("capitals") << qpl << u"QingPingYue"_s << true;
    QTest::newRow("tone digits") << qpl << u"qing1ping2yue4"_s << true;
    QTest::newRow("tone digits other reading") << qpl << u"qing1ping2le4"_s << true;
    QTest::newRow("tone marks") << qpl << u"qīngpíngyuè"_s << true;
    QTest::newRow("some tones") << qpl << u"qingping2yue"_s << true;
    QTest::newRow("wrong tone digit") << qpl << u"qing2pingyue"_s << false;
    QTest::newRow("wrong tone mark") << qpl << u"qíngpingyue"_s << false;
    QTest::newRow("tone digit after initial") << qpl << u"q1pingyue"_s << false;
    QTest::newRow("initials") << qpl << u"qpy"_s << true;
    QTest::newRow("initials other reading") << qpl << u"qpl"_s << true;
    QTest::newRow("stops inside last syllable") << qpl << u"qingpi"_s << true;
    QTest::newRow("stops inside after initial") << qpl << u"qpin"_s << true;
    QTest::newRow("blanks") << qpl << u"qing ping yue"_s << true;
    QTest::newRow("apostrophes") << qpl << u"qing'ping'yue"_s << true;
    QTest::newRow("separator inside a syllable") << qpl << u"qi ng"_s << false;
    QTest::newRow("middle") << qpl << u"pingyue"_s << true;
    QTest::newRow("last only") << qpl << u"yue"_s << true;
    QTest::newRow("too long") << qpl << u"qingpingyueming"_s << false;
    QTest::newRow("nonsense") << qpl << u"xyzzy"_s << false;
    QTest::newRow("not in order") << qpl << u"pingqing"_s << false;
    QTest::newRow("letter in the wrong place") << qpl << u"qingbingyue"_s << false;
    QTest::newRow("digit first") << qpl << u"1qing"_s << false;

    const QString cxs = u"长相思"_s;
    QTest::newRow("polyphonic first") << cxs << u"changxiangsi"_s << true;
    QTest::newRow("polyphonic other") << cxs << u"zhangxiangsi"_s << true;
    QTest::newRow("two-letter initial") << cxs << u"chxs"_s << true;
    QTest::newRow("one-letter initial of ch") << cxs << u"cxs"_s << true;
    QTest::newRow("initial z of zhang") << cxs << u"zxs"_s << true;

    const QString sdgt = u"水调歌头"_s;
    QTest::newRow("four syllables") << sdgt << u"shuidiaogetou"_s << true;
    QTest::newRow("initials only") << sdgt << u"sdgt"_s << true;
    QTest::newRow("syllable then initials") << sdgt << u"shuidgt"_s << true;
    QTest::newRow("sh initial") << sdgt << u"shdgt"_s << true;
    QTest::newRow("other reading of 调") << sdgt << u"shuitiaogetou"_s << true;
    QTest::newRow("neutral tone digit") << sdgt << u"shuidiaogetou5"_s << true;
    QTest::newRow("wrong final tone") << sdgt << u"shuidiaogetou3"_s << false;

    const QString nv = u"女"_s;
    QTest::newRow("v") << nv << u"nv"_s << true;
    QTest::newRow("u colon") << nv << u"nu:"_s << true;
    QTest::newRow("u umlaut") << nv << u"nü"_s << true;
    QTest::newRow("u umlaut with tone") << nv << u"nǚ"_s << true;
    QTest::newRow("u is not ü") << nv << u"nu"_s << false;
    QTest::newRow("wrong tone") << nv << u"nv4"_s << false;

    QTest::newRow("two syllables over two characters") << u"西安"_s << u"xian"_s << true;
    QTest::newRow("apostrophe splits") << u"西安"_s << u"xi'an"_s << true;
    QTest::newRow("one syllable") << u"先"_s << u"xian"_s << true;
    QTest::newRow("apostrophe does not fit one syllable") << u"先"_s << u"xi'an"_s << false;

    QTest::newRow("author") << u"苏轼"_s << u"sushi"_s << true;
    QTest::newRow("author prefix") << u"苏轼"_s << u"sush"_s << true;
    QTest::newRow("inside a longer title") << u"水调歌头·明月几时有"_s << u"mingyue"_s << true;
    QTest::newRow("across a symbol") << u"歌·明"_s << u"geming"_s << false;
    QTest::newRow("character without readings") << u"一"_s << u"yi"_s << false;
    QTest::newRow("Latin in the text has no reading") << u"ab"_s << u"ab"_s << false;
    QTest::newRow("empty text") << QString() << u"a"_s << false;
}

void TestPinyinMatch::matches()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, expected);

    const std::optional<PinyinQuery> query = PinyinQuery::parse(typed);
    QVERIFY(query);
    QCOMPARE(query->matches(text, smallTable()), expected);
    // Stored text is GBK; it must match the same, the way one row does and
    // the way a search over a column does.
    QCOMPARE(query->matchesGbk(gbk::encode(text), smallTable()), expected);
    PinyinQuery::GbkMatcher matcher(*query, smallTable());
    QCOMPARE(matcher.matches(gbk::encode(text)), expected);
    QCOMPARE(!query->matchedRuns(text, smallTable()).empty(), expected);
}

void TestPinyinMatch::matchedRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("runs");

    QTest::newRow("two places") << u"清平乐·明月清"_s << u"qing"_s << QStringList{u"清"_s, u"清"_s};
    QTest::newRow("middle") << u"清平乐·明月清"_s << u"mingyue"_s << QStringList{u"明月"_s};
    QTest::newRow("whole") << u"清平乐"_s << u"qingpingle"_s << QStringList{u"清平乐"_s};
    QTest::newRow("overlapping matches merge") << u"清清清"_s << u"qingqing"_s << QStringList{u"清清清"_s};
    QTest::newRow("prefix") << u"苏轼"_s << u"su sh"_s << QStringList{u"苏轼"_s};
    QTest::newRow("none") << u"苏轼"_s << u"ming"_s << QStringList{};
}

void TestPinyinMatch::matchedRuns()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QStringList, runs);

    const std::optional<PinyinQuery> query = PinyinQuery::parse(typed);
    QVERIFY(query);
    QStringList found;
    for (const auto &[start, length] : query->matchedRuns(text, smallTable()))
        found << text.mid(start, length);
    QCOMPARE(found, runs);
}

void TestPinyinMatch::unihan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("expected");

    QTest::newRow("清平乐 yue") << u"清平乐"_s << u"qingpingyue"_s << true;
    QTest::newRow("清平乐 le") << u"清平乐"_s << u"qingpingle"_s << true;
    QTest::newRow("长相思") << u"长相思"_s << u"changxiangsi"_s << true;
    QTest::newRow("水调歌头 initials") << u"水调歌头"_s << u"sdgt"_s << true;
    QTest::newRow("水调歌头 mixed") << u"水调歌头"_s << u"shuidgt"_s << true;
    QTest::newRow("苏轼") << u"苏轼"_s << u"sushi"_s << true;
    QTest::newRow("菩萨蛮") << u"菩萨蛮"_s << u"pusa"_s << true;
    QTest::newRow("绿 lv") << u"绿"_s << u"lv"_s << true;
    QTest::newRow("绿 lü") << u"绿"_s << u"lǜ"_s << true;
    QTest::newRow("明月") << u"明月几时有"_s << u"mingyue"_s << true;
    QTest::newRow("wrong") << u"苏轼"_s << u"xyzzy"_s << false;
}

void TestPinyinMatch::unihan()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, expected);

    const std::optional<PinyinQuery> query = PinyinQuery::parse(typed);
    QVERIFY(query);
    QCOMPARE(query->matches(text), expected);
    QCOMPARE(query->matchesGbk(gbk::encode(text)), expected);
    PinyinQuery::GbkMatcher matcher(*query);
    QCOMPARE(matcher.matches(gbk::encode(text)), expected);
}

void TestPinyinMatch::longQueryMatchesNoShortText()
{
    // Every character takes one syllable at most, so ten thousand letters
    // cannot match a text of a thousand characters, even one whose every
    // character reads "a".
    const std::optional<PinyinQuery> query = PinyinQuery::parse(QString(10000, u'a'));
    QVERIFY(query);
    QVERIFY(!query->matches(QString(1000, u'阿')));
    QVERIFY(!query->matchesGbk(gbk::encode(QString(1000, u'阿'))));
    QVERIFY(query->matchedRuns(QString(1000, u'阿')).empty());
    const std::optional<PinyinQuery> shortQuery = PinyinQuery::parse(QString(10, u'a'));
    QVERIFY(shortQuery);
    QVERIFY(shortQuery->matches(QString(1000, u'阿')));
}

void TestPinyinMatch::columnMatcherAgreesWithOneRowMatching()
{
    // One matcher is kept over a whole column, so what it learnt from one
    // row must never change the answer for the next: many queries, each
    // over many texts, against the plain matching of one text at a time.
    const QString characters = u"清平乐长相思水调歌头苏轼女明月西安先一·a"_s;
    const QStringList pieces{u"qing"_s, u"q"_s,     u"ping2"_s, u"le"_s,    u"yue4"_s, u"chang"_s, u"ch"_s,
                             u"zh"_s,   u"xiang"_s, u"xian"_s,  u"xi'an"_s, u"si"_s,   u"shui"_s,  u"sh"_s,
                             u"d"_s,    u"ge"_s,    u"tou5"_s,  u"su"_s,    u"shi"_s,  u"nv"_s,    u"ru"_s,
                             u"ming"_s, u"yu"_s,    u"an"_s,    u"a"_s,     u" "_s,    u"x"_s};
    QRandomGenerator random(20261212);
    std::vector<QString> texts;
    for (int i = 0; i < 300; ++i) {
        QString text;
        const int length = random.bounded(12);
        for (int k = 0; k < length; ++k)
            text += characters.at(random.bounded(int(characters.size())));
        texts.push_back(text);
    }
    int matched = 0;
    for (int i = 0; i < 200; ++i) {
        QString typed;
        const int count = 1 + random.bounded(4);
        for (int k = 0; k < count; ++k)
            typed += pieces.at(random.bounded(int(pieces.size())));
        const std::optional<PinyinQuery> query = PinyinQuery::parse(typed);
        if (!query)
            continue;
        PinyinQuery::GbkMatcher matcher(*query, smallTable());
        for (const QString &text : texts) {
            const bool expected = query->matches(text, smallTable());
            matched += expected ? 1 : 0;
            if (matcher.matches(gbk::encode(text)) != expected)
                QFAIL(qPrintable(u"\"%1\" in \"%2\": expected %3"_s.arg(typed, text).arg(expected)));
        }
    }
    // The cases must include matches, or the comparison proves little.
    QVERIFY(matched > 100);

    // Past the matcher's limit of units it takes the general way.
    const QString seventy = QString(70, u'清');
    for (const int letters : {62, 63, 64, 65, 70}) {
        const std::optional<PinyinQuery> query = PinyinQuery::parse(QString(letters, u'q'));
        QVERIFY(query);
        PinyinQuery::GbkMatcher matcher(*query, smallTable());
        QVERIFY2(matcher.matches(gbk::encode(seventy)), qPrintable(QString::number(letters)));
        QVERIFY2(!matcher.matches(gbk::encode(seventy.left(letters - 1))), qPrintable(QString::number(letters)));
    }
}

namespace {

using Database = std::unique_ptr<sqlite3, int (*)(sqlite3 *)>;
using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

// A connection in memory with the function and rows of GBK text (one NULL).
Database databaseWithTexts(const QStringList &texts)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(":memory:", &raw);
    Database db(raw, sqlite3_close);
    collection::installReadingLike(db.get());
    sqlite3_exec(db.get(), "create table t(k integer primary key, x text)", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db.get(), "insert into t(x) values(?)", -1, &insert, nullptr);
    const Statement owner(insert, sqlite3_finalize);
    for (const QString &text : texts) {
        const QByteArray bytes = gbk::encode(text);
        if (text.isNull())
            sqlite3_bind_null(insert, 1);
        else
            sqlite3_bind_text(insert, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    return db;
}

// One column of results over every row: "1", "0", "null", or the error.
QStringList resultsOf(sqlite3_stmt *statement)
{
    QStringList results;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        results << (sqlite3_column_type(statement, 0) == SQLITE_NULL
                        ? u"null"_s
                        : QString::number(sqlite3_column_int(statement, 0)));
    }
    if (status != SQLITE_DONE)
        results << QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
    return results;
}

const QStringList kTexts{u"清平乐"_s, u"qingpingyue guide"_s, u"苏轼"_s, QString(), u"西安"_s};

} // namespace

void TestPinyinMatch::databaseFunction_data()
{
    QTest::addColumn<QByteArray>("query");    // normalized pinyin, bound as given
    QTest::addColumn<QString>("pattern");     // a null string: no third argument
    QTest::addColumn<QStringList>("results"); // per text of kTexts

    QTest::newRow("sound only") << "qingpingyue"_ba << QString()
                                << QStringList{u"1"_s, u"0"_s, u"0"_s, u"null"_s, u"0"_s};
    QTest::newRow("sound or the letters")
        << "qingpingyue"_ba << u"%qingpingyue%"_s << QStringList{u"1"_s, u"1"_s, u"0"_s, u"null"_s, u"0"_s};
    QTest::newRow("letters in other case")
        << "sushi"_ba << u"%GUIDE%"_s << QStringList{u"0"_s, u"1"_s, u"1"_s, u"null"_s, u"0"_s};
    QTest::newRow("separated syllables") << "xi'an"_ba << u"%xi'an%"_s
                                         << QStringList{u"0"_s, u"0"_s, u"0"_s, u"null"_s, u"1"_s};
    QTest::newRow("not pinyin: the pattern alone")
        << "x!"_ba << u"%guide%"_s << QStringList{u"0"_s, u"1"_s, u"0"_s, u"null"_s, u"0"_s};
    QTest::newRow("not pinyin, no pattern")
        << "x!"_ba << QString() << QStringList{u"0"_s, u"0"_s, u"0"_s, u"null"_s, u"0"_s};
}

void TestPinyinMatch::databaseFunction()
{
    QFETCH(QByteArray, query);
    QFETCH(QString, pattern);
    QFETCH(QStringList, results);

    const Database db = databaseWithTexts(kTexts);
    const char *sql = pattern.isNull() ? "select reading_like(x, ?) from t order by k"
                                       : "select reading_like(x, ?, ?) from t order by k";
    sqlite3_stmt *raw = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr), SQLITE_OK);
    const Statement statement(raw, sqlite3_finalize);
    sqlite3_bind_text(raw, 1, query.constData(), int(query.size()), SQLITE_TRANSIENT);
    const QByteArray patternBytes = gbk::encode(pattern);
    if (!pattern.isNull())
        sqlite3_bind_text(raw, 2, patternBytes.constData(), int(patternBytes.size()), SQLITE_TRANSIENT);
    QCOMPARE(resultsOf(raw), results);
}

void TestPinyinMatch::databaseFunctionFollowsItsArguments()
{
    // What the function keeps for a statement must follow new bindings, a
    // NULL pattern, and arguments that change from row to row.
    const Database db = databaseWithTexts(kTexts);
    sqlite3_stmt *raw = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.get(), "select reading_like(x, ?, ?) from t order by k", -1, &raw, nullptr),
             SQLITE_OK);
    const Statement statement(raw, sqlite3_finalize);
    const auto run = [raw](const char *query, const char *pattern) {
        sqlite3_reset(raw);
        sqlite3_bind_text(raw, 1, query, -1, SQLITE_TRANSIENT);
        if (pattern)
            sqlite3_bind_text(raw, 2, pattern, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(raw, 2);
        return resultsOf(raw);
    };
    QCOMPARE(run("qingpingyue", "%guide%"), (QStringList{u"1"_s, u"1"_s, u"0"_s, u"null"_s, u"0"_s}));
    QCOMPARE(run("qingpingyue", nullptr), (QStringList{u"1"_s, u"0"_s, u"0"_s, u"null"_s, u"0"_s}));
    QCOMPARE(run("sushi", "%guide%"), (QStringList{u"0"_s, u"1"_s, u"1"_s, u"null"_s, u"0"_s}));
    QCOMPARE(run("sushi", "%qing%"), (QStringList{u"0"_s, u"1"_s, u"1"_s, u"null"_s, u"0"_s}));
    QCOMPARE(run("sushi", "%nothing%"), (QStringList{u"0"_s, u"0"_s, u"1"_s, u"null"_s, u"0"_s}));

    // Query and pattern taken from each row.
    sqlite3_stmt *perRow = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.get(),
                                "select reading_like(x, q, p) from t join (select 1 as k, 'qing' as q, null as p"
                                " union all select 2, 'xyz', '%GUIDE' union all select 3, 'su', '%x%'"
                                " union all select 5, 'xian', null) using (k) order by k",
                                -1, &perRow, nullptr),
             SQLITE_OK);
    const Statement perRowOwner(perRow, sqlite3_finalize);
    QCOMPARE(resultsOf(perRow), (QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s}));

    // A pattern beyond the connection's limit is an error, as with LIKE.
    sqlite3_limit(db.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 8);
    QCOMPARE(run("qing", "%qingpingyue%").last(), u"LIKE or GLOB pattern too complex"_s);
}

QTEST_GUILESS_MAIN(TestPinyinMatch)
#include "tst_pinyin_match.moc"
