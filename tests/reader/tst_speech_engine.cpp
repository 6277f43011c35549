// The speech layer over the real Qt speech engine. On Linux that is
// speech-dispatcher: the test runs a private one that plays into ALSA's null
// device, because a daemon that fails to open a sound server stops answering
// after its first utterance.

#include "reader/background_read_aloud.h"
#include "reader/read_aloud.h"
#include "reader/speech_qt_engine.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using reader::BackgroundReadAloud;
using reader::QtSpeechEngine;
using reader::ReadAloud;

namespace {

// Only read from: the test changes a copy in its temporary directory and leaves the installed
// settings alone.
const QString kSystemConfig = QStringLiteral("/etc/speech-dispatcher");
const QString kEspeakModule = QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_espeak-ng");

// Stops at the first failure and leaves what was copied so far. QFile::copy does not overwrite, so
// the target should be a fresh directory.
bool copyTree(const QString &from, const QString &to)
{
    QDir target;
    if (!target.mkpath(to))
        return false;
    // Directories are listed along with the files because QFile::copy creates no missing parent
    // folders.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Swaps the leading path: with from "/etc/a" and to "/tmp/b", "/etc/a/modules/x.conf"
        // becomes "/tmp/b/modules/x.conf".
        const QString copy = to + path.mid(from.size());
        const bool ok = it.fileInfo().isDir() ? target.mkpath(copy) : QFile::copy(path, copy);
        if (!ok)
            return false;
    }
    return true;
}

// Twenty repeats keep the engine busy long enough for a test to stop it in the middle of speaking.
QString longPoem()
{
    return QStringLiteral("明月几时有？把酒问青天。不知天上宫阙，今夕是何年。我欲乘风归去，"
                          "又恐琼楼玉宇，高处不胜寒。起舞弄清影，何似在人间。")
        .repeated(20);
}

} // namespace

// All tests share one private daemon, found through the SPEECHD_ADDRESS environment variable. A
// test that points the variable elsewhere must put it back before it ends, or the tests after it
// would lose the daemon.
class SpeechEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsTheVoicesOfEveryLocale();
    void readAloudChoosesMandarinAndSpeaks();
    void stopEndsSpeech();
    void unreachableServiceThrows();
    void readsInTheBackground();
    void backgroundReadingReportsAnUnreachableService();
    void serviceThatNeverAnswersFreezesNothing();

private:
    // Makes the engine ReadAloud owns and remembers it for watching.
    reader::SpeechEngineFactory watchedFactory(QtSpeechEngine **made);

    // Holds the copied settings, the sockets, the pid file and the logs. Declared before the
    // process, it is destroyed after it, so the directory outlives the daemon.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    // Kept so that the tests which redirect the client can restore the working address.
    QByteArray m_address;
};

// A skip in here skips every test of the class, so a machine without the speech packages reports
// no failure. The environment must be ready before the first engine is made, since that is when
// the client connects.
void SpeechEngineTest::initTestCase()
{
    if (!QTextToSpeech::availableEngines().contains(QLatin1String("speechd")))
        QSKIP("Qt's speech-dispatcher plugin (qt6-speech-speechd-plugin) is not installed");
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    if (daemon.isEmpty())
        QSKIP("speech-dispatcher is not installed");
    if (!QFileInfo::exists(kEspeakModule))
        QSKIP("speech-dispatcher's espeak-ng module (speech-dispatcher-espeak-ng) is not installed");

    QVERIFY(m_dir.isValid());
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QVERIFY(copyTree(kSystemConfig, config));
    // Appending keeps the rest of the system's settings in the copy as they are.
    QFile settings(config + QStringLiteral("/speechd.conf"));
    QVERIFY(settings.open(QIODevice::Append | QIODevice::Text));
    settings.write("\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\nLogLevel 1\n");
    // Closing writes out the buffered lines before the daemon is started and reads the file.
    settings.close();

    const QString socket = m_dir.filePath(QStringLiteral("speechd.sock"));
    // The daemon's error output shows up among the test's own, which helps when it refuses to
    // start.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The timeout ends the daemon by itself should this test die.
    m_daemon.start(daemon, {QStringLiteral("--run-single"), QStringLiteral("--config-dir"), config,
                            QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                            QStringLiteral("--socket-path"), socket, QStringLiteral("--pid-file"),
                            m_dir.filePath(QStringLiteral("speechd.pid")), QStringLiteral("--log-dir"), m_dir.path(),
                            QStringLiteral("--timeout"), QStringLiteral("60")});
    QVERIFY2(m_daemon.waitForStarted(), qPrintable(m_daemon.errorString()));
    // A started process is not yet a listening one; the socket file is the sign that clients can
    // connect.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);
    m_address = "unix_socket:" + QFile::encodeName(socket);
    qputenv("SPEECHD_ADDRESS", m_address);

    // Where no daemon answers, the client library starts one of its own with
    // the user's settings, which takes seconds and is no daemon of this
    // test's; the user's settings here forbid it.
    const QString userConfig = m_dir.filePath(QStringLiteral("user/speech-dispatcher"));
    QVERIFY(QDir().mkpath(userConfig));
    QFile noSpawn(userConfig + QStringLiteral("/speechd.conf"));
    QVERIFY(noSpawn.open(QIODevice::WriteOnly | QIODevice::Text));
    noSpawn.write("DisableAutoSpawn\n");
    noSpawn.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("user"))));
}

