#pragma once
// The pinyin readings of Han characters, from the Unicode Han database
// (kHanyuPinyin, kXHC1983, kMandarin), compiled into the program by
// tools/songci-readings. The table is built on first use, never at start-up.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <span>
#include <vector>

namespace collection {

// One reading: a toneless syllable (lower-case ASCII, 'v' for ü) and its tone,
// 1 to 4, or 0 for none.
struct HanReading
{
    std::uint16_t syllable;
    std::uint8_t tone;
};

class HanReadings
{
public:
    // Parses lines "XXXX syllable+tone ..." (hexadecimal code point, then each
    // reading with its tone digit). Malformed lines are skipped.
    explicit HanReadings(QByteArrayView text);

    // The table of the whole Unihan data, built once on the first call.
    static const HanReadings &unihan();

    // Readings of one UTF-16 code unit; empty for characters without any.
    std::span<const std::uint16_t> packedReadings(char16_t c) const { return entry(m_index[c]); }
    static HanReading unpack(std::uint16_t packed) { return {std::uint16_t(packed >> 3), std::uint8_t(packed & 7u)}; }
    // Readings of the GBK/GB18030 character of `length` bytes at bytes[pos].
    // Inline for the two-byte characters that make up nearly all text.
    std::span<const std::uint16_t> packedReadingsGbk(QByteArrayView bytes, qsizetype pos, int length) const
    {
        if (length != 2)
            return packedReadingsOfOtherGbk(bytes, pos, length);
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
        if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE)
            return {};
        return entry(m_gbkIndex[gbkCodeIndex(lead, trail)]);
    }
    // Sets of two-byte GBK characters, one bit a character, small enough to
    // stay in the first-level cache while a search passes over a column.
    static constexpr std::size_t kGbkCodes = std::size_t(0xFE - 0x81 + 1) * (0xFE - 0x40 + 1);
    static constexpr std::size_t kGbkSetWords = (kGbkCodes + 63) / 64;
    // The characters with a reading that begins with `letter` ('a'..'z').
    std::span<const std::uint64_t> gbkBeginningWith(char letter) const;
    // Readings of the character at bit `code` of such a set.
    std::span<const std::uint16_t> packedReadingsOfGbkCode(std::size_t code) const { return entry(m_gbkIndex[code]); }
    // The position of the first character at or after bytes[pos] that is in
    // `set`, or that takes four bytes and has readings (no set holds those);
    // bytes.size() when there is none.
    qsizetype nextGbkIn(std::span<const std::uint64_t> set, QByteArrayView bytes, qsizetype pos) const;
    const QByteArray &syllable(std::uint16_t index) const { return m_syllables[index]; }
    std::size_t syllableCount() const { return m_syllables.size(); }
    std::vector<HanReading> readings(char16_t c) const;

private:
    static constexpr int kTrailCount = 0xFE - 0x40 + 1;
    static std::size_t gbkCodeIndex(unsigned char lead, unsigned char trail)
    {
        return std::size_t(lead - 0x81) * kTrailCount + std::size_t(trail - 0x40);
    }
    std::span<const std::uint16_t> packedReadingsOfOtherGbk(QByteArrayView bytes, qsizetype pos, int length) const;
    std::span<const std::uint16_t> entry(std::uint32_t packed) const
    {
        return {m_readings.data() + (packed >> 5), packed & 31u};
    }
    void indexGbk();
    std::uint32_t firstLetters(std::span<const std::uint16_t> packed) const;

    // Per code unit: offset into m_readings << 5 | count.
    std::vector<std::uint32_t> m_index;
    // The same per two-byte GBK code, (lead - 0x81) * 191 + (trail - 0x40), so
    // that stored text is matched without decoding it.
    std::vector<std::uint32_t> m_gbkIndex;
    // Per letter, one bit per two-byte GBK code: has it a reading that
    // begins with the letter.
    std::vector<std::uint64_t> m_gbkBeginnings;
    std::vector<std::uint16_t> m_readings;
    std::vector<QByteArray> m_syllables;
};

} // namespace collection
