// The real program, started in the test's session (an X server, a session
// bus and a home of its own: tests/support/x-session.sh), on damaged
// or foreign collection files. Each run ends one of two ways: the start-up
// error box and exit code 1, or the main window (where a poem that cannot be
// shown gives the general error box and the program goes on). Never a crash,
// never a hang, and nothing in the working folder is created or changed.
#include "fixture_database.h"
#include "x_display.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

enum class Outcome {
    StartupError, // the error box, then exit code 1
    Runs,         // the main window; showing a poem works
    ShowingFails, // the main window; showing a poem gives the general error box
};

const QString kBoxTitle = QStringLiteral("^Vennali$");
const QString kMainWindowTitle = QStringLiteral("^《Vennali全集》");
// Inside the result list, below its headings: with the fixtures' forty rows
// every point there is on a row.
const QPoint kPointInList(100, 300);

// The program under test and the folder of the probe plugin, as CTest gives them.
QString programPath()
{
    return qEnvironmentVariable("VENNALI_PROGRAM");
}

QString boxProbeFolder()
{
    return qEnvironmentVariable("VENNALI_BOX_PROBE_DIR");
}

constexpr int kWindowWaitMs = 20000;
constexpr int kExitWaitMs = 10000;

QString runDir()
{
    return qEnvironmentVariable("VENNALI_RUN_DIR");
}

// Polls until `done` holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Every file under `dir` with its size, modification time and content hash.
QStringList snapshot(const QString &dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString hash;
        if (info.isFile()) {
            QFile file(info.filePath());
            QCryptographicHash sha(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly) && sha.addData(&file))
                hash = QString::fromLatin1(sha.result().toHex());
        }
        entries.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(QDir(dir).relativeFilePath(info.filePath()))
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch())
                           .arg(hash));
    }
    entries.sort();
    return entries;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Forty rows, so that a click anywhere in the list lands on one.
constexpr int kRows = 40;

QStringList rows(const QString &valuesTemplate)
{
    QStringList statements;
    for (int id = 1; id <= kRows; ++id)
        statements.append(QStringLiteral("insert into shi values (%1, %2)").arg(id).arg(valuesTemplate));
    return statements;
}

// Writes the collection file of one kind into `dir` (nothing for "missing").
void writeCollection(const QString &kind, const QString &dir)
{
    const QString path = dir + QStringLiteral("/songci.idb");
    const std::vector<fixture::Poem> poems{{QStringLiteral("如梦令"), QStringLiteral("李清照"),
                                            QStringLiteral("昨夜雨疏风骤。"), QStringLiteral("如梦令")}};
    if (kind == QLatin1String("missing")) {
        return;
    } else if (kind == QLatin1String("empty")) {
        writeFile(path, {});
    } else if (kind == QLatin1String("random")) {
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(20240611);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        writeFile(path, noise);
    } else if (kind == QLatin1String("truncated")) {
        QFile real(runDir() + QStringLiteral("/songci.idb"));
        if (!real.open(QIODevice::ReadOnly))
            throw std::runtime_error("no songci.idb in the run folder");
        writeFile(path, real.read(1024 * 1024));
    } else if (kind == QLatin1String("plain")) {
        fixture::writeDatabase(path, poems, QByteArray());
    } else if (kind == QLatin1String("wrongkey")) {
        fixture::writeDatabase(path, poems, "mirv2031460L");
    } else if (kind == QLatin1String("notable")) {
        fixture::writeRawDatabase(path, {QStringLiteral("create table poems (id integer primary key, title text)")},
                                  fixture::kKey);
    } else if (kind == QLatin1String("nonr")) {
        fixture::writeRawDatabase(path,
                                  QStringList{QStringLiteral(
                                      "create table shi (id integer primary key, title text, zz text, sort text)")}
                                      + rows(QStringLiteral("'菩萨蛮·小山', '温庭筠', '菩萨蛮'")),
                                  fixture::kKey);
    } else if (kind == QLatin1String("badgbk")) {
        // 月 then 0xFF then A; a lead byte before a blank; 明, a lone 0x80, 月 and
        // a lead byte cut off at the end.
        fixture::writeRawDatabase(
            path,
            QStringList{
                QStringLiteral("create table shi (id integer primary key, title text, zz text, nr text, sort text)")}
                + rows(QStringLiteral("cast(X'D4C2FF41' as text), cast(X'C320' as text), "
                                      "cast(X'C3F780D4C281' as text), 'x'")),
            fixture::kKey);
    } else {
        throw std::runtime_error("unknown kind " + kind.toStdString());
    }
}

