// The key derivation given to SQLCipher computes the very key OpenSSL's
// PBKDF2 computes, in every way this CPU can run it, and files keyed with the
// passphrase open the same before and after it is installed.

#include "collection/collection_file.h"
#include "collection/fast_key_derivation.h"
#include "collection/sqlite_connection.h"
#include "fixture_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <random>
#include <vector>

using namespace collection;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(QByteArrayView text)
{
    return Bytes(text.begin(), text.end());
}

Bytes openSslPbkdf2(const Bytes &password, const Bytes &salt, int rounds, std::size_t keyBytes)
{
    Bytes key(keyBytes);
    if (PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char *>(password.data()), int(password.size()), salt.data(),
                               int(salt.size()), rounds, int(keyBytes), key.data())
        != 1)
        qFatal("OpenSSL's PBKDF2 failed");
    return key;
}

QString nameOf(Sha1Blocks way)
{
    return way == Sha1Blocks::OpenSsl ? QStringLiteral("OpenSSL blocks") : QStringLiteral("SHA extensions");
}

// Rows of `select id, title from shi`, titles as stored.
QList<QPair<qint64, QByteArray>> titles(sqlite3 *db)
{
    QList<QPair<qint64, QByteArray>> rows;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "select id, title from shi order by id", -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.append({sqlite3_column_int64(statement, 0),
                     QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)),
                                sqlite3_column_bytes(statement, 1))});
    sqlite3_finalize(statement);
    return rows;
}

// The key in SQLCipher's raw form, which it takes as the page key as it is,
// without deriving anything.
QByteArray rawKeyText(const Bytes &key)
{
    return "x'" + QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size())).toHex() + "'";
}

Bytes saltOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return bytesOf(file.read(16));
}

const std::vector<fixture::Poem> kPoems = {
    {QStringLiteral("清平乐"), QStringLiteral("晏殊"), QStringLiteral("金风细细"), QStringLiteral("清平乐")},
    {QStringLiteral("水调歌头"), QStringLiteral("苏轼"), QStringLiteral("明月几时有"), QStringLiteral("水调歌头")},
};

} // namespace

class TestFastKeyDerivation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void knownAnswers_data();
    void knownAnswers();
    void sameAsOpenSsl();
    void filesKeyedBeforeOpenAfter();
    void filesKeyedAfterCarryTheUsualKey();
    void staysInstalledAfterTheLastConnectionCloses();

private:
    QTemporaryDir m_dir;
    QString m_before;
};

void TestFastKeyDerivation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Written by SQLCipher's own key derivation: nothing here has installed
    // ours yet.
    QVERIFY(!fastKeyDerivationInUse());
    m_before = m_dir.filePath(QStringLiteral("before.idb"));
    fixture::writeDatabase(m_before, kPoems);
}

void TestFastKeyDerivation::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QByteArray>("expected");
    // RFC 6070's test vectors.
    QTest::newRow("1 round") << QByteArray("password") << QByteArray("salt") << 1
                             << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
    QTest::newRow("2 rounds") << QByteArray("password") << QByteArray("salt") << 2
                              << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096
                                 << QByteArray("4b007901b765489abead49d926f721d065a429c1");
    QTest::newRow("25 bytes, long inputs")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
        << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    QTest::newRow("16 bytes, NULs inside") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                           << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
}

void TestFastKeyDerivation::knownAnswers()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, rounds);
    QFETCH(QByteArray, expected);
    for (const Sha1Blocks way : runnableSha1Blocks()) {
        Bytes key(std::size_t(expected.size() / 2));
        pbkdf2HmacSha1(bytesOf(password), bytesOf(salt), rounds, key, way);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size())).toHex() + " by "
                     + nameOf(way).toUtf8(),
                 expected + " by " + nameOf(way).toUtf8());
    }
}

void TestFastKeyDerivation::sameAsOpenSsl()
{
    // Passwords around the 64-byte block (longer ones are hashed first),
    // keys of one, two and an odd number of 20-byte blocks, a round or many.
    std::mt19937 random(20261213);
    const auto randomBytes = [&](std::size_t size) {
        Bytes bytes(size);
        for (unsigned char &byte : bytes)
            byte = static_cast<unsigned char>(random());
        return bytes;
    };
    for (const std::size_t passwordBytes : {0, 1, 12, 63, 64, 65, 200}) {
        for (const std::size_t saltBytes : {0, 16, 77}) {
            for (const int rounds : {1, 2, 3, 1000}) {
                for (const std::size_t keyBytes : {1, 20, 21, 32, 41, 64}) {
                    const Bytes password = randomBytes(passwordBytes);
                    const Bytes salt = randomBytes(saltBytes);
                    const Bytes expected = openSslPbkdf2(password, salt, rounds, keyBytes);
                    for (const Sha1Blocks way : runnableSha1Blocks()) {
                        Bytes key(keyBytes);
                        pbkdf2HmacSha1(password, salt, rounds, key, way);
                        if (key != expected)
                            QFAIL(qPrintable(QStringLiteral("%1: password %2 bytes, salt %3, %4 rounds, key %5")
                                                 .arg(nameOf(way))
                                                 .arg(passwordBytes)
                                                 .arg(saltBytes)
                                                 .arg(rounds)
                                                 .arg(keyBytes)));
                    }
                }
            }
        }
    }
}

void TestFastKeyDerivation::filesKeyedBeforeOpenAfter()
{
    QVERIFY(installFastKeyDerivation());
    QVERIFY(fastKeyDerivationInUse());
    const SqliteConnection connection(m_before, fixture::kKey);
    const auto rows = titles(connection.handle());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).second, QByteArray("\xcb\xae\xb5\xf7\xb8\xe8\xcd\xb7")); // 水调歌头 in GBK

    // A wrong passphrase still fails at the open.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SqliteConnection(m_before, QByteArrayView("mirv2031460k")));
}

void TestFastKeyDerivation::filesKeyedAfterCarryTheUsualKey()
{
    QVERIFY(installFastKeyDerivation());
    const QString after = m_dir.filePath(QStringLiteral("after.idb"));
    fixture::writeDatabase(after, kPoems);

    // SQLCipher's raw key form skips the derivation: the page key OpenSSL
    // derives from the passphrase and the file's salt must open the file the
    // passphrase was given to.
    const Bytes pageKey = openSslPbkdf2(bytesOf(fixture::kKey), saltOf(after), 64000, 32);
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open_v2(after.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const QByteArray rawKey = rawKeyText(pageKey);
    QCOMPARE(sqlite3_key(raw, rawKey.constData(), int(rawKey.size())), SQLITE_OK);
    QCOMPARE(titles(raw), titles(SqliteConnection(m_before, fixture::kKey).handle()));
}

void TestFastKeyDerivation::staysInstalledAfterTheLastConnectionCloses()
{
    // SQLCipher drops its provider when its last keyed connection closes
    // and builds a fresh one at the next key.
    QVERIFY(installFastKeyDerivation());
    {
        const SqliteConnection connection(m_before, fixture::kKey);
    }
    QVERIFY(fastKeyDerivationInUse());
    const SqliteConnection again(m_before, fixture::kKey);
    QCOMPARE(titles(again.handle()).size(), 2);
    QVERIFY(fastKeyDerivationInUse());
}

QTEST_GUILESS_MAIN(TestFastKeyDerivation)
#include "tst_fast_key_derivation.moc"
