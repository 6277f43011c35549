#pragma once
// The database side of the pinyin search: a function reading_like(text, query)
// on the connection, true when the GBK text matches the normalized pinyin
// query (PinyinQuery::normalized()). The reading table is loaded on its first
// call, so a program that never searches by sound never loads it.

struct sqlite3;

namespace collection {

void installReadingLike(sqlite3 *db);

} // namespace collection
