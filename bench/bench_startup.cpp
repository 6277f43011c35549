// Start-up cost, each sample a whole fresh process from the moment it is
// started (loading its libraries included), children taken in turn in the
// same run:
//
//   program    the program as main() runs it, stopped right after its true
//              first paint: the first frame of the main window that shows
//              the list's first rows and the instructions (the frame is
//              painted and flushed); nothing queued after it runs
//   windows    the same program, stopped once every window exists (the About
//              dialog and the link rotator come after the first paint)
//   bare       a bare QWidget, shown and painted the same way
//   bare, Widgets only
//              the same from an executable linked to Qt Widgets alone: what
//              is left when the web engine, Qml and speech libraries are not
//              loaded before the first paint
//   sqlcipher  the sqlcipher command line opening songci.idb, applying the
//              key and reading the list the program reads at start-up, until
//              it exits
//   frame      the floor under the program's first paint: the same
//              executable, process set-up, fonts and look, and one window
//              that plays back the main window's first frame (recorded once
//              beforehand from the program: its text with the fonts, lines,
//              fills and images) with no widget built and no collection
//              opened; what drawing that frame costs with Qt on this machine
//
// Reported: medians, the program and the floor against the bare window and
// against the bare window plus the command line's list read, and peak
// resident memory at the first paint.
//
//   bench_startup [runs] [label=/path/to/other/bench_startup[@folder] ...]
//
// Run it from the run folder (songci.idb and the instructions file). Each
// extra variant is another build's bench_startup (and, after '@', another run
// folder) whose program child is taken in turn with this one's, so a change is
// measured against the code before it in the same run.

#include "app/appearance.h"
#include "app/font_configuration.h"
#include "app/startup.h"
#include "base/gbk_text.h"
#include "bench_support.h"
#include "startup_probe.h"
#include "collection/collection_file.h"
#include "collection/poem_statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bench::median;
using namespace startup_probe;

// A window that draws nothing but a recorded frame.
class FramePlayback : public QWidget
{
public:
    explicit FramePlayback(const QPicture &frame)
        : m_frame(frame)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_frame.play(&painter);
    }

private:
    QPicture m_frame;
};

int runFramePlayback(int argc, char **argv, const QString &recorded)
{
    g_mode = ChildMode::Bare; // reports the first frame it paints
    prepareProcess();
    const std::future<void> fontConfiguration = loadFontConfigurationInBackground();
    QApplication app(argc, argv);
    fontConfiguration.wait();
    applyLook(app);
    QPicture frame;
    if (!frame.load(recorded)) {
        std::fprintf(stderr, "cannot load the recorded frame %s\n", qPrintable(recorded));
        return 2;
    }
    FramePlayback window(frame);
    // The main window's size, which the recording spans.
    window.resize(frame.boundingRect().size().expandedTo(QSize(1, 1)));
    window.show();
    return app.exec();
}

// argv: --child MODE [recorded frame]
int child(const char *mode, int argc, char **argv)
{
    if (std::strcmp(mode, "bare") == 0)
        return runBareWindow(argc, argv);
    const QString recorded = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (std::strcmp(mode, "frame") == 0)
        return runFramePlayback(argc, argv, recorded);
    if (std::strcmp(mode, "record") == 0) {
        g_mode = ChildMode::Record;
        g_recordedFrame = recorded;
    } else {
        g_mode = std::strcmp(mode, "windows") == 0 ? ChildMode::Windows : ChildMode::Program;
    }
    const int exitCode = runProgram(argc, argv);
    std::fprintf(stderr, "the program ended (exit code %d) before the moment measured\n", exitCode);
    return 2;
}

struct Sample
{
    double ms = 0;
    double peakMiB = 0;
    double cpuMs = 0; // user + system time of the whole process
};

// CPU time of this process's children that have ended and been waited for.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Variant
{
    QString label;
    QString program;
    QString folder;
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(message));
    std::exit(1);
}

