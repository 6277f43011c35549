// GBK conversion, byte lengths, trimming, the instructions file and the poem
// text the reading pane shows.
#include "base/gbk_text.h"
#include "app/instructions_file.h"
#include "reader/poem_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TextTest : public QObject
{
    Q_OBJECT
private slots:
    void trimRemovesOnlyCodesUpTo32_data();
    void trimRemovesOnlyCodesUpTo32();
    void gbkByteLength_data();
    void gbkByteLength();
    void gbkRoundTripKeepsEveryCharacter_data();
    void gbkRoundTripKeepsEveryCharacter();
    void malformedGbkDecodesToReplacementCharacters();
    void gbkCodesReadTheSameOnEveryRelease_data();
    void gbkCodesReadTheSameOnEveryRelease();
    void charLengthWalksWholeCharacters();
    void instructionsFileIsReadAsGbk();
    void missingInstructionsFileIsNotAnError();
    void composedPoem_data();
    void composedPoem();
};

void TextTest::trimRemovesOnlyCodesUpTo32_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << QStringLiteral("  李清照  ") << QStringLiteral("李清照");
    QTest::newRow("tabs and line breaks") << QStringLiteral("\t\r\n明月\r\n") << QStringLiteral("明月");
    QTest::newRow("control characters") << QStringLiteral("\x01\x1f"
                                                          "abc\x7f")
                                        << QStringLiteral("abc\x7f");
    QTest::newRow("ideographic space kept") << QStringLiteral("\u3000明月\u3000") << QStringLiteral("\u3000明月\u3000");
    QTest::newRow("inner blanks kept") << QStringLiteral(" a b ") << QStringLiteral("a b");
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no-break space kept") << QStringLiteral("\u00a0x\u00a0") << QStringLiteral("\u00a0x\u00a0");
}

void TextTest::trimRemovesOnlyCodesUpTo32()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(text::trimControls(input), expected);
    QCOMPARE(text::trimControls(QByteArrayView(gbk::encode(input))), QByteArrayView(gbk::encode(expected)));
}

void TextTest::gbkByteLength_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("one Chinese character") << QStringLiteral("月") << qsizetype(2);
    QTest::newRow("two Chinese characters") << QStringLiteral("明月") << qsizetype(4);
    QTest::newRow("four Latin letters") << QStringLiteral("abcd") << qsizetype(4);
    QTest::newRow("three Latin letters") << QStringLiteral("abc") << qsizetype(3);
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << qsizetype(2);
    // GBK has no such characters; it writes each as one '?'.
    QTest::newRow("emoji, outside GBK") << QStringLiteral("\U0001F600") << qsizetype(1);
    QTest::newRow("CJK extension B, outside GBK") << QStringLiteral("\U00020000") << qsizetype(1);
    QTest::newRow("outside GBK, then one Chinese character") << QStringLiteral("\U0001F600月") << qsizetype(3);
    QTest::newRow("two characters outside GBK") << QStringLiteral("\U00020000\U0002A6D6") << qsizetype(2);
    QTest::newRow("empty") << QString() << qsizetype(0);
}

void TextTest::gbkByteLength()
{
    QFETCH(QString, input);
    QFETCH(qsizetype, bytes);
    QCOMPARE(gbk::byteLength(input), bytes);
}

void TextTest::gbkRoundTripKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("simplified") << QStringLiteral("大江东去，浪淘尽，千古风流人物。");
    QTest::newRow("traditional") << QStringLiteral("夢魂尋遍。忽向尊前見。");
    QTest::newRow("tune alias dot") << QStringLiteral("念奴娇·赤壁怀古");
    QTest::newRow("rare CJK extension B") << QStringLiteral("\U00020000\U0002A6D6");
    QTest::newRow("emoji") << QStringLiteral("\U0001F338");
    QTest::newRow("mixed ASCII") << QStringLiteral("A|u1|\"B C\"");
}

void TextTest::gbkRoundTripKeepsEveryCharacter()
{
    QFETCH(QString, input);
    QCOMPARE(gbk::decode(gbk::encode(input)), input);
}

void TextTest::malformedGbkDecodesToReplacementCharacters()
{
    // A lead byte cut off at the end must not vanish.
    QCOMPARE(gbk::decode(QByteArray("\xD4\xC2\x81", 3)), QStringLiteral("月\uFFFD"));
    // 0x80 is no code of GB18030 (Windows' GBK reads it as the euro sign, as
    // does ICU 76); the euro sign is A2E3.
    QCOMPARE(gbk::decode(QByteArray("A\x80"
                                    "B")),
             QStringLiteral("A\uFFFDB"));
    QCOMPARE(gbk::encode(QStringLiteral("€")), QByteArray("\xA2\xE3"));
    QVERIFY(gbk::decode(QByteArray("\xFF"
                                   "A",
                                   2))
                .contains(QChar::ReplacementCharacter));
    QVERIFY(gbk::decode(QByteArray("\xFF"
                                   "A",
                                   2))
                .endsWith(QLatin1Char('A')));
}

