// The readings the builder works out: polyphones read by their phrase, our
// overrides for verse, 一 and 不 before their neighbour, and one entry per
// character of the text, on the real phrase table; the segmentation and the
// tone rules on small tables of our own.

#include "tools/corpus.h"
#include "tools/reading_dictionary.h"
#include "tools/reading_overrides.h"
#include "tools/unihan_readings.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using builder::ReadingDictionary;

namespace {

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList split(const QString &readings)
{
    // "|" for a character without a reading, so that a row shows where it is.
    QStringList out = readings.split(u' ', Qt::SkipEmptyParts);
    for (QString &reading : out) {
        if (reading == u"|")
            reading.clear();
    }
    return out;
}

struct OverrideRow
{
    const char *name;
    QString text;
    QString readings;
};

// One row per override (reading_overrides.cpp), each in the verse it is for.
const OverrideRow kOverrideRows[] = {
    {"override 槛", QStringLiteral("雄风拂槛"), QStringLiteral("xióng fēng fú jiàn")},
    {"override 槛 leaves 门槛", QStringLiteral("门槛"), QStringLiteral("mén kǎn")},
    {"override 朝", QStringLiteral("朝云"), QStringLiteral("zhāo yún")},
    {"override 还 ending a clause", QStringLiteral("雁已还，人未南"), QStringLiteral("yàn yǐ huán | rén wèi nán")},
    {"override 还 leaves it inside a clause", QStringLiteral("还似"), QStringLiteral("hái sì")},
    {"override 朝朝", QStringLiteral("寂寞朝朝暮暮"), QStringLiteral("jì mò zhāo zhāo mù mù")},
    {"override 明朝", QStringLiteral("明朝又寒食"), QStringLiteral("míng zhāo yòu hán shí")},
    {"override 朝天", QStringLiteral("便好去朝天"), QStringLiteral("biàn hǎo qù cháo tiān")},
    {"override 阙", QStringLiteral("朝天阙"), QStringLiteral("cháo tiān què")},
    {"override 还家", QStringLiteral("何日还家"), QStringLiteral("hé rì huán jiā")},
    {"override 二更", QStringLiteral("二更"), QStringLiteral("èr gēng")},
    {"override 三更", QStringLiteral("夜已三更"), QStringLiteral("yè yǐ sān gēng")},
    {"override 四更", QStringLiteral("四更"), QStringLiteral("sì gēng")},
    {"override 两重", QStringLiteral("两重心字罗衣"), QStringLiteral("liǎng chóng xīn zì luó yī")},
    {"override 相觑", QStringLiteral("空相觑"), QStringLiteral("kōng xiāng qù")},
    {"override 应接", QStringLiteral("难应接"), QStringLiteral("nán yìng jiē")},
    {"override 徐行", QStringLiteral("吟啸且徐行"), QStringLiteral("yín xiào qiě xú xíng")},
    {"override 人行", QStringLiteral("未有人行"), QStringLiteral("wèi yǒu rén xíng")},
    {"override 教人", QStringLiteral("枉教人立尽"), QStringLiteral("wǎng jiào rén lì jìn")},
    {"override 应", QStringLiteral("应是良辰"), QStringLiteral("yīng shì liáng chén")},
    {"override 应 leaves 相应", QStringLiteral("远鸡相应"), QStringLiteral("yuǎn jī xiāng yìng")},
    {"override 应和", QStringLiteral("齐应和"), QStringLiteral("qí yìng hè")},
    {"override 悄", QStringLiteral("悄无人"), QStringLiteral("qiǎo wú rén")},
    {"override 悄 leaves 悄悄", QStringLiteral("悄悄至更阑"), QStringLiteral("qiāo qiāo zhì gēng lán")},
    {"override 莎", QStringLiteral("踏莎行"), QStringLiteral("tà suō xíng")},
    {"override 斗转", QStringLiteral("斗转城荒"), QStringLiteral("dǒu zhuǎn chéng huāng")},
    {"override 轧轧", QStringLiteral("轧轧开朱户"), QStringLiteral("yà yà kāi zhū hù")},
    {"override 调弦", QStringLiteral("懒调弦"), QStringLiteral("lǎn tiáo xián")},
    {"override 调琴", QStringLiteral("调琴思"), QStringLiteral("tiáo qín sī")},
};

} // namespace

class TestReadingDictionary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realTable_data();
    void realTable();
    void everyOverrideHasARow();
    void damagedTable();
    void segmentation_data();
    void segmentation();
    void mandarinFallback();

