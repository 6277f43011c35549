// A tune's pattern from its poems: shapes, the counting rule on made-up
// poems, judging a poem against the patterns, and the patterns stored in a
// collection and read back (also from one written before them).

#include "fixture_database.h"
#include "prosody/tune_pattern.h"
#include "prosody/tune_pattern_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using prosody::PoemJudgement;
using prosody::PoemShape;
using prosody::PoemTones;
using prosody::ToneClass;
using prosody::ToneTable;
using prosody::TuneShapePattern;

Q_DECLARE_METATYPE(PoemJudgement::Verdict)

namespace {

const ToneTable &table()
{
    static const std::optional<ToneTable> loaded = [] {
        QString error;
        std::optional<ToneTable> t = ToneTable::load(prosody::defaultToneDictionaryPath(), &error);
        if (!t)
            qFatal("%s", qPrintable(error));
        return t;
    }();
    return *loaded;
}

// Made-up tones, one letter a position: L level, O oblique, E entering, M
// mixed, U unknown.
std::vector<ToneClass> tones(const char *letters)
{
    std::vector<ToneClass> result;
    for (const char *c = letters; *c; ++c) {
        switch (*c) {
        case 'L':
            result.push_back(ToneClass::Level);
            break;
        case 'O':
            result.push_back(ToneClass::Oblique);
            break;
        case 'E':
            result.push_back(ToneClass::Entering);
            break;
        case 'M':
            result.push_back(ToneClass::Mixed);
            break;
        default:
            result.push_back(ToneClass::Unknown);
        }
    }
    return result;
}

void add(std::vector<PoemTones> &poems, const QString &tune, const QString &shape, const char *letters, int times)
{
    for (int i = 0; i < times; ++i)
        poems.push_back({tune, PoemShape::fromKey(shape), tones(letters)});
}

// A made-up tune of two five-character clauses, whose pattern the poems below
// are written in: 天天水水天，水水天天水 keeps it.
TuneShapePattern madeUpTune()
{
    return {QStringLiteral("测调"), PoemShape::fromKey(u"5,5"), QStringLiteral("○○●●○●●○○⊙"), 97, 97, 100};
}

} // namespace

class TestTunePattern : public QObject
{
    Q_OBJECT

private slots:
    void shapeOfBody_data();
    void shapeOfBody();
    void derivationRule();
    void derivationNeedsEnoughPoems();
    void judge_data();
    void judge();
    void patternMarksAlignWithBody();
    void storedAndReadBack();
    void olderCollectionHasNone();
};

void TestTunePattern::shapeOfBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shape");
    QTest::newRow("clauses") << "明月几时有？把酒问青天。"
                             << "5,5";
    QTest::newRow("paragraphs joined by CRLF") << "小山重叠金明灭，\r\n鬓云欲度香腮雪。"
                                               << "7,7";
    QTest::newRow("enumeration comma breaks too") << "念去去、千里烟波"
                                                  << "3,4";
    QTest::newRow("a lost character keeps its place") << "缺□一字。"
                                                      << "4";
    QTest::newRow("no closing punctuation") << "天水"
                                            << "2";
    QTest::newRow("punctuation only") << "，。"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("Latin breaks") << "天a水"
                                  << "1,1";
}

void TestTunePattern::shapeOfBody()
{
    QFETCH(QString, body);
    QFETCH(QString, shape);
    QCOMPARE(prosody::shapeOf(body).key(), shape);
    QCOMPARE(PoemShape::fromKey(shape), prosody::shapeOf(body));
}