// One run of the program, killed if it is still running when this ends.
class ProgramRun
{
public:
    // The program sees the test's session (tests/support/x-session.sh): its
    // X server, session bus, empty home and dead web proxy.
    explicit ProgramRun(const QString &workDir, const QString &program = programPath())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The probe: every message box's title and text, and the list's
        // rows, on stderr.
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), boxProbeFolder());
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vennaliboxprobe"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workDir);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_output += m_process.readAll(); });
        m_process.start(program, {});
    }

    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }

    // The boxes the probe reported so far: "icon\ttitle\ttext".
    QStringList boxes()
    {
        m_output += m_process.readAll();
        QStringList found;
        for (const QByteArray &line : m_output.split('\n')) {
            if (line.startsWith("box-probe\t"))
                found.append(QString::fromUtf8(line.mid(10)));
        }
        return found;
    }

    // The rows of the poem list as the probe last reported them; -1 before.
    int listRows()
    {
        m_output += m_process.readAll();
        int rows = -1;
        for (const QByteArray &line : m_output.split('\n')) {
            if (line.startsWith("view-probe\tDBGridEh1\t"))
                rows = line.mid(21).toInt();
        }
        return rows;
    }

    QString output()
    {
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output);
    }

    // "still running", or how it ended.
    QString state() const
    {
        if (m_process.state() != QProcess::NotRunning)
            return QStringLiteral("still running");
        if (m_process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed");
        return QStringLiteral("ended with exit code %1").arg(m_process.exitCode());
    }

    bool waitForExit(int timeoutMs)
    {
        return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class DatabaseFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachDamagedCollection_data();
    void eachDamagedCollection();
    void runsWithoutItsModules();

private:
    // Waits for one visible window of the title while the program runs.
    std::optional<quint32> waitForWindow(ProgramRun &run, const QString &title);
    // Waits for the error box, checks what it says and presses Return in it.
    void answerErrorBox(ProgramRun &run, int boxesBefore, const QString &messagePart);
    // Closes the main window and checks that the program ends normally.
    void closeNormally(ProgramRun &run, quint32 main);

    support::XDisplay m_display;
};

void DatabaseFaultsTest::initTestCase()
{
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable("VENNALI_PROGRAM: " + programPath()));
    QVERIFY2(QFileInfo(boxProbeFolder()).isDir(), qPrintable("VENNALI_BOX_PROBE_DIR: " + boxProbeFolder()));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool");
    QString error;
    QVERIFY2(m_display.open(&error), qPrintable(error));
}

void DatabaseFaultsTest::cleanupTestCase()
{
    m_display.close();
}

void DatabaseFaultsTest::eachDamagedCollection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("missing file") << "missing" << Outcome::StartupError << "cannot open songci.idb: no such file";
    // SQLite takes an empty file for an empty database.
    QTest::newRow("empty file") << "empty" << Outcome::StartupError << "no such table: shi";
    QTest::newRow("random bytes") << "random" << Outcome::StartupError
                                  << "cannot open songci.idb: file is encrypted or is not a database";
    QTest::newRow("first MiB of the real collection") << "truncated" << Outcome::StartupError << "malformed";
    QTest::newRow("plain unencrypted SQLite")
        << "plain" << Outcome::StartupError << "cannot open songci.idb: file is encrypted or is not a database";
    QTest::newRow("another key") << "wrongkey" << Outcome::StartupError
                                 << "cannot open songci.idb: file is encrypted or is not a database";
    QTest::newRow("no table shi") << "notable" << Outcome::StartupError << "no such table: shi";
    QTest::newRow("table shi without nr") << "nonr" << Outcome::ShowingFails << "no field named nr";
    QTest::newRow("text that is not valid GBK") << "badgbk" << Outcome::Runs << QString();
}

std::optional<quint32> DatabaseFaultsTest::waitForWindow(ProgramRun &run, const QString &title)
{
    QList<quint32> windows;
    waitUntil(
        [&] {
            windows = m_display.visibleWindows(title);
            return !windows.isEmpty() || !run.running();
        },
        kWindowWaitMs);
    if (windows.isEmpty())
        return std::nullopt;
    return windows.first();
}

void DatabaseFaultsTest::answerErrorBox(ProgramRun &run, int boxesBefore, const QString &messagePart)
{
    const std::optional<quint32> box = waitForWindow(run, kBoxTitle);
    QVERIFY2(box, qPrintable(QStringLiteral("no error box; %1; the program said:\n%2").arg(run.state(), run.output())));
    QCOMPARE(m_display.windowTitle(*box), QStringLiteral("Vennali"));
    QCOMPARE(m_display.windowType(*box), QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
    // What the box says, as the probe inside the program read it; its line
    // may come through the pipe a moment after the window.
    waitUntil([&] { return run.boxes().size() > boxesBefore; }, kExitWaitMs);
    const QStringList boxes = run.boxes();
    QCOMPARE(boxes.size(), boxesBefore + 1);
    const QStringList fields = boxes.last().split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0].toInt(), int(QMessageBox::Critical));
    QCOMPARE(fields[1], QStringLiteral("Vennali"));
    QVERIFY2(fields[2].contains(messagePart), qPrintable(fields[2]));

    m_display.pressKey(*box, QStringLiteral("Return"));
    const bool answered
        = waitUntil([&] { return !m_display.visibleWindows(kBoxTitle).contains(*box) || !run.running(); }, kExitWaitMs);
    QVERIFY2(answered, "the error box stays open after Return");
    QCOMPARE(m_display.keysDown(), QList<int>());
}

