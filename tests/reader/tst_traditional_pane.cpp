// The reading pane shown in traditional characters. The poem is coloured on
// its simplified text; converted in place, the red is on the same characters,
// now traditional, and every character keeps the format it had.

#include "collection/traditional_text.h"
#include "pane_colours.h"
#include "reader/poem_text.h"
#include "reader/term_highlighter.h"
#include "reader/traditional_pane.h"

#include <QMap>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The format of every character of the document, by position.
QMap<int, QTextCharFormat> characterFormats(const QTextDocument &document)
{
    QMap<int, QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (int i = 0; i < fragment.length(); ++i)
                formats.insert(fragment.position() + i, fragment.charFormat());
        }
    }
    return formats;
}

} // namespace

class TraditionalPaneTest : public QObject
{
    Q_OBJECT
private slots:
    void redStaysOnTheConvertedTerm_data();
    void redStaysOnTheConvertedTerm();
    void documentWithoutAPane();
};

void TraditionalPaneTest::redStaysOnTheConvertedTerm_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("red");

    const QString body = u"明月几时有？把酒问青天。\r\n不知天上宫阙，今夕是何年。"_s;
    QTest::newRow("author") << body << QStringList{u"苏轼"_s} << QStringList{u"蘇軾"_s};
    QTest::newRow("term the conversion leaves alone")
        << body << QStringList{u"明月"_s} << QStringList{u"明月"_s, u"明月"_s};
    QTest::newRow("several terms, in the order shown") << body << QStringList{u"明月"_s, u"苏轼"_s, u"宫阙"_s}
                                                       << QStringList{u"明月"_s, u"蘇軾"_s, u"明月"_s, u"宮闕"_s};
    // The line is converted whole, so the coloured 发 is the 髮 of 白发,
    // not the 發 it would be alone.
    QTest::newRow("one character of a phrase")
        << u"白发三千丈，缘愁似个长。"_s << QStringList{u"发"_s} << QStringList{u"髮"_s};
    // 𫖮 becomes a character one unit shorter, so it stays; the term after
    // it is still red on its own characters.
    QTest::newRow("line whose conversion changes length")
        << u"王\U0002B5AE白发后来。\n后来"_s << QStringList{u"后来"_s} << QStringList{u"後來"_s, u"後來"_s};
    QTest::newRow("nothing coloured") << body << QStringList{} << QStringList{};
}

void TraditionalPaneTest::redStaysOnTheConvertedTerm()
{
    QFETCH(QString, body);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, red);
    QVERIFY(collection::traditionalConversionAvailable());

    // The pane as the program fills it: the poem's text, then each term
    // coloured by the highlighter, which leaves the last one selected.
    QTextEdit pane;
    pane.setReadOnly(true);
    pane.setPlainText(reader::composePoemText(u"水调歌头·明月几时有"_s, u"苏轼"_s, body));
    for (const QString &term : terms)
        reader::replaceAndColour(pane, term, term);
    QTextDocument &document = *pane.document();
    const QString simplified = document.toPlainText();
    const QMap<int, QTextCharFormat> formats = characterFormats(document);
    const int anchor = pane.textCursor().anchor();
    const int position = pane.textCursor().position();

    reader::showPaneInTraditional(pane);

    QCOMPARE(document.toPlainText(), collection::toTraditionalAligned(simplified));
    QCOMPARE(support::redTexts(document), red);
    QVERIFY(characterFormats(document) == formats);
    QCOMPARE(pane.textCursor().anchor(), anchor);
    QCOMPARE(pane.textCursor().position(), position);

    // The conversion is one step to undo, back to the coloured simplified text.
    if (document.toPlainText() != simplified) {
        document.undo();
        QCOMPARE(document.toPlainText(), simplified);
        QVERIFY(characterFormats(document) == formats);
    }
}

void TraditionalPaneTest::documentWithoutAPane()
{
    // Formats of every kind are kept, not only colours; a document the
    // conversion leaves alone gets no undo step.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat large;
    large.setFontPointSize(20);
    cursor.insertText(u"东风"_s, bold);
    cursor.insertText(u"夜放"_s, large);
    cursor.insertBlock();
    cursor.insertText(u"花千树"_s, bold);
    document.clearUndoRedoStacks();
    const QMap<int, QTextCharFormat> formats = characterFormats(document);

    reader::convertToTraditional(document);
    QCOMPARE(document.toPlainText(), u"東風夜放\n花千樹"_s);
    QVERIFY(characterFormats(document) == formats);

    QTextDocument latin;
    latin.setPlainText(u"Su Shi"_s);
    latin.clearUndoRedoStacks();
    reader::convertToTraditional(latin);
    QCOMPARE(latin.toPlainText(), u"Su Shi"_s);
    QVERIFY(!latin.isUndoAvailable());
}

QTEST_MAIN(TraditionalPaneTest)
#include "tst_traditional_pane.moc"
