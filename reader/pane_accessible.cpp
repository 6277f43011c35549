#include "reader/pane_accessible.h"

#include "reader/pane_document.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace reader {

ReadingOrder::ReadingOrder(const QTextDocument &document)
{
    const auto add = [this](const QTextBlock &block) {
        if (!m_spans.empty())
            m_text += u'\n';
        m_spans.push_back({int(m_text.size()), block.position(), block.length()});
        m_text += block.text();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        if (block.blockFormat().boolProperty(kReadingRowProperty) && next.isValid()) {
            add(next);
            add(block);
            block = next;
            continue;
        }
        add(block);
    }
}

int ReadingOrder::toDocument(int offset) const
{
    // The span holding the offset; its end (the paragraph's break) belongs
    // to it.
    auto span
        = std::upper_bound(m_spans.begin(), m_spans.end(), offset, [](int at, const Span &s) { return at < s.offset; });
    if (span == m_spans.begin())
        return 0;
    --span;
    return span->position + std::min(offset - span->offset, span->length - 1);
}

int ReadingOrder::fromDocument(int position) const
{
    for (const Span &span : m_spans) {
        if (position >= span.position && position < span.position + span.length)
            return span.offset + (position - span.position);
    }
    return int(m_text.size());
}

namespace {

constexpr const char *kReadingOrderProperty = "vennali.readingOrder";

// [start, end) of the unit of `boundary` in text that holds `offset`.
std::pair<int, int> unitAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int length = int(text.size());
    offset = std::clamp(offset, 0, length);
    switch (boundary) {
    case QAccessible::NoBoundary:
        return {0, length};
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        const int start = offset == 0 ? 0 : int(text.lastIndexOf(u'\n', offset - 1)) + 1;
        const int end = int(text.indexOf(u'\n', offset));
        return {start, end < 0 ? length : end + 1};
    }
    case QAccessible::CharBoundary:
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        const auto type = boundary == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                  : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, text);
        finder.setPosition(offset);
        const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
        finder.setPosition(offset);
        const int end = offset == length ? length : int(finder.toNextBoundary());
        return {std::max(0, start), end < 0 ? length : end};
    }
    }
    return {offset, offset};
}

class PaneInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit PaneInterface(QTextEdit *pane)
        : QAccessibleWidget(pane, QAccessible::EditableText)
    {
        // The order is made again only when the text changed: a screen
        // reader asks many questions of a text that may be megabytes long.
        QObject::connect(pane->document(), &QTextDocument::contentsChanged, pane, [stale = m_stale] { *stale = true; });
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = pane().isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? order().text() : QAccessibleWidget::text(t);
    }

    // The text, in reading order.
    QString text(int startOffset, int endOffset) const override
    {
        return order().text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(order().text().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return unit(order().text(), unitAt(order().text(), offset, boundary), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        const QString text = order().text();
        const auto [at, ignored] = unitAt(text, offset, boundary);
        if (at <= 0)
            return unit(text, {0, 0}, start, end);
        return unit(text, unitAt(text, at - 1, boundary), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        const QString text = order().text();
        const auto [ignored, after] = unitAt(text, offset, boundary);
        if (after >= text.size())
            return unit(text, {int(text.size()), int(text.size())}, start, end);
        return unit(text, unitAt(text, after, boundary), start, end);
    }

    // The caret and the selection are the pane's own.
    int cursorPosition() const override { return order().fromDocument(pane().textCursor().position()); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = pane().textCursor();
        cursor.setPosition(order().toDocument(position));
        pane().setTextCursor(cursor);
    }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = pane().textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection())
            return;
        const ReadingOrder &reading = order();
        const int a = reading.fromDocument(cursor.selectionStart());
        const int b = reading.fromDocument(cursor.selectionEnd());
        *startOffset = std::min(a, b);
        *endOffset = std::max(a, b);
    }
    int selectionCount() const override { return pane().textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = pane().textCursor();
        cursor.clearSelection();
        pane().setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const ReadingOrder &reading = order();
        QTextCursor cursor = pane().textCursor();
        cursor.setPosition(reading.toDocument(startOffset));
        cursor.setPosition(reading.toDocument(endOffset), QTextCursor::KeepAnchor);
        pane().setTextCursor(cursor);
    }

    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(pane().document());
        cursor.setPosition(order().toDocument(offset));
        QRect rect = pane().cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect next = pane().cursorRect(cursor);
        if (next.top() == rect.top() && next.left() > rect.left())
            rect.setRight(next.left() - 1);
        return QRect(pane().viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inViewport = pane().viewport()->mapFromGlobal(point);
        const QPoint scrolled(pane().horizontalScrollBar()->value(), pane().verticalScrollBar()->value());
        const int position = pane().document()->documentLayout()->hitTest(inViewport + scrolled, Qt::FuzzyHit);
        return position < 0 ? -1 : order().fromDocument(position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        setSelection(0, startIndex, endIndex);
        pane().ensureCursorVisible();
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    QTextEdit &pane() const { return *static_cast<QTextEdit *>(widget()); }
    const ReadingOrder &order() const
    {
        if (*m_stale || !m_order) {
            m_order.emplace(*pane().document());
            *m_stale = false;
        }
        return *m_order;
    }

    std::shared_ptr<bool> m_stale = std::make_shared<bool>(true);
    mutable std::optional<ReadingOrder> m_order;

    static QString unit(const QString &text, std::pair<int, int> range, int *start, int *end)
    {
        *start = range.first;
        *end = range.second;
        return text.mid(range.first, range.second - range.first);
    }
};

QAccessibleInterface *readingOrderPanes(const QString &className, QObject *object)
{
    if (className == QLatin1String("QTextEdit") && object && object->property(kReadingOrderProperty).toBool())
        return new PaneInterface(static_cast<QTextEdit *>(object));
    return nullptr;
}

} // namespace

void readInReadingOrder(QTextEdit &pane)
{
    static const bool installed = [] {
        QAccessible::installFactory(&readingOrderPanes);
        return true;
    }();
    Q_UNUSED(installed);
    pane.setProperty(kReadingOrderProperty, true);
    // An interface made before (Qt makes one when a widget being built tells
    // the bus of a change) is dropped, so the next question makes ours.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&pane);
    if (made && !dynamic_cast<PaneInterface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace reader
