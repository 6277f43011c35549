// Matching a pinyin query too long for the column matcher (more than 63
// units) against one stored text, the way a search falls back to for such a
// query, with the text's GBK decoding in the same run as the yardstick: the
// ratio matching/decoding is what to compare between two builds.
//
// The text is a thousand characters that each read "a", the query 'a'
// repeated: every character read keeps one more position of the query alive,
// the most a query can keep.
//
//   bench_pinyin_long_query [Google Benchmark options]

#include "base/gbk_text.h"
#include "collection/han_readings.h"
#include "collection/pinyin_match.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

const QByteArray &storedText()
{
    static const QByteArray text = gbk::encode(QString(1000, u'阿'));
    return text;
}

void decodeText(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(gbk::decode(storedText()));
}
BENCHMARK(decodeText);

void matchLongQuery(benchmark::State &state)
{
    const auto query = collection::PinyinQuery::parse(QString(int(state.range(0)), u'a'));
    if (!query) {
        state.SkipWithError("the query does not parse");
        return;
    }
    const collection::HanReadings &readings = collection::HanReadings::unihan();
    for (auto _ : state)
        benchmark::DoNotOptimize(query->matchesGbk(storedText(), readings));
}
BENCHMARK(matchLongQuery)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
