#include "reader/pane_accessible.h"
#include "reader/pane_document.h"
#include "reader/pane_layers.h"
#include "reader/poem_text.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QMap>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const reader::PoemSource kShuidiao{u"水调歌头"_s, u"苏轼"_s, u"明月几时有？把酒问青天。\n不知天上宫阙，今夕是何年。"_s};

// The characters the document shows in red, as one string.
QString redText(const QTextDocument &document)
{
    QString red;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().foreground().color() == QColor::fromRgb(reader::kTermRed))
                red += it.fragment().text();
        }
    }
    return red;
}

// Number of characters (code points) in a text.
int characterCount(const QString &text)
{
    return int(QStringView(text).toUcs4().size());
}

// Every character a mark of its own: a stand-in tone source whose answer
// depends on the character, so a mark put under the wrong one shows.
reader::ToneNote fakeTone(char32_t character)
{
    if (character == U'月' || character == U'阙')
        return {u"◆"_s, u"入声"_s};
    return {character % 2 ? u"●"_s : u"○"_s, u"note"_s};
}

// The stand-in's notes for a body, one per character.
QList<reader::ToneNote> fakeNotes(const QString &body)
{
    QList<reader::ToneNote> notes;
    for (char32_t c : QStringView(body).toUcs4())
        notes.append(QChar::isLetterOrNumber(c) ? fakeTone(c) : reader::ToneNote{});
    return notes;
}

} // namespace

class PaneLayersTest : public QObject
{
    Q_OBJECT
private slots:
    void baseLayerIsTheComposedText_data();
    void baseLayerIsTheComposedText();
    void baseLayerKnowsFieldsAndIndexes();
    void highlight_data();
    void highlight();
    void scriptAndHighlightCompose();
    void readingsAlignWithStoredCharacters();
    void readingsRenderAboveTheirCharacters_data();
    void readingsRenderAboveTheirCharacters();
    void renderingAgainReplacesEverything();
    void formatsOfEarlierPanesDoNotPileUp();
    void toneMarksAlignUnderTheirLine();
    void patternMarksAndDepartures();
    void recitation_data();
    void recitation();
    void copyAndSpeechText();
    void hoverTextsStandOnTheirCharacters_data();
    void hoverTextsStandOnTheirCharacters();
    void readingOrderPutsTheLineBeforeItsReadings();
    void copyAndSpeechOfATextThatIsNoPoem();
    void handoutSetsTheTitleApart();
};

void PaneLayersTest::baseLayerIsTheComposedText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << u"水调歌头"_s << u"苏轼"_s << u"明月几时有？\r\n把酒问青天。"_s;
    QTest::newRow("entity in title and body") << u"题&quot;词&quot;"_s << u"某"_s << u"他说&quot;好&quot;。"_s;
    QTest::newRow("body ends with blank lines") << u"甲"_s << u"乙"_s << u"一句。\r\n\r\n  \r\n"_s;
    QTest::newRow("body starts with blank lines") << u"甲"_s << u"乙"_s << u"\r\n\r\n首句在此。"_s;
    QTest::newRow("empty body") << u"甲"_s << u"乙"_s << QString();
    QTest::newRow("empty author and title") << QString() << QString() << u"句。"_s;
    QTest::newRow("beyond the BMP") << u"𠮷字"_s << u"乙"_s << u"𠮷𠮷。"_s;
    QTest::newRow("broken entity") << u"甲"_s << u"乙"_s << u"&quot&quo;&"_s;
}

void PaneLayersTest::baseLayerIsTheComposedText()
{
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, body);
    QString composed = reader::composePoemText(title, author, body);
    composed.replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(reader::poemLayer({title, author, body}).text(), composed);
}

