// libFuzzer target: the matcher a search by sound keeps over a column against
// the plain matching of one text at a time.
//
// Input: a typed query, then the first 0xFF byte (never part of a GBK
// character), then stored text as raw bytes, malformed or not. The readings
// come from a small table of characters stored in two and in four bytes, so
// random bytes often spell them.
//
// Every input is matched, so malformed bytes show up as crashes or sanitizer
// reports; the column matcher must agree with matching the one text, and,
// where the bytes are well-formed GB18030, with matching the decoded text.

#include "base/gbk_text.h"
#include "collection/han_readings.h"
#include "collection/pinyin_match.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace collection {
// The fuzzer reads its own table; the program's Unihan data is not linked in.
extern const QByteArrayView kUnihanReadings;
const QByteArrayView kUnihanReadings;
} // namespace collection

namespace {

const collection::HanReadings &table()
{
    static const collection::HanReadings readings("6E05 qing1\n" // 清 C7E5
                                                  "5E73 ping2\n" // 平 C6BD
                                                  "4E50 le4 yue4\n"
                                                  "957F zhang3 chang2\n"
                                                  "6C34 shui3\n"
                                                  "8C03 diao4 tiao2\n"
                                                  "82CF su1\n"
                                                  "8F7C shi4\n"
                                                  "3400 qiu1\n"  // 㐀 8139EE39, four bytes
                                                  "4E02 qi2\n"   // 丂 8140, first two-byte code
                                                  "9F98 lv4\n"); // 龘 FD93
    return readings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\xFF');
    if (split < 0)
        return 0;
    const std::optional<collection::PinyinQuery> query
        = collection::PinyinQuery::parse(QString::fromLatin1(input.first(split)));
    if (!query)
        return 0;
    const QByteArrayView text = input.sliced(split + 1);

    collection::PinyinQuery::GbkMatcher matcher(*query, table());
    const bool column = matcher.matches(text);
    // Once more: what the matcher kept from the first text must not change it.
    const bool again = matcher.matches(text);
    const bool one = query->matchesGbk(text, table());
    bool decodedAgrees = true;
    const QString decoded = gbk::decode(text);
    if (gbk::encode(decoded) == text)
        decodedAgrees = query->matches(decoded, table()) == one;
    if (column != one || again != one || !decodedAgrees) {
        std::fprintf(stderr, "mismatch: query %s text %s: column %d, again %d, one text %d, decoded agrees %d\n",
                     query->normalized().constData(), text.toByteArray().toHex().constData(), int(column), int(again),
                     int(one), int(decodedAgrees));
        std::abort();
    }
    return 0;
}
