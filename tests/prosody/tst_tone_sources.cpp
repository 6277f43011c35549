// The tones read from rime-data-zyenpheng against an independent source:
// Unihan's kTang, the Tang reading of 3,811 characters (Debian's
// unicode-data, Unihan_Readings.txt). kTang writes the rising tone with a
// caron (ǎ), the departing with a grave accent (à), the entering with a final
// -p/-t/-k, and leaves the level tone unmarked.
//
// Both files' own characters are compared (traditional, no conversion), each
// with all its readings: on 平/仄 where both give readings of one class only,
// and on whether a character has an entering-tone reading at all. Every
// disagreement is listed below with its reason; a new one fails the test.

#include "prosody/tone_table.h"
#include "tools/unihan_readings.h"

#include <QMap>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <optional>

using prosody::Tone;

Q_DECLARE_METATYPE(Tone)

namespace {

Tone tangTone(const QString &reading)
{
    const QString decomposed = reading.normalized(QString::NormalizationForm_D);
    QString letters;
    for (QChar c : decomposed)
        if (c.isLetter())
            letters += c;
    if (letters.endsWith(u'p') || letters.endsWith(u't') || letters.endsWith(u'k'))
        return Tone::Entering;
    if (decomposed.contains(QChar(0x030C)))
        return Tone::Rising;
    if (decomposed.contains(QChar(0x0300)))
        return Tone::Departing;
    return Tone::Level;
}

// 'P' all readings level, 'Z' all oblique (entering included), 0 both.
char singleClass(const QList<Tone> &tones)
{
    const bool level = tones.contains(Tone::Level);
    const bool oblique = tones.size() > tones.count(Tone::Level);
    return level && oblique ? 0 : (level ? 'P' : 'Z');
}

QString sorted(QSet<char32_t> characters)
{
    QList<char32_t> list(characters.begin(), characters.end());
    std::sort(list.begin(), list.end());
    return QString::fromUcs4(list.constData(), list.size());
}

QSet<char32_t> setOf(const QString &text)
{
    QSet<char32_t> result;
    for (uint c : text.toUcs4())
        result.insert(char32_t(c));
    return result;
}

// Level in kTang, only oblique readings in zyenpheng, and the other way
// round. kTang gives the reading a character has in Tang poetry (Stimson's
// T'ang Poetic Vocabulary); zyenpheng gives the Guangyun readings filed under
// that character form. For most of these the Guangyun files the level reading
// under another form or leaves it out of this one (間 has only krenh 99% here,
// its level reading kren being filed under 閒; 愿 ngyanh against 願's level
// reading in kTang; 挂 krueh against kTang's guɛi), and some kTang values
// carry an accent the rhyme books do not (謨 mò and 詼 kuə̀i are level
// characters of the 模 and 灰 rhymes; 枚 miɛ̌u). The data says what it says;
// the program shows zyenpheng's reading in the tooltip.
const QString kTangLevelDataOblique = QStringLiteral("㫃么侃債娉幷愿挂暈杆款滾澌瘴磊篚蕙蜃負赴鐙間頣驟");
const QString kTangObliqueDataLevel = QStringLiteral("䆽恍撐枚桁歛祗詼謨麽");

// zyenpheng lists an entering reading kTang does not give. Rare readings,
// weighted 20% or less in the file (害 ghat 1%, 閉 pet 5%, 比 bjit 5%):
const QString kDataRareEntering = QStringLiteral("害弔掉數暴比泛浩準透郜閉靄");
// A second word written with the same character, with its own entering
// reading, besides the one kTang gives (告 kuuk as in 告朔, 蓋 ghap for 盍,
// 借 ciek, 惹 njak, 藉 ziek as in 狼藉):
const QString kDataOtherWordEntering
    = QStringLiteral("么仆借值債冒厭告呎唳啞媕寥尉帥怕惹愬懊拽斟柚植瑁眊糲綴繆耨臼茍蓋薔薜薿藉複較鄜鎩霓麝");
// kTang gives an entering reading zyenpheng lacks: 沬 mɑt is the reading of
// 沫, a different character it is often confused with; 貌 mak is 邈's; 蟪
// huek against the Guangyun's ghueh (去).
const QString kTangEnteringDataNot = QStringLiteral("沬蟪貌");

} // namespace

class TestToneSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void spellingRulesAgreeWithTang_data();
    void spellingRulesAgreeWithTang();
    void levelAndOblique();
    void entering();

private:
    std::optional<prosody::ToneTable> m_table;
    // kTang's tones of every character the dictionary also has.
    QMap<char32_t, QList<Tone>> m_tang;
};

