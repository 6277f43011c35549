#pragma once
// The quick search: what the typed text becomes — a refusal with its warning,
// or a statement and the term the shown poems are coloured with.

#include "collection/pinyin_match.h"
#include "collection/poem_statements.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace collection {

struct QuickSearch
{
    QString warning;                        // non-empty: refused, show it
    std::optional<PoemStatement> statement; // set when accepted
    // The trimmed text when accepted, traditional characters made simplified.
    QString highlightTerm;
    // The trimmed text as typed when that differs: the collection itself
    // holds some traditional characters (後, 摺), which are still found.
    QStringList moreTerms;
    // Set when a title or author search is pinyin as well: the shown poems'
    // characters that match it are coloured too.
    std::optional<PinyinQuery> reading;
};

inline const QString kEmptySearchWarning = QStringLiteral("请输入要查询的内容?");
inline const QString kShortTextSearchWarning = QStringLiteral("查内容至少要输入两个汉字！");

// The length check counts the text as typed; the statement and the colouring
// use it with traditional and variant characters made simplified, and as
// typed. Simplified text gives the same statement as it always did.
QuickSearch quickSearch(const QString &typed, SearchField field);

// The tune patterns of the browse menu, in menu order.
const QStringList &browseTunes();

} // namespace collection