void PaneLayersTest::baseLayerKnowsFieldsAndIndexes()
{
    const reader::PaneText pane = reader::poemLayer({u"题&quot;𠮷"_s, u"苏轼"_s, u"明月，\r\n青天"_s});
    QList<std::tuple<QString, reader::PoemField, int>> seen;
    for (const reader::PaneLine &line : pane.lines) {
        for (const reader::PaneCell &cell : line.cells) {
            if (cell.field != reader::PoemField::None)
                seen.append({cell.source, cell.field, cell.index});
        }
    }
    using F = reader::PoemField;
    // The entity is one '"' at its '&'; the character beyond the BMP counts
    // once; the body's line break is no cell but keeps its index.
    const QList<std::tuple<QString, reader::PoemField, int>> expected{{u"题"_s, F::Title, 0},  {u"\""_s, F::Title, 1},
                                                                      {u"𠮷"_s, F::Title, 7},  {u"苏"_s, F::Author, 0},
                                                                      {u"轼"_s, F::Author, 1}, {u"明"_s, F::Body, 0},
                                                                      {u"月"_s, F::Body, 1},   {u"，"_s, F::Body, 2},
                                                                      {u"青"_s, F::Body, 5},   {u"天"_s, F::Body, 6}};
    QCOMPARE(seen, expected);
    QCOMPARE(pane.lines.size(), 4);
    QCOMPARE(pane.lines[0].kind, reader::PaneLine::Kind::Heading);
    QCOMPARE(pane.lines[1].kind, reader::PaneLine::Kind::Blank);
    QCOMPARE(pane.lines[2].kind, reader::PaneLine::Kind::Verse);
}

void PaneLayersTest::highlight_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("red");
    QTest::newRow("three times") << u"明月照人明月在，明月。"_s << u"明月"_s << u"明月照人明月在，明月。"_s
                                 << u"明月明月明月"_s;
    QTest::newRow("capitals found, shown as the term")
        << u"Spring SPRING spring"_s << u"spring"_s << u"spring spring spring"_s << u"springspringspring"_s;
    QTest::newRow("adjacent occurrences do not overlap") << u"AAAAA"_s << u"AA"_s << u"AAAAA"_s << u"AAAA"_s;
    QTest::newRow("in the author line") << u"无"_s << u"苏轼"_s << u"无"_s << u"苏轼"_s;
    QTest::newRow("across the comma, as remembered") << u"我欲乘风归去，又恐琼楼玉宇"_s << u"我欲乘风归去又恐"_s
                                                     << u"我欲乘风归去，又恐琼楼玉宇"_s << u"我欲乘风归去又恐"_s;
    QTest::newRow("punctuation alone, as it stands") << u"一，二，三"_s << u"，"_s << u"一，二，三"_s << u"，，"_s;
    QTest::newRow("not there") << u"明月"_s << u"东风"_s << u"明月"_s << QString();
}

void PaneLayersTest::highlight()
{
    QFETCH(QString, body);
    QFETCH(QString, term);
    QFETCH(QString, shown);
    QFETCH(QString, red);
    reader::PaneText pane = reader::poemLayer({u"题"_s, u"苏轼"_s, body});
    reader::highlightLayer(pane, term);
    QCOMPARE(pane.lines.last().text(), shown);
    QTextDocument document;
    reader::renderPane(pane, document);
    QCOMPARE(redText(document), red);
    QCOMPARE(document.toPlainText(), pane.text());
}

void PaneLayersTest::scriptAndHighlightCompose()
{
    reader::PaneText pane = reader::poemLayer(kShuidiao);
    reader::highlightLayer(pane, u"问青天"_s);
    reader::traditionalLayer(pane);
    QTextDocument document;
    reader::renderPane(pane, document);
    // Traditional characters shown, the red on the same characters, the
    // stored characters untouched for the layers that read them.
    QVERIFY2(document.toPlainText().contains(u"水調歌頭"_s), qPrintable(document.toPlainText()));
    QCOMPARE(redText(document), u"問青天"_s);
    QCOMPARE(pane.lines[0].cells[2].source, u"水"_s);
    QCOMPARE(pane.lines[0].cells[3].source, u"调"_s);
}

