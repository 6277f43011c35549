#include "reader/pane_document.h"

#include <QColor>
#include <QStringList>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <map>
#include <memory>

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
    return format;
}

const QString kPatternLegend = QStringLiteral("词谱：○平 ●仄 ⊙可平可仄");

// What hovering over a character, or over its tone mark, tells.
QString toneHover(const PaneCell &cell)
{
    return cell.hidden ? QString() : cell.toneNote;
}

QString patternHover(const PaneCell &cell)
{
    return cell.patternMark.isEmpty() ? QString() : kPatternLegend;
}

QString noHover(const PaneCell &)
{
    return {};
}

// The readings' size is given in full, as they are measured: a size step
// left to Qt's layout came out a little larger than the same step measured
// here, and the columns drifted apart along a line.
QTextCharFormat readingFormat(const QFont &readingFont)
{
    QTextCharFormat format;
    if (readingFont.pointSizeF() > 0)
        format.setFontPointSize(readingFont.pointSizeF());
    else
        format.setProperty(QTextFormat::FontPixelSize, readingFont.pixelSize());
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

// Inserts one paragraph, a run of characters of one format at a time, and
// notes each character's hover text at its place.
template <typename Text, typename Format, typename Hover>
void insertRuns(QTextCursor &cursor, const PaneLine &line, Text text, Format format, Hover hover,
                PaneHoverTexts &hovers)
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
        // The run so far goes in where the cursor stands.
        if (const QString hoverText = hover(cell); !hoverText.isEmpty())
            hovers.add(cursor.position() + int(run.size()), hoverText);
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

void insertParagraphLine(QTextCursor &cursor, const PaneLine &line, bool &first, PaneHoverTexts &hovers,
                         const LineLook &look)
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
    insertRuns(
        cursor, line, shownText, [&look](const PaneCell &cell) { return look.apply(textFormat(cell)); }, toneHover,
        hovers);
    if (hasToneMarks(line)) {
        startParagraph(cursor, first);
        insertRuns(cursor, line, toneText, toneFormat, toneHover, hovers);
    }
    if (hasPattern(line)) {
        startParagraph(cursor, first);
        const QTextCharFormat patternLook = patternFormat();
        insertRuns(
            cursor, line, patternText, [&patternLook](const PaneCell &) { return patternLook; }, patternHover, hovers);
    }
}

// What a line with readings is measured with: the fonts of its characters
// and of its readings, and the width a row of it may take.
struct ReadingMeasure
{
    QFont text;
    QFont reading;
    qreal available = 0; // no limit when not above 0
};

