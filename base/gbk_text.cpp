#include "base/gbk_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

namespace {

constexpr const char *kCodecName = "GB18030";

// Where GB18030-2022 differs from 2005: the two-byte codes and the characters
// 2005 gives them, and the characters 2022 moved onto those codes, with the
// four-byte codes 2005 gives them.
struct PinnedCode
{
    unsigned char lead;
    unsigned char trail;
    char16_t character;
};
constexpr PinnedCode kPinnedTwoByteCodes[] = {
    {0xA3, 0xA0, u'\uE5E5'}, {0xA6, 0xD9, u'\uE78D'}, {0xA6, 0xDA, u'\uE78E'}, {0xA6, 0xDB, u'\uE78F'},
    {0xA6, 0xDC, u'\uE790'}, {0xA6, 0xDD, u'\uE791'}, {0xA6, 0xDE, u'\uE792'}, {0xA6, 0xDF, u'\uE793'},
    {0xA6, 0xEC, u'\uE794'}, {0xA6, 0xED, u'\uE795'}, {0xA6, 0xF3, u'\uE796'}, {0xFE, 0x59, u'\uE81E'},
    {0xFE, 0x61, u'\uE826'}, {0xFE, 0x66, u'\uE82B'}, {0xFE, 0x67, u'\uE82C'}, {0xFE, 0x6D, u'\uE832'},
    {0xFE, 0x7E, u'\uE843'}, {0xFE, 0x90, u'\uE854'}, {0xFE, 0xA0, u'\uE864'},
};

struct FourByteCode
{
    char16_t character;
    char bytes[4];
};
constexpr FourByteCode kPinnedFourByteCodes[] = {
    {u'\u9FB4', {'\x82', '\x35', '\x90', '\x37'}}, {u'\u9FB5', {'\x82', '\x35', '\x90', '\x38'}},
    {u'\u9FB6', {'\x82', '\x35', '\x90', '\x39'}}, {u'\u9FB7', {'\x82', '\x35', '\x91', '\x30'}},
    {u'\u9FB8', {'\x82', '\x35', '\x91', '\x31'}}, {u'\u9FB9', {'\x82', '\x35', '\x91', '\x32'}},
    {u'\u9FBA', {'\x82', '\x35', '\x91', '\x33'}}, {u'\u9FBB', {'\x82', '\x35', '\x91', '\x34'}},
    {u'\uFE10', {'\x84', '\x31', '\x82', '\x36'}}, {u'\uFE11', {'\x84', '\x31', '\x82', '\x37'}},
    {u'\uFE12', {'\x84', '\x31', '\x82', '\x38'}}, {u'\uFE13', {'\x84', '\x31', '\x82', '\x39'}},
    {u'\uFE14', {'\x84', '\x31', '\x83', '\x30'}}, {u'\uFE15', {'\x84', '\x31', '\x83', '\x31'}},
    {u'\uFE16', {'\x84', '\x31', '\x83', '\x32'}}, {u'\uFE17', {'\x84', '\x31', '\x83', '\x33'}},
    {u'\uFE18', {'\x84', '\x31', '\x83', '\x34'}}, {u'\uFE19', {'\x84', '\x31', '\x83', '\x35'}},
};

// The character the code of `length` bytes at bytes[pos] reads as where the
// converter may read it otherwise, or 0.
char16_t pinnedCharacter(QByteArrayView bytes, qsizetype pos, int length)
{
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (length == 1)
        return lead == 0x80 ? u'\uFFFD' : 0;
    if (length != 2 || (lead != 0xA3 && lead != 0xA6 && lead != 0xFE))
        return 0;
    const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
    for (const PinnedCode &code : kPinnedTwoByteCodes) {
        if (code.lead == lead && code.trail == trail)
            return code.character;
    }
    return 0;
}

const FourByteCode *pinnedFourByteCode(char16_t character)
{
    if ((character < 0x9FB4 || character > 0x9FBB) && (character < 0xFE10 || character > 0xFE19))
        return nullptr;
    for (const FourByteCode &code : kPinnedFourByteCodes) {
        if (code.character == character)
            return &code;
    }
    return nullptr;
}

QString decodeWithConverter(QByteArrayView bytes)
{
    QStringDecoder decoder(kCodecName);
    Q_ASSERT(decoder.isValid());
    QString text = decoder.decode(bytes);
    // The converter keeps a sequence cut off at the end to itself, waiting for
    // more bytes; a line feed, which no sequence can take, makes it give that
    // up as a replacement character. The line feed itself is dropped again.
    text += decoder.decode(QByteArrayView("\n", 1));
    text.chop(1);
    return text;
}

QByteArray encodeWithConverter(QStringView text)
{
    QStringEncoder encoder(kCodecName);
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

} // namespace

QByteArray encode(QStringView text)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const FourByteCode *code = pinnedFourByteCode(text[i].unicode())) {
            bytes += encodeWithConverter(text.sliced(runStart, i - runStart));
            bytes.append(code->bytes, 4);
            runStart = i + 1;
        }
    }
    if (runStart == 0)
        return encodeWithConverter(text);
    bytes += encodeWithConverter(text.sliced(runStart));
    return bytes;
}

QString decode(QByteArrayView bytes)
{
    QString text;
    qsizetype runStart = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const int length = charLength(bytes, pos);
        if (const char16_t character = pinnedCharacter(bytes, pos, length)) {
            text += decodeWithConverter(bytes.sliced(runStart, pos - runStart));
            text += QChar(character);
            runStart = pos + length;
        }
        pos += length;
    }
    if (runStart == 0)
        return decodeWithConverter(bytes);
    text += decodeWithConverter(bytes.sliced(runStart));
    return text;
}

qsizetype byteLength(QStringView text)
{
    // GBK writes a character it lacks as one '?'; here those are the ones
    // that take GB18030's four-byte form.
    const QByteArray bytes = encode(text);
    qsizetype length = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const int step = charLength(bytes, pos);
        length += step == 4 ? 1 : step;
        pos += step;
    }
    return length;
}

} // namespace gbk

namespace text {

namespace {
template <typename Char>
bool isBlankOrControl(Char c)
{
    return static_cast<unsigned>(c) <= 32u;
}
} // namespace

QString trimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin).toString();
}

QByteArrayView trimControls(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlankOrControl(static_cast<unsigned char>(bytes[begin])))
        ++begin;
    while (end > begin && isBlankOrControl(static_cast<unsigned char>(bytes[end - 1])))
        --end;
    return bytes.sliced(begin, end - begin);
}

} // namespace text
