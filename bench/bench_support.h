#pragma once
// What the benchmarks share: the median of their samples, one sample taken in
// a fresh process of the benchmark itself, and the run folder with the
// collection. Header-only.

#include "collection/collection_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs this benchmark again as `--child <mode>` and returns what it printed on
// standard output; its errors pass through. A child that fails, crashes or
// takes longer than `timeoutMs` ends the benchmark: its figures would be wrong.
inline QByteArray runChild(const char *mode, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(mode)});
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", mode);
        process.kill();
        process.waitForFinished(5000);
        std::exit(1);
    }
    return process.readAllStandardOutput();
}

// The build's run folder: the benchmarks are built in <build>/bench, the
// program and its collection in <build>/run. Found from the executable rather
// than compiled in, so that the objects are the same in every clone (ccache).
inline QString buildRunFolder()
{
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    return QDir(executable.canonicalPath()).absoluteFilePath(QStringLiteral("../run"));
}

// The folder holding songci.idb: $VENNALI_RUN_DIR when set, else the current
// folder when it holds one, else the build's run folder. Ends the benchmark
// when that folder has no collection.
inline QString runFolder()
{
    QString folder = qEnvironmentVariable("VENNALI_RUN_DIR");
    if (folder.isEmpty())
        folder = QFileInfo::exists(collection::kCollectionFileName) ? QDir::currentPath() : buildRunFolder();
    if (!QFileInfo(QDir(folder).filePath(collection::kCollectionFileName)).isFile()) {
        std::fprintf(stderr, "no %s in %s: build the 'database' target first\n",
                     qPrintable(collection::kCollectionFileName), qPrintable(folder));
        std::exit(1);
    }
    return folder;
}

// Whether a Google Benchmark run stopped with an error: 1.7 says so in
// error_occurred, 1.8 and later in skipped. Call it with 0.
template <typename Run>
auto runFailed(const Run &run, int) -> decltype(static_cast<bool>(run.error_occurred))
{
    return static_cast<bool>(run.error_occurred);
}
template <typename Run>
auto runFailed(const Run &run, long) -> decltype(static_cast<bool>(run.skipped))
{
    return static_cast<bool>(run.skipped);
}

} // namespace bench
