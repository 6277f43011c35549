#include "reader/pane_document.h"

#include <QColor>
#include <QStringList>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableFormat>

#include <algorithm>

namespace reader {

namespace {

const QString kWideBlank = QStringLiteral("\u3000");
// Readings are smaller than the text they stand over (Qt's "small" steps,
// relative to the pane's font, so they follow its zoom).
constexpr int kReadingSizeStep = -2;
constexpr int kReadingGap = 4;
const QColor kMarkColour(0x55, 0x44, 0x33);
const QColor kPatternColour(0x99, 0x88, 0x77);
const QColor kDepartureColour(0xc0, 0x50, 0x00);
const QColor kSummaryColour(0x55, 0x44, 0x33);
constexpr qsizetype kMostFormatsKept = 4096;

bool isWide(const QString &character)
{
    const char32_t code = QStringView(character).toUcs4().value(0);
    return code >= 0x2e80;
}

// A blank as wide as the character it stands for.
QString blankFor(const QString &character)
{
    return isWide(character) ? kWideBlank : QStringLiteral(" ");
}

QString shownText(const PaneCell &cell)
{
    return cell.hidden ? blankFor(cell.text()) : cell.text();
}

bool hasReadings(const PaneLine &line)
{
    for (const PaneCell &cell : line.cells) {
        if (!cell.reading.isEmpty())
            return true;
    }
    return false;
}

bool hasToneMarks(const PaneLine &line)
{
    for (const PaneCell &cell : line.cells) {
        if (!cell.toneMark.isEmpty())
            return true;
    }
    return false;
}

bool hasPattern(const PaneLine &line)
{
    for (const PaneCell &cell : line.cells) {
        if (!cell.patternMark.isEmpty())
            return true;
    }
    return false;
}

QTextCharFormat textFormat(const PaneCell &cell)
{
    QTextCharFormat format;
    if (cell.red && !cell.hidden)
        format.setForeground(QColor::fromRgb(kTermRed));
    if (!cell.hidden && !cell.toneNote.isEmpty())
        format.setToolTip(cell.toneNote);
    return format;
}

QString toneText(const PaneCell &cell)
{
    return cell.toneMark.isEmpty() || cell.hidden ? blankFor(cell.text()) : cell.toneMark;
}

QTextCharFormat toneFormat(const PaneCell &cell)
{
    QTextCharFormat format;
    format.setForeground(cell.departs ? kDepartureColour : kMarkColour);
    if (cell.departs)
        format.setFontUnderline(true);
    if (!cell.toneNote.isEmpty() && !cell.hidden)
        format.setToolTip(cell.toneNote);
    return format;
}

QString patternText(const PaneCell &cell)
{
    return cell.patternMark.isEmpty() ? blankFor(cell.text()) : cell.patternMark;
}

QTextCharFormat patternFormat()
{
    QTextCharFormat format;
    format.setForeground(kPatternColour);
    format.setToolTip(QStringLiteral("词谱：○平 ●仄 ⊙可平可仄"));
    return format;
}

QTextCharFormat readingFormat()
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontSizeAdjustment, kReadingSizeStep);
    format.setForeground(kMarkColour);
    return format;
}

// Starts a new paragraph, except for the document's first.
void startParagraph(QTextCursor &cursor, bool &first)
{
    if (!first)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    first = false;
}

// Inserts one paragraph, a run of characters of one format at a time.
template <typename Text, typename Format>
void insertRuns(QTextCursor &cursor, const PaneLine &line, Text text, Format format)
{
    QString run;
    QTextCharFormat runFormat;
    for (const PaneCell &cell : line.cells) {
        const QTextCharFormat cellFormat = format(cell);
        if (cellFormat != runFormat && !run.isEmpty()) {
            cursor.insertText(run, runFormat);
            run.clear();
        }
        runFormat = cellFormat;
        run += text(cell);
    }
    if (!run.isEmpty())
        cursor.insertText(run, runFormat);
}

// How a line is set apart: a handout's title larger and its lines centred.
struct LineLook
{
    int sizeStep = 0;
    bool bold = false;
    bool centred = false;

    QTextCharFormat apply(QTextCharFormat format) const
    {
        if (sizeStep != 0)
            format.setProperty(QTextFormat::FontSizeAdjustment, sizeStep);
        if (bold)
            format.setFontWeight(QFont::Bold);
        return format;
    }
};

void insertParagraphLine(QTextCursor &cursor, const PaneLine &line, bool &first, const LineLook &look = {})
{
    startParagraph(cursor, first);
    if (look.centred) {
        QTextBlockFormat block = cursor.blockFormat();
        block.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(block);
    }
    if (line.kind == PaneLine::Kind::Note) {
        cursor.insertText(line.text(), QTextCharFormat());
        return;
    }
    insertRuns(cursor, line, shownText, [&look](const PaneCell &cell) { return look.apply(textFormat(cell)); });
    if (hasToneMarks(line)) {
        startParagraph(cursor, first);
        insertRuns(cursor, line, toneText, toneFormat);
    }
    if (hasPattern(line)) {
        startParagraph(cursor, first);
        insertRuns(cursor, line, patternText, [](const PaneCell &) { return patternFormat(); });
    }
}

