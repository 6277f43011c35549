#pragma once
// The classic anthology 宋词三百首 as table anthology: the selection file's
// poems in its own order, each with the labels it carries besides the
// anthology's own.

#include "tools/corpus.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// The tag every poem of the selection file carries; it says nothing about one
// poem in particular.
inline const QString kSelectionTag = QStringLiteral("宋词三百首");

struct AnthologyRow
{
    qint64 position = 0;
    qint64 id = 0;
    QString tags;

    friend bool operator==(const AnthologyRow &, const AnthologyRow &) = default;
};

// The tags to show, joined with "、": blank ones, repeats and the selection's
// own tag left out, the rest in the file's order.
QString joinTags(const QStringList &tags);

// Positions 1..N in the selection file's order. assembleRows() gives the
// selection's poems the ids 1..N in that order, so the poem at position n is
// row n of table shi.
std::vector<AnthologyRow> anthologyRows(const std::vector<Poem> &selection);

} // namespace builder
