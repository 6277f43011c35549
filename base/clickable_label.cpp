#include "base/clickable_label.h"

#include <QMouseEvent>

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void growToFitText(QLabel &label)
{
    if (label.sizeHint().width() > label.width())
        label.resize(label.sizeHint().width(), label.height());
}