// Runs even when initTestCase skipped or failed early, so the daemon may never have been started.
void SpeechEngineTest::cleanupTestCase()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills after five seconds. The second wait collects the killed
    // process before the members are destroyed.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

// The caller's pointer stays as it was until the factory runs, and then refers to an engine it
// does not own. It is valid only while the ReadAloud holding the engine lives, and the pointer
// variable itself must outlive the factory's use.
reader::SpeechEngineFactory SpeechEngineTest::watchedFactory(QtSpeechEngine **made)
{
    return [made]() -> std::unique_ptr<reader::SpeechEngine> {
        auto engine = std::make_unique<QtSpeechEngine>();
        *made = engine.get();
        return engine;
    };
}

void SpeechEngineTest::listsTheVoicesOfEveryLocale()
{
    QtSpeechEngine engine;
    const QTextToSpeech &speech = engine.textToSpeech();
    // Qt offers voices for the current locale only, so listing those of all locales may mean
    // switching; locale and voice are noted here to prove they are put back.
    const QLocale localeBefore = speech.locale();
    const QVoice voiceBefore = speech.voice();

    const QList<reader::VoiceEntry> voices = engine.voices();
    QSet<QString> localesWithVoices;
    for (const reader::VoiceEntry &voice : voices) {
        localesWithVoices.insert(voice.locale.bcp47Name());
        QVERIFY2(voice.description.startsWith(voice.name), qPrintable(voice.description));
        // The C locale names no language, so there is none to look for in the description.
        if (voice.locale.language() != QLocale::C) {
            const QString language = QStringLiteral(" - ") + QLocale::languageToString(voice.locale.language());
            QVERIFY2(voice.description.contains(language), qPrintable(voice.description));
        }
    }
    const QList<QLocale> locales = speech.availableLocales();
    // With a single locale, a listing that ignored all but the current one would pass unnoticed.
    QVERIFY(locales.size() > 1);
    for (const QLocale &locale : locales)
        QVERIFY2(localesWithVoices.contains(locale.bcp47Name()), qPrintable(locale.bcp47Name()));

    // Listing must not change how the engine speaks.
    QCOMPARE(speech.locale(), localeBefore);
    QCOMPARE(speech.voice(), voiceBefore);
}

void SpeechEngineTest::readAloudChoosesMandarinAndSpeaks()
{
    QtSpeechEngine *engine = nullptr;
    ReadAloud reading(watchedFactory(&engine));
    reading.readAloud(QStringLiteral("你好，世界。"));
    // ReadAloud makes its engine within the call, so the pointer is already set when the call
    // returns.
    QVERIFY(engine);
    QVERIFY(reading.voiceChosen());

    const QTextToSpeech &speech = engine->textToSpeech();
    QVERIFY2(speech.voice().name().contains(QLatin1String("Mandarin")), qPrintable(speech.voice().name()));
    // Qt's rates run from -1 to 1; the "rate -3" of the reading's call log has to arrive here as
    // -0.3.
    QCOMPARE(speech.rate(), -0.3);

    // The spy starts after the reading did, and a short utterance can come and go between two
    // polls. The wait below therefore accepts either the present state or a recorded change.
    QSignalSpy states(&speech, &QTextToSpeech::stateChanged);
    QTRY_VERIFY_WITH_TIMEOUT(speech.state() == QTextToSpeech::Speaking
                                 || states.contains({QVariant::fromValue(QTextToSpeech::Speaking)}),
                             15000);
    // Coming back to Ready shows that the utterance was played to its end and the daemon kept
    // answering.
    QTRY_COMPARE_WITH_TIMEOUT(speech.state(), QTextToSpeech::Ready, 30000);
}

