// A poem shown in the reading pane with its layers, as the window shows it:
// the poem read from the collection by its id, the layers composed, the pane's
// document rendered into a QTextEdit of the window's designed pane size, laid
// out and painted (what a reader waits for). For 水调歌头·明月几时有 and the
// anthology's longest poem (莺啼序 of 吴文英), each in the same run:
//
//   <poem>/plain    its term in red, no annotation (the baseline)
//   <poem>/tones    and the tone marks, the tune's pattern and its verdict
//                   (the poem judged by its tune's patterns); the tone table
//                   and each tune's patterns loaded once, as the window
//                   keeps them
//   <poem>/pinyin   and the readings read from the collection, above
//   <poem>/both     both
//   <poem>/both_cleared_first  both, the pane's document cleared on its own
//                   first (as renderPane did before it removed the old
//                   content in the same edit as it inserts the new)
//
// At the end each variant's time is printed as a ratio to its poem's plain
// one (medians with --benchmark_repetitions). Then anthology/<variant>: the
// anthology's poems shown one after another, as moving down its list does,
// with the median and the longest time of one poem as the counters median_ms
// and longest_ms (one pass an iteration).
//
//   QT_QPA_PLATFORM=offscreen bench_pane_layers [--benchmark_repetitions=N]
//
// The collection is songci.idb in the run folder (bench::runFolder()).

#include "base/gbk_text.h"
#include "bench_support.h"
#include "collection/author_pages.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/poem_readings.h"
#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"
#include "collection/traditional_text.h"
#include "prosody/tone_table.h"
#include "prosody/tune_pattern.h"
#include "prosody/tune_pattern_store.h"
#include "ratio_reporter.h"
#include "reader/pane_document.h"
#include "reader/pane_layers.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using collection::SqliteConnection;