void DatabaseFaultsTest::eachDamagedCollection()
{
    QFETCH(QString, kind);
    QFETCH(Outcome, outcome);
    QFETCH(QString, messagePart);
    if (kind == QLatin1String("truncated") && !QFileInfo::exists(runDir() + QStringLiteral("/songci.idb")))
        QSKIP("no songci.idb in the run folder: build the target database");

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // A key the last run left held down would close this run's boxes as they
    // open.
    QCOMPARE(m_display.keysDown(), QList<int>());
    writeCollection(kind, work.path());
    const QString instructions = runDir() + QStringLiteral("/使用说明.txt");
    if (QFileInfo::exists(instructions))
        QVERIFY(QFile::copy(instructions, work.filePath(QStringLiteral("使用说明.txt"))));
    const QStringList before = snapshot(work.path());

    ProgramRun run(work.path());
    QVERIFY2(run.process().waitForStarted(10000), qPrintable(run.process().errorString()));

    if (outcome == Outcome::StartupError) {
        answerErrorBox(run, 0, messagePart);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_display.visibleWindows(kMainWindowTitle).isEmpty(), "the main window came up as well");
        QVERIFY2(run.waitForExit(kExitWaitMs), "the program did not end after the error box");
        QVERIFY2(run.process().exitStatus() == QProcess::NormalExit, qPrintable(run.output()));
        QCOMPARE(run.process().exitCode(), 1);
    } else {
        const std::optional<quint32> main = waitForWindow(run, kMainWindowTitle);
        QVERIFY2(main, qPrintable(
                           QStringLiteral("no main window; %1; the program said:\n%2").arg(run.state(), run.output())));
        QCOMPARE(run.boxes(), QStringList());
        QVERIFY2(waitUntil([&] { return run.listRows() == kRows; }, kExitWaitMs),
                 qPrintable(QStringLiteral("the list shows %1 rows, not %2").arg(run.listRows()).arg(kRows)));

        // Show a poem, twice: after an error box the program must answer the
        // next click as it did the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(m_display.click(*main, kPointInList));
            if (outcome == Outcome::ShowingFails) {
                answerErrorBox(run, attempt, messagePart);
                if (QTest::currentTestFailed())
                    return;
            } else {
                // No box comes: give it a moment to.
                QTest::qWait(500);
                QCOMPARE(run.boxes(), QStringList());
            }
            QVERIFY2(run.running(), qPrintable(run.output()));
            QCOMPARE(m_display.visibleWindows(kMainWindowTitle), QList<quint32>{*main});
        }

        closeNormally(run, *main);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(snapshot(work.path()), before);
}

void DatabaseFaultsTest::closeNormally(ProgramRun &run, quint32 main)
{
    // The close button ends the program normally: one request, as a
    // window manager sends it; once the window is gone the program is
    // ending, however slowly a loaded machine lets it.
    QVERIFY2(m_display.requestClose(main), "cannot send the close request");
    const bool windowGone
        = waitUntil([&] { return !run.running() || !m_display.visibleWindows(kMainWindowTitle).contains(main); },
                    kExitWaitMs);
    QVERIFY2(windowGone, "the main window stays after a close request");
    QVERIFY2(run.waitForExit(kExitWaitMs), "the program did not end when its window was closed");
    QVERIFY2(run.process().exitStatus() == QProcess::NormalExit, qPrintable(run.output()));
    QCOMPARE(run.process().exitCode(), 0);
}

void DatabaseFaultsTest::runsWithoutItsModules()
{
    // A broken install: a copy of the program in a folder without the
    // modules it loads after its first paint (the web engine) or when asked
    // to read aloud (speech). It still shows the whole list and goes on.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QCOMPARE(m_display.keysDown(), QList<int>());
    writeCollection(QStringLiteral("badgbk"), work.path());
    const QString program = work.filePath(QStringLiteral("vennali"));
    QVERIFY(QFile::copy(programPath(), program));
    for (const char *module : {"libvennali_web.so", "libvennali_speech.so"})
        QVERIFY(!QFileInfo::exists(work.filePath(QLatin1String(module))));

    ProgramRun run(work.path(), program);
    QVERIFY2(run.process().waitForStarted(10000), qPrintable(run.process().errorString()));
    const std::optional<quint32> main = waitForWindow(run, kMainWindowTitle);
    QVERIFY2(main,
             qPrintable(QStringLiteral("no main window; %1; the program said:\n%2").arg(run.state(), run.output())));
    QVERIFY2(waitUntil([&] { return run.listRows() == kRows; }, kExitWaitMs),
             qPrintable(QStringLiteral("the list shows %1 rows, not %2").arg(run.listRows()).arg(kRows)));
    // The web module is looked for once the window has painted; that it is
    // missing is only logged.
    QVERIFY2(waitUntil([&] { return run.output().contains(QStringLiteral("the web module cannot be loaded")); },
                       kWindowWaitMs),
             qPrintable(run.output()));
    QVERIFY(m_display.click(*main, kPointInList));
    QTest::qWait(500);
    QCOMPARE(run.boxes(), QStringList());
    QVERIFY2(run.running(), qPrintable(run.output()));
    closeNormally(run, *main);
}

QTEST_GUILESS_MAIN(DatabaseFaultsTest)
#include "tst_database_faults.moc"
