// The process set-up that the program, its tools and benchmarks share: what
// must hold before the application object exists.
#include "base/process.h"

#include <QCoreApplication>
#include <QTest>

#include <unistd.h>

namespace {

// Taken in main(), before and after prepareProcess(), before the application.
struct Observed
{
    bool shareContextsBefore = false;
    bool shareContexts = false;
    bool shaderDiskCacheOff = false;
    QByteArray mesaShaderCache;
    bool sandboxOffSet = false;
    QByteArray fontLanguage;
    QByteArray fontLanguageChosenByUser;
} observed;

} // namespace

class ProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void webViewsShareContextsWithTheWidgets()
    {
        QVERIFY(!observed.shareContextsBefore);
        QVERIFY(observed.shareContexts);
    }

    void noShaderIsCachedOnDisk()
    {
        QVERIFY(observed.shaderDiskCacheOff);
        QCOMPARE(observed.mesaShaderCache, QByteArray("true"));
    }

    void sandboxIsTurnedOffOnlyAsRoot() { QCOMPARE(observed.sandboxOffSet, geteuid() == 0); }

    void fontsAreMatchedForSimplifiedChineseUnlessTheUserChose()
    {
        QCOMPARE(observed.fontLanguage, QByteArray("zh-cn"));
        QCOMPARE(observed.fontLanguageChosenByUser, QByteArray("ja"));
    }
};

int main(int argc, char *argv[])
{
    // Whatever the caller's environment says, the set-up decides.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("MESA_SHADER_CACHE_DISABLE");
    qunsetenv("FC_LANG");
    observed.shareContextsBefore = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
    prepareProcess();
    observed.shareContexts = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
    observed.shaderDiskCacheOff = QCoreApplication::testAttribute(Qt::AA_DisableShaderDiskCache);
    observed.mesaShaderCache = qgetenv("MESA_SHADER_CACHE_DISABLE");
    observed.sandboxOffSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    observed.fontLanguage = qgetenv("FC_LANG");
    qputenv("FC_LANG", "ja");
    prepareProcess();
    observed.fontLanguageChosenByUser = qgetenv("FC_LANG");
    qputenv("FC_LANG", "zh-cn");

    QCoreApplication app(argc, argv);
    ProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_process.moc"
