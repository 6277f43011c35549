#pragma once
// Finding a title or an author by its sound. The typed text is pinyin: Latin
// letters, tone marks or tone digits 1-5, ü/v (also "u:"), blanks and
// apostrophes. It matches a run of characters anywhere in a text when it can
// be cut into one piece per character, each piece being
//   - one of the character's readings, optionally followed by its tone digit
//     (5 for none); a tone mark inside the piece must be the reading's tone;
//   - or the reading's initial: its first letter, or zh/ch/sh;
//   - or, for the last piece only, any beginning of a reading (typing may stop
//     inside the last syllable).
// Blanks and apostrophes separate pieces and never fall inside one. Case is
// ignored, and every reading of a polyphonic character counts.

#include "collection/han_readings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>

#include <optional>
#include <utility>
#include <vector>

namespace collection {

class PinyinQuery
{
public:
    // A query, or nothing when the text is not pinyin (Chinese characters,
    // other symbols, or no letter at all).
    static std::optional<PinyinQuery> parse(QStringView typed);
    // The query as bound to a statement: lower-case letters ('v' for ü), each
    // tone mark as 'A'..'D' (tones 1-4) after the letter that carried it, tone
    // digits, and "'" for every run of separators.
    const QByteArray &normalized() const { return m_units; }
    // Parses a normalized() form again (for the database function).
    static std::optional<PinyinQuery> fromNormalized(QByteArrayView normalized);

    bool matches(QStringView text, const HanReadings &readings = HanReadings::unihan()) const;
    // The same for text as stored: GBK/GB18030 bytes. A search over many rows
    // uses a GbkMatcher instead, which keeps what it works out between rows.
    bool matchesGbk(QByteArrayView text, const HanReadings &readings = HanReadings::unihan()) const;
    // Every run of characters of text that some match covers, merged where they
    // touch, as (start, length) in UTF-16 units.
    std::vector<std::pair<qsizetype, qsizetype>> matchedRuns(QStringView text,
                                                             const HanReadings &readings = HanReadings::unihan()) const;

    // The texts of matchedRuns, each once, longest first.
    QStringList matchedTexts(QStringView text, const HanReadings &readings = HanReadings::unihan()) const;

    // One query matched against many stored texts (below).
    class GbkMatcher;

private:
    struct Unit
    {
        char letter = 0; // 'a'..'z', or 0 for a tone digit
        char tone = 0;   // digit: 1..5; letter: tone mark it carried (1..4) or 0
        bool separatedBefore = false;
    };

    // Positions of m_parsed reachable after matching one more character from
    // each of `from`; sets `finished` when the query can end on this character.
    void step(const std::vector<int> &from, std::span<const std::uint16_t> characterReadings,
              const HanReadings &readings, std::vector<int> &to, bool &finished) const;
    // Feeds one character to the search for a match anywhere; true when one ends here.
    bool advance(std::vector<int> &current, std::vector<int> &next, std::span<const std::uint16_t> characterReadings,
                 const HanReadings &readings) const;
    // Matches starting at text[start]: the index after the last character of
    // the longest match, or -1.
    qsizetype longestMatchFrom(QStringView text, qsizetype start, const HanReadings &readings) const;

    QByteArray m_units;
    std::vector<Unit> m_parsed;
    int m_letters = 0;
};

// One query matched against many stored texts, as a search by sound over
// a whole column does. What each reading does to the search from each
// place in the query is worked out the first time the reading is met and
// then looked up, so a row costs little more than a pass over its bytes.
class PinyinQuery::GbkMatcher
{
public:
    GbkMatcher(PinyinQuery query, const HanReadings &readings = HanReadings::unihan());
    const PinyinQuery &query() const { return m_query; }
    bool matches(QByteArrayView text);

private:
    // Where the query stands is one bit per unit, so this takes queries
    // of up to 63 units; longer ones go the general way.
    static constexpr int kMostUnits = 63;
    // For one reading: the units reachable from each unit, then the units
    // from which the query ends on it.
    const std::uint64_t *transitions(std::uint16_t packedReading);

    PinyinQuery m_query;
    const HanReadings &m_readings;
    std::vector<std::int32_t> m_slots; // per packed reading: offset in m_transitions, or -1
    std::vector<std::uint64_t> m_transitions;
    // The two-byte characters that can begin a match (HanReadings' sets).
    std::vector<std::uint64_t> m_starts;
};

} // namespace collection
