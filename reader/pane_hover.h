#pragma once
// Hover texts over the reading pane: on a tooltip request the character under
// the mouse is found in the pane's layout and its text (PaneHoverTexts, from
// renderPane) shown; nothing is shown where it has none.

#include "reader/pane_document.h"

#include <QObject>

#include <utility>

class QTextEdit;

namespace reader {

class PaneHover : public QObject
{
    Q_OBJECT
public:
    explicit PaneHover(QTextEdit &pane);

    // What renderPane returned for the document the pane now shows.
    void setTexts(PaneHoverTexts texts) { m_texts = std::move(texts); }
    // The text for a point of the pane's viewport.
    QString textAt(const QPoint &viewportPoint) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTextEdit &m_pane;
    PaneHoverTexts m_texts;
};

} // namespace reader
