#include "collection/pinyin_match.h"

#include "base/gbk_text.h"

#include <QScopeGuard>

#include <algorithm>
#include <bit>

namespace collection {

namespace {

// The longest syllables (zhuang, shuang, chuang) have six letters.
constexpr int kLongestSyllable = 6;

char toneOfMark(char16_t mark)
{
    switch (mark) {
    case 0x0304:
        return 1;
    case 0x0301:
        return 2;
    case 0x030C:
        return 3;
    case 0x0300:
        return 4;
    default:
        return 0;
    }
}

bool isSeparator(char16_t c)
{
    return c == ' ' || c == '\'' || c == u'\u2019';
}

} // namespace

std::optional<PinyinQuery> PinyinQuery::parse(QStringView typed)
{
    const QString decomposed = typed.toString().normalized(QString::NormalizationForm_D);
    QByteArray units;
    bool pendingSeparator = false;
    for (const QChar qc : decomposed) {
        const char16_t c = qc.toLower().unicode();
        const char last = units.isEmpty() ? 0 : units.back();
        if (c >= 'a' && c <= 'z') {
            if (pendingSeparator && !units.isEmpty())
                units += '\'';
            pendingSeparator = false;
            units += char(c);
        } else if (c >= '1' && c <= '5') {
            if (pendingSeparator && !units.isEmpty())
                units += '\'';
            pendingSeparator = false;
            units += char(c);
        } else if ((c == 0x0308 || c == ':') && last == 'u') {
            units.back() = 'v';
        } else if (const char tone = toneOfMark(c); tone && last >= 'a' && last <= 'z') {
            units += char('A' + tone - 1);
        } else if (isSeparator(c)) {
            pendingSeparator = true;
        } else {
            return std::nullopt;
        }
    }
    return fromNormalized(units);
}

std::optional<PinyinQuery> PinyinQuery::fromNormalized(QByteArrayView normalized)
{
    PinyinQuery query;
    query.m_units = normalized.toByteArray();
    bool separated = false;
    for (const char c : normalized) {
        if (c >= 'a' && c <= 'z') {
            query.m_parsed.push_back(Unit{c, 0, separated});
            ++query.m_letters;
        } else if (c >= '1' && c <= '5') {
            query.m_parsed.push_back(Unit{0, char(c - '0'), separated});
        } else if (c >= 'A' && c <= 'D' && !query.m_parsed.empty() && query.m_parsed.back().letter
                   && query.m_parsed.back().tone == 0) {
            query.m_parsed.back().tone = char(c - 'A' + 1);
            continue;
        } else if (c == '\'') {
            separated = true;
            continue;
        } else {
            return std::nullopt;
        }
        separated = false;
    }
    if (query.m_letters == 0)
        return std::nullopt;
    return query;
}

void PinyinQuery::step(const std::vector<int> &from, std::span<const std::uint16_t> characterReadings,
                       const HanReadings &readings, std::vector<int> &to, bool &finished) const
{
    const int n = int(m_parsed.size());
    // The positions already in to, marked: a long query keeps up to one
    // position alive per character read, and searching to for each one made
    // every step quadratic in them. The marks are cleared on the way out.
    thread_local std::vector<bool> inTo;
    if (inTo.size() <= std::size_t(n))
        inTo.resize(std::size_t(n) + 1);
    for (const int q : to)
        inTo[std::size_t(q)] = true;
    const auto unmark = qScopeGuard([&to] {
        for (const int q : to)
            inTo[std::size_t(q)] = false;
    });
    // Where a piece ending before unit q leaves the query: q itself when a
    // letter follows, q + 1 after a fitting tone digit, or the end.
    const auto add = [&to](int q) {
        if (!inTo[std::size_t(q)]) {
            to.push_back(q);
            inTo[std::size_t(q)] = true;
        }
    };
    const auto reach = [&](int q, int tone, bool mayTakeDigit) {
        if (q == n) {
            finished = true;
            return;
        }
        const Unit &next = m_parsed[q];
        if (next.letter) {
            add(q);
            return;
        }
        if (!mayTakeDigit || next.separatedBefore || !(next.tone == tone || (next.tone == 5 && tone == 0)))
            return;
        if (q + 1 == n)
            finished = true;
        else if (m_parsed[q + 1].letter)
            add(q + 1);
    };

    for (const std::uint16_t packed : characterReadings) {
        const HanReading reading = HanReadings::unpack(packed);
        const QByteArray &syllable = readings.syllable(reading.syllable);
        const int length = int(syllable.size());
        for (const int p : from) {
            // Letters of the query that agree with the syllable from p on, no
            // separator inside and no tone mark other than the reading's.
            int same = 0;
            while (same < length && p + same < n) {
                const Unit &unit = m_parsed[p + same];
                if (unit.letter != syllable[same] || (same > 0 && unit.separatedBefore)
                    || (unit.tone != 0 && unit.tone != reading.tone))
                    break;
                ++same;
            }
            if (same == length)
                reach(p + length, reading.tone, true);
            else if (same > 0 && p + same == n)
                finished = true; // the query stops inside this syllable
            if (same >= 1 && m_parsed[p].tone == 0) {
                const bool twoLetterInitial = length > 2 && syllable[1] == 'h'
                                              && (syllable[0] == 'z' || syllable[0] == 'c' || syllable[0] == 's');
                if (length > 1)
                    reach(p + 1, reading.tone, false);
                if (twoLetterInitial && same >= 2 && m_parsed[p + 1].tone == 0)
                    reach(p + 2, reading.tone, false);
            }
        }
    }
}

bool PinyinQuery::matches(QStringView text, const HanReadings &readings) const
{
    // Every character takes at least one letter and at most one syllable.
    if (m_letters > kLongestSyllable * text.size())
        return false;
    std::vector<int> current;
    std::vector<int> next;
    for (const QChar c : text) {
        if (advance(current, next, readings.packedReadings(c.unicode()), readings))
            return true;
    }
    return false;
}

bool PinyinQuery::matchesGbk(QByteArrayView text, const HanReadings &readings) const
{
    // Two bytes a character at most, except for the rare four-byte ones.
    if (m_letters > kLongestSyllable * text.size())
        return false;
    // Called for every row of a search: the buffers are kept between calls.
    thread_local std::vector<int> current;
    thread_local std::vector<int> next;
    current.clear();
    const char first = m_parsed.front().letter;
    if (!first)
        return false;
    for (qsizetype pos = 0; pos < text.size();) {
        // With no match under way, only a character with a reading that
        // begins with the query's first letter can start one.
        if (current.empty()) {
            pos = readings.nextGbkIn(readings.gbkBeginningWith(first), text, pos);
            if (pos == text.size())
                break;
        }
        const int length = gbk::charLength(text, pos);
        if (advance(current, next, readings.packedReadingsGbk(text, pos, length), readings))
            return true;
        pos += length;
    }
    return false;
}

bool PinyinQuery::advance(std::vector<int> &current, std::vector<int> &next,
                          std::span<const std::uint16_t> characterReadings, const HanReadings &readings) const
{
    // A match may begin at every character.
    if (std::find(current.begin(), current.end(), 0) == current.end())
        current.push_back(0);
    next.clear();
    bool finished = false;
    step(current, characterReadings, readings, next, finished);
    current.swap(next);
    return finished;
}

qsizetype PinyinQuery::longestMatchFrom(QStringView text, qsizetype start, const HanReadings &readings) const
{
    qsizetype end = -1;
    std::vector<int> current{0};
    std::vector<int> next;
    for (qsizetype k = start; k < text.size() && !current.empty(); ++k) {
        next.clear();
        bool finished = false;
        step(current, readings.packedReadings(text[k].unicode()), readings, next, finished);
        if (finished)
            end = k + 1;
        current.swap(next);
    }
    return end;
}

std::vector<std::pair<qsizetype, qsizetype>> PinyinQuery::matchedRuns(QStringView text,
                                                                      const HanReadings &readings) const
{
    std::vector<bool> covered(std::size_t(text.size()), false);
    if (m_letters <= kLongestSyllable * text.size()) {
        for (qsizetype start = 0; start < text.size(); ++start) {
            const qsizetype end = longestMatchFrom(text, start, readings);
            for (qsizetype k = start; k < end; ++k)
                covered[std::size_t(k)] = true;
        }
    }
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (!covered[std::size_t(k)])
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == k)
            ++runs.back().second;
        else
            runs.emplace_back(k, 1);
    }
    return runs;
}

