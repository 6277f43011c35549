#pragma once
// Copying from the reading pane to the clipboard.

#include <QString>

class QTextEdit;

namespace reader {

// The pane's selection as plain text, paragraphs ending in "\n"; empty when
// nothing is selected.
QString selectedPlainText(const QTextEdit &pane);

// Both put plain text (no colours) on the clipboard, replacing what was there.
// With nothing selected copySelection leaves the clipboard alone: an empty
// text would only throw away what the user copied elsewhere.
void copySelection(const QTextEdit &pane);
void copyAllText(const QTextEdit &pane);
// Puts `text` on the clipboard as plain text.
void copyText(const QString &text);

} // namespace reader