// Waits until every process a child left behind has ended. The program's
// web engine starts helper processes that outlive it by a moment; a sample
// taken while they exit would be slowed by them. This process is their
// subreaper (set in main), so they become its children once orphaned.
void waitForLeftovers()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const pid_t ended = waitpid(-1, nullptr, WNOHANG);
        if (ended > 0)
            continue;
        if (ended < 0 && errno == ECHILD)
            return;
        if (ended < 0 && errno != EINTR)
            fail(QStringLiteral("waiting for a child's helper processes failed"));
        if (std::chrono::steady_clock::now() > deadline)
            fail(QStringLiteral("a child's helper processes were still running 30 s after it ended"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Sample runChild(const Variant &variant, const char *mode, const QString &recordedFrame = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setWorkingDirectory(variant.folder);
    const double cpuBefore = childrenCpuMs();
    const qint64 started = monotonicNs();
    QStringList arguments{QStringLiteral("--child"), QString::fromLatin1(mode)};
    if (!recordedFrame.isEmpty())
        arguments << recordedFrame;
    process.start(variant.program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("%1 child %2 failed").arg(variant.label, QString::fromLatin1(mode)));
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        fail(QStringLiteral("%1 child %2 printed nothing").arg(variant.label, QString::fromLatin1(mode)));
    waitForLeftovers();
    return {double(fields[0].toLongLong() - started) / 1e6, fields[1].toDouble() / 1024.0, childrenCpuMs() - cpuBefore};
}

// The command line's list read, until the process has ended.
Sample runSqlcipher(const QString &sqlcipher, const QString &folder)
{
    QTemporaryFile output;
    if (!output.open())
        fail(QStringLiteral("cannot create a temporary file"));
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(output.fileName());
    // The program's own statement (its GBK aliases reach the command line as
    // UTF-8, which changes nothing but the headings), on the collection's
    // SQLCipher 3 format, which SQLCipher 4 (Debian 13) reads only when told
    // so after the key; SQLCipher 3 ignores the pragma.
    const QString sql = QStringLiteral("PRAGMA key='%1'; PRAGMA cipher_compatibility = 3; %2;")
                            .arg(QString::fromLatin1(collection::kCollectionKey.toByteArray()),
                                 gbk::decode(collection::initialListStatement().sql));
    const double cpuBefore = childrenCpuMs();
    const qint64 started = monotonicNs();
    process.start(sqlcipher, {collection::kCollectionFileName, sql});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("sqlcipher failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError())));
    const qint64 finished = monotonicNs();
    if (!process.readAllStandardError().isEmpty() || output.size() == 0)
        fail(QStringLiteral("sqlcipher read no rows"));
    waitForLeftovers();
    return {double(finished - started) / 1e6, 0, childrenCpuMs() - cpuBefore};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argc, argv);

    QCoreApplication app(argc, argv);
    // Processes the children leave behind become ours, to be waited for.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        fail(QStringLiteral("cannot become the subreaper of the children's helper processes"));
    if (!QFile::exists(collection::kCollectionFileName))
        fail(QStringLiteral("run it from the folder holding songci.idb"));
    const QString sqlcipher = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (sqlcipher.isEmpty())
        fail(QStringLiteral("the sqlcipher command line is not installed"));

    int runs = 9;
    std::vector<Variant> variants{
        {QStringLiteral("this build"), QCoreApplication::applicationFilePath(), QDir::currentPath()}};
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0) {
            // One run is the suite's check that the benchmark still finishes.
            runs = std::max(1, argument.toInt());
            continue;
        }
        Variant variant{argument.left(equals), argument.mid(equals + 1), QDir::currentPath()};
        const qsizetype at = variant.program.indexOf(u'@');
        if (at >= 0) {
            variant.folder = QDir(variant.program.mid(at + 1)).absolutePath();
            variant.program = variant.program.left(at);
        }
        // The child starts in its folder: a relative path would not be found.
        variant.program = QFileInfo(variant.program).absoluteFilePath();
        variants.push_back(variant);
    }
    const Variant &self = variants.front();

    const Variant widgetsOnly{QStringLiteral("Widgets only"),
                              QFileInfo(self.program).absolutePath() + QStringLiteral("/bench_startup_widgets"),
                              self.folder};
    std::vector<double> widgetsOnlyMs;
    std::vector<double> bareMs, sqlcipherMs, windowsMs, bareMem, programMem, bareCpu, sqlcipherCpu;
    std::vector<std::vector<double>> programMs(variants.size()), programCpu(variants.size());
    // Warm the file cache for every child.
    runChild(self, "bare");
    runChild(widgetsOnly, "bare");
    runSqlcipher(sqlcipher, self.folder);
    // The program's first frame, recorded once for the floor's playback.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        fail(QStringLiteral("cannot create a temporary folder"));
    const QString recordedFrame = scratch.filePath(QStringLiteral("first-frame.pic"));
    runChild(self, "record", recordedFrame);
    runChild(self, "frame", recordedFrame);
    std::vector<double> frameMs, frameCpu;
    for (const Variant &variant : variants)
        runChild(variant, "program");
    runChild(self, "windows");
    for (int i = 0; i < runs; ++i) {
        const Sample bare = runChild(self, "bare");
        bareMs.push_back(bare.ms);
        bareMem.push_back(bare.peakMiB);
        bareCpu.push_back(bare.cpuMs);
        widgetsOnlyMs.push_back(runChild(widgetsOnly, "bare").ms);
        const Sample frame = runChild(self, "frame", recordedFrame);
        frameMs.push_back(frame.ms);
        frameCpu.push_back(frame.cpuMs);
        const Sample cli = runSqlcipher(sqlcipher, self.folder);
        sqlcipherMs.push_back(cli.ms);
        sqlcipherCpu.push_back(cli.cpuMs);
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const Sample program = runChild(variants[v], "program");
            programMs[v].push_back(program.ms);
            programCpu[v].push_back(program.cpuMs);
            if (v == 0)
                programMem.push_back(program.peakMiB);
        }
        windowsMs.push_back(runChild(self, "windows").ms);
    }

    const double bare = median(bareMs);
    const double cli = median(sqlcipherMs);
    const double bareCpuMs = median(bareCpu);
    const double cliCpuMs = median(sqlcipherCpu);
    std::printf("whole processes, medians of %d runs taken in turn (wall time; CPU time of the process):\n", runs);
    std::printf("  bare QWidget, first paint          %7.1f ms  cpu %6.1f ms\n", bare, bareCpuMs);
    std::printf("  bare QWidget, Widgets only         %7.1f ms  (%.2f x bare)\n", median(widgetsOnlyMs),
                median(widgetsOnlyMs) / bare);
    std::printf("  sqlcipher command line, list read  %7.1f ms  cpu %6.1f ms\n", cli, cliCpuMs);
    const double frame = median(frameMs);
    std::printf("  first frame played back (floor)    %7.1f ms  cpu %6.1f ms  %.2f x bare; %.2f x (bare + sqlcipher)\n",
                frame, median(frameCpu), frame / bare, frame / (bare + cli));
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const double program = median(programMs[v]);
        const double cpu = median(programCpu[v]);
        std::printf("  program, true first paint          %7.1f ms  cpu %6.1f ms  (%s): %.2f x bare; "
                    "%.2f x (bare + sqlcipher); cpu %.2f x bare\n",
                    program, cpu, qPrintable(variants[v].label), program / bare, program / (bare + cli),
                    cpu / bareCpuMs);
    }
    const double windows = median(windowsMs);
    std::printf("  program, every window created      %7.1f ms  (%s): %.2f x bare\n", windows, qPrintable(self.label),
                windows / bare);
    std::printf("peak memory at first paint: bare %.1f MiB; program %.1f MiB (%.2f x bare)\n", median(bareMem),
                median(programMem), median(programMem) / median(bareMem));
    return 0;
}
