#include "collection/loose_text.h"

#include "base/gbk_text.h"
#include "collection/gbk_like.h"
#include "collection/sql_function_arguments.h"

#include <sqlite3.h>

#include <bitset>
#include <memory>
#include <string_view>
#include <vector>

namespace collection {

namespace {

bool isWildcard(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('_');
}

bool isIgnorableAscii(unsigned char c)
{
    return c <= 0x20 || c == 0x7F || isIgnorable(QChar(c));
}

// Which two-byte GB18030 codes are ignorable, by lead byte * 256 + trail
// byte. Every lead (0x81-0xFE) and trail (0x40-0x7E, 0x80-0xFE) pair is a
// defined character that decodes to one UTF-16 unit, so all of them are
// decoded in one call and read off in order.
class TwoByteTable
{
public:
    TwoByteTable()
    {
        QByteArray pairs;
        pairs.reserve(126 * 190 * 2);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                pairs.append(char(lead));
                pairs.append(char(trail));
            }
        }
        const QString decoded = gbk::decode(pairs);
        const bool oneUnitEach = decoded.size() * 2 == pairs.size();
        for (qsizetype i = 0; i < pairs.size(); i += 2) {
            const QChar c = oneUnitEach ? decoded.at(i / 2) : onePair(QByteArrayView(pairs).sliced(i, 2));
            if (isIgnorable(c))
                m_bits.set(size_t(static_cast<unsigned char>(pairs[i])) << 8
                           | static_cast<unsigned char>(pairs[i + 1]));
        }
    }

    bool ignorable(unsigned char lead, unsigned char trail) const { return m_bits.test(size_t(lead) << 8 | trail); }

private:
    static QChar onePair(QByteArrayView pair)
    {
        const QString c = gbk::decode(pair);
        return c.size() == 1 ? c.front() : QChar(QChar::ReplacementCharacter);
    }

    std::bitset<65536> m_bits;
};

const TwoByteTable &twoByteTable()
{
    static const TwoByteTable table;
    return table;
}

bool isIgnorableFourByte(QByteArrayView character)
{
    const QString decoded = gbk::decode(character);
    return decoded.size() == 1 && isIgnorable(decoded.front());
}

struct LooseSearch
{
    explicit LooseSearch(QByteArrayView source)
        : pattern(source)
    {
        // The pattern's first and last Chinese characters: every text that
        // matches holds both, punctuation or not, so a text without one of
        // them is turned away by a byte search before it is stripped.
        for (qsizetype pos = 0; pos < source.size();) {
            const int length = gbk::charLength(source, pos);
            if (length > 1) {
                const QByteArray character = source.sliced(pos, length).toByteArray();
                if (probes.empty())
                    probes.push_back(character);
                else if (probes.size() == 1 && character != probes.front())
                    probes.push_back(character);
                else if (probes.size() == 2 && character != probes.front())
                    probes.back() = character;
            }
            pos += length;
        }
    }

    bool mayMatch(QByteArrayView text) const
    {
        const std::string_view haystack(text.data(), size_t(text.size()));
        for (const QByteArray &probe : probes) {
            if (haystack.find(std::string_view(probe.constData(), size_t(probe.size()))) == std::string_view::npos)
                return false;
        }
        return true;
    }

    GbkLikePattern pattern;
    std::vector<QByteArray> probes;
    QByteArray stripped; // the row's text, reused from row to row
};

void deleteLooseSearch(void *search)
{
    delete static_cast<LooseSearch *>(search);
}

void looseLikeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const QByteArrayView pattern = sqliteValueBytes(argv[0]);
    auto *search = static_cast<LooseSearch *>(sqlite3_get_auxdata(context, 0));
    const bool fresh = !search || QByteArrayView(search->pattern.source()) != pattern;
    std::unique_ptr<LooseSearch> parsed;
    if (fresh) {
        const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        if (pattern.size() > limit) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        parsed = std::make_unique<LooseSearch>(pattern);
        search = parsed.get();
    }
    const QByteArrayView text = sqliteValueBytes(argv[1]);
    bool found = false;
    if (search->mayMatch(text)) {
        stripIgnorableGbk(text, search->stripped);
        found = search->pattern.matches(search->stripped);
    }
    sqlite3_result_int(context, found ? 1 : 0);
    // SQLite may free the data right away, so it is not touched after this.
    if (parsed)
        sqlite3_set_auxdata(context, 0, parsed.release(), deleteLooseSearch);
}

} // namespace

bool isIgnorable(QChar c)
{
    // '?' is what GBK writes for every character it lacks (an emoji, a rare
    // ideograph): in the stored text it stands for a word.
    return (c.isPunct() && c != QLatin1Char('?')) || c.isSpace();
}

QString withoutIgnorable(const QString &text, bool keepWildcards)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isIgnorable(c) || (keepWildcards && isWildcard(c)))
            result.append(c);
    }
    return result;
}

void stripIgnorableGbk(QByteArrayView text, QByteArray &out)
{
    out.resize(text.size());
    char *to = out.data();
    const TwoByteTable &table = twoByteTable();
    for (qsizetype pos = 0; pos < text.size();) {
        const int length = gbk::charLength(text, pos);
        const auto lead = static_cast<unsigned char>(text[pos]);
        bool drop = false;
        if (length == 1)
            drop = lead < 0x80 && isIgnorableAscii(lead);
        else if (length == 2)
            drop = table.ignorable(lead, static_cast<unsigned char>(text[pos + 1]));
        else // four bytes: rare (the titles' katakana middle dot ・ is one), so decoded here
            drop = isIgnorableFourByte(text.sliced(pos, length));
        if (!drop) {
            for (int i = 0; i < length; ++i)
                *to++ = text[pos + i];
        }
        pos += length;
    }
    out.truncate(to - out.constData());
}

QList<std::pair<int, int>> termRanges(const QString &text, const QString &term)
{
    QList<std::pair<int, int>> ranges;
    const QString needle = withoutIgnorable(term).toCaseFolded();
    if (needle.isEmpty())
        return ranges;
    // The text's kept characters, case folded, and where each stands.
    QString kept;
    std::vector<int> at;
    kept.reserve(text.size());
    at.reserve(size_t(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isIgnorable(c))
            continue;
        kept.append(c.toCaseFolded());
        at.push_back(i);
    }
    for (qsizetype from = 0;;) {
        const qsizetype found = kept.indexOf(needle, from);
        if (found < 0)
            break;
        const int start = at[size_t(found)];
        const int end = at[size_t(found + needle.size() - 1)] + 1;
        ranges.append({start, end - start});
        from = found + needle.size();
    }
    return ranges;
}

void installLooseLike(sqlite3 *db)
{
    sqlite3_create_function(db, "loose_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, looseLikeFunction,
                            nullptr, nullptr);
}

} // namespace collection