void SpeechEngineTest::stopEndsSpeech()
{
    QtSpeechEngine *engine = nullptr;
    ReadAloud reading(watchedFactory(&engine));
    reading.readAloud(longPoem());
    QVERIFY(engine);
    const QTextToSpeech &speech = engine->textToSpeech();
    // Without this wait, the Ready expected after the stop could simply be the state from before
    // speech began.
    QTRY_COMPARE_WITH_TIMEOUT(speech.state(), QTextToSpeech::Speaking, 15000);

    // The poem takes minutes to read; stopping ends it at once.
    reading.stop();
    QTRY_COMPARE_WITH_TIMEOUT(speech.state(), QTextToSpeech::Ready, 5000);
}

void SpeechEngineTest::unreachableServiceThrows()
{
    // Nothing ever listens at this path, so connecting fails.
    const QByteArray nowhere = "unix_socket:" + QFile::encodeName(m_dir.filePath(QStringLiteral("missing.sock")));
    qputenv("SPEECHD_ADDRESS", nowhere);
    // Runs on every way out, including the early return of a failed check.
    auto restore = qScopeGuard([this] { qputenv("SPEECHD_ADDRESS", m_address); });

    try {
        // The constructor itself has to report the missing service, so no half-working engine can
        // reach a caller.
        QtSpeechEngine engine;
        QFAIL("an engine without a service was made");
    } catch (const reader::SpeechError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("speech-dispatcher")), error.what());
    }

    // Reading aloud reports it, and stopping before any reading stays quiet.
    ReadAloud reading(reader::qtSpeechEngineFactory());
    reading.stop();
    QVERIFY_THROWS_EXCEPTION(reader::SpeechError, reading.readAloud(QStringLiteral("你好")));
}

void SpeechEngineTest::readsInTheBackground()
{
    // The engine lives on the reading's own thread: its state is watched
    // through queued signals, and read there.
    QList<QTextToSpeech::State> states;
    QStringList failures;
    // Written on the reading's thread and read on this one, hence atomic.
    std::atomic<QTextToSpeech *> made{nullptr};
    QObject watcher;
    BackgroundReadAloud reading([&made, &watcher, &states]() -> std::unique_ptr<reader::SpeechEngine> {
        auto engine = std::make_unique<QtSpeechEngine>();
        const QTextToSpeech &speech = engine->textToSpeech();
        // The watcher lives on the test's thread while the signal comes from the engine's, so the
        // slot is queued and the list is touched on this thread only.
        connect(&speech, &QTextToSpeech::stateChanged, &watcher,
                [&states](QTextToSpeech::State state) { states << state; });
        // Not to change it: a queued call needs the object to run on its thread.
        made = const_cast<QTextToSpeech *>(&speech);
        return engine;
    });
    connect(&reading, &BackgroundReadAloud::failed, &watcher,
            [&failures](const QString &message) { failures << message; });
    // What the window is told of it.
    QList<bool> speaking;
    connect(&reading, &BackgroundReadAloud::speakingChanged, &watcher, [&speaking](bool now) { speaking << now; });

    reading.readAloud(longPoem());
    // These waits also run the event loop; without it the queued signals would not be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(states.contains(QTextToSpeech::Speaking), 15000);
    QTRY_VERIFY(speaking.contains(true));
    QTRY_VERIFY(reading.voiceChosen());
    QTextToSpeech *speech = made;
    QVERIFY(speech);
    QVERIFY(speech->thread() != QThread::currentThread());
    QString voice;
    double rate = 0;
    // Blocks until the lambda has run on the engine's thread, so the locals it writes through
    // references are filled when the call returns. On an object of the calling thread this would
    // deadlock, which the thread check above rules out.
    QVERIFY(QMetaObject::invokeMethod(
        speech,
        [speech, &voice, &rate] {
            voice = speech->voice().name();
            rate = speech->rate();
        },
        Qt::BlockingQueuedConnection));
    QVERIFY2(voice.contains(QLatin1String("Mandarin")), qPrintable(voice));
    QCOMPARE(rate, -0.3);

    reading.stop();
    // The last state counts, not just any Ready in the list, because speech must have ended and
    // stayed ended.
    QTRY_COMPARE_WITH_TIMEOUT(states.last(), QTextToSpeech::Ready, 5000);
    QTRY_COMPARE(speaking.last(), false);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void SpeechEngineTest::backgroundReadingReportsAnUnreachableService()
{
    const QByteArray nowhere = "unix_socket:" + QFile::encodeName(m_dir.filePath(QStringLiteral("missing.sock")));
    qputenv("SPEECHD_ADDRESS", nowhere);
    auto restore = qScopeGuard([this] { qputenv("SPEECHD_ADDRESS", m_address); });

    QStringList failures;
    // Records where the slot ran, to show below that the failure crossed over to the caller's
    // thread.
    QList<QThread *> threads;
    QObject watcher;
    BackgroundReadAloud reading(reader::qtSpeechEngineFactory());
    connect(&reading, &BackgroundReadAloud::failed, &watcher, [&failures, &threads](const QString &message) {
        failures << message;
        threads << QThread::currentThread();
    });

    // Unlike ReadAloud, this call does not throw when the service is missing: the error arises on
    // the other thread and comes back as a signal.
    reading.readAloud(QStringLiteral("你好"));
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 15000);
    QVERIFY2(failures.first().contains(QLatin1String("speech-dispatcher")), qPrintable(failures.first()));
    QCOMPARE(threads.first(), QThread::currentThread());
}