PinyinQuery::GbkMatcher::GbkMatcher(PinyinQuery query, const HanReadings &readings)
    : m_query(std::move(query))
    , m_readings(readings)
{
    if (m_query.m_parsed.size() > std::size_t(kMostUnits))
        return;
    m_slots.assign(readings.syllableCount() << 3, -1);
    // The characters that can begin a match: one of their readings takes the
    // query past its first unit. Only characters with a reading that begins
    // with the query's first letter can, so only those are tried.
    const int n = int(m_query.m_parsed.size());
    const std::span<const std::uint64_t> candidates = readings.gbkBeginningWith(m_query.m_parsed.front().letter);
    m_starts.assign(HanReadings::kGbkSetWords, 0);
    for (std::size_t word = 0; word < candidates.size(); ++word) {
        for (std::uint64_t rest = candidates[word]; rest; rest &= rest - 1) {
            const std::size_t code = word * 64 + std::size_t(std::countr_zero(rest));
            for (const std::uint16_t packed : readings.packedReadingsOfGbkCode(code)) {
                const std::uint64_t *entry = transitions(packed);
                if (entry[0] || (entry[n] & 1u)) {
                    m_starts[word] |= std::uint64_t(1) << (code % 64);
                    break;
                }
            }
        }
    }
}

const std::uint64_t *PinyinQuery::GbkMatcher::transitions(std::uint16_t packedReading)
{
    const int n = int(m_query.m_parsed.size());
    std::int32_t &slot = m_slots[packedReading];
    if (slot < 0) {
        slot = std::int32_t(m_transitions.size());
        m_transitions.resize(m_transitions.size() + std::size_t(n) + 1, 0);
        std::uint64_t *entry = m_transitions.data() + slot;
        std::vector<int> to;
        for (int p = 0; p < n; ++p) {
            to.clear();
            bool finished = false;
            m_query.step({p}, std::span(&packedReading, 1), m_readings, to, finished);
            for (const int q : to)
                entry[p] |= std::uint64_t(1) << q;
            if (finished)
                entry[n] |= std::uint64_t(1) << p;
        }
    }
    return m_transitions.data() + slot;
}

