#include "base/gbk_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

namespace {
constexpr const char *kCodecName = "GB18030";
}

QByteArray encode(QStringView text)
{
    QStringEncoder encoder(kCodecName);
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

QString decode(QByteArrayView bytes)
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
