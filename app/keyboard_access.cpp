#include "app/keyboard_access.h"

#include "base/clickable_label.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>

namespace keyboard {

namespace {

const char *const kClickedByKeyboard = "vennaliClickedByKeyboard";

bool isEnter(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !(key.modifiers() & ~Qt::KeypadModifier);
}

class EnterPresses : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Not a button any more while it is being destroyed: its focus-out
        // comes from ~QWidget.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (isEnter(*static_cast<QKeyEvent *>(event))) {
                button->setProperty(kClickedByKeyboard, true);
                button->click();
                return true;
            }
            // Space clicks when it is let go.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
                button->setProperty(kClickedByKeyboard, true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            button->setProperty(kClickedByKeyboard, false);
            break;
        default:
            break;
        }
        return false;
    }
};

class ShiftF10OpensMenu : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        // The same event Qt makes of the Menu key: at the caret's centre.
        auto *widget = static_cast<QWidget *>(watched);
        const QPoint caret = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, caret, widget->mapToGlobal(caret), key->modifiers());
        QCoreApplication::sendEvent(widget, &menu);
        return true;
    }
};

class DownMovesFocus : public QObject
{
public:
    DownMovesFocus(QWidget &next, QObject *parent)
        : QObject(parent)
        , m_next(&next)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_next)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Down || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        m_next->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QPointer<QWidget> m_next;
};

} // namespace

void pressWithEnter(QAbstractButton &button)
{
    button.installEventFilter(new EnterPresses(&button));
}

bool clickedByKeyboard(const QAbstractButton &button)
{
    return button.property(kClickedByKeyboard).toBool();
}

void contextMenuWithShiftF10(QWidget &widget)
{
    widget.installEventFilter(new ShiftF10OpensMenu(&widget));
}

void focusWithKeys(QLineEdit &box, QWidget &window, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(QStringLiteral("转到检索框"), &window);
    action->setObjectName(QStringLiteral("FocusSearch"));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &box, [&box] {
        box.setFocus(Qt::ShortcutFocusReason);
        box.selectAll();
    });
}

void altKey(QWidget &control, QWidget &window, Qt::Key letter)
{
    const QKeySequence key(Qt::ALT | letter);
    auto *shortcut = new QShortcut(key, &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &control, [&control] {
        // A choice of where to search is made while typing: the focus stays
        // where it was, so Alt+A, a name and Enter search for it.
        if (auto *choice = qobject_cast<QRadioButton *>(&control)) {
            choice->setChecked(true);
            return;
        }
        control.setFocus(Qt::ShortcutFocusReason);
        if (auto *button = qobject_cast<QAbstractButton *>(&control)) {
            button->setProperty(kClickedByKeyboard, true);
            button->click();
        } else if (auto *label = qobject_cast<ClickableLabel *>(&control))
            label->click();
    });
    const QString keyName = key.toString(QKeySequence::NativeText);
    control.setToolTip(control.toolTip().isEmpty() ? keyName
                                                   : QStringLiteral("%1（%2）").arg(control.toolTip(), keyName));
}

void downMovesFocusTo(QLineEdit &box, QWidget &next)
{
    box.installEventFilter(new DownMovesFocus(next, &box));
}

} // namespace keyboard
