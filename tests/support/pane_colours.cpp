#include "pane_colours.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextDocument>

namespace support {

QStringList redTexts(const QTextDocument &document)
{
    QStringList texts;
    int lastEnd = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().foreground().style() == Qt::NoBrush
                || fragment.charFormat().foreground().color() != QColor(255, 0, 0))
                continue;
            if (fragment.position() == lastEnd)
                texts.last() += fragment.text();
            else
                texts << fragment.text();
            lastEnd = fragment.position() + fragment.length();
        }
    }
    return texts;
}

} // namespace support