void TestToneSources::initTestCase()
{
    QString error;
    m_table = prosody::ToneTable::load(prosody::defaultToneDictionaryPath(), &error);
    QVERIFY2(m_table, qPrintable(error));
    const QString unihan = qEnvironmentVariable("VENNALI_UNIHAN_READINGS");
    QVERIFY2(!unihan.isEmpty(), "VENNALI_UNIHAN_READINGS is not set");
    const QByteArray text = builder::readBzip2File(unihan);
    int tangCharacters = 0;
    for (QByteArrayView line : text.split('\n')) {
        const QList<QByteArray> fields = line.toByteArray().split('\t');
        if (fields.size() != 3 || fields.at(1) != "kTang" || !fields.at(0).startsWith("U+"))
            continue;
        ++tangCharacters;
        bool ok = false;
        const char32_t c = char32_t(fields.at(0).mid(2).toUInt(&ok, 16));
        QVERIFY(ok);
        if (!m_table->readingsOf(c))
            continue;
        QList<Tone> tones;
        for (const QString &reading : QString::fromUtf8(fields.at(2)).split(u' ', Qt::SkipEmptyParts))
            tones.append(tangTone(reading.mid(reading.startsWith(u'*') ? 1 : 0)));
        m_tang.insert(c, tones);
    }
    qInfo("kTang: %d characters, %lld also in zyenpheng", tangCharacters, qlonglong(m_tang.size()));
    QVERIFY(tangCharacters > 3800);
    QVERIFY(m_tang.size() > 3700);
}

void TestToneSources::spellingRulesAgreeWithTang_data()
{
    // Characters with one reading in each source, by how the zyenpheng
    // spelling ends: kTang's tone agrees with the rule for nearly all.
    QTest::addColumn<QString>("endings");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("-x rising") << "x" << Tone::Rising;
    QTest::newRow("-h departing") << "h" << Tone::Departing;
    QTest::newRow("-d departing, not level") << "d" << Tone::Departing;
    QTest::newRow("-p -t -k entering") << "ptk" << Tone::Entering;
    // Every other ending the file has: a vowel or y, -ng, -n, -m.
    QTest::newRow("other endings level") << "aeiouygnm" << Tone::Level;
}

void TestToneSources::spellingRulesAgreeWithTang()
{
    QFETCH(QString, endings);
    QFETCH(Tone, tone);
    int agree = 0, all = 0;
    for (auto it = m_tang.cbegin(); it != m_tang.cend(); ++it) {
        const std::vector<prosody::Reading> &readings = *m_table->readingsOf(it.key());
        if (readings.size() != 1 || QSet<Tone>(it->begin(), it->end()).size() != 1)
            continue;
        if (!endings.contains(readings.front().spelling.back()))
            continue;
        ++all;
        agree += it->front() == tone ? 1 : 0;
    }
    qInfo("%s: kTang agrees on %d of %d (%.1f%%)", qPrintable(endings), agree, all, 100.0 * agree / all);
    QVERIFY(all >= 40);
    QVERIFY(agree >= 0.95 * all);
}

void TestToneSources::levelAndOblique()
{
    QSet<char32_t> tangLevel, tangOblique;
    int agree = 0, compared = 0;
    for (auto it = m_tang.cbegin(); it != m_tang.cend(); ++it) {
        QList<Tone> data;
        for (const prosody::Reading &reading : *m_table->readingsOf(it.key()))
            data.append(reading.tone);
        const char tang = singleClass(*it), ours = singleClass(data);
        if (!tang || !ours)
            continue;
        ++compared;
        if (tang == ours)
            ++agree;
        else
            (tang == 'P' ? tangLevel : tangOblique).insert(it.key());
    }
    const double share = 100.0 * agree / compared;
    qInfo("平/仄: agree on %d of %d characters with a single class in both (%.2f%%)", agree, compared, share);
    QVERIFY(compared > 3200);
    QVERIFY2(share >= 98.5, qPrintable(QString::number(share)));
    QCOMPARE(sorted(tangLevel), sorted(setOf(kTangLevelDataOblique)));
    QCOMPARE(sorted(tangOblique), sorted(setOf(kTangObliqueDataLevel)));
}

void TestToneSources::entering()
{
    QSet<char32_t> rare, otherWord, tangOnly;
    int agree = 0;
    for (auto it = m_tang.cbegin(); it != m_tang.cend(); ++it) {
        int enteringWeight = -1;
        for (const prosody::Reading &reading : *m_table->readingsOf(it.key()))
            if (reading.tone == Tone::Entering)
                enteringWeight = std::max(enteringWeight, reading.weight);
        const bool tang = it->contains(Tone::Entering), ours = enteringWeight >= 0;
        if (tang == ours)
            ++agree;
        else if (tang)
            tangOnly.insert(it.key());
        else
            (enteringWeight <= 20 ? rare : otherWord).insert(it.key());
    }
    const double share = 100.0 * agree / m_tang.size();
    qInfo("入声: agree on whether there is an entering reading for %d of %lld characters (%.2f%%)", agree,
          qlonglong(m_tang.size()), share);
    QVERIFY2(share >= 98.0, qPrintable(QString::number(share)));
    QCOMPARE(sorted(rare), sorted(setOf(kDataRareEntering)));
    QCOMPARE(sorted(otherWord), sorted(setOf(kDataOtherWordEntering)));
    QCOMPARE(sorted(tangOnly), sorted(setOf(kTangEnteringDataNot)));
}

QTEST_GUILESS_MAIN(TestToneSources)
#include "tst_tone_sources.moc"