bool PinyinQuery::GbkMatcher::matches(QByteArrayView text)
{
    if (m_slots.empty())
        return m_query.matchesGbk(text, m_readings);
    if (m_query.m_letters > kLongestSyllable * text.size())
        return false;
    const int n = int(m_query.m_parsed.size());
    // Bit q: a match under way has come as far as unit q.
    std::uint64_t underWay = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        if (!underWay) {
            pos = m_readings.nextGbkIn(m_starts, text, pos);
            if (pos == text.size())
                break;
        }
        const int length = gbk::charLength(text, pos);
        // A match may also begin at this character.
        const std::uint64_t from = underWay | 1u;
        std::uint64_t reached = 0;
        for (const std::uint16_t packed : m_readings.packedReadingsGbk(text, pos, length)) {
            const std::int32_t slot = m_slots[packed];
            const std::uint64_t *entry = slot >= 0 ? m_transitions.data() + slot : transitions(packed);
            if (entry[n] & from)
                return true;
            for (std::uint64_t rest = from; rest; rest &= rest - 1)
                reached |= entry[std::countr_zero(rest)];
        }
        underWay = reached;
        pos += length;
    }
    return false;
}

} // namespace collection

namespace collection {

QStringList PinyinQuery::matchedTexts(QStringView text, const HanReadings &readings) const
{
    QStringList texts;
    for (const auto &[start, length] : matchedRuns(text, readings)) {
        const QString run = text.mid(start, length).toString();
        if (!texts.contains(run))
            texts << run;
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return texts;
}

} // namespace collection
