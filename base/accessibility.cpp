#include "base/accessibility.h"

#include "base/clickable_label.h"
#include "base/keyboard_splitter.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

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
    QWidget *focused = QApplication::focusWidget();
    QWidget &speaker = focused && focused->window() == source.window() ? *focused : source;
    // Setting a description tells the accessibility bus of the change; the
    // same text twice is a change too, so it is cleared first.
    speaker.setAccessibleDescription(QString());
    speaker.setAccessibleDescription(text);
#endif
}

} // namespace accessibility
