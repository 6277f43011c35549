#include "reader/pane_layers.h"

#include "collection/loose_text.h"
#include "collection/traditional_text.h"

#include <QStringView>

namespace reader {

namespace {

const QString kIndent = QStringLiteral("\u3000\u3000");
const QString kAuthorLabel = QStringLiteral("【作者】：");
const QString kQuoteEntity = QStringLiteral("&quot;");

// The characters (code points) of a text, each as its own string.
QStringList characters(QStringView text)
{
    QStringList result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        result.append(text.sliced(i, length).toString());
        i += length;
    }
    return result;
}

PaneLine lineOf(PaneLine::Kind kind)
{
    PaneLine line;
    line.kind = kind;
    return line;
}

PaneCell cellOf(const QString &character, PoemField field = PoemField::None, int index = -1)
{
    PaneCell cell;
    cell.source = character;
    cell.field = field;
    cell.index = index;
    return cell;
}

char32_t codePoint(const QString &character)
{
    return character.isEmpty() ? 0 : QStringView(character).toUcs4().value(0);
}

// Appends a field's text to the line being built, one cell a character,
// splitting at line breaks; "&quot;" becomes one '"' that keeps the index
// of its '&'.
void appendField(PaneText &pane, const QString &text, PoemField field)
{
    const QStringList chars = characters(text);
    for (int i = 0; i < chars.size(); ++i) {
        const QString &c = chars[i];
        if (c == u"\r")
            continue;
        if (c == u"\n") {
            pane.lines.append(lineOf(PaneLine::Kind::Verse));
            continue;
        }
        PaneCell cell = cellOf(c, field, i);
        if (c == u"&") {
            bool entity = i + kQuoteEntity.size() <= chars.size();
            for (int k = 0; entity && k < kQuoteEntity.size(); ++k)
                entity = chars[i + k] == QString(kQuoteEntity[k]);
            if (entity) {
                cell.source = QStringLiteral("\"");
                i += int(kQuoteEntity.size()) - 1;
            }
        }
        pane.lines.last().cells.append(cell);
    }
}

void appendLabel(PaneText &pane, const QString &label)
{
    for (const QString &c : characters(label))
        pane.lines.last().cells.append(cellOf(c));
}

bool isBlankOrControl(const QString &character)
{
    return character.size() == 1 && character[0].unicode() <= 32;
}

// Removes blanks and control characters (code 0 to 32) at both ends of the
// whole text, line breaks included, as the composed text is trimmed.
void trimEnds(PaneText &pane)
{
    while (!pane.lines.isEmpty()) {
        QList<PaneCell> &last = pane.lines.last().cells;
        while (!last.isEmpty() && isBlankOrControl(last.last().source))
            last.removeLast();
        if (!last.isEmpty() || pane.lines.size() == 1)
            break;
        pane.lines.removeLast();
    }
    while (!pane.lines.isEmpty()) {
        QList<PaneCell> &first = pane.lines.first().cells;
        while (!first.isEmpty() && isBlankOrControl(first.first().source))
            first.removeFirst();
        if (!first.isEmpty() || pane.lines.size() == 1)
            break;
        pane.lines.removeFirst();
    }
}

// Starts and lengths, in UTF-16 units of `text`, of the occurrences of
// `term`: left to right, without regard to the case of Latin letters, each
// search starting after the last occurrence.
QList<std::pair<qsizetype, qsizetype>> occurrences(const QString &text, const QString &term)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    if (term.isEmpty())
        return found;
    for (qsizetype from = text.indexOf(term, 0, Qt::CaseInsensitive); from >= 0;
         from = text.indexOf(term, from + term.size(), Qt::CaseInsensitive))
        found.append({from, term.size()});
    return found;
}

bool isVerseCharacter(const QString &character)
{
    const char32_t code = codePoint(character);
    return QChar::isLetterOrNumber(code);
}

} // namespace

QString PaneLine::text() const
{
    if (kind == Kind::Note)
        return noteShown.isEmpty() ? note : noteShown;
    QString line;
    for (const PaneCell &cell : cells)
        line += cell.text();
    return line;
}

bool PaneLine::isHidden() const
{
    for (const PaneCell &cell : cells) {
        if (cell.hidden)
            return true;
    }
    return false;
}

QString PaneText::text() const
{
    QStringList result;
    for (const PaneLine &line : lines)
        result.append(line.text());
    return result.join(u'\n');
}

PaneText poemLayer(const PoemSource &poem)
{
    PaneText pane;
    pane.lines.append(lineOf(PaneLine::Kind::Heading));
    appendLabel(pane, kIndent);
    appendField(pane, poem.title, PoemField::Title);
    appendLabel(pane, kIndent + kAuthorLabel);
    appendField(pane, poem.author, PoemField::Author);
    pane.lines.append(lineOf(PaneLine::Kind::Blank));
    pane.lines.append(lineOf(PaneLine::Kind::Verse));
    appendField(pane, poem.body, PoemField::Body);
    trimEnds(pane);
    // The heading's title or author may hold a line break of its own; only
    // the lines of the body are verse.
    for (PaneLine &line : pane.lines) {
        if (line.kind == PaneLine::Kind::Verse && line.cells.isEmpty())
            line.kind = PaneLine::Kind::Blank;
    }
    return pane;
}

PaneText plainLayer(const QString &text)
{
    PaneText pane;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        PaneLine note = lineOf(PaneLine::Kind::Note);
        note.note = line.toString();
        pane.lines.append(note);
    }
    return pane;
}