void PaneLayersTest::readingsAlignWithStoredCharacters()
{
    reader::PaneText pane = reader::poemLayer({u"&quot;题"_s, u"苏轼"_s, u"明月，\r\n𠮷天"_s});
    reader::readingLayer(pane, {{QString(), QString(), QString(), QString(), QString(), QString(), u"tí"_s},
                                {u"sū"_s, u"shì"_s},
                                {u"míng"_s, u"yuè"_s, QString(), QString(), QString(), u"jí"_s, u"tiān"_s}});
    QStringList readings;
    for (const reader::PaneLine &line : pane.lines) {
        for (const reader::PaneCell &cell : line.cells) {
            if (!cell.reading.isEmpty())
                readings.append(cell.text() + cell.reading);
        }
    }
    QCOMPARE(readings,
             (QStringList{u"题tí"_s, u"苏sū"_s, u"轼shì"_s, u"明míng"_s, u"月yuè"_s, u"𠮷jí"_s, u"天tiān"_s}));
}

// Where each space-separated part of a laid-out paragraph stands: its
// horizontal centre, or nothing for an empty part.
QList<std::optional<qreal>> partCentres(const QTextBlock &block)
{
    const QTextLine line = block.layout()->lineAt(0);
    const QString text = block.text();
    QList<std::optional<qreal>> centres;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u' ', start);
        if (end < 0)
            end = text.size();
        centres.append(end > start ? std::optional<qreal>((line.cursorToX(int(start)) + line.cursorToX(int(end))) / 2)
                                   : std::nullopt);
        start = end + 1;
    }
    return centres;
}

void PaneLayersTest::readingsRenderAboveTheirCharacters_data()
{
    // The pane's width as a share of the verse line's.
    QTest::addColumn<qreal>("share");
    QTest::addColumn<int>("verseRows");
    QTest::newRow("wide pane") << qreal(2) << 1;
    // Too narrow for the line: it breaks after its comma.
    QTest::newRow("narrow pane") << qreal(0.75) << 2;
}

// Each reading stands centred over its character, on the row above it; a
// line too wide for the pane goes on in another row of both, never parting a
// reading from its character.
void PaneLayersTest::readingsRenderAboveTheirCharacters()
{
    QFETCH(qreal, share);
    QFETCH(int, verseRows);
    const QString body = u"明月几时有，把酒问青天"_s;
    reader::PaneText pane = reader::poemLayer({u"题"_s, u"某"_s, body});
    reader::readingLayer(
        pane,
        {{u"tí"_s},
         {u"mǒu"_s},
         {u"míng"_s, u"yuè"_s, u"jǐ"_s, u"shí"_s, u"yǒu"_s, {}, u"bǎ"_s, u"jiǔ"_s, u"wèn"_s, u"qīng"_s, u"tiān"_s}});
    reader::highlightLayer(pane, u"明月"_s);
    QTextDocument document;
    document.setDefaultFont(QFont(u"Noto Sans CJK SC"_s, 12));
    reader::renderPane(pane, document);
    document.documentLayout()->documentSize();
    const qreal verseWidth = document.lastBlock().layout()->lineAt(0).naturalTextWidth();
    document.setTextWidth(share * verseWidth + 2 * document.documentMargin());
    reader::renderPane(pane, document);
    document.documentLayout()->documentSize();
    // The heading's rows, the blank line, then the verse's rows: each row
    // its readings above its characters.
    QStringList readingRows, textRows;
    bool verse = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty()) {
            verse = true;
            continue;
        }
        const QTextBlock readings = block;
        const QTextBlock text = block.next();
        QVERIFY(text.isValid());
        QCOMPARE(readings.layout()->lineCount(), 1);
        QCOMPARE(text.layout()->lineCount(), 1);
        QVERIFY(readings.layout()->position().y() < text.layout()->position().y());
        const QList<std::optional<qreal>> above = partCentres(readings);
        const QList<std::optional<qreal>> below = partCentres(text);
        QCOMPARE(above.size(), below.size());
        for (int k = 0; k < above.size(); ++k) {
            if (above[k])
                QVERIFY2(std::abs(*above[k] - *below[k]) < 1,
                         qPrintable(u"%1 at %2: %3 %4"_s.arg(text.text()).arg(k).arg(*above[k]).arg(*below[k])));
        }
        if (verse) {
            readingRows.append(readings.text().split(u' ', Qt::SkipEmptyParts).join(u' '));
            textRows.append(QString(text.text()).remove(u' '));
        }
        block = text;
    }
    QCOMPARE(textRows.size(), verseRows);
    QCOMPARE(textRows.join(QString()), body);
    if (verseRows > 1)
        QCOMPARE(textRows.first(), u"明月几时有，"_s);
    QCOMPARE(readingRows.join(u' '), u"míng yuè jǐ shí yǒu bǎ jiǔ wèn qīng tiān"_s);
    QCOMPARE(redText(document), u"明月"_s);
}

