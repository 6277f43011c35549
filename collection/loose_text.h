#pragma once
// Text as it is remembered: readers recite words, not commas, so title and
// text searches leave punctuation and spaces out of both the query and the
// stored text, and the shown poem is coloured across them.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

struct sqlite3;

namespace collection {

// Punctuation and white space (the ideographic space of the poems' indent
// too); letters, digits, symbols such as the □ of a lost character stay, and
// so does the ASCII '?', which GBK writes for every character it lacks.
bool isIgnorable(QChar c);

// The text without its ignorable characters. With keepWildcards, '%' and '_'
// stay, so a LIKE pattern keeps its meaning.
QString withoutIgnorable(const QString &text, bool keepWildcards = false);

// The GBK/GB18030 text without its ignorable characters, written to out
// (cleared first; its capacity is reused from call to call).
void stripIgnorableGbk(QByteArrayView text, QByteArray &out);

// Where the term stands in the text when the text's ignorable characters are
// left out: (start, length) in the text's QString indexes, from the term's
// first character to its last, so a range may span a comma. Occurrences are
// found left to right and do not overlap; Latin letters match regardless of
// case. The term's own ignorable characters are left out as well; a term of
// nothing else has no ranges.
QList<std::pair<int, int>> termRanges(const QString &text, const QString &term);

// Registers loose_like(pattern, text): pattern LIKE text over GBK (as like()
// on our connection) with the text's ignorable characters left out. The
// pattern is used as given; quickSearch leaves them out of it.
void installLooseLike(sqlite3 *db);

} // namespace collection
