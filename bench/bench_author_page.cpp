// Showing a poet's page against showing a poem, in the same run, on one warm
// connection to the real collection and one reading pane:
//
//   poem           the poem looked up by its id, its text composed and set in
//                  the pane, as the window shows a poem of the list
//   page/<poet>    the poet's page read (biography and poem count), composed
//                  and set in the pane
//   page+list/<poet>  the same and the poet's works read as the list reads
//                  them
//
// The pane is not shown, as in bench_display: setting the text is measured,
// not painting it. At the end each page's time is printed as a ratio to the
// poem's (the median over repetitions with --benchmark_repetitions, else the
// mean); on a busy machine interleave the samples:
//
//   bench_author_page --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//
// The collection is songci.idb in the run folder (bench::runFolder()).

#include "base/gbk_text.h"
#include "bench_support.h"
#include "ratio_reporter.h"
#include "collection/author_pages.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"
#include "reader/author_page_text.h"
#include "reader/poem_text.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTextCharFormat>
#include <QTextEdit>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

using collection::SqliteConnection;

namespace {

// The pane as the window sets a new text: cleared, back to the default
// format, the text set.
void show(QTextEdit &pane, const QString &text)
{
    pane.clear();
    pane.setCurrentCharFormat(QTextCharFormat());
    pane.setPlainText(text);
}

void showPoem(const SqliteConnection &connection, QTextEdit &pane, const QString &id)
{
    collection::PoemDetailQuery poem;
    if (!poem.open(connection, collection::poemByIdStatement(id)))
        std::abort();
    show(pane, reader::composePoemText(poem.field("title"), poem.field("zz"), poem.field("nr")));
}

void showPage(const SqliteConnection &connection, QTextEdit &pane, const QString &author)
{
    show(pane, reader::composeAuthorPageText(collection::readAuthorPage(connection, author)));
}

// The id of the poet's first poem whose title starts with the tune.
QString poemId(const SqliteConnection &connection, const QString &author, const QString &tune)
{
    const collection::ListRows works = collection::ListRows::read(connection, collection::authorWorksStatement(author));
    for (int row = 0; row < works.rowCount(); ++row) {
        if (gbk::decode(works.cell(row, 1)).startsWith(tune))
            return gbk::decode(works.cell(row, 0));
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::optional<SqliteConnection> connection;
    try {
        connection.emplace(QDir(bench::runFolder()).filePath(collection::kCollectionFileName),
                           collection::kCollectionKey);
    } catch (const collection::DatabaseError &error) {
        std::fprintf(stderr, "bench_author_page: %s\n", error.what());
        return 1;
    }
    const QString poem = poemId(*connection, QStringLiteral("苏轼"), QStringLiteral("水调歌头"));
    if (poem.isEmpty()) {
        std::fprintf(stderr, "bench_author_page: no 水调歌头 of 苏轼 in the collection\n");
        return 1;
    }
    QTextEdit pane;
    pane.setReadOnly(true);
    pane.resize(480, 640);

    benchmark::RegisterBenchmark("poem", [&](benchmark::State &state) {
        for (auto _ : state)
            showPoem(*connection, pane, poem);
    })->Unit(benchmark::kMillisecond);
    // The longest biography; the poet with the most poems; the most poems of
    // all, without a biography.
    for (const char *name : {"苏轼", "辛弃疾", "无名氏"}) {
        const QString author = QString::fromUtf8(name);
        benchmark::RegisterBenchmark((std::string("page/") + name).c_str(), [&, author](benchmark::State &state) {
            for (auto _ : state)
                showPage(*connection, pane, author);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("page+list/") + name).c_str(), [&, author](benchmark::State &state) {
            for (auto _ : state) {
                showPage(*connection, pane, author);
                benchmark::DoNotOptimize(
                    collection::ListRows::read(*connection, collection::authorWorksStatement(author)).rowCount());
            }
        })->Unit(benchmark::kMillisecond);
    }

    bench::RatioReporter reporter("poem");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
