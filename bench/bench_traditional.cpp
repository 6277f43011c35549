// The result list switched to traditional characters against the list's load
// at start-up, in the same run on the same warm connection:
//
//   list/load                  the opening list read and shown (ListRows::read
//                              and PoemListQuery::open), as start-up does once
//                              the collection is open
//   list/traditional/screen    a shown list switched to traditional characters
//                              and its first screen of rows asked for, as the
//                              view asks after the switch
//   list/traditional/all rows  the same with every row asked for: the whole
//                              list converted, as scrolling to its end does
//   convert/all at once        what switching would cost converting every
//                              title and author when asked, in one conversion
//   convert/cell by cell       the same with one conversion for each cell
//
// Each is printed as a ratio of list/load. The first switch in a program also
// loads OpenCC's dictionaries for traditional characters: at the end fresh
// processes each time their list load, then that load, then the switch with
// its first screen, and the medians are printed as ratios of the load.
//
//   bench_traditional [--benchmark_repetitions=N]   (the collection is found
//                                                    in the run folder)

#include "base/gbk_text.h"
#include "bench_support.h"
#include "ratio_reporter.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"
#include "collection/traditional_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using collection::ListRows;
using collection::PoemListQuery;

namespace {

// Rows the list shows at once in the window, and a few more.
constexpr int kScreenRows = 40;
constexpr int kFirstSwitchSamples = 5;

const char *const kBaseline = "list/load";

void readShownCells(const PoemListQuery &query, int rows)
{
    for (int row = 0; row < rows; ++row) {
        for (int column = 1; column < query.columnCount(); ++column)
            benchmark::DoNotOptimize(query.data(query.index(row, column)));
    }
}

void loadList(benchmark::State &state, const collection::SqliteConnection &connection)
{
    const collection::PoemStatement statement = collection::initialListStatement();
    for (auto _ : state) {
        PoemListQuery query;
        query.open(statement, ListRows::read(connection, statement));
        benchmark::DoNotOptimize(query.rowCount());
    }
}

// Switches a freshly opened list (nothing converted yet) and reads `rows`
// rows of it, or all of them when `rows` is 0.
void switchList(benchmark::State &state, const collection::SqliteConnection &connection, int rows)
{
    const collection::PoemStatement statement = collection::initialListStatement();
    const ListRows read = ListRows::read(connection, statement);
    PoemListQuery query;
    for (auto _ : state) {
        state.PauseTiming();
        query.setTraditional(false);
        query.open(statement, read);
        state.ResumeTiming();
        query.setTraditional(true);
        readShownCells(query, rows > 0 ? rows : query.rowCount());
    }
    state.counters["rows"] = double(query.rowCount());
}

QStringList shownCells(const collection::SqliteConnection &connection)
{
    const ListRows read = ListRows::read(connection, collection::initialListStatement());
    QStringList cells;
    for (int row = 0; row < read.rowCount(); ++row) {
        for (int column = 1; column < read.columnCount(); ++column)
            cells.append(gbk::decode(read.cell(row, column)));
    }
    return cells;
}

void convertAllAtOnce(benchmark::State &state, const collection::SqliteConnection &connection)
{
    const QStringList cells = shownCells(connection);
    for (auto _ : state)
        benchmark::DoNotOptimize(collection::toTraditional(cells));
}

void convertCellByCell(benchmark::State &state, const collection::SqliteConnection &connection)
{
    const QStringList cells = shownCells(connection);
    for (auto _ : state) {
        for (const QString &cell : cells)
            benchmark::DoNotOptimize(collection::toTraditional(cell));
    }
}

// In a fresh process: the list loaded, then switched for the first time
// (OpenCC's dictionaries loaded) with its first screen asked for. Prints both
// times in milliseconds.
int firstSwitchChild(const QString &database)
{
    const collection::SqliteConnection connection(database, collection::kCollectionKey);
    const collection::PoemStatement statement = collection::initialListStatement();
    PoemListQuery query;
    QElapsedTimer clock;
    clock.start();
    query.open(statement, ListRows::read(connection, statement));
    const double loadMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    const bool available = collection::traditionalConversionAvailable();
    const double dictionariesMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    query.setTraditional(true);
    readShownCells(query, kScreenRows);
    const double switchMs = double(clock.nsecsElapsed()) / 1e6;
    if (!available)
        return 1;
    std::printf("%f %f %f\n", loadMs, dictionariesMs, switchMs);
    return 0;
}

void reportFirstSwitch()
{
    std::vector<double> loads;
    std::vector<double> dictionaries;
    std::vector<double> switches;
    for (int sample = 0; sample < kFirstSwitchSamples; ++sample) {
        const QList<QByteArray> fields = bench::runChild("first-switch", 60000).trimmed().split(' ');
        if (fields.size() != 3)
            continue;
        loads.push_back(fields[0].toDouble());
        dictionaries.push_back(fields[1].toDouble());
        switches.push_back(fields[2].toDouble());
    }
    if (loads.empty())
        return;
    const double load = bench::median(loads);
    const double dictionary = bench::median(dictionaries);
    const double firstSwitch = bench::median(switches);
    std::printf("fresh processes (median of %zu): list load %.2f ms; OpenCC s2t load %.2f ms (ratio %.3f); "
                "then the switch with its first screen %.2f ms (ratio %.3f)\n",
                loads.size(), load, dictionary, dictionary / load, firstSwitch, firstSwitch / load);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString database = QDir(bench::runFolder()).filePath(collection::kCollectionFileName);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "first-switch") == 0)
        return firstSwitchChild(database);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::optional<collection::SqliteConnection> connection;
    try {
        connection.emplace(database, collection::kCollectionKey);
    } catch (const collection::DatabaseError &error) {
        std::fprintf(stderr, "bench_traditional: %s\n", error.what());
        return 1;
    }
    if (!collection::traditionalConversionAvailable()) {
        std::fprintf(stderr, "bench_traditional: OpenCC's s2t configuration cannot be loaded\n");
        return 1;
    }

    const collection::SqliteConnection &open = *connection;
    const auto add = [](const char *name, auto function) {
        benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    add(kBaseline, [&open](benchmark::State &state) { loadList(state, open); });
    add("list/traditional/screen", [&open](benchmark::State &state) { switchList(state, open, kScreenRows); });
    add("list/traditional/all rows", [&open](benchmark::State &state) { switchList(state, open, 0); });
    add("convert/all at once", [&open](benchmark::State &state) { convertAllAtOnce(state, open); });
    add("convert/cell by cell", [&open](benchmark::State &state) { convertCellByCell(state, open); });

    bench::RatioReporter reporter(kBaseline);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportFirstSwitch();
    return 0;
}