namespace {

struct Layers
{
    bool pinyin = false;
    bool tones = false;
    // The pane's document cleared before the poem is rendered, as
    // renderPane did before it cleared in the same edit.
    bool clearedFirst = false;
};

// What the window holds while it runs: the collection, the tone table once
// loaded, whether the collection has patterns and readings, and the pane.
struct Window
{
    const SqliteConnection &connection;
    const prosody::ToneTable &table;
    bool withPatterns = false;
    bool withReadings = false;
    QTextEdit &pane;
    // Each tune's patterns, read the first time a poem of it is shown.
    mutable QHash<QString, std::vector<prosody::TuneShapePattern>> tuneShapes;
};

void addToneLayers(const Window &window, reader::PaneText &pane, const reader::PoemSource &poem, const QString &tune)
{
    const QString traditional = collection::toTraditionalAligned(poem.body);
    QList<reader::ToneNote> notes;
    for (const prosody::CharacterNote &note : prosody::characterNotes(poem.body, traditional, window.table))
        notes.append({note.mark.isNull() ? QString() : QString(note.mark), note.note});
    reader::toneLayer(pane, notes);
    if (!window.withPatterns)
        return;
    auto shapes = window.tuneShapes.constFind(tune);
    if (shapes == window.tuneShapes.cend())
        shapes = window.tuneShapes.insert(tune, prosody::readTuneShapes(window.connection, tune));
    const prosody::PoemJudgement judgement = prosody::judgePoem(poem.body, traditional, tune, *shapes, window.table);
    QList<int> departures;
    for (const prosody::Departure &departure : judgement.departures)
        departures.append(int(QStringView(poem.body).first(departure.offset).toUcs4().size()));
    reader::patternLayer(pane, {judgement.patternMarks, departures, judgement.summary});
}

// Everything between a poem chosen in the list and the pane painted.
void showPoem(const Window &window, const QString &id, const QString &term, Layers layers)
{
    if (layers.clearedFirst)
        window.pane.document()->clear();
    collection::PoemDetailQuery query;
    if (!query.open(window.connection, collection::poemByIdStatement(id)))
        std::abort();
    const reader::PoemSource poem{query.field("title"), query.field("zz"), query.field("nr")};
    const QString tune = query.field("sort");
    reader::PaneText pane = reader::poemLayer(poem);
    reader::highlightLayer(pane, term);
    if (layers.pinyin && window.withReadings) {
        if (const std::optional<collection::PoemReadings> read = collection::readPoemReadings(window.connection, id))
            reader::readingLayer(pane, reader::FieldReadings{read->title, read->author, read->body});
    }
    if (layers.tones)
        addToneLayers(window, pane, poem, tune);
    reader::showInEdit(pane, window.pane);
    // Laid out to its end (the scroll bar's range), then painted.
    benchmark::DoNotOptimize(window.pane.document()->documentLayout()->documentSize());
    benchmark::DoNotOptimize(window.pane.grab());
}

QString firstId(const SqliteConnection &connection, const char *sql, const QString &parameter = {})
{
    collection::SqliteStatement statement = connection.prepare(sql);
    if (!parameter.isEmpty())
        statement.bind(1, gbk::encode(parameter));
    return statement.step() ? gbk::decode(statement.columnView(0)) : QString();
}

// Moving down the anthology's list: each poem shown after the one before.
// The median and the longest time of one poem, in milliseconds, are the
// benchmark's counters.
void showEach(benchmark::State &state, const Window &window, const QStringList &ids, Layers layers)
{
    std::vector<double> times;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (const QString &id : ids) {
            clock.start();
            showPoem(window, id, {}, layers);
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    if (times.empty())
        return;
    state.counters["median_ms"] = bench::median(times);
    state.counters["longest_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["poems"] = double(ids.size());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QString error;
    const std::optional<prosody::ToneTable> table
        = prosody::ToneTable::load(prosody::defaultToneDictionaryPath(), &error);
    if (!table) {
        std::fprintf(stderr, "bench_pane_layers: %s\n", qPrintable(error));
        return 1;
    }
    std::optional<SqliteConnection> connection;
    QString shuidiao, yingtixu;
    QStringList anthology;
    bool withPatterns = false, withReadings = false;
    try {
        connection.emplace(QDir(bench::runFolder()).filePath(collection::kCollectionFileName),
                           collection::kCollectionKey);
        shuidiao = firstId(*connection, "select id from shi where title = ? order by id limit 1",
                           QStringLiteral("水调歌头·明月几时有"));
        yingtixu
            = firstId(*connection, "select id from anthology join shi using (id) order by length(nr) desc limit 1");
        if (collection::hasAnthology(*connection)) {
            const collection::ListRows rows = collection::ListRows::read(*connection, collection::anthologyStatement());
            for (int row = 0; row < rows.rowCount(); ++row)
                anthology.append(gbk::decode(rows.cell(row, 0)));
        }
        withPatterns = prosody::hasTunePatterns(*connection);
        withReadings = collection::hasPoemReadings(*connection);
    } catch (const collection::DatabaseError &failure) {
        std::fprintf(stderr, "bench_pane_layers: %s\n", failure.what());
        return 1;
    }
    if (shuidiao.isEmpty() || yingtixu.isEmpty() || !withPatterns || !withReadings) {
        std::fprintf(stderr, "bench_pane_layers: the collection lacks 水调歌头·明月几时有, the anthology, "
                             "the tunes' patterns or the readings\n");
        return 1;
    }

    // The window's pane: its font and its designed size, shown.
    QTextEdit pane;
    pane.setReadOnly(true);
    pane.setFont(QFont(QStringLiteral("宋体"), 12));
    pane.resize(521, 440);
    pane.show();
    const Window window{*connection, *table, withPatterns, withReadings, pane, {}};

    struct Poem
    {
        const char *name;
        QString id;
        QString term;
    };
    const Poem poems[]
        = {{"shuidiao", shuidiao, QStringLiteral("明月")}, {"yingtixu", yingtixu, QStringLiteral("西湖")}};
    const std::pair<const char *, Layers> variants[] = {{"plain", {}},
                                                        {"tones", {false, true}},
                                                        {"pinyin", {true, false}},
                                                        {"both", {true, true}},
                                                        {"both_cleared_first", {true, true, true}}};
    for (const Poem &poem : poems) {
        for (const auto &[variant, layers] : variants) {
            benchmark::RegisterBenchmark((std::string(poem.name) + '/' + variant).c_str(),
                                         [&window, poem, layers = layers](benchmark::State &state) {
                                             for (auto _ : state)
                                                 showPoem(window, poem.id, poem.term, layers);
                                         })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    // One pass down the list is one iteration: the pane shows each poem once.
    for (const auto &[variant, layers] : variants) {
        // The earlier rendering is compared on the two poems; a pass down the
        // list with it would only lengthen the run.
        if (layers.clearedFirst)
            continue;
        benchmark::RegisterBenchmark((std::string("anthology/") + variant).c_str(),
                                     [&window, &anthology, layers = layers](benchmark::State &state) {
                                         showEach(state, window, anthology, layers);
                                     })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    bench::RatioReporter reporter(bench::RatioReporter::PerGroup{"plain"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
