#include "about/offline_placeholder.h"

#include <QLabel>
#include <QPalette>

namespace offline {

QString placeholderLine()
{
    return QStringLiteral("此页面可在网上查看。");
}

QString placeholderHtml(const QWidget &view)
{
    const QPalette palette = view.palette();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                          "<body style=\"margin:0;background:%1;color:%2;font-size:13px;"
                          "display:flex;height:100vh;align-items:center;justify-content:center;"
                          "overflow:hidden\">%3</body></html>")
        .arg(palette.color(QPalette::Window).name(), palette.color(QPalette::WindowText).name(),
             placeholderLine().toHtmlEscaped());
}

QWidget *makePlaceholderWidget(QWidget &parent)
{
    auto *label = new QLabel(placeholderLine(), &parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    return label;
}

} // namespace offline
