// The generator of the reading table: Unihan's readings in the program's form,
// and a clear failure naming the file when the file is missing or damaged.

#include "tools/unihan_readings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <bzlib.h>

using builder::ReadingsError;
using namespace Qt::StringLiterals;

namespace {

QByteArray bzip2(const QByteArray &data)
{
    QByteArray out(data.size() + data.size() / 100 + 600, '\0');
    unsigned length = unsigned(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char *>(data.constData()), unsigned(data.size()), 9, 0,
                                 0)
        != BZ_OK)
        return {};
    out.truncate(length);
    return out;
}

// A Unihan-like text with `count` characters, each with one reading.
QByteArray unihanText(int count)
{
    QByteArray text = "# Unihan_Readings.txt\n\n";
    for (int i = 0; i < count; ++i)
        text += "U+" + QByteArray::number(0x4E00 + i, 16).toUpper() + "\tkMandarin\tyī\n";
    return text;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"Unihan_Readings.txt.bz2"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

class TestUnihanReadings : public QObject
{
    Q_OBJECT

private slots:
    void normalizeReading_data();
    void normalizeReading();
    void compactReadings();
    void tooFewCharactersIsDamaged();
    void readsBzip2();
    void badFile_data();
    void badFile();
    void generatorFailsNamingTheFile_data();
    void generatorFailsNamingTheFile();
};

void TestUnihanReadings::normalizeReading_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("tone 1") << u"yī"_s << "yi1"_ba;
    QTest::newRow("tone 2") << u"zhuó"_s << "zhuo2"_ba;
    QTest::newRow("tone 3") << u"shuǐ"_s << "shui3"_ba;
    QTest::newRow("tone 4") << u"yuè"_s << "yue4"_ba;
    QTest::newRow("no tone") << u"de"_s << "de0"_ba;
    QTest::newRow("ü with tone") << u"lǜ"_s << "lv4"_ba;
    QTest::newRow("ü without tone") << u"lü"_s << "lv0"_ba;
    QTest::newRow("ê with tone") << u"ê̄"_s << "e1"_ba;
    QTest::newRow("m with tone") << u"ḿ"_s << "m2"_ba;
    QTest::newRow("capital") << u"Ā"_s << "a1"_ba;
    QTest::newRow("digit is not a reading") << u"yi1"_s << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestUnihanReadings::normalizeReading()
{
    QFETCH(QString, reading);
    QFETCH(QByteArray, expected);
    QCOMPARE(builder::normalizeReading(reading), expected);
}

void TestUnihanReadings::compactReadings()
{
    QByteArray text = unihanText(20000);
    text += "U+4E50\tkHanyuPinyin\t10001.010:lè,yuè 10002.020:yào\n"
            "U+4E50\tkXHC1983\t0683.040:lè 1430.060:yuè\n"
            "U+4E50\tkMandarin\tlè\n"
            "U+4E50\tkDefinition\thappy\n"
            "U+20000\tkMandarin\thē\n"
            "U+9FA0\tkCantonese\tneoi5\n";
    const QByteArray out = builder::compactReadings(text, u"file"_s);
    QVERIFY(out.startsWith("4E00 yi1\n"));
    QVERIFY(out.contains("\n4E50 yi1 le4 yue4 yao4\n"));
    // Beyond the BMP, and characters with other fields only, are left out.
    QVERIFY(!out.contains("20000"));
    QVERIFY(!out.contains("9FA0"));
}

void TestUnihanReadings::tooFewCharactersIsDamaged()
{
    try {
        builder::compactReadings(unihanText(100), u"/x/Unihan_Readings.txt.bz2"_s);
        QFAIL("a file with a hundred characters was taken");
    } catch (const ReadingsError &error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(u"/x/Unihan_Readings.txt.bz2 is damaged"_s), qPrintable(message));
    }
}

void TestUnihanReadings::readsBzip2()
{
    QTemporaryDir dir;
    const QByteArray text = unihanText(50);
    const QString path = writeFile(dir, bzip2(text));
    QVERIFY(!path.isEmpty());
    QCOMPARE(builder::readBzip2File(path), text);
}

void TestUnihanReadings::badFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("messagePart");

    const QByteArray good = bzip2(unihanText(2000));
    QTest::newRow("missing") << QByteArray() << false << u"cannot read"_s;
    QTest::newRow("empty") << QByteArray() << true << u"is damaged"_s;
    QTest::newRow("cut short") << good.left(good.size() / 2) << true << u"is damaged"_s;
    QTest::newRow("not bzip2") << QByteArray("U+4E00\tkMandarin\tyī\n") << true << u"is damaged"_s;
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    QTest::newRow("corrupted") << flipped << true << u"is damaged"_s;
}

void TestUnihanReadings::badFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, messagePart);

    QTemporaryDir dir;
    const QString path = exists ? writeFile(dir, bytes) : dir.filePath(u"Unihan_Readings.txt.bz2"_s);
    QVERIFY(!path.isEmpty());
    try {
        builder::readBzip2File(path);
        QFAIL("a bad file was read");
    } catch (const ReadingsError &error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(messagePart), qPrintable(message));
    }
}

void TestUnihanReadings::generatorFailsNamingTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("damaged") << QByteArray("BZh9 not really") << true;
    QTest::newRow("too few characters") << bzip2(unihanText(10)) << true;
}

void TestUnihanReadings::generatorFailsNamingTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);

    // What the build runs: it must stop, say which file, and write nothing.
    QTemporaryDir dir;
    const QString path = exists ? writeFile(dir, bytes) : dir.filePath(u"Unihan_Readings.txt.bz2"_s);
    const QString output = dir.filePath(u"readings.cpp"_s);
    QProcess generator;
    generator.start(qEnvironmentVariable("SONGCI_READINGS"), {path, output});
    QVERIFY(generator.waitForFinished(60000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 1);
    const QString message = QString::fromLocal8Bit(generator.readAllStandardError());
    QVERIFY2(message.startsWith(u"songci-readings: "_s) && message.contains(path), qPrintable(message));
    QVERIFY(!QFile::exists(output));
}

QTEST_GUILESS_MAIN(TestUnihanReadings)
#include "tst_unihan_readings.moc"
