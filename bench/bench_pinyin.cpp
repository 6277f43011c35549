// Searching by sound against searching the same field literally, from the
// button to the rows in the list, on one main window over the real collection
// (one connection); and the peak memory of a program that has run a pinyin
// search against one that has run only the literal search, each in a fresh
// process.
//
//   bench_pinyin [samples]   (the collection is found in the run folder)
//
// Samples alternate the searches compared, so a busy machine slows both
// alike; medians are compared. The first search of each kind (reading table
// or OpenCC loaded) is timed on its own and reported apart.

#include "app/tangshi.h"
#include "app/vennali_application.h"
#include "collection/poem_list_query.h"
#include "base/process.h"
#include "bench_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Search
{
    const char *name;
    const char *field; // r1 标题, r3 作者
    QString typed;
};

double msOf(Tftangshi &window, const Search &search, int *rows)
{
    window.findChild<QRadioButton *>(QLatin1String(search.field))->setChecked(true);
    window.findChild<QLineEdit *>(QStringLiteral("eso"))->setText(search.typed);
    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // Rows shown: the view has asked for what it shows.
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *rows = window.listQuery().rowCount();
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// A fresh program: the window, one literal title search and one literal
// author search, then (in "pinyin" mode) the same fields by sound; prints its
// peak resident memory in KiB.
int memoryChild(const char *mode, int argc, char **argv)
{
    prepareProcess();
    VennaliApplication app(argc, argv);
    Tftangshi window;
    window.show();
    QCoreApplication::processEvents();
    int rows = 0;
    msOf(window, {"", "r1", QStringLiteral("清平乐")}, &rows);
    msOf(window, {"", "r3", QStringLiteral("苏轼")}, &rows);
    if (std::strcmp(mode, "pinyin") == 0) {
        msOf(window, {"", "r1", QStringLiteral("qingpingyue")}, &rows);
        msOf(window, {"", "r3", QStringLiteral("sushi")}, &rows);
    }
    std::printf("%lld\n", static_cast<long long>(peakKiB()));
    return 0;
}

qint64 runMemoryChild(const QString &self, const char *mode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(self, {QStringLiteral("--memory"), QString::fromLatin1(mode)});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "memory child %s failed\n", mode);
        std::exit(1);
    }
    return process.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild(argv[2], argc, argv);

    // One sample is the suite's check that the benchmark still finishes.
    const int samples = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 31;
    prepareProcess();
    VennaliApplication app(argc, argv);
    QDir::setCurrent(bench::runFolder());
    Tftangshi window;
    window.resize(809, 612);
    window.show();
    QCoreApplication::processEvents();

    // Each pair: the baseline (literal search of that field) first.
    const std::vector<std::pair<Search, Search>> pairs{
        {{"title 清平乐", "r1", QStringLiteral("清平乐")}, {"title qingpingyue", "r1", QStringLiteral("qingpingyue")}},
        // Latin text that is not pinyin: today's literal search of the same letters.
        {{"title qingpingyue! (literal)", "r1", QStringLiteral("qingpingyue!")},
         {"title qingpingyue", "r1", QStringLiteral("qingpingyue")}},
        {{"title 明月", "r1", QStringLiteral("明月")}, {"title mingyue", "r1", QStringLiteral("mingyue")}},
        {{"title 水调歌头", "r1", QStringLiteral("水调歌头")}, {"title sdgt", "r1", QStringLiteral("sdgt")}},
        {{"title 清平乐", "r1", QStringLiteral("清平乐")},
         {"title q (every title, one letter)", "r1", QStringLiteral("q")}},
        {{"author 苏轼", "r3", QStringLiteral("苏轼")}, {"author sushi", "r3", QStringLiteral("sushi")}},
        {{"author 苏轼", "r3", QStringLiteral("苏轼")}, {"author 蘇軾 (traditional)", "r3", QStringLiteral("蘇軾")}},
        {{"title 10,000 x", "r1", QString(10000, u'x')}, {"title 10,000 letters", "r1", QString(10000, u'a')}},
    };

    int rows = 0;
    // The program's very first search pays for the list's fonts and glyphs,
    // whatever its kind: one literal search of each field goes first.
    for (const Search &warm : {pairs[0].first, pairs[5].first})
        std::printf("first literal search %-20s %8.2f ms\n", warm.name, msOf(window, warm, &rows));
    for (const Search &first : {pairs[0].second, pairs[6].second}) {
        const double ms = msOf(window, first, &rows);
        std::printf("first search %-28s %8.2f ms (loads its data)\n", first.name, ms);
    }
    for (const auto &[literal, other] : pairs) {
        std::vector<double> literalMs;
        std::vector<double> otherMs;
        int literalRows = 0;
        int otherRows = 0;
        for (int i = 0; i < samples; ++i) {
            literalMs.push_back(msOf(window, literal, &literalRows));
            otherMs.push_back(msOf(window, other, &otherRows));
        }
        const double a = median(literalMs);
        const double b = median(otherMs);
        std::printf("%-34s %8.2f ms %6d rows | %-34s %8.2f ms %6d rows | ratio %.2f\n", other.name, b, otherRows,
                    literal.name, a, literalRows, b / a);
    }
    std::fflush(stdout);

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> without;
    std::vector<double> with;
    for (int i = 0; i < 5; ++i) {
        without.push_back(double(runMemoryChild(self, "literal")) / 1024.0);
        with.push_back(double(runMemoryChild(self, "pinyin")) / 1024.0);
    }
    std::printf("peak memory: literal searches only %.1f MiB; with pinyin searches %.1f MiB; difference %.1f MiB\n",
                median(without), median(with), median(with) - median(without));
    return 0;
}
