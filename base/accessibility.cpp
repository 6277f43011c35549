#include "base/accessibility.h"

#include "base/clickable_label.h"
#include "base/keyboard_splitter.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace {

// The window's child that carries announcements where Qt has no event for them.
const QString kNoticeName = QStringLiteral("vennali-announcement");

// A clickable label: a link or a push button, named by its caption (or its
// hint, for a picture), pressed by its press action.
class ClickableLabelInterface : public QAccessibleWidget
{
public:
    explicit ClickableLabelInterface(ClickableLabel *label)
        : QAccessibleWidget(label, label->accessibleRole())
    {
    }

    ClickableLabel *label() const { return static_cast<ClickableLabel *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            if (!label()->accessibleName().isEmpty())
                return label()->accessibleName();
            if (!label()->text().isEmpty())
                return label()->text();
            return label()->toolTip();
        case QAccessible::Description:
            return label()->toolTip() == text(QAccessible::Name) ? QString() : label()->toolTip();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // From the event loop, as a click would come: a command that opens a
        // modal dialog must not hold up the screen reader's call.
        QTimer::singleShot(0, label(), [label = QPointer<ClickableLabel>(label())] {
            if (label)
                label->click();
        });
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

// A splitter's handle: a separator named after its splitter, moved by its
// increase and decrease actions as by the arrow keys.
class SplitterHandleInterface : public QAccessibleWidget
{
public:
    explicit SplitterHandleInterface(KeyboardSplitterHandle *handle)
        : QAccessibleWidget(handle, QAccessible::Separator)
    {
    }

    KeyboardSplitterHandle *handle() const { return static_cast<KeyboardSplitterHandle *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && handle()->accessibleName().isEmpty() && handle()->splitter())
            return handle()->splitter()->accessibleName();
        if (kind == QAccessible::Description && handle()->accessibleDescription().isEmpty() && handle()->splitter())
            return handle()->splitter()->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == increaseAction())
            handle()->moveBy(KeyboardSplitterHandle::kStep);
        else if (action == decreaseAction())
            handle()->moveBy(-KeyboardSplitterHandle::kStep);
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        const bool horizontal = handle()->orientation() == Qt::Horizontal;
        if (action == increaseAction())
            return {horizontal ? QStringLiteral("Right") : QStringLiteral("Down")};
        if (action == decreaseAction())
            return {horizontal ? QStringLiteral("Left") : QStringLiteral("Up")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface *programWidgets(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClickableLabel"))
        return new ClickableLabelInterface(static_cast<ClickableLabel *>(object));
    if (className == QLatin1String("KeyboardSplitterHandle"))
        return new SplitterHandleInterface(static_cast<KeyboardSplitterHandle *>(object));
    // The main window is a plain widget, which Qt would show as a filler;
    // it is the program's window, named with its caption.
    if (className == QLatin1String("Tftangshi"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (object && object->objectName() == kNoticeName && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

namespace accessibility {

void installInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&programWidgets);
        return true;
    }();
    Q_UNUSED(installed);
}

void announce(QWidget &source, const QString &text)
{
    if (text.isEmpty())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(&source, text);
    QAccessible::updateAccessibility(&announcement);
#else
    // Without that event, a notification appearing is what Orca (43, Debian
    // 12's) speaks wherever the focus is: its name, as "notification ...".
    // A description change of the focused control is spoken only when Orca
    // holds that control as the focus, which it does not for the result list
    // (it follows the list's current cell), and it would replace the
    // control's own description, read again each time the focus comes back.
    // The notification is a widget without size or paint of its own, shown
    // anew for each text (the same text twice is said twice).
    QWidget *window = source.window();
    auto *notice = window->findChild<QWidget *>(kNoticeName, Qt::FindDirectChildrenOnly);
    if (!notice) {
        notice = new QWidget(window);
        notice->setObjectName(kNoticeName);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->setGeometry(0, 0, 1, 1);
        notice->lower();
    }
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();
#endif
}

} // namespace accessibility
