#include "tools/anthology.h"

#include <algorithm>
#include <map>
#include <utility>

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

QString openingOf(const Poem &poem)
{
    QString opening;
    for (const QString &paragraph : poem.paragraphs) {
        for (const QChar c : paragraph) {
            if (c.isPunct() || c.isSpace() || c.isSymbol())
                continue;
            opening.append(c);
            if (opening.size() == 6)
                return opening;
        }
    }
    return opening;
}

std::vector<AnthologyRow> anthologyRows(const std::vector<Poem> &selection)
{
    std::map<std::pair<QString, QString>, std::size_t> place;
    const std::vector<BookEntry> &order = bookOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        place.emplace(std::pair{order[i].author.toString(), order[i].opening.toString()}, i);

    // (place in the book, file index); unknown poems after the known ones.
    std::vector<std::pair<std::size_t, std::size_t>> sorted;
    sorted.reserve(selection.size());
    for (std::size_t index = 0; index < selection.size(); ++index) {
        const auto found = place.find({selection[index].author, openingOf(selection[index])});
        sorted.emplace_back(found == place.end() ? order.size() : found->second, index);
    }
    std::stable_sort(sorted.begin(), sorted.end());

    std::vector<AnthologyRow> rows;
    rows.reserve(selection.size());
    qint64 position = 1;
    for (const auto &[book, index] : sorted) {
        rows.push_back({position, qint64(index) + 1, joinTags(selection[index].tags)});
        ++position;
    }
    return rows;
}

} // namespace builder
