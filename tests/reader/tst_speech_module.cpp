// A failure inside the speech module reaches the program as the speech
// failure it is: the module's exception crosses into the program, is caught
// as SpeechError on the reading thread, and is reported once, with the
// module's own message.

#include "reader/background_read_aloud.h"
#include "reader/speech_module.h"

#include <QSignalSpy>
#include <QTest>

class SpeechModuleTest : public QObject
{
    Q_OBJECT
private slots:
    void entryThrowsSpeechError();
    void readingReportsTheModulesFailure();

private:
    // Where the build puts the failing module, named as the real one.
    const QStringList m_folders{qEnvironmentVariable("VENNALI_FAILING_SPEECH_MODULE_DIR")};
};

void SpeechModuleTest::entryThrowsSpeechError()
{
    QVERIFY(QFile::exists(QDir(m_folders.front()).filePath(QLatin1String(reader::kSpeechModuleFile))));
    const reader::SpeechEngineFactory factory = reader::speechModuleFactory(m_folders);
    QString message;
    try {
        factory();
    } catch (const reader::SpeechError &error) {
        message = QString::fromStdString(error.what());
    }
    QCOMPARE(message, QStringLiteral("no speech service in this test"));
}

void SpeechModuleTest::readingReportsTheModulesFailure()
{
    reader::BackgroundReadAloud reading(reader::speechModuleFactory(m_folders));
    QSignalSpy failures(&reading, &reader::BackgroundReadAloud::failed);
    reading.readAloud(QStringLiteral("清平乐"));
    QTRY_COMPARE(failures.size(), 1);
    QCOMPARE(failures.front().front().toString(), QStringLiteral("no speech service in this test"));
    // A second request tries the module again and fails the same way, once.
    reading.readAloud(QStringLiteral("清平乐"));
    QTRY_COMPARE(failures.size(), 2);
    QCOMPARE(failures.back().front().toString(), QStringLiteral("no speech service in this test"));
}

QTEST_GUILESS_MAIN(SpeechModuleTest)
#include "tst_speech_module.moc"
