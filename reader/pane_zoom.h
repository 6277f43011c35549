#pragma once
// Larger or smaller text in the reading pane for the rest of the run: Ctrl+wheel,
// Ctrl++ (also Ctrl+=) and Ctrl+- step the size, Ctrl+0 returns to the pane's
// designed font. Only the pane's font changes, never the text or its colours,
// so the red terms and what the clipboard gets stay as they were. Nothing is
// saved.

#include <QFont>
#include <QObject>

class QAction;
class QTextEdit;

namespace reader {

class PaneZoom : public QObject
{
    Q_OBJECT
public:
    // Zooms `pane`; the three actions, with their shortcuts, are added to
    // `shortcutOwner` (the window) so they work wherever the focus is in it.
    PaneZoom(QTextEdit &pane, QWidget &shortcutOwner);

    void zoomIn() { setSteps(m_steps + 1); }
    void zoomOut() { setSteps(m_steps - 1); }
    void reset() { setSteps(0); }
    int steps() const { return m_steps; }

    static constexpr int kLeastSteps = -2;
    static constexpr int kMostSteps = 12;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSteps(int steps);

    QTextEdit &m_pane;
    const QFont m_designed;
    int m_steps = 0;
    int m_wheelRemainder = 0;
};

} // namespace reader