void highlightLayer(PaneText &pane, const QString &term)
{
    if (term.isEmpty())
        return;
    // The text as the pane holds it, with each UTF-16 unit's cell.
    QString text;
    QList<PaneCell *> cellOfUnit;
    for (qsizetype l = 0; l < pane.lines.size(); ++l) {
        if (l > 0) {
            text += u'\n';
            cellOfUnit.append(nullptr);
        }
        for (PaneCell &cell : pane.lines[l].cells) {
            const QString source = cell.source;
            text += source;
            for (qsizetype u = 0; u < source.size(); ++u)
                cellOfUnit.append(&cell);
        }
    }
    const QStringList termCharacters = characters(term);
    // As it is remembered: the term found across the text's punctuation and
    // spaces; a term of nothing else, as it stands.
    QList<std::pair<qsizetype, qsizetype>> found;
    if (collection::withoutIgnorable(term).isEmpty())
        found = occurrences(text, term);
    else
        for (const auto &[start, length] : collection::termRanges(text, term))
            found.append({start, length});
    for (const auto &[start, length] : found) {
        // The term replaces what it found: its own spelling, character for
        // character, where the two have as many characters.
        // Found as typed: every character of it red, in the term's spelling;
        // found across punctuation: its words red, the commas not.
        const bool sameShape = QStringView(text).sliced(start, length).compare(term, Qt::CaseInsensitive) == 0;
        int k = 0;
        PaneCell *previous = nullptr;
        for (qsizetype u = start; u < start + length; ++u) {
            PaneCell *cell = cellOfUnit[u];
            if (!cell || cell == previous)
                continue;
            previous = cell;
            // The words are red, not the comma the term was found across.
            if (!sameShape && collection::isIgnorable(cell->source.at(0)))
                continue;
            cell->red = true;
            if (sameShape && termCharacters[k] != cell->source && cell->shown.isEmpty())
                cell->shown = termCharacters[k];
            ++k;
        }
    }
}

void traditionalLayer(PaneText &pane)
{
    QStringList lines;
    lines.reserve(pane.lines.size());
    for (const PaneLine &line : pane.lines) {
        QString source = line.note;
        for (const PaneCell &cell : line.cells)
            source += cell.source;
        lines.append(source);
    }
    const QString text = lines.join(u'\n');
    const QString converted = collection::toTraditionalAligned(text);
    if (converted.size() != text.size() || converted == text)
        return;
    qsizetype at = 0;
    for (PaneLine &line : pane.lines) {
        if (line.kind == PaneLine::Kind::Note) {
            const QString shown = converted.sliced(at, line.note.size());
            if (shown != line.note)
                line.noteShown = shown;
            at += line.note.size() + 1;
            continue;
        }
        for (PaneCell &cell : line.cells) {
            const QString shown = converted.sliced(at, cell.source.size());
            if (shown != cell.source)
                cell.shown = shown;
            at += cell.source.size();
        }
        ++at;
    }
}

void readingLayer(PaneText &pane, const FieldReadings &readings)
{
    for (PaneLine &line : pane.lines) {
        for (PaneCell &cell : line.cells) {
            const QStringList *field = nullptr;
            switch (cell.field) {
            case PoemField::Title:
                field = &readings.title;
                break;
            case PoemField::Author:
                field = &readings.author;
                break;
            case PoemField::Body:
                field = &readings.body;
                break;
            case PoemField::None:
                break;
            }
            if (field && cell.index >= 0 && cell.index < field->size())
                cell.reading = field->at(cell.index);
        }
    }
}

void toneLayer(PaneText &pane, const QList<ToneNote> &bodyNotes)
{
    for (PaneLine &line : pane.lines) {
        if (line.kind != PaneLine::Kind::Verse)
            continue;
        for (PaneCell &cell : line.cells) {
            if (cell.field != PoemField::Body || cell.index < 0 || cell.index >= bodyNotes.size())
                continue;
            const ToneNote &note = bodyNotes[cell.index];
            if (note.mark.isEmpty() || note.mark == u"\u3000")
                continue;
            cell.toneMark = note.mark;
            cell.toneNote = note.note;
        }
    }
}

void patternLayer(PaneText &pane, const PatternMarks &pattern)
{
    const QStringList marks = characters(pattern.marks);
    for (PaneLine &line : pane.lines) {
        for (PaneCell &cell : line.cells) {
            if (cell.field != PoemField::Body || cell.index < 0 || cell.index >= marks.size())
                continue;
            if (marks[cell.index].trimmed().isEmpty() || marks[cell.index] == u"\u3000")
                continue;
            cell.patternMark = marks[cell.index];
            cell.departs = pattern.departures.contains(cell.index);
        }
    }
    pane.summary = pattern.summary;
}

int verseLineCount(const PaneText &pane)
{
    int count = 0;
    for (const PaneLine &line : pane.lines)
        count += line.kind == PaneLine::Kind::Verse ? 1 : 0;
    return count;
}

void recitationLayer(PaneText &pane, int revealed, bool hints)
{
    int verse = 0;
    for (PaneLine &line : pane.lines) {
        if (line.kind != PaneLine::Kind::Verse)
            continue;
        if (verse++ < revealed)
            continue;
        bool first = true;
        for (PaneCell &cell : line.cells) {
            if (!isVerseCharacter(cell.source))
                continue;
            cell.hidden = !(hints && first);
            first = false;
        }
    }
}

} // namespace reader
