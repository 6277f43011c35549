#include "collection/quick_search.h"

#include "base/gbk_text.h"
#include "collection/traditional_text.h"

namespace collection {

QuickSearch quickSearch(const QString &typed, SearchField field)
{
    QuickSearch result;
    const QString term = text::trimControls(typed);
    if (term.isEmpty()) {
        result.warning = kEmptySearchWarning;
        return result;
    }
    // A text search for one Chinese character would match most of the
    // collection; two characters (four GBK bytes) are the least it accepts.
    // Counted as typed, commas too: the warnings are what they always were.
    if (field == SearchField::Text && gbk::byteLength(term) < 4) {
        result.warning = kShortTextSearchWarning;
        return result;
    }
    const QString simplified = toSimplified(term);
    result.highlightTerm = simplified;
    if (simplified != term)
        result.moreTerms << term;
    // Reading search is for titles and authors; over whole bodies it would
    // find too much to help.
    if (field != SearchField::Text)
        result.reading = PinyinQuery::parse(term);
    result.statement = searchAnyStatement(field, QStringList{simplified} + result.moreTerms,
                                          result.reading ? result.reading->normalized() : QByteArray());
    return result;
}

const QStringList &browseTunes()
{
    static const QStringList tunes{
        QStringLiteral("菩萨蛮"), QStringLiteral("蝶恋花"), QStringLiteral("浣溪沙"),
        QStringLiteral("临江仙"), QStringLiteral("清平乐"), QStringLiteral("水调歌头"),
        QStringLiteral("卜算子"), QStringLiteral("满江红"), QStringLiteral("鹧鸪天"),
    };
    return tunes;
}

} // namespace collection
