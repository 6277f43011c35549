#include "reader/pane_zoom.h"

#include <QAction>
#include <QKeySequence>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>

namespace reader {

namespace {

// One wheel notch as most mice report it.
constexpr int kNotch = 120;
// Points per step, on the designed 12 points: 8 at the least, 36 at the most.
constexpr double kPointsPerStep = 2.0;

QAction *addZoomAction(QWidget &owner, const QString &name, const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, &owner);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    owner.addAction(action);
    return action;
}

} // namespace

PaneZoom::PaneZoom(QTextEdit &pane, QWidget &shortcutOwner)
    : QObject(&pane)
    , m_pane(pane)
    , m_designed(pane.font())
{
    // The viewport gets the wheel; the pane would otherwise zoom by itself,
    // in steps Ctrl+0 could not undo.
    m_pane.viewport()->installEventFilter(this);

    connect(addZoomAction(shortcutOwner, QStringLiteral("ZoomIn"), QStringLiteral("放大文字"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}),
            &QAction::triggered, this, &PaneZoom::zoomIn);
    connect(addZoomAction(shortcutOwner, QStringLiteral("ZoomOut"), QStringLiteral("缩小文字"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
            &QAction::triggered, this, &PaneZoom::zoomOut);
    connect(addZoomAction(shortcutOwner, QStringLiteral("ZoomReset"), QStringLiteral("原始大小"),
                          {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            &QAction::triggered, this, &PaneZoom::reset);
}

void PaneZoom::setSteps(int steps)
{
    steps = std::clamp(steps, kLeastSteps, kMostSteps);
    if (steps == m_steps)
        return;
    m_steps = steps;
    QFont font = m_designed;
    if (m_designed.pointSizeF() > 0)
        font.setPointSizeF(m_designed.pointSizeF() + kPointsPerStep * steps);
    else
        font.setPixelSize(std::max(1, int(m_designed.pixelSize() + 2.7 * steps)));
    m_pane.setFont(font);
}

bool PaneZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Touchpads send small deltas: a step per whole notch.
            m_wheelRemainder += wheel->angleDelta().y();
            const int notches = m_wheelRemainder / kNotch;
            m_wheelRemainder -= notches * kNotch;
            if (notches != 0)
                setSteps(m_steps + notches);
            wheel->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace reader
