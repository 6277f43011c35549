#include "tools/unihan_readings.h"

#include <QFile>
#include <QList>

#include <bzlib.h>

#include <algorithm>

#include <map>
#include <vector>

namespace builder {

namespace {

// Fewer characters than this with a reading: not the Unihan file we know.
constexpr int kLeastCharacters = 20000;

char toneOfMark(char16_t mark)
{
    switch (mark) {
    case 0x0304:
        return '1';
    case 0x0301:
        return '2';
    case 0x030C:
        return '3';
    case 0x0300:
        return '4';
    default:
        return 0;
    }
}

void addReadings(std::vector<QByteArray> &into, QByteArrayView field, bool hasLocations)
{
    // "10001.010:yī,qī 10003.040:..." or "yī qī" for kMandarin.
    for (QByteArrayView group : field.toByteArray().split(' ')) {
        if (hasLocations) {
            const qsizetype colon = group.indexOf(':');
            if (colon < 0)
                continue;
            group = group.sliced(colon + 1);
        }
        for (QByteArrayView reading : group.toByteArray().split(',')) {
            const QByteArray normal = normalizeReading(QString::fromUtf8(reading));
            if (!normal.isEmpty() && std::find(into.begin(), into.end(), normal) == into.end())
                into.push_back(normal);
        }
    }
}

} // namespace

ReadingsError::ReadingsError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QByteArray normalizeReading(const QString &reading)
{
    // Decomposed, every tone is a combining mark after its vowel and ü is u
    // followed by a diaeresis.
    const QString decomposed = reading.normalized(QString::NormalizationForm_D);
    QByteArray letters;
    char tone = '0';
    for (const QChar c : decomposed) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z') {
            letters += char(u);
        } else if (u >= 'A' && u <= 'Z') {
            letters += char(u - 'A' + 'a');
        } else if (u == 0x0308 && letters.endsWith('u')) {
            letters[letters.size() - 1] = 'v';
        } else if (const char mark = toneOfMark(u)) {
            tone = mark;
        } else if (u == 0x0302) {
            // ê is e for anyone typing it.
        } else {
            return {};
        }
    }
    if (letters.isEmpty())
        return {};
    return letters + tone;
}

QByteArray compactReadings(const QByteArray &unihanText, const QString &source)
{
    std::map<char32_t, std::vector<QByteArray>> readings;
    qsizetype start = 0;
    while (start < unihanText.size()) {
        qsizetype end = unihanText.indexOf('\n', start);
        if (end < 0)
            end = unihanText.size();
        const QByteArrayView line = QByteArrayView(unihanText).sliced(start, end - start);
        start = end + 1;
        if (!line.startsWith("U+"))
            continue;
        const QList<QByteArray> fields = line.toByteArray().trimmed().split('\t');
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const uint code = fields[0].mid(2).toUInt(&ok, 16);
        if (!ok || code > 0xFFFF)
            continue;
        if (fields[1] == "kHanyuPinyin" || fields[1] == "kXHC1983")
            addReadings(readings[code], fields[2], true);
        else if (fields[1] == "kMandarin")
            addReadings(readings[code], fields[2], false);
    }

    QByteArray out;
    int characters = 0;
    for (const auto &[code, list] : readings) {
        if (list.empty())
            continue;
        ++characters;
        out += QByteArray::number(uint(code), 16).toUpper();
        for (const QByteArray &reading : list)
            out += ' ' + reading;
        out += '\n';
    }
    if (characters < kLeastCharacters)
        throw ReadingsError(QStringLiteral("%1 is damaged: only %2 characters with readings (kHanyuPinyin, "
                                           "kXHC1983, kMandarin), at least %3 expected")
                                .arg(source)
                                .arg(characters)
                                .arg(kLeastCharacters));
    return out;
}

QByteArray readBzip2File(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadingsError(QStringLiteral("cannot read %1: %2 (it comes with the Debian package unicode-data)")
                                .arg(fileName, file.errorString()));
    QByteArray packed = file.readAll();

    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        throw ReadingsError(QStringLiteral("cannot unpack %1: out of memory").arg(fileName));
    QByteArray out;
    stream.next_in = packed.data();
    stream.avail_in = unsigned(packed.size());
    int status = BZ_OK;
    char buffer[1 << 16];
    while (status == BZ_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = BZ2_bzDecompress(&stream);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Input used up without the stream's end: the file is cut short.
        if (status == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    BZ2_bzDecompressEnd(&stream);
    if (status != BZ_STREAM_END)
        throw ReadingsError(QStringLiteral("%1 is damaged: not a complete bzip2 file").arg(fileName));
    return out;
}

} // namespace builder
