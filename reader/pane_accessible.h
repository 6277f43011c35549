#pragma once
// The reading pane as a screen reader reads it. Readings stand above the line
// they belong to, so the document holds them first; a listener wants the
// line first, then its pinyin. ReadingOrder lays the pane's paragraphs out in
// that order and maps places between the two; the pane's accessible text
// (readInReadingOrder) is that order, its caret and selection the pane's own.

#include <QString>

#include <vector>

class QTextDocument;
class QTextEdit;

namespace reader {

class ReadingOrder
{
public:
    // Every paragraph of the document, a row of readings (kReadingRowProperty)
    // after the paragraph that follows it.
    explicit ReadingOrder(const QTextDocument &document);

    // The document's text in reading order, paragraphs ended by '\n' (the
    // last by nothing), as long as the document's own.
    const QString &text() const { return m_text; }
    // A place in text() as a document position, and back.
    int toDocument(int offset) const;
    int fromDocument(int position) const;

private:
    struct Span
    {
        int offset = 0;   // in text()
        int position = 0; // in the document
        int length = 0;   // with the paragraph's end
    };
    std::vector<Span> m_spans; // in reading order
    QString m_text;
};

// Gives `pane` an accessible text in reading order. Call before the pane is
// first looked at through the accessibility bus (its interface is made once).
void readInReadingOrder(QTextEdit &pane);

} // namespace reader