// The pane's document is rendered into again and again: what it showed
// before, tables and red included, leaves nothing behind.
void PaneLayersTest::renderingAgainReplacesEverything()
{
    reader::PaneText annotated = reader::poemLayer(kShuidiao);
    reader::highlightLayer(annotated, u"水调"_s);
    reader::readingLayer(annotated, {{u"shuǐ"_s, u"diào"_s}, {}, {u"míng"_s}});
    reader::toneLayer(annotated, fakeNotes(kShuidiao.body));
    reader::PaneText plain = reader::poemLayer(kShuidiao);
    reader::highlightLayer(plain, u"青天"_s);

    for (const auto &[before, after] : {std::pair{&annotated, &plain}, std::pair{&plain, &annotated}}) {
        QTextDocument fresh;
        reader::renderPane(*after, fresh);
        QTextDocument reused;
        reader::renderPane(*before, reused);
        reader::renderPane(*after, reused);
        QCOMPARE(reused.toPlainText(), fresh.toPlainText());
        QCOMPARE(reused.rootFrame()->childFrames().size(), fresh.rootFrame()->childFrames().size());
        QCOMPARE(redText(reused), redText(fresh));
        QCOMPARE(reused.blockCount(), fresh.blockCount());
        for (QTextBlock a = reused.begin(), b = fresh.begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
            QCOMPARE(a.blockFormat(), b.blockFormat());
            QCOMPARE(a.charFormat(), b.charFormat());
        }
    }
}

// A document keeps every format it has held until cleared: the tone notes,
// different for every character of every poem, are kept beside it, so a
// pane showing poem after poem holds only the few formats of its looks.
void PaneLayersTest::formatsOfEarlierPanesDoNotPileUp()
{
    QTextDocument document;
    for (int poem = 0; poem < 200; ++poem) {
        reader::PaneText pane = reader::poemLayer(kShuidiao);
        QList<reader::ToneNote> notes = fakeNotes(kShuidiao.body);
        for (int i = 0; i < notes.size(); ++i)
            notes[i].note = u"poem %1 character %2"_s.arg(poem).arg(i);
        reader::toneLayer(pane, notes);
        reader::renderPane(pane, document);
    }
    QVERIFY2(document.allFormats().size() < 64, qPrintable(QString::number(document.allFormats().size())));
    QVERIFY(document.toPlainText().contains(u"明月几时有"_s));
}

