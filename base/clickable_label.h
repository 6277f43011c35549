#pragma once
// A label that reports a left click, for the links of the status bar and the
// pane's frame.

#include <QLabel>

class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Widens a label that sits at a fixed place to show its whole caption; it
// never narrows below its designed width.
void growToFitText(QLabel &label);