void insertTableLine(QTextCursor &cursor, const PaneLine &line, bool &first, const LineLook &look = {})
{
    startParagraph(cursor, first);
    const bool tones = hasToneMarks(line);
    const bool pattern = hasPattern(line);
    const int rows = 2 + (tones ? 1 : 0) + (pattern ? 1 : 0);
    QTextTableFormat tableFormat;
    tableFormat.setBorder(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    // Readings wider than their characters would run into each other: a
    // gap between columns keeps each syllable apart, and the rows as close
    // as a reading and its character belong.
    tableFormat.setCellPadding(0);
    tableFormat.setCellSpacing(kReadingGap);
    tableFormat.setMargin(0);
    if (look.centred)
        tableFormat.setAlignment(Qt::AlignHCenter);
    QTextTable *table = cursor.insertTable(rows, int(line.cells.size()), tableFormat);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    const QTextCharFormat reading = readingFormat();
    const QTextCharFormat patternLook = patternFormat();
    for (int column = 0; column < line.cells.size(); ++column) {
        const PaneCell &cell = line.cells[column];
        int row = 0;
        auto put = [&](const QString &text, const QTextCharFormat &format) {
            QTextCursor at = table->cellAt(row++, column).firstCursorPosition();
            at.setBlockFormat(centred);
            at.insertText(text, format);
        };
        put(cell.hidden ? QString() : cell.reading, reading);
        put(shownText(cell), look.apply(textFormat(cell)));
        if (tones)
            put(toneText(cell), toneFormat(cell));
        if (pattern)
            put(patternText(cell), patternLook);
    }
    cursor.movePosition(QTextCursor::End);
}

QString readingLine(const PaneLine &line)
{
    QStringList readings;
    for (const PaneCell &cell : line.cells) {
        if (!cell.reading.isEmpty() && !cell.hidden)
            readings.append(cell.reading);
    }
    return readings.join(u' ');
}

void insertLine(QTextCursor &cursor, const PaneLine &line, bool &first, const LineLook &look = {})
{
    if (hasReadings(line))
        insertTableLine(cursor, line, first, look);
    else
        insertParagraphLine(cursor, line, first, look);
}

// The cells of a line that come from one field.
PaneLine fieldLine(const PaneLine &line, PoemField field)
{
    PaneLine part;
    part.kind = PaneLine::Kind::Heading;
    for (const PaneCell &cell : line.cells) {
        if (cell.field == field)
            part.cells.append(cell);
    }
    return part;
}

void insertSummary(QTextCursor &cursor, const PaneText &pane, bool &first)
{
    if (pane.summary.isEmpty())
        return;
    startParagraph(cursor, first);
    startParagraph(cursor, first);
    QTextCharFormat format;
    format.setForeground(kSummaryColour);
    cursor.insertText(pane.summary, format);
}

} // namespace

void renderHandout(const PaneText &pane, QTextDocument &document)
{
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool first = true;
    for (const PaneLine &line : pane.lines) {
        if (line.kind != PaneLine::Kind::Heading) {
            insertLine(cursor, line, first);
            continue;
        }
        // The title larger, on its line; the poet under it.
        insertLine(cursor, fieldLine(line, PoemField::Title), first, {2, true, true});
        insertLine(cursor, fieldLine(line, PoemField::Author), first, {0, false, true});
    }
    insertSummary(cursor, pane, first);
    cursor.endEditBlock();
}

void renderPane(const PaneText &pane, QTextDocument &document)
{
    // Nothing in the pane is edited, and recording each insertion to undo
    // it would cost as much as the insertion.
    document.setUndoRedoEnabled(false);
    const bool allNotes = std::all_of(pane.lines.begin(), pane.lines.end(),
                                      [](const PaneLine &line) { return line.kind == PaneLine::Kind::Note; });
    if (allNotes && pane.summary.isEmpty()) {
        // A text that is no poem may be megabytes long: put in at once.
        document.setPlainText(pane.text());
        return;
    }
    // The old content goes in the same edit as the new comes: cleared on its
    // own, the empty document would be laid out and reported, the pane's
    // scroll bar hidden, and the new poem laid out twice, once at each width.
    // The document keeps every format it has held until cleared (each tone
    // note's hover text is one), so after many poems it is cleared after all.
    if (document.allFormats().size() > kMostFormatsKept)
        document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    bool first = true;
    for (const PaneLine &line : pane.lines)
        insertLine(cursor, line, first);
    insertSummary(cursor, pane, first);
    cursor.endEditBlock();
}

QString paneCopyText(const PaneText &pane)
{
    QStringList lines;
    for (const PaneLine &line : pane.lines) {
        if (hasReadings(line))
            lines.append(readingLine(line));
        QString text;
        for (const PaneCell &cell : line.cells)
            text += shownText(cell);
        lines.append(text);
        if (hasToneMarks(line)) {
            QString marks;
            for (const PaneCell &cell : line.cells)
                marks += toneText(cell);
            lines.append(marks);
        }
        if (hasPattern(line)) {
            QString marks;
            for (const PaneCell &cell : line.cells)
                marks += patternText(cell);
            lines.append(marks);
        }
    }
    if (!pane.summary.isEmpty())
        lines << QString() << pane.summary;
    return lines.join(u'\n');
}

QString paneSpeechText(const PaneText &pane)
{
    QStringList lines;
    for (const PaneLine &line : pane.lines) {
        QString text;
        for (const PaneCell &cell : line.cells) {
            if (!cell.hidden)
                text += cell.text();
        }
        lines.append(text);
    }
    return lines.join(u'\n');
}

} // namespace reader
