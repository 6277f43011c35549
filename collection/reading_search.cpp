#include "collection/reading_search.h"

#include "collection/pinyin_match.h"

#include <sqlite3.h>

#include <memory>

namespace collection {

namespace {

QByteArrayView valueView(sqlite3_value *value)
{
    const auto *bytes = static_cast<const char *>(sqlite3_value_blob(value));
    return QByteArrayView(bytes, sqlite3_value_bytes(value));
}

void deleteMatcher(void *matcher)
{
    delete static_cast<PinyinQuery::GbkMatcher *>(matcher);
}

void readingLikeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArrayView text = valueView(argv[0]);
    const QByteArrayView normalized = valueView(argv[1]);

    // The query is parsed once per statement: SQLite keeps it with the
    // argument for as long as the argument stays the same.
    auto *cached = static_cast<PinyinQuery::GbkMatcher *>(sqlite3_get_auxdata(context, 1));
    if (cached && QByteArrayView(cached->query().normalized()) == normalized) {
        sqlite3_result_int(context, cached->matches(text) ? 1 : 0);
        return;
    }
    std::optional<PinyinQuery> parsed = PinyinQuery::fromNormalized(normalized);
    if (!parsed) {
        // Not pinyin: nothing matches by sound.
        sqlite3_result_int(context, 0);
        return;
    }
    auto matcher = std::make_unique<PinyinQuery::GbkMatcher>(std::move(*parsed));
    sqlite3_result_int(context, matcher->matches(text) ? 1 : 0);
    // SQLite may free the data right away, so it is not touched after this.
    sqlite3_set_auxdata(context, 1, matcher.release(), deleteMatcher);
}

} // namespace

void installReadingLike(sqlite3 *db)
{
    sqlite3_create_function(db, "reading_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, readingLikeFunction,
                            nullptr, nullptr);
}

} // namespace collection
