#pragma once
// The classic anthology 宋词三百首 as table anthology: the selection file's
// poems in the book's order, each with the labels it carries besides the
// anthology's own.

#include "tools/corpus.h"

#include <QString>
#include <QStringList>
#include <QStringView>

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

// One poem of the selection in the book's order (anthology_order.cpp, which
// names the source): its number in the source's table of contents, and how
// the selection file's poem is known.
struct BookEntry
{
    int number;
    QStringView author;
    QStringView opening;
};
const std::vector<BookEntry> &bookOrder();

// The first six characters of the poem's text, punctuation and spaces left
// out: with the author, what finds the poem in bookOrder().
QString openingOf(const Poem &poem);

// Positions 1..N in the book's order; a poem the order does not know (a
// later selection file's addition) follows them, in the file's order.
// assembleRows() gives the selection's poems the ids 1..N in the file's
// order, so the poem at file index n has id n + 1.
std::vector<AnthologyRow> anthologyRows(const std::vector<Poem> &selection);

} // namespace builder