private:
    std::unique_ptr<ReadingDictionary> m_real;
};

void TestReadingDictionary::initTestCase()
{
    const QString folder = qEnvironmentVariable("VENNALI_PINYIN_DATA_DIR");
    if (folder.isEmpty())
        return;
    const QDir data(folder);
    const QByteArray complete = readAll(data.filePath("complete.json"));
    QVERIFY2(!complete.isEmpty(), qPrintable(data.filePath("complete.json") + " is missing: run the set-up"));
    m_real = std::make_unique<ReadingDictionary>(complete, readAll(data.filePath("traditional.json")),
                                                 builder::mandarinReadings(builder::readBzip2File(
                                                     qEnvironmentVariable("VENNALI_UNIHAN_READINGS"))),
                                                 QStringLiteral("complete.json"));
}

void TestReadingDictionary::realTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readings");

    // Polyphones read by the phrase they stand in.
    QTest::newRow("朝 in a dynasty's name") << "南朝旧事"
                                            << "nán cháo jiù shì";
    QTest::newRow("长 long") << "长江东去"
                             << "cháng jiāng dōng qù";
    QTest::newRow("长 to grow") << "生长"
                                << "shēng zhǎng";
    QTest::newRow("长 in a name, not in 首长") << "回首长安远"
                                               << "huí shǒu cháng ān yuǎn";
    QTest::newRow("长 long, not in 生长") << "浮生长恨欢娱少"
                                          << "fú shēng cháng hèn huān yú shǎo";
    QTest::newRow("重 again") << "重见桃根"
                              << "chóng jiàn táo gēn";
    QTest::newRow("重 heavy") << "轻重"
                              << "qīng zhòng";
    QTest::newRow("重重, layer on layer") << "更重重"
                                          << "gèng chóng chóng";
    QTest::newRow("为 to be") << "化为"
                              << "huà wéi";
    QTest::newRow("为 for") << "为人民"
                            << "wèi rén mín";
    QTest::newRow("行 rows") << "数行霜树"
                             << "shù háng shuāng shù";
    QTest::newRow("行 to go") << "行人"
                              << "xíng rén";
    QTest::newRow("还 in an idiom") << "欲说还休"
                                    << "yù shuō huán xiū";
    QTest::newRow("还 still") << "还是"
                              << "hái shì";
    QTest::newRow("乐 in a tune's name") << "清平乐"
                                         << "qīng píng yuè";
    QTest::newRow("更 the watches") << "更漏"
                                    << "gēng lòu";

    for (const OverrideRow &row : kOverrideRows)
        QTest::newRow(row.name) << row.text << row.readings;

    // 一 and 不 as the neighbour makes them, inside a word and alone.
    QTest::newRow("一 before a fourth tone") << "一片"
                                             << "yí piàn";
    QTest::newRow("一 before another tone") << "一尊还酹江月"
                                            << "yì zūn hái lèi jiāng yuè";
    QTest::newRow("一 ending a clause") << "万一"
                                        << "wàn yī";
    QTest::newRow("一 alone at a clause's end") << "得一，"
                                                << "dé yī |";
    QTest::newRow("不 before a fourth tone") << "不见"
                                             << "bú jiàn";
    QTest::newRow("不 before another tone") << "青山不语"
                                            << "qīng shān bù yǔ";

    // One entry per code point, empty where there is no reading.
    QTest::newRow("punctuation and line breaks") << "近清明。\r\n翠禽"
                                                 << "jìn qīng míng | | | cuì qín";
    QTest::newRow("Latin letters and a space") << "A 月"
                                               << "| | yuè";
    QTest::newRow("a character outside the BMP") << "𥱧翁"
                                                 << "qín wēng";
    QTest::newRow("one outside the BMP without a reading") << "𧣴翁"
                                                           << "| wēng";
    QTest::newRow("traditional characters") << "萬重"
                                            << "wàn chóng";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReadingDictionary::realTable()
{
    if (!m_real)
        QSKIP("no phrase table: configure with VENNALI_PINYIN_DIR (the Makefile's set-up does)");
    QFETCH(QString, text);
    QFETCH(QString, readings);
    const QStringList got = m_real->readingsOf(text);
    QCOMPARE(got.join(u' '), split(readings).join(u' '));
    QCOMPARE(got.size(), qsizetype(text.toUcs4().size()));
}

