// Opening the collection, which is almost all SQLCipher deriving the page key
// from the passphrase (PBKDF2-HMAC-SHA1, 64,000 rounds), in the same run:
//
//   sqlite   open, key, read the first page: the least any reader does
//   program  the program's connection, which besides sets the page cache
//            and installs its SQL functions
//
// program against sqlite is what the program adds to SQLCipher's own work.
//
//   bench_open            (run from the folder holding songci.idb)

#include "collection/collection_file.h"
#include "collection/sqlite_connection.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace {

void openAsSqliteDoes(benchmark::State &state)
{
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2("songci.idb", &db, SQLITE_OPEN_READONLY, nullptr);
        collection::applyKey(db, collection::kCollectionKey);
        sqlite3_stmt *probe = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &probe, nullptr);
        if (sqlite3_step(probe) != SQLITE_ROW)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(probe);
        sqlite3_close_v2(db);
    }
}

void openAsTheProgramDoes(benchmark::State &state)
{
    for (auto _ : state) {
        const collection::SqliteConnection connection(collection::kCollectionFileName, collection::kCollectionKey);
        benchmark::DoNotOptimize(connection.handle());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!QFile::exists(collection::kCollectionFileName)) {
        std::fprintf(stderr, "bench_open: run it from the folder holding songci.idb\n");
        return 1;
    }
    benchmark::RegisterBenchmark("open/sqlite", openAsSqliteDoes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open/program", openAsTheProgramDoes)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