void PaneLayersTest::toneMarksAlignUnderTheirLine()
{
    reader::PaneText pane = reader::poemLayer(kShuidiao);
    reader::toneLayer(pane, fakeNotes(kShuidiao.body));
    QTextDocument document;
    const reader::PaneHoverTexts hovers = reader::renderPane(pane, document);
    const QStringList lines = document.toPlainText().split(u'\n');
    // heading, blank, then each verse line followed by its marks.
    QCOMPARE(lines.size(), 6);
    for (int verse : {2, 4}) {
        const QString text = lines[verse];
        const QString marks = lines[verse + 1];
        QCOMPARE(characterCount(marks), characterCount(text));
        const QList<uint> chars = text.toUcs4();
        const QList<uint> under = marks.toUcs4();
        for (int i = 0; i < chars.size(); ++i) {
            const bool punctuation = !QChar::isLetterOrNumber(chars[i]);
            const QString expected = punctuation ? u"\u3000"_s : fakeTone(chars[i]).mark;
            QCOMPARE(QString::fromUcs4(reinterpret_cast<const char32_t *>(&under[i]), 1), expected);
        }
    }
    // Hovering over a mark tells its note, as does hovering over the
    // character above; over punctuation, nothing.
    const int verse = document.findBlockByNumber(2).position();
    const int marks = document.findBlockByNumber(3).position();
    for (int line : {verse, marks}) {
        QCOMPARE(hovers.at(line + 1), u"入声"_s); // 月
        QCOMPARE(hovers.at(line), fakeTone(U'明').note);
        QCOMPARE(hovers.at(line + 5), QString()); // ？
    }
    // The heading has no marks: it is no verse.
    QVERIFY(!lines[0].contains(u"○"_s) && !lines[1].contains(u"○"_s));
}

void PaneLayersTest::patternMarksAndDepartures()
{
    reader::PaneText pane = reader::poemLayer({u"题"_s, u"某"_s, u"明月，天"_s});
    reader::toneLayer(pane, fakeNotes(u"明月，天"_s));
    reader::patternLayer(pane, {u"○●\u3000⊙"_s, {1}, u"合律 2/3；第1句第2字"_s});
    QTextDocument document;
    reader::renderPane(pane, document);
    const QStringList lines = document.toPlainText().split(u'\n');
    QCOMPARE(lines[4], u"○●\u3000⊙"_s);
    QCOMPARE(lines.last(), u"合律 2/3；第1句第2字"_s);
    // The departing position's mark is set apart from the others.
    QTextBlock marks = document.findBlockByNumber(3);
    QList<bool> underlined;
    for (auto it = marks.begin(); !it.atEnd(); ++it) {
        for (int i = 0; i < it.fragment().length(); ++i)
            underlined.append(it.fragment().charFormat().fontUnderline());
    }
    QCOMPARE(underlined, (QList<bool>{false, true, false, false}));
}

void PaneLayersTest::recitation_data()
{
    QTest::addColumn<int>("revealed");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("all hidden") << 0 << false
                                << u"\u3000\u3000\u3000\u3000\u3000？\u3000\u3000\u3000\u3000\u3000。\n"
                                   u"\u3000\u3000\u3000\u3000\u3000\u3000，\u3000\u3000\u3000\u3000\u3000。"_s
                                << u"？。\n，。"_s;
    QTest::newRow("hints") << 0 << true
                           << u"明\u3000\u3000\u3000\u3000？\u3000\u3000\u3000\u3000\u3000。\n"
                              u"不\u3000\u3000\u3000\u3000\u3000，\u3000\u3000\u3000\u3000\u3000。"_s
                           << u"明？。\n不，。"_s;
    QTest::newRow("first line revealed")
        << 1 << false
        << u"明月几时有？把酒问青天。\n\u3000\u3000\u3000\u3000\u3000\u3000，\u3000\u3000\u3000\u3000\u3000。"_s
        << u"明月几时有？把酒问青天。\n，。"_s;
    QTest::newRow("all revealed") << 2 << true << u"明月几时有？把酒问青天。\n不知天上宫阙，今夕是何年。"_s
                                  << u"明月几时有？把酒问青天。\n不知天上宫阙，今夕是何年。"_s;
}

