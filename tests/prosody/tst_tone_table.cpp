// The Middle Chinese tones: the spelling rules, how weights settle a
// character with readings of different tones, the marks of a line, and a
// missing or damaged file.

#include "prosody/tone_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using prosody::Reading;
using prosody::Tone;
using prosody::ToneClass;
using prosody::ToneTable;

Q_DECLARE_METATYPE(ToneClass)
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(std::vector<Reading>)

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

char32_t first(const QString &text)
{
    return text.toUcs4().value(0);
}

} // namespace

class TestToneTable : public QObject
{
    Q_OBJECT

private slots:
    void spellingGivesTone_data();
    void spellingGivesTone();
    void weightsSettleClass_data();
    void weightsSettleClass();
    void knownCharacters_data();
    void knownCharacters();
    void tooltipNamesEveryReading();
    void marksOfText_data();
    void marksOfText();
    void lineChoosesTraditionalForm();
    void badFile_data();
    void badFile();
};

void TestToneTable::spellingGivesTone_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("-x rising") << "zjangx" << Tone::Rising;
    QTest::newRow("-h departing") << "khanh" << Tone::Departing;
    QTest::newRow("-d departing-only rhyme") << "sjed" << Tone::Departing;
    QTest::newRow("-p entering") << "zjip" << Tone::Entering;
    QTest::newRow("-t entering") << "qjit" << Tone::Entering;
    QTest::newRow("-k entering") << "tok" << Tone::Entering;
    QTest::newRow("-ng level") << "theng" << Tone::Level;
    QTest::newRow("vowel level") << "si" << Tone::Level;
    QTest::newRow("-n level") << "khan" << Tone::Level;
    QTest::newRow("empty") << "" << Tone::Level;
}

void TestToneTable::spellingGivesTone()
{
    QFETCH(QString, spelling);
    QFETCH(Tone, tone);
    QCOMPARE(prosody::toneOfSpelling(spelling), tone);
}

void TestToneTable::weightsSettleClass_data()
{
    QTest::addColumn<std::vector<Reading>>("readings");
    QTest::addColumn<ToneClass>("expected");
    const auto r = [](const char *s, int w = 100) {
        return Reading{QString::fromLatin1(s), prosody::toneOfSpelling(QString::fromLatin1(s)), w};
    };
    QTest::newRow("none") << std::vector<Reading>{} << ToneClass::Unknown;
    QTest::newRow("one level") << std::vector<Reading>{r("theng")} << ToneClass::Level;
    QTest::newRow("rising and departing are both oblique")
        << std::vector<Reading>{r("zjangh", 5), r("zjangx")} << ToneClass::Oblique;
    QTest::newRow("level 10% against departing")
        << std::vector<Reading>{r("khan", 10), r("khanh")} << ToneClass::Oblique;
    QTest::newRow("two unweighted tones") << std::vector<Reading>{r("si"), r("sih")} << ToneClass::Mixed;
    QTest::newRow("level 100 of 210") << std::vector<Reading>{r("dryung"), r("dryungh", 10), r("dryungx")}
                                      << ToneClass::Mixed;
    QTest::newRow("level 200 of 225") << std::vector<Reading>{r("ghang"), r("ghangh", 5), r("ghrang"), r("ghrangh", 20)}
                                      << ToneClass::Level;
    QTest::newRow("exactly 80% level") << std::vector<Reading>{r("ta", 80), r("tah", 20)} << ToneClass::Level;
    QTest::newRow("just under 80% level") << std::vector<Reading>{r("ta", 79), r("tah", 21)} << ToneClass::Mixed;
    QTest::newRow("entering dominates") << std::vector<Reading>{r("pet", 95), r("peh", 5)} << ToneClass::Entering;
    QTest::newRow("entering and departing, neither dominates")
        << std::vector<Reading>{r("ciah"), r("ciek")} << ToneClass::Oblique;
    QTest::newRow("a 0% reading weighs nothing") << std::vector<Reading>{r("qad"), r("qat", 0)} << ToneClass::Oblique;
    QTest::newRow("all 0%: each counts alike") << std::vector<Reading>{r("ta", 0), r("tah", 0)} << ToneClass::Mixed;
}

void TestToneTable::weightsSettleClass()
{
    QFETCH(std::vector<Reading>, readings);
    QFETCH(ToneClass, expected);
    QCOMPARE(prosody::settleClass(readings), expected);
}

