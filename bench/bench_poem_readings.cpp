// A poem's pinyin read from the collection against the poem itself read the
// way the pane reads it (the detail lookup by id and its three fields
// decoded), in the same run, for three poems: the anthology's first
// (湘春夜月, 78 characters of text), its longest (莺啼序) and the
// collection's longest (野庵曲, 415). Each pair's ratio is printed at the end.
//
//   bench_poem_readings [--benchmark_repetitions=N]   (finds songci.idb as
//                                                      bench_support.h says)

#include "bench_support.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/poem_readings.h"
#include "collection/poem_statements.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

const collection::SqliteConnection &connection()
{
    static const collection::SqliteConnection db(QDir(bench::runFolder()).filePath(collection::kCollectionFileName),
                                                 collection::kCollectionKey);
    return db;
}

struct Poem
{
    const char *name;
    const char *sql;
};
const Poem kPoems[] = {
    {"ordinary", "select 1"},
    {"anthology_longest", "select id from anthology join shi using (id) order by length(nr) desc limit 1"},
    {"longest", "select id from shi order by length(nr) desc limit 1"},
};

QString poemId(const char *which)
{
    for (const Poem &poem : kPoems) {
        if (std::string(which) == poem.name) {
            collection::SqliteStatement statement = connection().prepare(poem.sql);
            statement.step();
            return QString::fromLatin1(statement.columnBytes(0));
        }
    }
    return {};
}

void readPoem(benchmark::State &state, const char *which)
{
    const QString id = poemId(which);
    for (auto _ : state) {
        collection::PoemDetailQuery query;
        if (!query.open(connection(), collection::poemByIdStatement(id))) {
            state.SkipWithError("no such poem");
            return;
        }
        benchmark::DoNotOptimize(query.field("title"));
        benchmark::DoNotOptimize(query.field("zz"));
        benchmark::DoNotOptimize(query.field("nr"));
    }
}

void readReadings(benchmark::State &state, const char *which)
{
    const QString id = poemId(which);
    for (auto _ : state) {
        const auto readings = collection::readPoemReadings(connection(), id);
        if (!readings) {
            state.SkipWithError("the collection has no readings for the poem");
            return;
        }
        benchmark::DoNotOptimize(readings->body.size());
    }
}

// Each "readings/X" against "poem/X", medians when repeated.
class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            if (bench::runFailed(run, 0))
                continue;
            Times &times = m_times[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration) {
                times.sum += run.GetAdjustedRealTime();
                times.count += 1;
            } else if (run.aggregate_name == "median") {
                times.median = run.GetAdjustedRealTime();
                times.hasMedian = true;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Poem &entry : kPoems) {
            const char *which = entry.name;
            const auto poem = m_times.find(std::string("poem/") + which);
            const auto readings = m_times.find(std::string("readings/") + which);
            if (poem != m_times.end() && readings != m_times.end())
                std::printf("ratio readings/%s / poem/%s: %.3f\n", which, which,
                            readings->second.typical() / poem->second.typical());
        }
        std::fflush(stdout);
    }

private:
    struct Times
    {
        double sum = 0;
        int count = 0;
        double median = 0;
        bool hasMedian = false;
        double typical() const { return hasMedian ? median : sum / count; }
    };
    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    for (const Poem &poem : kPoems) {
        const char *which = poem.name;
        benchmark::RegisterBenchmark((std::string("poem/") + which).c_str(), readPoem, which)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("readings/") + which).c_str(), readReadings, which)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