// The codes where Qt 6.8's converter (ICU 76, GB18030-2022) reads otherwise
// than Qt 6.4's (ICU 72, 2005), found by decoding every code and encoding
// every character with both: each side of a code as the collection has
// always stored it, and back.
void TextTest::gbkCodesReadTheSameOnEveryRelease_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("A3A0, full-width space slot") << QByteArray("\xA3\xA0") << QStringLiteral("\uE5E5");
    QTest::newRow("A6D9, first vertical form") << QByteArray("\xA6\xD9") << QStringLiteral("\uE78D");
    QTest::newRow("A6F3, last vertical form") << QByteArray("\xA6\xF3") << QStringLiteral("\uE796");
    QTest::newRow("FE59, first component") << QByteArray("\xFE\x59") << QStringLiteral("\uE81E");
    QTest::newRow("FEA0, last component") << QByteArray("\xFE\xA0") << QStringLiteral("\uE864");
    QTest::newRow("U+FE10 in four bytes") << QByteArray("\x84\x31\x82\x36") << QStringLiteral("\uFE10");
    QTest::newRow("U+FE19 in four bytes") << QByteArray("\x84\x31\x83\x35") << QStringLiteral("\uFE19");
    QTest::newRow("U+9FB4 in four bytes") << QByteArray("\x82\x35\x90\x37") << QStringLiteral("\u9FB4");
    QTest::newRow("U+9FBB in four bytes") << QByteArray("\x82\x35\x91\x34") << QStringLiteral("\u9FBB");
    QTest::newRow("amid other text") << QByteArray("\xD4\xC2\xA6\xDA\x84\x31\x82\x38\xFE\x61"
                                                   "A")
                                     << QStringLiteral("月\uE78E\uFE12\uE826A");
}

void TextTest::gbkCodesReadTheSameOnEveryRelease()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(gbk::decode(bytes), text);
    QCOMPARE(gbk::encode(text), bytes);
}

void TextTest::charLengthWalksWholeCharacters()
{
    // 'a', a two-byte character, a four-byte GB18030 sequence, then a lone
    // lead byte at the end that must count as one byte.
    const QByteArray bytes = QByteArray("a") + gbk::encode(QStringLiteral("月"))
                             + gbk::encode(QStringLiteral("\U0001F600")) + QByteArray("\x81", 1);
    QCOMPARE(gbk::charLength(bytes, 0), 1);
    QCOMPARE(gbk::charLength(bytes, 1), 2);
    QCOMPARE(gbk::charLength(bytes, 3), 4);
    QCOMPARE(gbk::charLength(bytes, 7), 1);
    // A lead byte followed by a byte that cannot trail it is one byte.
    QCOMPARE(gbk::charLength(QByteArray("\x81\x20", 2), 0), 1);
}

void TextTest::instructionsFileIsReadAsGbk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(instructions::kFileName);
    const QString text = QStringLiteral("　　使用说明：点击列表中的一首词。\r\n第二行");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(text));
    file.close();
    QCOMPARE(instructions::load(path), std::optional<QString>(text));
}

void TextTest::missingInstructionsFileIsNotAnError()
{
    QTemporaryDir dir;
    QCOMPARE(instructions::load(dir.filePath(QStringLiteral("none.txt"))), std::nullopt);
}

void TextTest::composedPoem_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("\u3000\u3000");
    QTest::newRow("plain") << QStringLiteral("如梦令") << QStringLiteral("李清照") << QStringLiteral("昨夜雨疏风骤。")
                           << head + QStringLiteral("如梦令") + head
                                  + QStringLiteral("【作者】：李清照\r\n\r\n昨夜雨疏风骤。");
    QTest::newRow("quote entity everywhere")
        << QStringLiteral("&quot;题&quot;") << QStringLiteral("无名氏") << QStringLiteral("他说&quot;归&quot;。")
        << head + QStringLiteral("\"题\"") + head + QStringLiteral("【作者】：无名氏\r\n\r\n他说\"归\"。");
    QTest::newRow("trailing blank lines removed")
        << QStringLiteral("t") << QStringLiteral("a") << QStringLiteral("句。\r\n\r\n  \r\n")
        << head + QStringLiteral("t") + head + QStringLiteral("【作者】：a\r\n\r\n句。");
    QTest::newRow("leading blank lines of the body kept")
        << QStringLiteral("t") << QStringLiteral("a") << QStringLiteral("\r\n\r\n句。")
        << head + QStringLiteral("t") + head + QStringLiteral("【作者】：a\r\n\r\n\r\n\r\n句。");
    QTest::newRow("entity split across fields stays")
        << QStringLiteral("&quo") << QStringLiteral("t;") << QString()
        << head + QStringLiteral("&quo") + head + QStringLiteral("【作者】：t;");
}

void TextTest::composedPoem()
{
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QCOMPARE(reader::composePoemText(title, author, body), expected);
}

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
