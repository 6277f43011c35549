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
    std::span<const std::uint16_t> packedReadingsGbk(QByteArrayView bytes, qsizetype pos, int length) const;
    // The first letters of those readings, bit (letter - 'a') each: a scan
    // passes over characters that cannot begin a match with one look.
    std::uint32_t firstLettersGbk(QByteArrayView bytes, qsizetype pos, int length) const;
    const QByteArray &syllable(std::uint16_t index) const { return m_syllables[index]; }
    std::vector<HanReading> readings(char16_t c) const;

private:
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
    std::vector<std::uint32_t> m_gbkFirstLetters;
    std::vector<std::uint16_t> m_readings;
    std::vector<QByteArray> m_syllables;
};

} // namespace collection
