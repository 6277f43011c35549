// The patterns the builder counted from the collection (the run folder's
// songci.idb) against the standard form of published pattern books, position
// by position. The books mark a position 平, 仄 or 中 (either); a derived
// ○/●/⊙ agrees when it is the same. Each position where they differ is
// listed with the reason, so a change in the data or the rule shows here.

#include "base/gbk_text.h"
#include "collection/collection_file.h"
#include "prosody/tune_pattern_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

struct BookPattern
{
    const char *tune;
    const char *source;
    // Clauses separated by spaces, 平 仄 中 per position.
    const char *pattern;
    // The positions (1-based over the whole pattern) where the collection
    // differs, and why.
    QList<int> differing;
    const char *why;
};

const QList<BookPattern> kBooks{
    {"菩萨蛮",
     "《钦定词谱》菩萨蛮，正体（李白「平林漠漠烟如织」），双调四十四字；as reproduced at "
     "http://www.shouce365.com/ci/82124eb6_1000_979.html (格式一); page not verified",
     "中平中仄平平仄 中平中仄平平仄 中仄仄平平 中平中仄平 中平平仄仄 中仄中平仄 中仄仄平平 中平中仄平",
     {32},
     "32 (后段第二句第三字): the book allows either, after one poem of 温庭筠 (「钗上蝶双舞」, 蝶 仄); the "
     "Song poems use 平 there almost always (98.6% of 508 counted), so the collection is stricter"},
    {"浣溪沙",
     "《钦定词谱》浣溪沙，正体（韩偓「宿醉离愁慢髻鬟」），双调四十二字；as reproduced at "
     "http://m.huadumedia.com.cn/QueryCiTune.aspx?id=96; page not verified",
     "中仄中平中仄平 中平中仄仄平平 中平中仄仄平平 中仄中平平仄仄 中平中仄仄平平 中平中仄仄平平",
     {3, 5},
     "3 and 5 (首句第三、五字): the book allows either; the Song poems keep 平 at 3 (98.1% of 641 counted) and "
     "仄 at 5 (92.0% of 710): the collection is stricter"},
    {"鹧鸪天",
     "龙榆生《唐宋词格律》鹧鸪天，定格（晏几道「彩袖殷勤捧玉钟」）；as reproduced at "
     "https://zhongguowangshi.com.cn/doc-view-183118.html; page not verified",
     "中仄平平中仄平 中平中仄仄平平 中平中仄平平仄 中仄平平中仄平 平仄仄 仄平平 中平中仄仄平平 中平中仄平平仄 "
     "中仄平平中仄平",
     {5, 26, 53},
     "5, 26, 53 (the fifth character of the first, fourth and last clause, 「中仄平平中仄平」): the book lets the "
     "fifth character of these seven-character clauses vary, as in a regular poem's line; the Song poems use 仄 "
     "there (89.1%, 94.5%, 93.9% of about 600 counted): the collection is stricter"},
    {"水调歌头",
     "《钦定词谱》水调歌头，正体（毛滂「九金增宋重」），双调九十五字；as reproduced at "
     "http://wenxue360.com/archives/6848.html; page not verified",
     "中中中中仄 中仄仄平平 中平平仄 中中平仄仄平平 中仄中平中仄 中仄中平中仄 中仄仄平平 中中中平仄 中仄仄平平 "
     "中中中 中中仄 仄中平 中平中仄 中仄中仄仄平平 中仄中平中仄 中仄中平中仄 中仄仄平平 中仄中平仄 中仄仄平平",
     {2, 4, 13, 17, 40, 56, 63},
     "2, 4, 40, 56: the book allows either, the Song poems of this shape mostly keep one tone (仄 82.3%, 平 84.8%, "
     "仄 96.8%, 平 94.1%): stricter. 13 and 17, the 拗 seven-character clause 「中中平仄仄平平」 (its second "
     "and sixth characters): the book itself notes that poets (葛郯, 吕渭老, 刘过) wrote 平 where it has 仄 and "
     "the reverse; the collection counts 平 48.0% and 62.0%, so either. 63 (换头 third clause, first "
     "character): 仄 55.9%, either. The collection also holds 743 poems of the tune, only 228 of them in this "
     "book's shape (毛滂's, with the 4+7 clauses in the first stanza); its other shapes have patterns of their own"},
    {"念奴娇",
     "《钦定词谱》念奴娇，正体（苏轼「凭高眺远」），双调一百字；as quoted on a web page the search tool "
     "returned without its address; page not verified",
     "中平中仄 仄平中中仄 中平平仄 中仄中平平仄仄 中仄中平平仄 中仄平平 中平中仄 中仄平平仄 中平中仄 仄平平仄中仄 "
     "中仄中仄平平 中平中仄 中仄平平仄 中仄中平平仄仄 中仄中平平仄 中仄平平 中平中仄 中仄平平仄 中平平仄 仄平平仄平仄",
     {6, 7, 16, 46, 48, 60, 61, 67, 93, 97},
     "7, 16, 48, 60, 67: the book allows either, the Song poems of this shape keep one tone (平 91.5%, 84.7%, 97.3%, "
     "仄 82.8%, 平 82.9%): stricter. 6, 46, 61, 93, 97: the book asks one tone, the poems use the other in 20-34% "
     "(平 76.9%, 74.1%, 仄 80.0%, 平 66.0%, 70.9%), more than the rule's 80% allows: either. The shape (100 "
     "characters, second clause of five) is shared by several of the book's forms, 苏轼's 「大江东去」 among "
     "them, whose tones differ at some of these places; only 175 of the tune's 432 poems have it"},
};