void TestToneTable::knownCharacters_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<ToneClass>("expected");
    // Single readings.
    QTest::newRow("天 level") << "天" << ToneClass::Level;
    QTest::newRow("水 rising") << "水" << ToneClass::Oblique;
    QTest::newRow("去 rising and departing") << "去" << ToneClass::Oblique;
    QTest::newRow("月 entering") << "月" << ToneClass::Entering;
    // -d: the rhymes found only in the departing tone.
    QTest::newRow("世 sjed") << "世" << ToneClass::Oblique;
    QTest::newRow("太 thad") << "太" << ToneClass::Oblique;
    QTest::newRow("外 nguad") << "外" << ToneClass::Oblique;
    // Entering characters that Mandarin reads in its first or second tone.
    QTest::newRow("一 yī") << "一" << ToneClass::Entering;
    QTest::newRow("得 dé") << "得" << ToneClass::Entering;
    QTest::newRow("别 bié") << "别" << ToneClass::Entering;
    QTest::newRow("十 shí") << "十" << ToneClass::Entering;
    QTest::newRow("独 dú (獨)") << "独" << ToneClass::Entering;
    QTest::newRow("曲 qū") << "曲" << ToneClass::Entering;
    QTest::newRow("说 shuō (說)") << "说" << ToneClass::Entering;
    QTest::newRow("国 guó (國)") << "国" << ToneClass::Entering;
    QTest::newRow("识 shí (識)") << "识" << ToneClass::Entering;
    // Two tones.
    QTest::newRow("思 si, sih") << "思" << ToneClass::Mixed;
    QTest::newRow("重 three readings, none dominates") << "重" << ToneClass::Mixed;
    QTest::newRow("看 khan 10%, khanh") << "看" << ToneClass::Oblique;
    QTest::newRow("教 krau 5%, krauh") << "教" << ToneClass::Oblique;
    QTest::newRow("行 level readings 200 of 225") << "行" << ToneClass::Level;
    // The simplified form as a traditional character is another word: 听
    // "to laugh" is rising; 聽 "to listen" is looked up.
    QTest::newRow("听 read as 聽") << "听" << prosody::settleClass(*table().readingsOf(U'聽'));
    // No Middle Chinese reading: a character coined later, and non-Han.
    QTest::newRow("Latin") << "a" << ToneClass::Unknown;
    QTest::newRow("lost character □") << "□" << ToneClass::Unknown;
}

void TestToneTable::knownCharacters()
{
    QFETCH(QString, character);
    QFETCH(ToneClass, expected);
    QCOMPARE(table().lookup(first(character)).toneClass, expected);
}

void TestToneTable::tooltipNamesEveryReading()
{
    QCOMPARE(table().lookup(U'一').tooltip(), QStringLiteral("qjit 入声"));
    QCOMPARE(table().lookup(U'看').tooltip(), QStringLiteral("khan 平声 10%\nkhanh 去声"));
    QCOMPARE(table().lookup(U'世').tooltip(), QStringLiteral("sjed 去声"));
    QCOMPARE(table().lookup(U'a').tooltip(), QStringLiteral("无中古音"));
}

void TestToneTable::marksOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marks");
    QTest::newRow("a clause with its full stop") << "明月几时有。"
                                                 << "○◆●○●　";
    QTest::newRow("entering in Mandarin's level tones") << "一曲新词"
                                                        << "◆◆○○";
    QTest::newRow("mixed") << "思"
                           << "◐";
    QTest::newRow("lines keep their breaks") << "天，\r\n水"
                                             << "○　\r\n●";
    QTest::newRow("Latin and spaces") << "a b"
                                      << "　　　";
    QTest::newRow("lost character") << "□月"
                                    << "　◆";
    // One mark for a character beyond the BMP, so the marks still count the
    // characters.
    QTest::newRow("beyond the BMP") << QStringLiteral("𠀀天") << "　○";
    QTest::newRow("empty") << ""
                           << "";
}

void TestToneTable::marksOfText()
{
    QFETCH(QString, text);
    QFETCH(QString, marks);
    const QString got = prosody::toneMarks(text, table());
    QCOMPARE(got, marks);
    QCOMPARE(got.toUcs4().size(), text.toUcs4().size());
}

void TestToneTable::lineChoosesTraditionalForm()
{
    // 只 is 隻 (tsjek, entering) in 一只 and stays 只 (rising) in 只有: the
    // line's conversion chooses, not the character alone.
    QCOMPARE(prosody::toneMarks(QStringLiteral("一只"), table()), QStringLiteral("◆◆"));
    QCOMPARE(prosody::toneMarks(QStringLiteral("只有"), table()), QStringLiteral("●●"));
    // A conversion handed in: used where it is aligned with the text; of
    // another length, each character is looked up as it is written.
    const auto classes = [](const QString &traditional) {
        QList<ToneClass> result;
        for (const prosody::TonePosition &p : prosody::tonePositions(QStringLiteral("一只"), traditional, table()))
            result.append(p.toneClass);
        return result;
    };
    QCOMPARE(classes(QStringLiteral("一隻")), (QList<ToneClass>{ToneClass::Entering, ToneClass::Entering}));
    QCOMPARE(classes(QStringLiteral("一隻。")), (QList<ToneClass>{ToneClass::Entering, ToneClass::Oblique}));
}

void TestToneTable::badFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QFile real(prosody::defaultToneDictionaryPath());
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray whole = real.readAll();
    QTest::newRow("missing") << QByteArray() << "没有声调数据";
    QTest::newRow("empty") << QByteArray("") << "已损坏";
    QTest::newRow("cut short") << whole.left(whole.size() / 3) << "已损坏";
    QTest::newRow("no header") << whole.mid(whole.indexOf("\n...\n") + 5) << "已损坏";
    QTest::newRow("binary") << QByteArray(300000, '\x9c') << "已损坏";
    QByteArray scrambled = whole;
    for (qsizetype i = whole.indexOf("\n...\n") + 5; i < scrambled.size(); i += 7)
        if (scrambled[i] != '\n')
            scrambled[i] = 'Z';
    QTest::newRow("spellings garbled") << scrambled << "已损坏";
}

void TestToneTable::badFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zyenpheng.dict.yaml"));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString error;
    const std::optional<ToneTable> loaded = ToneTable::load(path, &error);
    QVERIFY(!loaded);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!error.contains(u'\n'));
}

QTEST_GUILESS_MAIN(TestToneTable)
#include "tst_tone_table.moc"
