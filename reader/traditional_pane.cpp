#include "reader/traditional_pane.h"

#include "collection/traditional_text.h"

#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <vector>

namespace reader {

namespace {

// A run of changed characters inside one fragment, in the fragment's format.
struct TraditionalRun
{
    int position;
    QString text;
    QTextCharFormat format;
};

// Moves a run's end points off the middle of a surrogate pair, so that a
// character beyond the BMP is replaced whole.
void widenToCharacters(const QString &text, qsizetype &from, qsizetype &to)
{
    if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
        --from;
    if (to < text.size() && text[to].isLowSurrogate() && text[to - 1].isHighSurrogate())
        ++to;
}

} // namespace

void convertToTraditional(QTextDocument &document)
{
    // All paragraphs in one conversion, a line each: toTraditionalAligned
    // converts line by line, so the result is what each paragraph alone would
    // give, at the cost of one call to OpenCC.
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        paragraphs.append(block.text());
    const QString text = paragraphs.join(u'\n');
    const QString converted = collection::toTraditionalAligned(text);
    if (converted == text || converted.size() != text.size())
        return;

    // The changes are gathered first: the fragments are not walked while the
    // document changes under them. Lengths do not change, so positions hold.
    std::vector<TraditionalRun> runs;
    qsizetype lineStart = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const qsizetype start = lineStart + (fragment.position() - block.position());
            const qsizetype end = start + fragment.length();
            for (qsizetype i = start; i < end;) {
                if (converted[i] == text[i]) {
                    ++i;
                    continue;
                }
                qsizetype from = i;
                qsizetype to = i + 1;
                while (to < end && converted[to] != text[to])
                    ++to;
                widenToCharacters(text, from, to);
                runs.push_back({block.position() + int(from - lineStart), converted.sliced(from, to - from),
                                fragment.charFormat()});
                i = to;
            }
        }
        lineStart += block.text().size() + 1;
    }

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const TraditionalRun &run : runs) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + int(run.text.size()), QTextCursor::KeepAnchor);
        cursor.insertText(run.text, run.format);
    }
    cursor.endEditBlock();
}

void showPaneInTraditional(QTextEdit &pane)
{
    // Replacing a character moves a cursor inside it to its start; the pane's
    // selection (the last term coloured) is put back where it was.
    const QTextCursor before = pane.textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    const int horizontal = pane.horizontalScrollBar()->value();
    const int vertical = pane.verticalScrollBar()->value();

    convertToTraditional(*pane.document());

    QTextCursor after(pane.document());
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    pane.setTextCursor(after);
    pane.horizontalScrollBar()->setValue(horizontal);
    pane.verticalScrollBar()->setValue(vertical);
}

} // namespace reader
