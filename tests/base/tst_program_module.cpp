// Finding and loading the program's modules: the first folder with a copy
// that loads wins, and a folder with none, or with a broken copy, gives a
// reason instead of a crash.
#include "base/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A module the build makes, and the entry it has.
constexpr char kModule[] = "libvennali_speech.so";
constexpr char kEntry[] = "vennaliMakeSpeechEngine";

} // namespace

// initTestCase() prepares the folders that the rows of resolves_data() combine: m_empty lacks the
// module, m_broken holds a file of its name that is no library, and m_runDir holds the built one.
class ProgramModuleTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void looksBesideTheProgramThenInItsLibraryFolder();
    void resolves_data();
    void resolves();

private:
    QTemporaryDir m_empty, m_broken;
    QString m_runDir;
};

void ProgramModuleTest::initTestCase()
{
    QVERIFY(m_empty.isValid() && m_broken.isValid());
    QFile garbage(m_broken.filePath(QLatin1String(kModule)));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // The literal is split because 'E' is a hex digit: written in one piece, the escape would
    // swallow it. The file starts as an ELF library does and then ends, so its name is found but
    // loading it fails.
    QVERIFY(garbage.write("\x7f"
                          "ELF but nothing more")
            > 0);
    // An environment variable names the folder of the built module. Checking for the file here
    // makes a wrong setting fail at once, with the folder shown, and not later as a puzzling row.
    m_runDir = qEnvironmentVariable("VENNALI_RUN_DIR");
    QVERIFY2(QFile::exists(QDir(m_runDir).filePath(QLatin1String(kModule))), qPrintable(m_runDir));
}

void ProgramModuleTest::looksBesideTheProgramThenInItsLibraryFolder()
{
    const QStringList folders = modules::searchFolders();
    const QDir program(QCoreApplication::applicationDirPath());
    // Must come before at(0) and at(1), which need both entries to exist.
    QVERIFY(folders.size() >= 2);
    QCOMPARE(folders.at(0), program.path());
    // filePath() only joins, so /opt/bin gives /opt/bin/../lib/vennali; cleanPath() turns that
    // into /opt/lib/vennali, the form searchFolders() has to return.
    QCOMPARE(folders.at(1), QDir::cleanPath(program.filePath(QStringLiteral("../lib/vennali"))));
    // Further folders are optional: with just two, mid(2) is empty and the loop checks nothing.
    for (const QString &folder : folders.mid(2))
        QVERIFY2(folder.startsWith(QDir::cleanPath(program.filePath(QStringLiteral("../lib/"))))
                     && folder.endsWith(QStringLiteral("/vennali")),
                 qPrintable(folder));
}

void ProgramModuleTest::resolves_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("found");
    // What the reason must name.
    QTest::addColumn<QString>("reason");

    const QString empty = m_empty.path(), broken = m_broken.path();
    const QString brokenFile = m_broken.filePath(QLatin1String(kModule));
    QTest::newRow("no folder has it") << QStringList{empty} << QByteArray(kEntry) << false << empty;
    // The reason must name the broken file, although the empty folder was tried before it.
    QTest::newRow("not a library") << QStringList{empty, broken} << QByteArray(kEntry) << false << brokenFile;
    QTest::newRow("no such entry") << QStringList{m_runDir} << QByteArray("noSuchEntry") << false
                                   << QStringLiteral("noSuchEntry");
    // The reason stays empty here because resolves() reads it only for rows that expect a failure.
    QTest::newRow("beside the program") << QStringList{m_runDir} << QByteArray(kEntry) << true << QString();
    QTest::newRow("a broken copy is passed over")
        << QStringList{empty, broken, m_runDir} << QByteArray(kEntry) << true << QString();
}

void ProgramModuleTest::resolves()
{
    QFETCH(QStringList, folders);
    QFETCH(QByteArray, entry);
    QFETCH(bool, found);
    QFETCH(QString, reason);

    QString error;
    const modules::Entry resolved = modules::resolveEntry(QLatin1String(kModule), entry.constData(), folders, &error);
    QCOMPARE(resolved != nullptr, found);
    if (!found)
        QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(ProgramModuleTest)
#include "tst_program_module.moc"
