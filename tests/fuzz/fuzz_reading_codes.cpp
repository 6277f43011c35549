// libFuzzer target: the stored forms of a poem's readings, as a damaged or
// altered collection file may hold them.
//
// Input: one byte choosing the text (of a small set, with a character outside
// the BMP and line breaks), then the bytes, read both as a list of readings
// and as a field's exceptions. Whatever decodes must survive encoding and
// decoding again unchanged; nothing may read past the bytes or the text.

#include "collection/reading_codes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const collection::DefaultReadings &defaults()
{
    static const collection::DefaultReadings table{
        {U'长', QStringLiteral("cháng")},
        {U'相', QStringLiteral("xiāng")},
        {U'思', QStringLiteral("sī")},
        {char32_t(0x25C67), QStringLiteral("qín")},
    };
    return table;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_reading_codes: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const QString texts[]
        = {QString(), QStringLiteral("长相思"), QStringLiteral("长相思。\r\n𥱧A长"), QString(300, u'长')};
    const QString &text = texts[data[0] % 4];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // Only readings that fit the length byte come back whole; invalid UTF-8
    // decodes to replacement characters of three bytes each.
    const auto fits = [](const QStringList &readings) {
        for (const QString &reading : readings) {
            if (reading.toUtf8().size() > 255)
                return false;
        }
        return true;
    };
    if (const std::optional<QStringList> readings = collection::decodeReadings(bytes); readings && fits(*readings)) {
        if (collection::decodeReadings(collection::encodeReadings(*readings)) != readings)
            fail("a list of readings changed on encoding and decoding again");
    }

    if (const std::optional<QStringList> readings = collection::applyReadingExceptions(text, bytes, defaults())) {
        if (readings->size() != text.toUcs4().size())
            fail("the readings do not line up with the text");
        if (!fits(*readings))
            return 0;
        const QByteArray again = collection::encodeReadingExceptions(text, *readings, defaults());
        if (collection::applyReadingExceptions(text, again, defaults()) != readings)
            fail("a field's readings changed on encoding and decoding again");
    }
    return 0;
}
