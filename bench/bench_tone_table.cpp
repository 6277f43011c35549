// The Middle Chinese readings loaded in a fresh process, and the marks and
// the pattern of the longest poem, each against a yardstick measured in the
// same run:
//   fresh processes: reading zyenpheng.dict.yaml's bytes and decoding them
//     (what any reader of the file pays), OpenCC's s2t dictionaries loaded,
//     then ToneTable::load (the file read and parsed into the table)
//   marks/yardstick   莺啼序 converted to traditional characters, as the
//                     traditional display does (toTraditionalAligned)
//   marks/toneMarks   its tone marks
//   marks/judgePoem   its marks and its pattern's (one conversion for both)

#include "base/gbk_text.h"
#include "bench_support.h"
#include "collection/collection_file.h"
#include "collection/sqlite_connection.h"
#include "collection/traditional_text.h"
#include "prosody/tone_table.h"
#include "prosody/tune_pattern_store.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr const char *kBaseline = "marks/yardstick";
constexpr int kLoadSamples = 7;

// In a fresh process: the file's bytes read and decoded, then the table
// loaded. Prints both times in milliseconds.
int loadChild()
{
    QElapsedTimer clock;
    clock.start();
    QFile file(prosody::defaultToneDictionaryPath());
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(file.readAll());
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    // OpenCC's dictionaries for traditional characters, which the table
    // loads; a program that showed traditional characters before has them.
    const bool converts = collection::traditionalConversionAvailable();
    const double openccMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    QString error;
    const std::optional<prosody::ToneTable> table
        = prosody::ToneTable::load(prosody::defaultToneDictionaryPath(), &error);
    const double loadMs = double(clock.nsecsElapsed()) / 1e6;
    if (!table || text.isEmpty() || !converts)
        return 1;
    std::printf("%f %f %f\n", readMs, openccMs, loadMs);
    return 0;
}

void reportLoad()
{
    std::vector<double> reads, openccs, loads;
    for (int sample = 0; sample < kLoadSamples; ++sample) {
        const QList<QByteArray> fields = bench::runChild("load", 60000).trimmed().split(' ');
        if (fields.size() != 3)
            continue;
        reads.push_back(fields[0].toDouble());
        openccs.push_back(fields[1].toDouble());
        loads.push_back(fields[2].toDouble());
    }
    const double read = bench::median(reads), opencc = bench::median(openccs), load = bench::median(loads);
    std::printf("fresh processes (median of %zu): the file read and decoded %.2f ms; OpenCC's s2t loaded "
                "%.2f ms (ratio %.1f); then ToneTable::load %.2f ms (ratio %.1f)\n",
                reads.size(), read, opencc, opencc / read, load, load / read);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "load") == 0)
        return loadChild();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QString error;
    const std::optional<prosody::ToneTable> table
        = prosody::ToneTable::load(prosody::defaultToneDictionaryPath(), &error);
    if (!table) {
        std::fprintf(stderr, "bench_tone_table: %s\n", qPrintable(error));
        return 1;
    }
    QString body, tune;
    std::vector<prosody::TuneShapePattern> shapes;
    try {
        const collection::SqliteConnection connection(
            QDir(bench::runFolder()).filePath(collection::kCollectionFileName), collection::kCollectionKey);
        collection::SqliteStatement longest
            = connection.prepare("select nr, sort from shi where sort = ? order by length(nr) desc limit 1");
        longest.bind(1, gbk::encode(QStringLiteral("莺啼序")));
        if (!longest.step())
            return 1;
        body = gbk::decode(longest.columnView(0));
        tune = gbk::decode(longest.columnView(1));
        shapes = prosody::readTuneShapes(connection, tune);
    } catch (const collection::DatabaseError &failure) {
        std::fprintf(stderr, "bench_tone_table: %s\n", failure.what());
        return 1;
    }
    std::printf("the longest 莺啼序: %s, %lld characters, %zu patterns of its tune\n", qPrintable(tune),
                qlonglong(body.size()), shapes.size());

    const auto add = [](const char *name, auto function) {
        benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMicrosecond);
    };
    add(kBaseline, [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(collection::toTraditionalAligned(body));
    });
    add("marks/toneMarks", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(prosody::toneMarks(body, *table));
    });
    add("marks/judgePoem", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(prosody::judgePoem(body, tune, shapes, *table));
    });
    bench::RatioReporter reporter(kBaseline);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportLoad();
    return 0;
}
