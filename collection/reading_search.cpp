#include "collection/reading_search.h"

#include "collection/gbk_like.h"
#include "collection/pinyin_match.h"
#include "collection/sql_function_arguments.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace collection {

namespace {

// What a statement's call works out once: the query's matcher and the
// parsed pattern, if the call has one.
struct ReadingSearch
{
    PinyinQuery::GbkMatcher matcher;
    std::optional<GbkLikePattern> literal;
};

void deleteSearch(void *search)
{
    delete static_cast<ReadingSearch *>(search);
}

bool samePattern(const std::optional<GbkLikePattern> &parsed, sqlite3_value *argument)
{
    if (!argument || sqlite3_value_type(argument) == SQLITE_NULL)
        return !parsed;
    return parsed && QByteArrayView(parsed->source()) == sqliteValueBytes(argument);
}

bool matches(ReadingSearch &search, QByteArrayView text)
{
    return (search.literal && search.literal->matches(text)) || search.matcher.matches(text);
}

void readingLikeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArrayView text = sqliteValueBytes(argv[0]);
    const QByteArrayView normalized = sqliteValueBytes(argv[1]);
    sqlite3_value *pattern = argc == 3 ? argv[2] : nullptr;

    // Parsed once per statement: SQLite keeps the data with the query
    // argument for as long as it stays the same. The pattern is another
    // argument, so it is compared here.
    auto *cached = static_cast<ReadingSearch *>(sqlite3_get_auxdata(context, 1));
    if (cached && QByteArrayView(cached->matcher.query().normalized()) == normalized
        && samePattern(cached->literal, pattern)) {
        sqlite3_result_int(context, matches(*cached, text) ? 1 : 0);
        return;
    }

    std::optional<GbkLikePattern> literal;
    if (pattern && sqlite3_value_type(pattern) != SQLITE_NULL) {
        const QByteArrayView source = sqliteValueBytes(pattern);
        // The same limit as the connection's LIKE.
        if (source.size() > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        literal.emplace(source);
    }
    std::optional<PinyinQuery> parsed = PinyinQuery::fromNormalized(normalized);
    if (!parsed) {
        // Not pinyin: nothing matches by sound, only the pattern can.
        sqlite3_result_int(context, literal && literal->matches(text) ? 1 : 0);
        return;
    }
    auto search = std::make_unique<ReadingSearch>(
        ReadingSearch{PinyinQuery::GbkMatcher(std::move(*parsed)), std::move(literal)});
    sqlite3_result_int(context, matches(*search, text) ? 1 : 0);
    // SQLite may free the data right away, so it is not touched after this.
    sqlite3_set_auxdata(context, 1, search.release(), deleteSearch);
}

} // namespace

void installReadingLike(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "reading_like", 2, flags, nullptr, readingLikeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "reading_like", 3, flags, nullptr, readingLikeFunction, nullptr, nullptr);
}

} // namespace collection
