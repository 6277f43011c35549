#include "tools/anthology.h"

namespace builder {

QString joinTags(const QStringList &tags)
{
    QStringList shown;
    for (const QString &tag : tags) {
        const QString trimmed = tag.trimmed();
        if (!trimmed.isEmpty() && trimmed != kSelectionTag && !shown.contains(trimmed))
            shown.append(trimmed);
    }
    return shown.join(u'、');
}

std::vector<AnthologyRow> anthologyRows(const std::vector<Poem> &selection)
{
    std::vector<AnthologyRow> rows;
    rows.reserve(selection.size());
    qint64 position = 1;
    for (const Poem &poem : selection) {
        rows.push_back({position, position, joinTags(poem.tags)});
        ++position;
    }
    return rows;
}

} // namespace builder