void PaneLayersTest::recitation()
{
    QFETCH(int, revealed);
    QFETCH(bool, hints);
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    reader::PaneText pane = reader::poemLayer(kShuidiao);
    reader::highlightLayer(pane, u"青天"_s);
    reader::recitationLayer(pane, revealed, hints);
    QCOMPARE(reader::verseLineCount(pane), 2);
    QTextDocument document;
    reader::renderPane(pane, document);
    const QString heading = u"\u3000\u3000水调歌头\u3000\u3000【作者】：苏轼\n\n"_s;
    // Title and author stay; a hidden character is a blank of its width and
    // no red shows where the term is hidden.
    QCOMPARE(document.toPlainText(), heading + shown);
    QCOMPARE(redText(document), revealed > 0 ? u"青天"_s : QString());
    QCOMPARE(reader::paneSpeechText(pane), heading + spoken);
}

void PaneLayersTest::copyAndSpeechText()
{
    reader::PaneText pane = reader::poemLayer({u"题"_s, u"某"_s, u"明月，天"_s});
    reader::readingLayer(pane, {{u"tí"_s}, {u"mǒu"_s}, {u"míng"_s, u"yuè"_s, QString(), u"tiān"_s}});
    reader::toneLayer(pane, fakeNotes(u"明月，天"_s));
    // Readings above each line, marks under it; speech has neither.
    QCOMPARE(reader::paneCopyText(pane),
             u"tí mǒu\n\u3000\u3000题\u3000\u3000【作者】：某\n\nmíng yuè tiān\n明月，天\n"_s + fakeTone(U'明').mark
                 + u"◆\u3000"_s + fakeTone(U'天').mark);
    QCOMPARE(reader::paneSpeechText(pane), u"\u3000\u3000题\u3000\u3000【作者】：某\n\n明月，天"_s);
}

// Wherever hovering tells something, it stands on the character or mark it
// is about: with readings above (a table a line) as without.
void PaneLayersTest::hoverTextsStandOnTheirCharacters_data()
{
    QTest::addColumn<bool>("readings");
    QTest::addColumn<bool>("pattern");
    QTest::newRow("marks") << false << false;
    QTest::newRow("marks and pattern") << false << true;
    QTest::newRow("readings and marks") << true << false;
    QTest::newRow("readings, marks and pattern") << true << true;
}

void PaneLayersTest::hoverTextsStandOnTheirCharacters()
{
    QFETCH(bool, readings);
    QFETCH(bool, pattern);
    const QString body = u"明月，天\n阙𠀋"_s;
    reader::PaneText pane = reader::poemLayer({u"题"_s, u"某"_s, body});
    if (readings)
        reader::readingLayer(pane, {{u"tí"_s}, {u"mǒu"_s}, {u"míng"_s, u"yuè"_s, {}, u"tiān"_s, {}, u"què"_s}});
    reader::toneLayer(pane, fakeNotes(body));
    if (pattern)
        reader::patternLayer(pane, {u"○●　⊙\n●　"_s, {}, u"合律"_s});
    QTextDocument document;
    const reader::PaneHoverTexts hovers = reader::renderPane(pane, document);
    QMap<QString, QString> told; // what is hovered over, and what it tells
    for (int position = 0; position < document.characterCount(); ++position) {
        if (const QString text = hovers.at(position); !text.isEmpty()) {
            QTextCursor at(&document);
            at.setPosition(position);
            at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            told.insert(at.selectedText(), told.value(at.selectedText()) + text + u'|');
        }
    }
    // 月 and 阙 enter, on the character and on its mark; 明 and 天 have
    // their own; the pattern's marks tell the legend.
    QCOMPARE(told.value(u"月"_s), u"入声|"_s);
    QCOMPARE(told.value(u"◆"_s), u"入声|入声|"_s);
    QCOMPARE(told.value(u"明"_s), fakeTone(U'明').note + u'|');
    QCOMPARE(told.value(u"天"_s), fakeTone(U'天').note + u'|');
    QVERIFY(!told.contains(u"，"_s) && !told.contains(u"题"_s));
    QCOMPARE(told.contains(u"⊙"_s), pattern);
}

