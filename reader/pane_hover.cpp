#include "reader/pane_hover.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolTip>

namespace reader {

PaneHover::PaneHover(QTextEdit &pane)
    : QObject(&pane)
    , m_pane(pane)
{
    // The viewport gets the request; the pane would otherwise look in the
    // character formats, where no text is kept.
    m_pane.viewport()->installEventFilter(this);
}

QString PaneHover::textAt(const QPoint &viewportPoint) const
{
    const QPoint scrolled(m_pane.horizontalScrollBar()->value(), m_pane.verticalScrollBar()->value());
    const int position = m_pane.document()->documentLayout()->hitTest(viewportPoint + scrolled, Qt::ExactHit);
    return position < 0 ? QString() : m_texts.at(position);
}

bool PaneHover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || watched != m_pane.viewport())
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = textAt(help->pos());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, m_pane.viewport());
    }
    return true;
}

} // namespace reader
