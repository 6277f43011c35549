// Every songci.idb has one format, whichever SQLCipher wrote it: files made by
// the sqlcipher command line of Debian 12 (SQLCipher 3) and of Debian 13
// (SQLCipher 4, told to write SQLCipher 3's format) open alike, on either.
// A file in SQLCipher 4's own format is not the collection's, and says so.

#include "base/gbk_text.h"
#include "collection/collection_file.h"
#include "collection/sqlite_connection.h"

#include <QDir>
#include <QTest>

class CollectionFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void opensFilesOfEitherGeneration_data();
    void opensFilesOfEitherGeneration();
};

void CollectionFormatTest::opensFilesOfEitherGeneration_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opens");

    QTest::newRow("SQLCipher 3, its defaults") << "sqlcipher3-defaults.idb" << true;
    QTest::newRow("SQLCipher 4, SQLCipher 3's format") << "sqlcipher4-compatibility3.idb" << true;
    QTest::newRow("SQLCipher 4, its own defaults") << "sqlcipher4-defaults.idb" << false;
}

void CollectionFormatTest::opensFilesOfEitherGeneration()
{
    QFETCH(QString, file);
    QFETCH(bool, opens);
    const QString folder = qEnvironmentVariable("VENNALI_FORMAT_FIXTURES");
    QVERIFY2(!folder.isEmpty(), "VENNALI_FORMAT_FIXTURES names no folder");
    const QString path = QDir(folder).filePath(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));

    if (!opens) {
        try {
            collection::SqliteConnection connection(path, collection::kCollectionKey);
            QFAIL("a file in another format opened");
        } catch (const collection::DatabaseError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message == QStringLiteral("cannot open %1: file is encrypted or is not a database").arg(path),
                     qPrintable(message));
        }
        return;
    }
    const collection::SqliteConnection connection(path, collection::kCollectionKey);
    collection::SqliteStatement poem = connection.prepare("select title, zz, nr from shi where id = 1");
    QVERIFY(poem.step());
    QCOMPARE(gbk::decode(poem.columnView(0)), QStringLiteral("如梦令"));
    QCOMPARE(gbk::decode(poem.columnView(1)), QStringLiteral("李清照"));
    QCOMPARE(gbk::decode(poem.columnView(2)), QStringLiteral("昨夜雨疏风骤，浓睡不消残酒。"));
    QVERIFY(!poem.step());
}

QTEST_GUILESS_MAIN(CollectionFormatTest)
#include "tst_collection_format.moc"