void TestTunePattern::derivationRule()
{
    std::vector<PoemTones> poems;
    // Ten poems of one shape, position by position:
    //   1: all level                           -> ○
    //   2: 9 level, 1 oblique (90%)            -> ○
    //   3: 8 level, 2 oblique (80%, not more)  -> ⊙
    //   4: 9 entering, 1 oblique: both 仄       -> ●
    //   5: 9 mixed, 1 level: too few counted   -> ⊙
    //   6: 5 unknown, 4 oblique, 1 level (80% of the counted, not more) -> ⊙
    //   7: 5 unknown, 5 oblique: half counted  -> ●
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLEMUU", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLOEMOU", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLOEMOU", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLEMOU", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLOMOU", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLELUO", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLEMUO", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLEMUO", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LLLEMUO", 1);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "LOLEMUO", 1);
    // Another shape of the same length (other breaks) and one of another
    // length: too few for a pattern, but counted in the tune's poems.
    add(poems, QStringLiteral("甲"), QStringLiteral("4,3"), "LLLLLLL", 3);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,3"), "LLLLLL", 2);
    // Left out: no tune, no positions, tones that do not fit the shape.
    add(poems, QString(), QStringLiteral("3,4"), "OOOOOOO", 20);
    add(poems, QStringLiteral("甲"), QString(), "", 5);
    add(poems, QStringLiteral("甲"), QStringLiteral("3,4"), "OOO", 20);

    const std::vector<TuneShapePattern> patterns = prosody::derivePatterns(poems);
    QCOMPARE(patterns.size(), std::size_t(1));
    const TuneShapePattern &p = patterns.front();
    QCOMPARE(p.tune, QStringLiteral("甲"));
    QCOMPARE(p.shape.key(), QStringLiteral("3,4"));
    QCOMPARE(p.pattern, QStringLiteral("○○⊙●⊙⊙●"));
    QCOMPARE(p.poems, 10);
    QCOMPARE(p.lengthPoems, 13);
    QCOMPARE(p.tunePoems, 15);

    // The order of the poems does not matter.
    std::reverse(poems.begin(), poems.end());
    QCOMPARE(prosody::derivePatterns(poems), patterns);
}

void TestTunePattern::derivationNeedsEnoughPoems()
{
    std::vector<PoemTones> poems;
    add(poems, QStringLiteral("乙"), QStringLiteral("2"), "LO", prosody::kLeastPoems - 1);
    add(poems, QStringLiteral("丙"), QStringLiteral("2"), "OL", prosody::kLeastPoems);
    add(poems, QStringLiteral("丙"), QStringLiteral("1,1"), "LL", prosody::kLeastPoems + 1);
    const std::vector<TuneShapePattern> patterns = prosody::derivePatterns(poems);
    QCOMPARE(patterns.size(), std::size_t(2));
    // Most poems first within a tune.
    QCOMPARE(patterns[0].shape.key(), QStringLiteral("1,1"));
    QCOMPARE(patterns[0].pattern, QStringLiteral("○○"));
    QCOMPARE(patterns[1].pattern, QStringLiteral("●○"));
    QCOMPARE(patterns[1].lengthPoems, 2 * prosody::kLeastPoems + 1);
    QVERIFY(prosody::derivePatterns({}).empty());
}

void TestTunePattern::judge_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("tune");
    QTest::addColumn<PoemJudgement::Verdict>("verdict");
    QTest::addColumn<QString>("summary");
    using V = PoemJudgement::Verdict;
    QTest::newRow("keeps all") << "天天水水天，水水天天水。"
                               << "测调" << V::Judged << "合律 10/10";
    QTest::newRow("either position takes both") << "天天水水天，水水天天天。"
                                                << "测调" << V::Judged << "合律 10/10";
    // 一 and 月 are entering: 仄 where ○ is asked, though Mandarin reads 一
    // in its first tone.
    QTest::newRow("departs") << "天一水水天，水水天月水。"
                             << "测调" << V::Judged << "合律 8/10；第1句第2字当平，第2句第4字当平";
    QTest::newRow("mixed characters are kept") << "天思水水天，水水天天水。"
                                               << "测调" << V::Judged << "合律 10/10";
    QTest::newRow("many departures are shortened")
        << "水水天天水，天天水水水。"
        << "测调" << V::Judged
        << "合律 1/10；第1句第1字当平，第1句第2字当平，第1句第3字当仄，第1句第4字当仄，第1句第5字当平，"
           "第2句第1字当仄等9处";
    QTest::newRow("other clause breaks, same length")
        << "天天水水天水，水天天水。"
        << "测调" << V::OtherBreaks << "断句与测调常见体式不同，按10字体比对：合律 10/10";
    QTest::newRow("a character lost") << "天天水水天，水水天天。"
                                      << "测调" << V::UnusualLength << "测调多为10字（占97%），此首9字";
    QTest::newRow("a tune without pattern") << "天天水水天，水水天天水。"
                                            << "浣溪沙" << V::NoPattern << "浣溪沙尚无格律：同一体式的词不足10首";
    QTest::newRow("no tune") << "天天水水天，水水天天水。"
                             << "" << V::NoText << "未标词调，无从比对格律";
    QTest::newRow("empty body") << ""
                                << "测调" << V::NoText << "无字可比";
    QTest::newRow("no Han text") << "abc, def."
                                 << "测调" << V::NoText << "无字可比";
}

