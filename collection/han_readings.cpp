#include "collection/han_readings.h"

#include "base/gbk_text.h"

#include <QHash>
#include <QStringDecoder>

namespace collection {

extern const QByteArrayView kUnihanReadings;

HanReadings::HanReadings(QByteArrayView text)
    : m_index(0x10000, 0)
{
    QHash<QByteArray, std::uint16_t> syllables;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;

        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        bool ok = false;
        const uint code = line.first(space).toUInt(&ok, 16);
        if (!ok || code > 0xFFFF || m_index[code] != 0)
            continue;
        const std::size_t first = m_readings.size();
        for (const QByteArray &word : line.sliced(space + 1).toByteArray().split(' ')) {
            if (word.size() < 2 || first + 31 <= m_readings.size())
                continue;
            const char tone = word.back();
            if (tone < '0' || tone > '4')
                continue;
            const QByteArray letters = word.chopped(1);
            auto found = syllables.constFind(letters);
            if (found == syllables.cend()) {
                found = syllables.insert(letters, std::uint16_t(m_syllables.size()));
                m_syllables.push_back(letters);
            }
            m_readings.push_back(std::uint16_t(*found << 3 | (tone - '0')));
        }
        const std::size_t count = m_readings.size() - first;
        if (count > 0)
            m_index[code] = std::uint32_t(first << 5 | count);
    }
    m_readings.shrink_to_fit();
    indexGbk();
}

namespace {

} // namespace

void HanReadings::indexGbk()
{
    m_gbkIndex.assign(kGbkCodes, 0);
    m_gbkBeginnings.assign(kGbkSetWords * 26, 0);
    QStringDecoder decoder("GB18030");
    char pair[2];
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            pair[0] = char(lead);
            pair[1] = char(trail);
            const QString decoded = decoder.decode(QByteArrayView(pair, 2));
            if (decoded.size() == 1) {
                const std::size_t at
                    = gbkCodeIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                m_gbkIndex[at] = m_index[decoded.front().unicode()];
                const std::uint32_t letters = firstLetters(entry(m_gbkIndex[at]));
                for (int letter = 0; letter < 26; ++letter) {
                    if (letters & (1u << letter))
                        m_gbkBeginnings[std::size_t(letter) * kGbkSetWords + at / 64] |= std::uint64_t(1) << (at % 64);
                }
            }
        }
    }
}

std::uint32_t HanReadings::firstLetters(std::span<const std::uint16_t> packed) const
{
    std::uint32_t letters = 0;
    for (const std::uint16_t reading : packed) {
        const char first = m_syllables[unpack(reading).syllable].front();
        if (first >= 'a' && first <= 'z')
            letters |= 1u << (first - 'a');
    }
    return letters;
}

std::span<const std::uint64_t> HanReadings::gbkBeginningWith(char letter) const
{
    if (letter < 'a' || letter > 'z')
        return {};
    return std::span(m_gbkBeginnings).subspan(std::size_t(letter - 'a') * kGbkSetWords, kGbkSetWords);
}

qsizetype HanReadings::nextGbkIn(std::span<const std::uint64_t> set, QByteArrayView bytes, qsizetype pos) const
{
    const qsizetype size = bytes.size();
    if (set.size() < kGbkSetWords)
        return size;
    while (pos < size) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x81) {
            ++pos;
            continue;
        }
        const int length = gbk::charLength(bytes, pos);
        if (length == 2) {
            const std::size_t at = gbkCodeIndex(lead, static_cast<unsigned char>(bytes[pos + 1]));
            if ((set[at / 64] >> (at % 64)) & 1u)
                return pos;
        } else if (length == 4 && !packedReadingsOfOtherGbk(bytes, pos, 4).empty()) {
            return pos;
        }
        pos += length;
    }
    return size;
}

std::span<const std::uint16_t> HanReadings::packedReadingsOfOtherGbk(QByteArrayView bytes, qsizetype pos,
                                                                     int length) const
{
    if (length == 4) {
        // The few characters beyond GBK that GB18030 spells in four bytes.
        QStringDecoder decoder("GB18030");
        const QString decoded = decoder.decode(bytes.sliced(pos, 4));
        if (decoded.size() == 1)
            return packedReadings(decoded.front().unicode());
    }
    return {};
}

const HanReadings &HanReadings::unihan()
{
    static const HanReadings table(kUnihanReadings);
    return table;
}

std::vector<HanReading> HanReadings::readings(char16_t c) const
{
    std::vector<HanReading> out;
    for (const std::uint16_t packed : packedReadings(c))
        out.push_back(unpack(packed));
    return out;
}

} // namespace collection
