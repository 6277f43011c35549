// Opening the collection, which is almost all key derivation (PBKDF2, 64,000
// rounds of SHA-1 for each half of the key), in the same run:
//
//   clean    upper halves of the AVX registers cleared before the open;
//            SQLCipher's own key derivation
//   dirty    an upper half written just before, as some of the web engine's
//            libraries leave them when they load; the open as SQLite does it
//   program  dirtied the same way, then the program's own connection, which
//            clears them and derives the key its own way
//
// Where the CPU pays for SSE code running with dirty upper halves, dirty is
// slower than clean. program against clean is the program's key derivation
// against SQLCipher's. The program's connection installs its key derivation
// for the whole process, so it is registered (and runs) last. Without AVX
// there is no dirty.
//
//   bench_open            (run from the folder holding songci.idb)

#include "collection/collection_file.h"
#include "collection/sqlite_connection.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void clearUpperHalves()
{
    _mm256_zeroupper();
}

void dirtyUpperHalves()
{
    // A 256-bit write the compiler knows nothing of, so it adds no vzeroupper.
    asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
}

// Open, key, read the first page: what SQLite does without the program's care.
void openAsSqliteDoes()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2("songci.idb", &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_key(db, collection::kCollectionKey.data(), int(collection::kCollectionKey.size()));
    sqlite3_stmt *probe = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &probe, nullptr);
    if (sqlite3_step(probe) != SQLITE_ROW)
        std::fprintf(stderr, "bench_open: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(probe);
    sqlite3_close_v2(db);
}

void clean(benchmark::State &state)
{
    for (auto _ : state) {
        clearUpperHalves();
        openAsSqliteDoes();
    }
}

void dirty(benchmark::State &state)
{
    for (auto _ : state) {
        dirtyUpperHalves();
        openAsSqliteDoes();
    }
}

void program(benchmark::State &state)
{
    for (auto _ : state) {
        if (__builtin_cpu_supports("avx"))
            dirtyUpperHalves();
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
    benchmark::RegisterBenchmark("open/clean", clean)->Unit(benchmark::kMillisecond);
    if (__builtin_cpu_supports("avx"))
        benchmark::RegisterBenchmark("open/dirty", dirty)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open/program", program)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
