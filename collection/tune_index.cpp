#include "collection/tune_index.h"

#include "base/gbk_text.h"
#include "collection/traditional_text.h"

namespace collection {

std::vector<TuneCount> readTuneCounts(const SqliteConnection &connection)
{
    // Grouping compares the stored GBK bytes, so every spelling of a tune is
    // one entry, exactly as the tune statement's '=' sees it.
    SqliteStatement statement = connection.prepare(
        "select sort, count(*) from shi where sort <> '' group by sort order by count(*) desc, min(id)");
    std::vector<TuneCount> tunes;
    while (statement.step())
        tunes.push_back({gbk::decode(statement.columnView(0)), statement.columnBytes(1).toInt()});
    return tunes;
}

TuneFilter::TuneFilter(const QString &typed)
    : m_typed(text::trimControls(typed))
    , m_simplified(toSimplified(m_typed))
    , m_reading(PinyinQuery::parse(m_typed))
{
}

bool TuneFilter::accepts(const QString &tune) const
{
    if (m_typed.isEmpty())
        return true;
    return tune.contains(m_simplified, Qt::CaseInsensitive) || tune.contains(m_typed, Qt::CaseInsensitive)
           || (m_reading && m_reading->matches(tune));
}

} // namespace collection