// The font Qt lays a format's size step out in (the HTML sizes, "small" 0.8
// of the default, "x-small" 0.7, "large" 1.2, "x-large" 1.5).
QFont stepped(QFont font, int sizeStep)
{
    static constexpr qreal kFactors[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    const qreal factor = kFactors[std::clamp(sizeStep + 2, 0, 6)];
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

ReadingMeasure measureFor(const QTextDocument &document, const LineLook &look)
{
    QFont text = stepped(document.defaultFont(), look.sizeStep);
    if (look.bold)
        text.setBold(true);
    const qreal width = document.textWidth();
    return {text, stepped(document.defaultFont(), kReadingSizeStep),
            width > 0 ? width - 2 * document.documentMargin() : 0};
}

// Widths of text in one font, each text shaped once and remembered for as
// long as the program runs: the readings are few (some 1,400 syllables with
// their tones) and come again in every poem, and shaping them anew for each
// poem cost more than laying the whole pane out.
class TextWidths
{
public:
    explicit TextWidths(const QFont &font)
        : m_metrics(font)
        , m_widths(remembered(font))
    {
    }

    qreal of(const QString &text)
    {
        if (text.isEmpty())
            return 0;
        auto found = m_widths->constFind(text);
        if (found == m_widths->cend())
            found = m_widths->insert(text, m_metrics.horizontalAdvance(text));
        return *found;
    }

private:
    using Widths = QHash<QString, qreal>;

    // Shared, so that forgetting a font leaves a TextWidths using it whole.
    static std::shared_ptr<Widths> remembered(const QFont &font)
    {
        // A font for each zoom step the reader takes, a few thousand texts
        // each; past a bound (a reader zooming back and forth all day) they
        // are measured afresh.
        static std::map<QString, std::shared_ptr<Widths>> byFont;
        constexpr std::size_t kMostFonts = 32;
        if (byFont.size() > kMostFonts)
            byFont.clear();
        std::shared_ptr<Widths> &widths = byFont[font.key()];
        if (!widths)
            widths = std::make_shared<Widths>();
        return widths;
    }

    QFontMetricsF m_metrics;
    std::shared_ptr<Widths> m_widths;
};

// Each cell's column: as wide as the cell's reading or its character (or
// mark), whichever is wider.
QList<qreal> columnWidths(const QList<PaneCell> &cells, TextWidths &text, TextWidths &reading)
{
    QList<qreal> widths;
    widths.reserve(cells.size());
    for (const PaneCell &cell : cells) {
        widths.append(std::max(
            {text.of(shownText(cell)), text.of(toneText(cell)), cell.hidden ? qreal(0) : reading.of(cell.reading)}));
    }
    return widths;
}

// The centres of `count` columns of these widths from `start`, a gap apart.
QList<qreal> columnCentres(const QList<qreal> &widths, qsizetype start, qsizetype count)
{
    QList<qreal> centres;
    centres.reserve(count);
    qreal x = 0;
    for (qsizetype i = start; i < start + count; ++i) {
        centres.append(x + widths[i] / 2);
        x += widths[i] + kReadingGap;
    }
    return centres;
}

bool isBreakAfter(const PaneCell &cell)
{
    const QString text = cell.text();
    return !text.isEmpty() && !text.front().isLetterOrNumber() && cell.reading.isEmpty();
}

// Where a line too wide for the pane is broken into rows that fit (the
// index of each row's first cell), after punctuation where a row has any, so
// that no reading is parted from its character.
QList<qsizetype> rowStarts(const PaneLine &line, const QList<qreal> &widths, qreal available)
{
    QList<qsizetype> starts{0};
    if (available <= 0)
        return starts;
    qreal width = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const qsizetype start = starts.last();
        if (i > start && width + kReadingGap + widths[i] > available) {
            qsizetype cut = i;
            for (qsizetype k = i - 1; k > start; --k) {
                if (isBreakAfter(line.cells[k - 1])) {
                    cut = k;
                    break;
                }
            }
            starts.append(cut);
            width = -kReadingGap;
            for (qsizetype k = cut; k < i; ++k)
                width += widths[k] + kReadingGap;
        }
        width = i == starts.last() ? widths[i] : width + kReadingGap + widths[i];
    }
    return starts;
}

// One paragraph of a line with readings: every cell centred on its column,
// a space before each made as wide as the way there. (Tabs did the same, but
// Qt measures all the text after each tab anew at every layout and every
// paint, which cost more than all the rest of the pane.)
template <typename Text, typename Format, typename Hover>
void insertColumns(QTextCursor &cursor, const PaneLine &row, const QList<qreal> &centres, TextWidths &widths,
                   bool &first, const LineLook &look, Text text, Format format, Hover hover, PaneHoverTexts &hovers,
                   bool readings = false)
{
    startParagraph(cursor, first);
    const auto leftOf = [&](qsizetype k) { return centres[k] - widths.of(text(row.cells[k])) / 2; };
    QTextBlockFormat block;
    if (readings)
        block.setProperty(kReadingRowProperty, true);
    block.setTextIndent(leftOf(0));
    if (look.centred)
        block.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(block);

    const QString space = QStringLiteral(" ");
    const qreal spaceWidth = widths.of(space);
    QString run;
    QTextCharFormat runFormat;
    const auto add = [&](const QString &part, const QTextCharFormat &partFormat) {
        if (partFormat != runFormat && !run.isEmpty()) {
            cursor.insertText(run, runFormat);
            run.clear();
        }
        runFormat = partFormat;
        run += part;
    };
    // Where the text so far ends, as laid out: each space is made as wide as
    // the way to its cell's left edge from there, in quarter pixels (so the
    // formats stay few), and what a rounding leaves is made up by the next.
    qreal x = leftOf(0);
    for (qsizetype k = 0; k < row.cells.size(); ++k) {
        const PaneCell &cell = row.cells[k];
        const QTextCharFormat cellFormat = format(cell);
        if (k > 0) {
            const qreal spacing = std::round((leftOf(k) - x - spaceWidth) * 4) / 4;
            // Letter spacing, not word spacing: Qt widens no space by word
            // spacing between Han characters, nor any but the last of
            // spaces side by side.
            QTextCharFormat spaceFormat = cellFormat;
            spaceFormat.clearForeground();
            // A departing mark is underlined, the way to it is not.
            spaceFormat.setFontUnderline(false);
            spaceFormat.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            spaceFormat.setFontLetterSpacing(spacing);
            add(space, spaceFormat);
            x += spaceWidth + spacing;
        }
        // The run so far goes in where the cursor stands.
        if (const QString hoverText = hover(cell); !hoverText.isEmpty())
            hovers.add(cursor.position() + int(run.size()), hoverText);
        const QString cellText = text(cell);
        add(cellText, cellFormat);
        x += widths.of(cellText);
    }
    if (!run.isEmpty())
        cursor.insertText(run, runFormat);
}

// A line with readings is a stack of paragraphs, the readings above the
// characters and the marks under them, each cell centred on its column. (A
// table a line, laid out cell by cell, cost the pane ten times what the poem
// costs without readings.)
void insertReadingLine(QTextCursor &cursor, const PaneLine &line, bool &first, PaneHoverTexts &hovers,
                       const LineLook &look)
{
    const ReadingMeasure measure = measureFor(*cursor.document(), look);
    TextWidths textWidths(measure.text);
    TextWidths readingWidths(measure.reading);
    const QList<qreal> widths = columnWidths(line.cells, textWidths, readingWidths);
    const QList<qsizetype> starts = rowStarts(line, widths, measure.available);
    const bool tones = hasToneMarks(line);
    const bool pattern = hasPattern(line);
    const QTextCharFormat reading = readingFormat(measure.reading);
    const QTextCharFormat patternLook = patternFormat();
    const auto shownReading = [](const PaneCell &cell) { return cell.hidden ? QString() : cell.reading; };
    for (qsizetype r = 0; r < starts.size(); ++r) {
        const qsizetype start = starts[r];
        const qsizetype count = (r + 1 < starts.size() ? starts[r + 1] : line.cells.size()) - start;
        PaneLine row;
        row.cells = line.cells.sliced(start, count);
        const QList<qreal> centres = columnCentres(widths, start, count);
        insertColumns(
            cursor, row, centres, readingWidths, first, look, shownReading,
            [&reading](const PaneCell &) { return reading; }, noHover, hovers, true);
        insertColumns(
            cursor, row, centres, textWidths, first, look, shownText,
            [&look](const PaneCell &cell) { return look.apply(textFormat(cell)); }, toneHover, hovers);
        if (tones)
            insertColumns(cursor, row, centres, textWidths, first, look, toneText, toneFormat, toneHover, hovers);
        if (pattern)
            insertColumns(
                cursor, row, centres, textWidths, first, look, patternText,
                [&patternLook](const PaneCell &) { return patternLook; }, patternHover, hovers);
    }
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

void insertLine(QTextCursor &cursor, const PaneLine &line, bool &first, PaneHoverTexts &hovers,
                const LineLook &look = {})
{
    if (hasReadings(line))
        insertReadingLine(cursor, line, first, hovers, look);
    else
        insertParagraphLine(cursor, line, first, hovers, look);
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
    // Paper has nothing to hover over.
    PaneHoverTexts unused;
    for (const PaneLine &line : pane.lines) {
        if (line.kind != PaneLine::Kind::Heading) {
            insertLine(cursor, line, first, unused);
            continue;
        }
        // The title larger, on its line; the poet under it.
        insertLine(cursor, fieldLine(line, PoemField::Title), first, unused, {2, true, true});
        insertLine(cursor, fieldLine(line, PoemField::Author), first, unused, {0, false, true});
    }
    insertSummary(cursor, pane, first);
    cursor.endEditBlock();
}

PaneHoverTexts renderPane(const PaneText &pane, QTextDocument &document)
{
    // Nothing in the pane is edited, and recording each insertion to undo
    // it would cost as much as the insertion.
    document.setUndoRedoEnabled(false);
    const bool allNotes = std::all_of(pane.lines.begin(), pane.lines.end(),
                                      [](const PaneLine &line) { return line.kind == PaneLine::Kind::Note; });
    if (allNotes && pane.summary.isEmpty()) {
        // A text that is no poem may be megabytes long: put in at once.
        document.setPlainText(pane.text());
        return {};
    }
    // The old content goes in the same edit as the new comes: cleared on its
    // own, the empty document would be laid out and reported, the pane's
    // scroll bar hidden, and the new poem laid out twice, once at each width.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    bool first = true;
    PaneHoverTexts hovers;
    for (const PaneLine &line : pane.lines)
        insertLine(cursor, line, first, hovers);
    insertSummary(cursor, pane, first);
    cursor.endEditBlock();
    return hovers;
}

PaneHoverTexts showInEdit(const PaneText &pane, QTextEdit &edit)
{
    edit.setTextCursor(QTextCursor());
    PaneHoverTexts hovers = renderPane(pane, *edit.document());
    edit.setTextCursor(QTextCursor(edit.document()));
    return hovers;
}

QString paneCopyText(const PaneText &pane)
{
    QStringList lines;
    for (const PaneLine &line : pane.lines) {
        // A line of a text that is no poem is held whole, without cells.
        if (line.kind == PaneLine::Kind::Note) {
            lines.append(line.text());
            continue;
        }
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
        if (line.kind == PaneLine::Kind::Note) {
            lines.append(line.text());
            continue;
        }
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