// A screen reader hears each line before its readings: the pane's
// paragraphs in that order, every place mapped to the document and back.
void PaneLayersTest::readingOrderPutsTheLineBeforeItsReadings()
{
    reader::PaneText pane = reader::poemLayer({u"题"_s, u"某"_s, u"明月，\n天"_s});
    reader::readingLayer(pane, {{u"tí"_s}, {u"mǒu"_s}, {u"míng"_s, u"yuè"_s, {}, {}, u"tiān"_s}});
    reader::toneLayer(pane, fakeNotes(u"明月，\n天"_s));
    QTextDocument document;
    reader::renderPane(pane, document);
    const reader::ReadingOrder order(document);
    QStringList lines = order.text().split(u'\n');
    for (QString &line : lines)
        line = line.simplified().remove(u' ');
    // heading, its readings, the blank line, each verse line, its readings,
    // its marks.
    QCOMPARE(lines, (QStringList{u"题【作者】：某"_s, u"tímǒu"_s, QString(), u"明月，"_s, u"míngyuè"_s,
                                 fakeTone(U'明').mark + u"◆"_s, u"天"_s, u"tiān"_s, fakeTone(U'天').mark}));
    QCOMPARE(order.text().size(), document.characterCount() - 1);
    for (int offset = 0; offset < order.text().size(); ++offset) {
        const int position = order.toDocument(offset);
        QCOMPARE(order.fromDocument(position), offset);
        if (order.text()[offset] != u'\n')
            QCOMPARE(document.characterAt(position), order.text()[offset]);
    }
    // Without readings the order is the document's.
    QTextDocument plain;
    reader::renderPane(reader::poemLayer(kShuidiao), plain);
    QCOMPARE(reader::ReadingOrder(plain).text(), plain.toPlainText());
}

// A text that is no poem (a poet's page, the instructions) is copied and
// read aloud whole, in the script shown.
void PaneLayersTest::copyAndSpeechOfATextThatIsNoPoem()
{
    const QString text = u"苏轼\r\n共收词 2 首。\n\n東坡居士"_s;
    reader::PaneText pane = reader::plainLayer(text);
    const QString expected = u"苏轼\n共收词 2 首。\n\n東坡居士"_s;
    QCOMPARE(reader::paneCopyText(pane), expected);
    QCOMPARE(reader::paneSpeechText(pane), expected);
    reader::traditionalLayer(pane);
    QCOMPARE(reader::paneSpeechText(pane), pane.text());
    QVERIFY(reader::paneSpeechText(pane).startsWith(u"蘇軾"_s));
}

void PaneLayersTest::handoutSetsTheTitleApart()
{
    reader::PaneText pane = reader::poemLayer(kShuidiao);
    reader::highlightLayer(pane, u"明月"_s);
    QTextDocument document;
    reader::renderHandout(pane, document);
    // Title, poet, the blank line, the verse: no label, no indent.
    QCOMPARE(document.toPlainText(), u"水调歌头\n苏轼\n\n明月几时有？把酒问青天。\n不知天上宫阙，今夕是何年。"_s);
    const QTextBlock title = document.firstBlock();
    const QTextBlock poet = title.next();
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(poet.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(title.charFormat().property(QTextFormat::FontSizeAdjustment).toInt() > 0
            || title.begin().fragment().charFormat().property(QTextFormat::FontSizeAdjustment).toInt() > 0);
    QCOMPARE(poet.begin().fragment().charFormat().property(QTextFormat::FontSizeAdjustment).toInt(), 0);
    // The red term stays red on paper.
    QCOMPARE(redText(document), u"明月"_s);
}

QTEST_MAIN(PaneLayersTest)
#include "tst_pane_layers.moc"
