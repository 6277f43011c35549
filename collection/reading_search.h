#pragma once
// The database side of the pinyin search: a function on the connection,
//   reading_like(text, query[, pattern])
// true when the GBK text matches the normalized pinyin query
// (PinyinQuery::normalized()) or, given a pattern, is LIKE it (as the
// connection's LIKE matches GBK). A search by sound also lists the rows that
// hold the typed letters as they are; one function doing both reads each row
// once instead of calling two. The reading table is loaded on the first call,
// so a program that never searches by sound never loads it.

struct sqlite3;

namespace collection {

void installReadingLike(sqlite3 *db);

} // namespace collection
