#pragma once
// A label that acts as a link or a button: the links of the status bar, the
// reading commands on the pane's frame, the About dialog's links. It looks
// like a label, reports a left click, and is reached with Tab and pressed
// with Enter or Space; to assistive technology it is a link or a push button
// (`accessibleRole`) with a press action.

#include <QAccessible>
#include <QLabel>

class ClickableLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QAccessible::Role accessibleRole READ accessibleRole WRITE setAccessibleRole)
public:
    explicit ClickableLabel(QWidget *parent = nullptr);

    QAccessible::Role accessibleRole() const { return m_role; }
    void setAccessibleRole(QAccessible::Role role) { m_role = role; }

    // What a click does, for the keyboard and assistive technology.
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QAccessible::Role m_role = QAccessible::Link;
};

// Widens a label that sits at a fixed place to show its whole caption; it
// never narrows below its designed width.
void growToFitText(QLabel &label);
