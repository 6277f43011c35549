#pragma once
// What the layered poem (pane_layers.h) becomes: the pane's document, the
// text the clipboard gets and the text read aloud. The one place the layers
// are put together.

#include "reader/pane_layers.h"

#include <QHash>
#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextEdit;

namespace reader {

// What hovering over the pane tells, by document position: a character's
// tone note on it and on its mark, the pattern's legend on the pattern's
// marks. Kept beside the document rather than in it: a note in a character's
// format makes a format per character, and the pane would then shape and
// lay out the poem one character at a time.
class PaneHoverTexts
{
public:
    // The text for the character at `position`; empty for none.
    QString at(int position) const { return m_texts.value(position); }
    void add(int position, const QString &text) { m_texts.insert(position, text); }
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    QHash<int, QString> m_texts;
};

// Replaces the document's content with the pane. Lines without readings are
// paragraphs, a line of tone marks (and of the tune's pattern) under each
// verse line that has them, every mark under its character; a line with
// readings has a paragraph of them above it, each reading and its character
// centred on one column, in as many rows as the document's width needs.
// Red terms in red; a hidden character is a blank of its width.
// The verdict on the pattern ends the text. Returns what hovering over it
// tells.
PaneHoverTexts renderPane(const PaneText &pane, QTextDocument &document);

// renderPane into the edit's document, the edit's caret at the start. The
// edit has no caret while the text goes in: a caret in the document as it
// changes has Qt lay the whole new text out at once, where it otherwise lays
// a long text out a part at a time, between the reader's own events.
PaneHoverTexts showInEdit(const PaneText &pane, QTextEdit &edit);

// The poem as a handout for paper or PDF: as renderPane, but the title
// larger and centred on a line of its own, the poet centred under it.
void renderHandout(const PaneText &pane, QTextDocument &document);

// The pane as plain text: each line's readings (separated by spaces) above
// it, its marks below; hidden characters as blanks.
QString paneCopyText(const PaneText &pane);

// What reading aloud speaks: the lines as shown, without readings, marks,
// verdict or hidden characters.
QString paneSpeechText(const PaneText &pane);

// Set (true) on a paragraph of readings, which stands above the line it
// belongs to and is read after it (pane_accessible.h).
inline constexpr int kReadingRowProperty = QTextFormat::UserProperty + 1;

// The colour of a searched term.
inline constexpr unsigned kTermRed = 0xff0000;

} // namespace reader