void SpeechEngineTest::serviceThatNeverAnswersFreezesNothing()
{
    // A daemon that takes connections and never answers, like one stuck
    // without its sound server.
    QLocalServer stuck;
    QVERIFY2(stuck.listen(m_dir.filePath(QStringLiteral("stuck.sock"))), qPrintable(stuck.errorString()));
    // The full name is the socket's path, which is the form the address needs.
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(stuck.fullServerName()));
    auto restore = qScopeGuard([this] { qputenv("SPEECHD_ADDRESS", m_address); });

    std::atomic<QThread *> worker{nullptr};
    // Held by a pointer so that its destruction can be timed in the middle of the test. The thread
    // is noted before the engine is made, so it is known even if making the engine does not
    // return.
    auto reading = std::make_unique<BackgroundReadAloud>([&worker]() -> std::unique_ptr<reader::SpeechEngine> {
        worker = QThread::currentThread();
        return std::make_unique<QtSpeechEngine>();
    });
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
    timer.start(10);

    reading->readAloud(QStringLiteral("你好"));
    // A pending connection shows that the client has reached the silent service and is now waiting
    // for it.
    QTRY_VERIFY_WITH_TIMEOUT(stuck.hasPendingConnections(), 15000);
    // At 10 ms a tick, twenty ticks mean this thread's event loop has kept running for about 200
    // ms.
    QTRY_VERIFY(ticks >= 20);
    reading->stop();

    QElapsedTimer clock;
    clock.start();
    reading.reset();
    // The destructor may wait up to kShutdownWait for the thread; the extra 2000 ms allow for a
    // slow machine.
    QVERIFY2(clock.elapsed() < std::chrono::milliseconds(BackgroundReadAloud::kShutdownWait).count() + 2000,
             qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

    // Hanging up on the thread left behind lets it end. Its QThread is kept
    // for the rest of the run, so it can be watched.
    QThread *left = worker;
    QVERIFY(left);
    // Proves that the destructor gave up waiting, rather than that the thread happened to end in
    // time.
    QVERIFY(!left->isFinished());
    while (QLocalSocket *connection = stuck.nextPendingConnection())
        connection->abort();
    // Closing the server as well keeps a renewed attempt to connect from being held in the same
    // way.
    stuck.close();
    QTRY_VERIFY_WITH_TIMEOUT(left->isFinished(), 15000);
}

QTEST_GUILESS_MAIN(SpeechEngineTest)
#include "tst_speech_engine.moc"