QChar markOf(QChar book)
{
    if (book == u'平')
        return prosody::kLevelMark;
    if (book == u'仄')
        return prosody::kObliqueMark;
    return prosody::kEitherMark;
}

} // namespace

class TestPatternBooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithBook_data();
    void agreesWithBook();

private:
    // How the poems of the tune with this shape use the tones at a position
    // (1-based): "平 87% of 580", what the data says where the book differs.
    QString usageAt(const QString &tune, const prosody::PoemShape &shape, int position);

    std::optional<collection::SqliteConnection> m_connection;
    std::optional<prosody::ToneTable> m_table;
};

QString TestPatternBooks::usageAt(const QString &tune, const prosody::PoemShape &shape, int position)
{
    collection::SqliteStatement poems = m_connection->prepare("select nr from shi where sort = ?");
    poems.bind(1, gbk::encode(tune));
    int level = 0, oblique = 0, entering = 0, other = 0;
    while (poems.step()) {
        const prosody::PoemTones poem = prosody::poemTones(tune, gbk::decode(poems.columnView(0)), *m_table);
        if (!(poem.shape == shape))
            continue;
        switch (poem.tones.at(std::size_t(position - 1))) {
        case prosody::ToneClass::Level:
            ++level;
            break;
        case prosody::ToneClass::Oblique:
            ++oblique;
            break;
        case prosody::ToneClass::Entering:
            ++entering;
            break;
        default:
            ++other;
        }
    }
    const int counted = level + oblique + entering;
    return QStringLiteral("平 %1% 仄 %2% (入 %3) of %4 counted, %5 mixed or unknown")
        .arg(100.0 * level / counted, 0, 'f', 1)
        .arg(100.0 * (oblique + entering) / counted, 0, 'f', 1)
        .arg(entering)
        .arg(counted)
        .arg(other);
}

void TestPatternBooks::initTestCase()
{
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    QVERIFY2(QFileInfo::exists(database), qPrintable(database + QStringLiteral(" is missing: build 'database'")));
    m_connection.emplace(database, collection::kCollectionKey);
    QVERIFY(prosody::hasTunePatterns(*m_connection));
    QString error;
    m_table = prosody::ToneTable::load(prosody::defaultToneDictionaryPath(), &error);
    QVERIFY2(m_table, qPrintable(error));
}

void TestPatternBooks::agreesWithBook_data()
{
    QTest::addColumn<int>("book");
    for (int i = 0; i < kBooks.size(); ++i)
        QTest::newRow(kBooks.at(i).tune) << i;
}

void TestPatternBooks::agreesWithBook()
{
    QFETCH(int, book);
    const BookPattern &entry = kBooks.at(book);
    const QString tune = QString::fromUtf8(entry.tune);
    const QStringList clauses = QString::fromUtf8(entry.pattern).split(u' ');
    prosody::PoemShape shape;
    QString expected;
    for (const QString &clause : clauses) {
        shape.clauses.append(int(clause.size()));
        for (QChar c : clause)
            expected += markOf(c);
    }

    const std::vector<prosody::TuneShapePattern> shapes = prosody::readTuneShapes(*m_connection, tune);
    QVERIFY2(!shapes.empty(), qPrintable(tune + QStringLiteral(" has no pattern")));
    const auto derived = std::find_if(shapes.begin(), shapes.end(),
                                      [&](const prosody::TuneShapePattern &p) { return p.shape == shape; });
    QVERIFY2(derived != shapes.end(), qPrintable(QStringLiteral("%1: no pattern of the book's shape %2 (the "
                                                                "collection's most common: %3, %4 poems)")
                                                     .arg(tune, shape.key(), shapes.front().shape.key())
                                                     .arg(shapes.front().poems)));
    QList<int> differing;
    QStringList described;
    int contradictions = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (derived->pattern.at(i) != expected.at(i)) {
            // 平 against 仄: the two sources contradict each other, where ⊙
            // against either is one being stricter than the other.
            if (derived->pattern.at(i) != prosody::kEitherMark && expected.at(i) != prosody::kEitherMark)
                ++contradictions;
            differing.append(int(i + 1));
            described.append(QStringLiteral("%1 book %2 collection %3: %4")
                                 .arg(i + 1)
                                 .arg(expected.at(i))
                                 .arg(derived->pattern.at(i))
                                 .arg(usageAt(tune, shape, int(i + 1))));
        }
    }
    qInfo("%s: %lld of %lld positions agree with %s (%d poems of this shape, %d of the tune); differing:\n  %s",
          entry.tune, qlonglong(expected.size() - differing.size()), qlonglong(expected.size()), entry.source,
          derived->poems, derived->tunePoems, qPrintable(described.join(QStringLiteral("\n  "))));
    qInfo("%s: derived %s", entry.tune, qPrintable(derived->pattern));
    QCOMPARE(contradictions, 0);
    QCOMPARE(differing, entry.differing);
}

QTEST_GUILESS_MAIN(TestPatternBooks)
#include "tst_pattern_books.moc"
