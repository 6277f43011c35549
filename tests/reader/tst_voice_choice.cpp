/*
 * Tests two functions by table: describeVoice, which makes a line of text from a voice's name,
 * locale and gender, and chooseVoice, which returns an index into a list of voices, or nothing.
 * Each slot ending in _data fills the rows that its namesake then runs one at a time. The choice
 * rows get their entries from two helpers. One puts the name through describeVoice, so those rows
 * also depend on its wording; the other sets the description by hand.
 */
#include "reader/voice_choice.h"

#include <QTest>

using reader::VoiceEntry;
using reader::VoiceGender;

// Lets the test table hold these types: addColumn and QFETCH pass the values by their registered
// meta-type.
Q_DECLARE_METATYPE(QList<VoiceEntry>)
Q_DECLARE_METATYPE(VoiceGender)

namespace {

// With both defaults the description is the bare name, so such an entry can be recognised by its
// name alone.
VoiceEntry voice(const QString &name, const QString &locale = QStringLiteral("C"),
                 VoiceGender gender = VoiceGender::Unknown)
{
    const QLocale loc(locale);
    return {name, loc, reader::describeVoice(name, loc, gender)};
}

// A voice whose engine-given description is taken as it is.
VoiceEntry described(const QString &description)
{
    // The C locale tells nothing about language, so only the text can get this entry chosen.
    return {description, QLocale::c(), description};
}

} // namespace

class VoiceChoiceTest : public QObject
{
    Q_OBJECT
private slots:
    void describesVoices_data();
    void describesVoices();
    void choosesVoice_data();
    void choosesVoice();
};

void VoiceChoiceTest::describesVoices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<VoiceGender>("gender");
    QTest::addColumn<QString>("description");

    // Language follows a dash, script and region share the brackets, and the gender comes last,
    // outside them.
    QTest::newRow("language, script, region and gender")
        << "Microsoft Lili"
        << "zh_CN" << VoiceGender::Female << "Microsoft Lili - Chinese (Simplified Han, China) Female";
    QTest::newRow("male") << "Brian"
                          << "en_GB" << VoiceGender::Male << "Brian - English (Latin, United Kingdom) Male";
    // Qt's name for the region follows its CLDR: "Hong Kong" in Qt 6.4, "Hong
    // Kong SAR China" in 6.8.
    QTest::newRow("gender unknown") << "Chinese (Cantonese)"
                                    << "yue_HK" << VoiceGender::Unknown
                                    << QStringLiteral("Chinese (Cantonese) - Cantonese (Traditional Han, %1)")
                                           .arg(QLocale::territoryToString(QLocale::HongKong));
    // Qt has no locale for speech-dispatcher's "cmn" and hands over "C".
    QTest::newRow("no language known") << "Chinese (Mandarin, latin as Pinyin)"
                                       << "C" << VoiceGender::Unknown << "Chinese (Mandarin, latin as Pinyin)";
    // Without a language the dash and the brackets go too, but the gender is still added to the
    // name.
    QTest::newRow("only gender known") << "Chinese"
                                       << "C" << VoiceGender::Female << "Chinese Female";
}

void VoiceChoiceTest::describesVoices()
{
    QFETCH(QString, name);
    QFETCH(QString, locale);
    QFETCH(VoiceGender, gender);
    QFETCH(QString, description);
    QCOMPARE(reader::describeVoice(name, QLocale(locale), gender), description);
}

void VoiceChoiceTest::choosesVoice_data()
{
    QTest::addColumn<QList<VoiceEntry>>("voices");
    QTest::addColumn<int>("chosen"); // -1: keep the default voice

    const VoiceEntry english = voice(QStringLiteral("English (Great Britain)"), QStringLiteral("en_GB"));
    const VoiceEntry german = voice(QStringLiteral("German"), QStringLiteral("de_DE"));
    const VoiceEntry cantonese = voice(QStringLiteral("Chinese (Cantonese)"), QStringLiteral("yue_HK"));
    const VoiceEntry mandarin = voice(QStringLiteral("Chinese (Mandarin, latin as Pinyin)"));
    const VoiceEntry hakka = voice(QStringLiteral("Hakka Chinese"));
    // Described with "Chinese" and "Female" apart, the script and region between them, so it does
    // not count as a "chinese female" voice.
    const VoiceEntry taiwan = voice(QStringLiteral("Hanhan"), QStringLiteral("zh_TW"), VoiceGender::Female);
    const VoiceEntry huihui = voice(QStringLiteral("Huihui"), QStringLiteral("zh_CN"));

    QTest::newRow("no voices") << QList<VoiceEntry>{} << -1;
    QTest::newRow("no Chinese voice") << QList<VoiceEntry>{english, german} << -1;
    // Case is ignored when a description is searched.
    QTest::newRow("key in capitals") << QList<VoiceEntry>{english, described(QStringLiteral("MICROSOFT LILI"))} << 1;
    QTest::newRow("chinese female anywhere in the description")
        << QList<VoiceEntry>{english, described(QStringLiteral("ScanSoft Chinese Female_Full_22kHz"))} << 1;
    // The whole list is searched for first-pass keys before any second-pass key is tried, so index
    // 1 beats index 0.
    QTest::newRow("first pass wins over an earlier second-pass voice")
        << QList<VoiceEntry>{described(QStringLiteral("Microsoft Simplified Chinese")),
                             described(QStringLiteral("VW Chinese Female"))}
        << 1;
    QTest::newRow("second pass wins over an earlier Mandarin voice")
        << QList<VoiceEntry>{mandarin, described(QStringLiteral("Microsoft Simplified Chinese"))} << 1;
    // Mandarin is taken from index 3, past Cantonese at 1 and Hakka at 2; its locale is C, so its
    // name has to identify it.
    QTest::newRow("Mandarin preferred to Cantonese listed first")
        << QList<VoiceEntry>{english, cantonese, hakka, mandarin} << 3;
    // The name does not say Mandarin, so zh_CN alone puts index 2 ahead of the two Chinese voices
    // before it.
    QTest::newRow("Mandarin by its zh_CN locale") << QList<VoiceEntry>{taiwan, cantonese, huihui} << 2;
    QTest::newRow("Mandarin preferred to a zh_TW voice") << QList<VoiceEntry>{taiwan, mandarin} << 1;
    // With no Mandarin voice, list order decides: index 1 is the first Chinese one.
    QTest::newRow("first Chinese voice without Mandarin") << QList<VoiceEntry>{english, taiwan, cantonese} << 1;
    QTest::newRow("Cantonese rather than the default") << QList<VoiceEntry>{english, cantonese} << 1;
    // The locale is C here, so the word in the name is all that marks the voice as Chinese.
    QTest::newRow("Chinese only by name") << QList<VoiceEntry>{german, hakka} << 1;
}

void VoiceChoiceTest::choosesVoice()
{
    QFETCH(QList<VoiceEntry>, voices);
    QFETCH(int, chosen);
    const std::optional<qsizetype> choice = reader::chooseVoice(voices);
    // An index cannot be negative, so -1 can stand for an empty choice in the comparison.
    QCOMPARE(choice.has_value() ? int(*choice) : -1, chosen);
}

QTEST_GUILESS_MAIN(VoiceChoiceTest)
#include "tst_voice_choice.moc"
