#pragma once
// Every tune pattern (词牌) of the collection with its number of poems, and the
// filter of the tune panel, which takes simplified, traditional and pinyin.

#include "collection/pinyin_match.h"
#include "collection/sqlite_connection.h"

#include <QString>

#include <optional>
#include <vector>

namespace collection {

struct TuneCount
{
    QString tune;
    int poems = 0;

    bool operator==(const TuneCount &) const = default;
};

// Most poems first; tunes with as many poems in the order they first occur.
// Poems without a tune are left out.
std::vector<TuneCount> readTuneCounts(const SqliteConnection &connection);

class TuneFilter
{
public:
    // Blanks and control characters around the text do not count; an empty
    // filter lets every tune through.
    explicit TuneFilter(const QString &typed);
    bool accepts(const QString &tune) const;

private:
    QString m_typed;
    QString m_simplified;
    std::optional<PinyinQuery> m_reading;
};

} // namespace collection