void TestTunePattern::judge()
{
    QFETCH(QString, body);
    QFETCH(QString, tune);
    QFETCH(PoemJudgement::Verdict, verdict);
    QFETCH(QString, summary);
    using V = PoemJudgement::Verdict;
    // A stored pattern that does not fit its shape is ignored.
    const std::vector<TuneShapePattern> shapes{madeUpTune(),
                                               {QStringLiteral("测调"), PoemShape::fromKey(u"4,5"),
                                                QStringLiteral("○○"), 50, 50, 100}};
    const PoemJudgement judgement = prosody::judgePoem(body, tune, shapes, table());
    QCOMPARE(judgement.verdict, verdict);
    QCOMPARE(judgement.summary, summary);
    QCOMPARE(judgement.kept + int(judgement.departures.size()), judgement.positions);
    const bool judged = verdict == V::Judged || verdict == V::OtherBreaks;
    QCOMPARE(judgement.positions > 0, judged);
    QCOMPARE(judgement.patternMarks.isEmpty(), !judged);
    // The poem's own marks whatever the verdict.
    QCOMPARE(judgement.toneMarks, prosody::toneMarks(body, table()));
}

void TestTunePattern::patternMarksAlignWithBody()
{
    const QString body = QStringLiteral("天一水水天，\r\n水水天月水。");
    const PoemJudgement judgement = prosody::judgePoem(body, QStringLiteral("测调"), {madeUpTune()}, table());
    QCOMPARE(judgement.patternMarks, QStringLiteral("○○●●○　\r\n●●○○⊙　"));
    QCOMPARE(judgement.patternMarks.size(), body.size());
    QCOMPARE(judgement.departures.size(), std::size_t(2));
    QCOMPARE(body.at(judgement.departures[0].offset), QChar(u'一'));
    QCOMPARE(body.at(judgement.departures[1].offset), QChar(u'月'));
    // Not judged: no marks.
    QVERIFY(prosody::judgePoem(body, QStringLiteral("无调"), {madeUpTune()}, table()).patternMarks.isEmpty());
}

void TestTunePattern::storedAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("songci.idb"));
    fixture::writeDatabase(path, {{QStringLiteral("测调·一"), QStringLiteral("某"), QStringLiteral("天。"),
                                   QStringLiteral("测调")}});
    fixture::runStatements(
        path, {QString::fromLatin1(prosody::kTunePatternTable),
               QStringLiteral("insert into tune_pattern values ('测调', '5,5', 10, '○○●●○●●○○⊙', 97, 97, 100)"),
               QStringLiteral("insert into tune_pattern values ('测调', '3,4', 7, '○○○○○○○', 12, 12, 100)"),
               // Damaged rows: a pattern shorter than its shape, a mark
               // that is none of the three, a shape that is no shape.
               QStringLiteral("insert into tune_pattern values ('测调', '2,2', 4, '○○', 40, 40, 100)"),
               QStringLiteral("insert into tune_pattern values ('测调', '1,1', 2, '○x', 30, 30, 100)"),
               QStringLiteral("insert into tune_pattern values ('测调', 'a,b', 2, '○○', 20, 20, 100)"),
               QStringLiteral("insert into tune_pattern values ('别调', '2', 2, '○●', 11, 11, 11)")});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY(prosody::hasTunePatterns(connection));
    const std::vector<TuneShapePattern> shapes = prosody::readTuneShapes(connection, QStringLiteral("测调"));
    QCOMPARE(shapes.size(), std::size_t(2));
    QCOMPARE(shapes[0], madeUpTune());
    QCOMPARE(shapes[1].shape.key(), QStringLiteral("3,4"));
    QVERIFY(prosody::readTuneShapes(connection, QStringLiteral("浣溪沙")).empty());
    QVERIFY(prosody::readTuneShapes(connection, QString()).empty());
}

void TestTunePattern::olderCollectionHasNone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("songci.idb"));
    fixture::writeDatabase(path, {{QStringLiteral("测调·一"), QStringLiteral("某"), QStringLiteral("天。"),
                                   QStringLiteral("测调")}});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY(!prosody::hasTunePatterns(connection));
    QVERIFY(prosody::readTuneShapes(connection, QStringLiteral("测调")).empty());
    // An empty table: a collection without any tune of enough poems.
    fixture::runStatements(path, {QString::fromLatin1(prosody::kTunePatternTable)});
    const collection::SqliteConnection again(path, fixture::kKey);
    QVERIFY(!prosody::hasTunePatterns(again));
}

QTEST_GUILESS_MAIN(TestTunePattern)
#include "tst_tune_pattern.moc"
