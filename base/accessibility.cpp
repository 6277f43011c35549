#include "base/accessibility.h"

#include "base/clickable_label.h"

#include <QAccessibleWidget>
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

QAccessibleInterface *programWidgets(const QString &className, QObject *object)
{
    if (className == QLatin1String("ClickableLabel"))
        return new ClickableLabelInterface(static_cast<ClickableLabel *>(object));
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

} // namespace accessibility
