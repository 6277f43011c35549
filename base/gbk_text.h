#pragma once
// The program's text lives in the GBK code page: the database, the SQL
// literals, the instructions file and the fetched link list. This module is the
// one place that crosses between GBK bytes and QString.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace gbk {

// GB18030 is a superset of GBK, so every GBK byte sequence decodes the same and
// the few characters GBK lacks still survive a round trip instead of becoming '?'.
// The mapping is GB18030-2005's, as Windows' GBK (code page 936) has it too,
// on every release: ICU 73 and later (Qt 6.8 on Debian 13) map 19 two-byte
// codes by GB18030-2022 instead and read the byte 0x80 as the euro sign, which
// would change what stored text reads as and break the round trip of the
// private-use characters GBK has there. A byte GB18030 does not define (0x80,
// 0xFF, a cut-off sequence) reads as U+FFFD.
QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// Length of the text as GBK bytes: a Chinese character counts two, and a
// character GBK lacks (an emoji, a rare CJK extension character) one, as the
// '?' GBK turns it into.
qsizetype byteLength(QStringView text);

// Byte length of the GBK/GB18030 character starting at bytes[pos]: 1, 2 or 4.
// Malformed or truncated sequences count as one byte so a scan always advances.
// Inline: every scan over stored text calls it once a character.
inline int charLength(QByteArrayView bytes, qsizetype pos)
{
    const qsizetype left = bytes.size() - pos;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const unsigned char lead = at(0);
    if (lead < 0x81 || lead == 0xFF || left < 2)
        return 1;
    const unsigned char second = at(1);
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
        return 2;
    // GB18030 four-byte form: lead, digit, lead-range byte, digit.
    if (second >= 0x30 && second <= 0x39 && left >= 4) {
        const unsigned char third = at(2);
        const unsigned char fourth = at(3);
        if (third >= 0x81 && third <= 0xFE && fourth >= 0x30 && fourth <= 0x39)
            return 4;
    }
    return 1;
}

} // namespace gbk

namespace text {

// Removes leading and trailing characters of code 0 to 32. Unlike
// QString::trimmed() this keeps the ideographic space U+3000, which poems use
// as their indent.
QString trimControls(QStringView text);
QByteArrayView trimControls(QByteArrayView bytes);

} // namespace text