void TestReadingDictionary::everyOverrideHasARow()
{
    // An entry added without its row fails here.
    for (const builder::ReadingOverride &entry : builder::readingOverrides()) {
        bool found = false;
        for (const OverrideRow &row : kOverrideRows)
            found = found || (row.text.contains(entry.text) && QString::fromUtf8(row.name).contains(entry.text));
        QVERIFY2(found, qPrintable(entry.text + " has no row in kOverrideRows"));
    }
}

void TestReadingDictionary::damagedTable()
{
    const QString source = QStringLiteral("complete.json");
    for (const QByteArray &json : {QByteArray(), QByteArray("[1, 2]"), QByteArray("{\"一\": [\"yī\", 1e-7]}")}) {
        try {
            ReadingDictionary dictionary(json, {}, {}, source);
            QFAIL(qPrintable("accepted " + json));
        } catch (const builder::BuildError &error) {
            QVERIFY2(QString::fromStdString(error.what()).startsWith(source), error.what());
        }
    }
}

void TestReadingDictionary::segmentation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readings");

    // Readings made up so that each shows which word it came from.
    QTest::newRow("the likeliest words, not the longest first") << "甲乙丙"
                                                                << "ā b2 cì2";
    QTest::newRow("a longer word where it is likelier") << "甲乙丁"
                                                        << "ā1 b1 dí";
    QTest::newRow("a character only the fallback reads") << "戊"
                                                         << "e";
    QTest::newRow("a character nothing reads splits the clause") << "甲乙❀乙丙"
                                                                 << "ā1 b1 | b2 cì2";
    QTest::newRow("不 before a fourth tone") << "不丙"
                                             << "bú cì";
    QTest::newRow("不 before another tone") << "不甲"
                                            << "bù ā";
    QTest::newRow("不 ending a clause") << "甲不"
                                        << "ā bù";
    QTest::newRow("一 before a fourth tone") << "一丙"
                                             << "yí cì";
    QTest::newRow("一 before a second tone") << "一丁"
                                             << "yì dí";
    QTest::newRow("一 before a neutral tone") << "一乙"
                                              << "yī b";
    QTest::newRow("一 ending a clause") << "甲一。"
                                        << "ā yī |";
    QTest::newRow("一 inside a word keeps the word's reading") << "一不"
                                                               << "yāo bǔ";
}

void TestReadingDictionary::segmentation()
{
    QFETCH(QString, text);
    QFETCH(QString, readings);
    const ReadingDictionary dictionary = ReadingDictionary::fromWords(
        {
            {QStringLiteral("甲"), {QStringLiteral("ā"), 1e-8}},
            {QStringLiteral("乙"), {QStringLiteral("b"), 1e-8}},
            {QStringLiteral("丙"), {QStringLiteral("cì"), 1e-8}},
            {QStringLiteral("丁"), {QStringLiteral("dí"), 1e-8}},
            {QStringLiteral("甲乙"), {QStringLiteral("ā1 b1"), 1e-9}},
            {QStringLiteral("乙丙"), {QStringLiteral("b2 cì2"), 1e-8}},
            {QStringLiteral("一"), {QStringLiteral("yī"), 1e-7}},
            {QStringLiteral("一不"), {QStringLiteral("yāo bǔ"), 1e-7}},
        },
        {{U'戊', QStringLiteral("e")}, {U'不', QStringLiteral("bù")}});
    const QStringList got = dictionary.readingsOf(text);
    QCOMPARE(got.join(u' '), split(readings).join(u' '));
    QCOMPARE(got.size(), text.size());
}

void TestReadingDictionary::mandarinFallback()
{
    const QByteArray unihan = "# comment\n"
                              "U+4E00\tkMandarin\tyī\n"
                              "U+4E01\tkDefinition\tnail\n"
                              "U+4E07\tkMandarin\twàn mò\n"
                              "U+20000\tkMandarin\thē\n"
                              "U+XYZ\tkMandarin\tbad\n"
                              "U+4E08\tkMandarin\n";
    const QHash<char32_t, QString> readings = builder::mandarinReadings(unihan);
    QCOMPARE(readings.size(), 3);
    QCOMPARE(readings.value(U'一'), QStringLiteral("yī"));
    QCOMPARE(readings.value(U'万'), QStringLiteral("wàn"));
    QCOMPARE(readings.value(char32_t(0x20000)), QStringLiteral("hē"));
}

QTEST_GUILESS_MAIN(TestReadingDictionary)
#include "tst_reading_dictionary.moc"
