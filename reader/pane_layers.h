#pragma once
// The poem in the reading pane as layers. The base layer lays the composed
// poem out as lines of characters, each remembering where it came from (the
// title, the author or the body, and its place there). Every other layer is
// one function that fills in its own part of each character (red, the script
// shown, a reading above, a tone mark below, hidden for recitation) and never
// touches another layer's part; pane_document.h turns the result into what
// the pane, the clipboard, the speech and the printer get.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace reader {

// Which stored field a character of the pane comes from.
enum class PoemField { None, Title, Author, Body };

// One character of the pane (a character beyond the BMP stays whole) and
// what each layer says of it.
struct PaneCell
{
    // Base layer: the character as composed (simplified, as stored) and
    // where it came from: its field and its index among that field's
    // characters (code points), or PoemField::None for the indent and label.
    QString source;
    PoemField field = PoemField::None;
    int index = -1;

    // Highlight layer: part of a searched term.
    bool red = false;
    // Script layer: the character as shown; empty means `source`.
    QString shown;
    // Reading layer: the pinyin shown above; empty for none.
    QString reading;
    // Tone layer: the mark shown below, with the hover text that explains it.
    QString toneMark;
    QString toneNote;
    // Pattern layer: the tune's mark for this position, and whether the poem
    // departs from a level or oblique tone the tune requires here.
    QString patternMark;
    bool departs = false;
    // Recitation layer: shown as a blank of its own width.
    bool hidden = false;

    QString text() const { return shown.isEmpty() ? source : shown; }
};

struct PaneLine
{
    enum class Kind { Heading, Blank, Verse, Note };
    Kind kind = Kind::Verse;
    QList<PaneCell> cells;
    // A line of a text that is no poem (the instructions, a poet's page) is
    // held whole, not character by character: such a text may be megabytes
    // long, and only the script layer applies to it. `shown` as in a cell.
    QString note;
    QString noteShown;

    QString text() const;
    bool isHidden() const;
};

struct PaneText
{
    QList<PaneLine> lines;
    // Pattern layer: the verdict on the poem as a whole, shown after it.
    QString summary;

    QString text() const;
};

// A poem as stored: title, author and body, each as the collection gives it.
struct PoemSource
{
    QString title;
    QString author;
    QString body;
};

// Base layer. The same text composePoemText gives (indent, title, indent,
// "【作者】：", author, an empty line, the body; "&quot;" as '"'; the whole
// trimmed of blanks and control characters at its ends), one line per
// paragraph, every character knowing its field and index.
PaneText poemLayer(const PoemSource &poem);
// Any other text (the instructions, a poet's page): lines of characters of
// no field.
PaneText plainLayer(const QString &text);

// Highlight layer. Each occurrence of `term` in the whole text (Latin letters
// without regard to case; left to right, occurrences never overlapping;
// punctuation and spaces in the text passed over, as a line is remembered)
// is red and, as the term replaces itself, shows the term's own spelling.
void highlightLayer(PaneText &pane, const QString &term);

// Script layer: every character shown in traditional script, each line
// converted as a whole so its phrases choose their characters.
void traditionalLayer(PaneText &pane);

// Reading layer: each character of a field gets its reading (one entry per
// character of the field as stored; an empty entry leaves it without).
struct FieldReadings
{
    QStringList title;
    QStringList author;
    QStringList body;
};
void readingLayer(PaneText &pane, const FieldReadings &readings);

// Tone layer: each character of the body with the mark and the note given
// for it (one entry per character of the body as stored; an empty mark leaves
// it without).
struct ToneNote
{
    QString mark;
    QString note;
};
void toneLayer(PaneText &pane, const QList<ToneNote> &bodyNotes);

// Pattern layer: the tune's marks for the body (one per character of the
// body as stored, as the tone marks are), the body's character indexes that
// depart from the pattern, and the verdict line.
struct PatternMarks
{
    QString marks;
    QList<int> departures;
    QString summary;
};
void patternLayer(PaneText &pane, const PatternMarks &pattern);

// Recitation layer: the verse lines from the `revealed`-th on (counting verse
// lines only) are hidden, but for punctuation and, with `hints`, the first
// character of each line.
void recitationLayer(PaneText &pane, int revealed, bool hints);
// How many verse lines there are to reveal.
int verseLineCount(const PaneText &pane);

} // namespace reader
