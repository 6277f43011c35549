// Runs the real songci-builder on a small corpus written for each test and
// reads back what it wrote.

#include "base/gbk_text.h"
#include "collection/author_pages.h"
#include "collection/poem_readings.h"
#include "collection/poem_list_query.h"
#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"
#include "prosody/tune_pattern_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

const QByteArray kKey = "mirv2031460K";
const QString kSelection = QStringLiteral("宋词三百首.json");

// Three selection poems: a tune without alias, a "・" alias, traditional text.
const QByteArray kSelectionJson = R"([
 {"author": "黄孝迈", "paragraphs": ["近清明。", "翠禽枝上消魂。"], "rhythmic": "湘春夜月", "tags": ["宋词三百首"]},
 {"author": "吴文英", "paragraphs": ["羞红颦浅恨，晚风为落，片绣点重茵。", "旧堤分燕尾。"], "rhythmic": "渡江云三犯・渡江云", "tags": ["宋词三百首", "西湖"]},
 {"author": "李從周", "paragraphs": ["夢魂尋遍。", "忽向尊前見。"], "rhythmic": "清平樂", "tags": ["宋词三百首"]}
])";

// Numbered so that sorting by name would put 10000 before 2000.
const QByteArray kFile0 = R"([
 {"author": "和岘", "paragraphs": ["承宝运，驯致隆平。", "鸿庆被寰瀛。"], "rhythmic": "十二时・忆少年"},
 {"author": "黄孝迈", "paragraphs": ["近清明。", "翠禽枝上消魂。"], "rhythmic": "湘春夜月"},
 {"author": "无名氏", "paragraphs": ["近清明。"], "rhythmic": "湘春夜月"}
])";
const QByteArray kFile2000 = R"([
 {"author": "晏殊", "paragraphs": ["一曲新词酒一杯，去年天气旧亭台。"], "rhythmic": "浣溪沙"}
])";
const QByteArray kFile10000 = R"([
 {"author": "无名氏", "paragraphs": ["𧣴□□，春风。"], "rhythmic": "鹧鸪天", "prologue": "序"}
])";
const QByteArray kFile2019y = R"([
 {"author": "吴文英", "paragraphs": ["羞红颦浅恨，又一版。"], "rhythmic": "渡江云三犯・渡江云"},
 {"author": "李从周", "paragraphs": ["夢魂尋遍。"], "rhythmic": "清平乐"}
])";

// A biography in two texts with the name in front, one only in the short
// description, a surname alone, and a poet with no text at all.
const QByteArray kAuthorJson = R"([
 {"name": "黄孝迈", "description": "黄孝迈：字德夫，号雪舟。--主要作品有：湘春夜月（近清明）", "short_description": null},
 {"name": "吴文英", "description": "--", "short_description": "(约 1212－约 1272) 字君特，号梦窗。"},
 {"name": "李", "description": "--字德润。", "short_description": null},
 {"name": "无名氏", "description": "--", "short_description": ""}
])";

struct ExpectedRow
{
    qint64 id;
    QString title;
    QString zz;
    QString nr;
    QString sort;
};

const std::vector<ExpectedRow> kExpectedRows{
    {1, "湘春夜月·近清明", "黄孝迈", "近清明。\r\n翠禽枝上消魂。", "湘春夜月"},
    {2, "渡江云三犯·渡江云", "吴文英", "羞红颦浅恨，晚风为落，片绣点重茵。\r\n旧堤分燕尾。", "渡江云三犯"},
    {3, "清平樂·夢魂尋遍", "李從周", "夢魂尋遍。\r\n忽向尊前見。", "清平樂"},
    {4, "十二时·忆少年", "和岘", "承宝运，驯致隆平。\r\n鸿庆被寰瀛。", "十二时"},
    {5, "湘春夜月·近清明", "无名氏", "近清明。", "湘春夜月"},
    {6, "浣溪沙·一曲新词酒一杯", "晏殊", "一曲新词酒一杯，去年天气旧亭台。", "浣溪沙"},
    {7, "鹧鸪天·𧣴□□", "无名氏", "𧣴□□，春风。", "鹧鸪天"},
    {8, "清平乐·夢魂尋遍", "李从周", "夢魂尋遍。", "清平乐"},
};

struct DatabaseCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct RunResult
{
    int exitCode = -1;
    QString errorOutput;
};

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFixtureCorpus(const QString &folder)
{
    QVERIFY(QDir().mkpath(folder));
    const QDir dir(folder);
    QVERIFY(writeFile(dir.filePath(kSelection), kSelectionJson));
    QVERIFY(writeFile(dir.filePath("ci.song.0.json"), kFile0));
    QVERIFY(writeFile(dir.filePath("ci.song.2000.json"), kFile2000));
    QVERIFY(writeFile(dir.filePath("ci.song.10000.json"), kFile10000));
    QVERIFY(writeFile(dir.filePath("ci.song.2019y.json"), kFile2019y));
    // Not a poem file: it must not be read as one.
    QVERIFY(writeFile(dir.filePath("author.song.json"), kAuthorJson));
}

RunResult runBuilder(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("SONGCI_BUILDER"), arguments);
    RunResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.errorOutput = QStringLiteral("did not finish: ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return result;
}

Database openRaw(const QString &fileName)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    return Database(raw);
}

// Keys a connection for SQLCipher 3's format with every setting spelled out,
// as a reader that knows nothing of compatibility modes would: SQLCipher 4
// takes each of them, SQLCipher 3 has these as its defaults (and ignores the
// two pragmas it does not know). A file in SQLCipher 4's own format does not
// open this way.
int keyForSqlcipher3Format(sqlite3 *db, const QByteArray &key)
{
    if (const int rc = sqlite3_key(db, key.constData(), int(key.size())); rc != SQLITE_OK)
        return rc;
    for (const char *setting :
         {"PRAGMA cipher_page_size = 1024", "PRAGMA kdf_iter = 64000", "PRAGMA cipher_hmac_algorithm = HMAC_SHA1",
          "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1"}) {
        if (const int rc = sqlite3_exec(db, setting, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

struct ReadOutcome
{
    int code = SQLITE_OK;
    QString message;
};

// How the first read of the table goes: SQLITE_OK, or SQLite's code and message.
ReadOutcome firstRead(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "select count(*) from shi", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_OK)
        return {};
    return {rc, QString::fromUtf8(sqlite3_errmsg(db))};
}

// Every row of a statement, its columns as raw bytes joined by '|'.
QList<QByteArray> rawRows(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        return {"cannot prepare: " + QByteArray(sqlite3_errmsg(db))};
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    QList<QByteArray> rows;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        QByteArrayList fields;
        for (int column = 0; column < sqlite3_column_count(raw); ++column)
            fields.append(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(raw, column)),
                                     sqlite3_column_bytes(raw, column)));
        rows.append(fields.join('|'));
    }
    return rows;
}

// The plan's details, one line each.
QByteArray queryPlan(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray explain = "explain query plan " + sql;
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &raw, nullptr) != SQLITE_OK)
        return "cannot prepare: " + QByteArray(sqlite3_errmsg(db));
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    const int detail = sqlite3_column_count(raw) - 1;
    QByteArray plan;
    while (sqlite3_step(raw) == SQLITE_ROW)
        plan += reinterpret_cast<const char *>(sqlite3_column_text(raw, detail)) + QByteArray("\n");
    // SQLite before 3.36 says "SCAN TABLE shi" where later ones say "SCAN shi".
    return plan.replace("SCAN TABLE ", "SCAN ").replace("SEARCH TABLE ", "SEARCH ");
}

} // namespace

class TestSongciBuilder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesRowsAsGbkInOrder();
    void readableByTheReadersConnection();
    void listReadsItsIndexInTableOrder_data();
    void listReadsItsIndexInTableOrder();
    void unreadableWithoutTheKey_data();
    void unreadableWithoutTheKey();
    void replacesAnOlderOutput();
    void failureLeavesOutputAlone_data();
    void failureLeavesOutputAlone();
    void missingOutputFolder();
    void usage();
    void writesBiographiesAndAnthologyAsGbk();
    void poetsPoemsReadTheirIndex();
    void buildsWithoutTheAuthorFile();
    void writesTunePatternsAndReport();
    void missingToneDictionary();
    void writesReadings();
    void pinyinDataFailures_data();
    void pinyinDataFailures();

private:
    QString buildFixture();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_corpus;
    QString m_outputFolder;
    QString m_output;
};

void TestSongciBuilder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_corpus = m_dir->filePath("songci");
    m_outputFolder = m_dir->filePath("run");
    m_output = QDir(m_outputFolder).filePath("songci.idb");
    writeFixtureCorpus(m_corpus);
    QVERIFY(QDir().mkpath(m_outputFolder));
}

QString TestSongciBuilder::buildFixture()
{
    const RunResult result = runBuilder({m_corpus, m_output});
    if (result.exitCode != 0)
        return QStringLiteral("exit %1: %2").arg(result.exitCode).arg(result.errorOutput);
    return {};
}

void TestSongciBuilder::writesRowsAsGbkInOrder()
{
    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The file must not be plain SQLite, whose header anyone could read.
    QVERIFY(!readFile(m_output).startsWith("SQLite format 3"));
    // Nothing but the database is left in the output folder.
    QCOMPARE(QDir(m_outputFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"songci.idb"});

    const Database db = openRaw(m_output);
    QVERIFY(db);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);

    sqlite3_stmt *raw = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.get(), "select id, title, zz, nr, sort from shi order by rowid", -1, &raw, nullptr),
             SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);

    const auto bytes = [&](int column) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(raw, column)),
                          sqlite3_column_bytes(raw, column));
    };
    std::size_t count = 0;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        QVERIFY2(count < kExpectedRows.size(), "more rows than poems");
        const ExpectedRow &expected = kExpectedRows[count++];
        QCOMPARE(sqlite3_column_type(raw, 0), SQLITE_INTEGER);
        QCOMPARE(sqlite3_column_int64(raw, 0), expected.id);
        for (int column = 1; column <= 4; ++column)
            QCOMPARE(sqlite3_column_type(raw, column), SQLITE_TEXT);
        QCOMPARE(bytes(1), gbk::encode(expected.title));
        QCOMPARE(bytes(2), gbk::encode(expected.zz));
        QCOMPARE(bytes(3), gbk::encode(expected.nr));
        QCOMPARE(bytes(4), gbk::encode(expected.sort));
    }
    QCOMPARE(count, kExpectedRows.size());
}

void TestSongciBuilder::readableByTheReadersConnection()
{
    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Known GBK bytes, independent of the encoder under test: 湘春夜月·近清明
    // with the middle dot as A1 A4, and the 4-byte GB18030 form of U+278F4.
    const collection::SqliteConnection connection(m_output, kKey);
    collection::SqliteStatement title = connection.prepare("select title from shi where id = 1");
    QVERIFY(title.step());
    QCOMPARE(title.columnBytes(0).toHex(), QByteArray("cfe6b4bad2b9d4c2a1a4bdfcc7e5c3f7"));

    collection::SqliteStatement rare = connection.prepare("select zz, nr from shi where id = 7");
    QVERIFY(rare.step());
    QCOMPARE(rare.columnBytes(1).left(4).toHex(), QByteArray("9736cb30"));
    QCOMPARE(gbk::decode(rare.columnBytes(1)), QString("𧣴□□，春风。"));

    collection::SqliteStatement count = connection.prepare("select count(*) from shi");
    QVERIFY(count.step());
    QCOMPARE(count.columnBytes(0), QByteArray::number(qsizetype(kExpectedRows.size())));
}

void TestSongciBuilder::listReadsItsIndexInTableOrder_data()
{
    // dropIndex: a file written without the index (an older builder's) must
    // read the same; plan: what SQLite then does for the list.
    QTest::addColumn<bool>("dropIndex");
    QTest::addColumn<QByteArray>("plan");

    QTest::newRow("as built") << false << QByteArray("SCAN shi USING COVERING INDEX shi_list\n");
    QTest::newRow("without the index") << true << QByteArray("SCAN shi\n");
}

void TestSongciBuilder::listReadsItsIndexInTableOrder()
{
    QFETCH(bool, dropIndex);
    QFETCH(QByteArray, plan);

    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QByteArray list = collection::initialListStatement().sql;
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(m_output).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        const Database db(raw);
        QCOMPARE(keyForSqlcipher3Format(raw, kKey), SQLITE_OK);
        // The index leaves the table as it was.
        QCOMPARE(rawRows(raw, "select sql from sqlite_master where name = 'shi'"),
                 QList<QByteArray>{
                     "CREATE TABLE shi (id integer primary key, title text, zz text, nr text, sort text)"});
        if (dropIndex)
            QCOMPARE(sqlite3_exec(raw, "drop index shi_list", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(queryPlan(raw, list), plan);
        // Byte for byte the rows of the table in its own order.
        const QList<QByteArray> tableOrder = rawRows(raw, "select id, title, zz from shi not indexed order by rowid");
        QCOMPARE(tableOrder.size(), qsizetype(kExpectedRows.size()));
        QCOMPARE(rawRows(raw, list), tableOrder);
    }

    // The reader's own list query shows the poems in that order.
    const collection::SqliteConnection connection(m_output, kKey);
    collection::PoemListQuery query;
    query.open(connection, collection::initialListStatement());
    QCOMPARE(query.rowCount(), int(kExpectedRows.size()));
    for (int row = 0; row < query.rowCount(); ++row) {
        const ExpectedRow &expected = kExpectedRows[std::size_t(row)];
        QCOMPARE(query.idAt(row), QString::number(expected.id));
        QCOMPARE(query.data(query.index(row, 1)).toString(), expected.title);
        QCOMPARE(query.data(query.index(row, 2)).toString(), expected.zz);
    }
}

void TestSongciBuilder::unreadableWithoutTheKey_data()
{
    QTest::addColumn<bool>("applyKey");
    QTest::addColumn<QByteArray>("key");

    QTest::newRow("no key") << false << QByteArray();
    QTest::newRow("wrong case") << true << QByteArray("mirv2031460k");
    QTest::newRow("prefix of the key") << true << QByteArray("mirv2031460");
    QTest::newRow("other key") << true << QByteArray("0123456789AB");
}

void TestSongciBuilder::unreadableWithoutTheKey()
{
    QFETCH(bool, applyKey);
    QFETCH(QByteArray, key);

    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const Database db = openRaw(m_output);
    QVERIFY(db);
    if (applyKey)
        QCOMPARE(keyForSqlcipher3Format(db.get(), key), SQLITE_OK);
    // SQLCipher 3 says "file is encrypted or is not a database", 4 "file is
    // not a database".
    const ReadOutcome outcome = firstRead(db.get());
    QCOMPARE(outcome.code, SQLITE_NOTADB);
    QVERIFY2(outcome.message.contains("is not a database"), qPrintable(outcome.message));
}

void TestSongciBuilder::replacesAnOlderOutput()
{
    QVERIFY(writeFile(m_output, "an older database"));
    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const Database db = openRaw(m_output);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);
    const ReadOutcome outcome = firstRead(db.get());
    QVERIFY2(outcome.code == SQLITE_OK, qPrintable(outcome.message));
    QCOMPARE(QDir(m_outputFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"songci.idb"});
}

void TestSongciBuilder::failureLeavesOutputAlone_data()
{
    // file: the corpus file to replace ("*" removes every ci.song file, an
    // empty name points the builder at a missing folder); contents: its new
    // contents, a null array to delete it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    const QByteArray good = R"({"author": "晏殊", "paragraphs": ["一曲新词。"], "rhythmic": "浣溪沙"})";

    QTest::newRow("missing folder") << QString() << QByteArray() << "no such folder";
    QTest::newRow("missing selection") << kSelection << QByteArray() << "宋词三百首.json is missing";
    QTest::newRow("no corpus files") << "*" << QByteArray() << "no ci.song.*.json files";
    QTest::newRow("malformed selection") << kSelection << QByteArray("[" + good + ",")
                                         << "宋词三百首.json: malformed JSON";
    QTest::newRow("malformed last file") << "ci.song.2019y.json" << QByteArray("[" + good + "] trailing")
                                         << "ci.song.2019y.json: malformed JSON";
    QTest::newRow("not an array") << "ci.song.2000.json" << good << "ci.song.2000.json: not a JSON array";
    QTest::newRow("missing author") << "ci.song.10000.json"
                                    << QByteArray("[" + good + R"(, {"paragraphs": ["a。"], "rhythmic": "b"}])")
                                    << "ci.song.10000.json: poem 2: missing \"author\"";
    QTest::newRow("missing paragraphs") << "ci.song.0.json" << QByteArray(R"([{"author": "a", "rhythmic": "b"}])")
                                        << "ci.song.0.json: poem 1: missing \"paragraphs\"";
    QTest::newRow("missing rhythmic") << kSelection << QByteArray(R"([{"author": "a", "paragraphs": ["b。"]}])")
                                      << "宋词三百首.json: poem 1: missing \"rhythmic\"";
    QTest::newRow("malformed author file")
        << "author.song.json" << QByteArray("this is not JSON") << "author.song.json: malformed JSON";
    QTest::newRow("author without a name") << "author.song.json" << QByteArray(R"([{"description": "--"}])")
                                           << "author.song.json: author 1: missing \"name\"";
    QTest::newRow("paragraph not text") << "ci.song.0.json"
                                        << QByteArray(R"([{"author": "a", "paragraphs": [["b"]], "rhythmic": "c"}])")
                                        << "ci.song.0.json: poem 1: \"paragraphs\" holds something other than text";
}

void TestSongciBuilder::failureLeavesOutputAlone()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    QString corpus = m_corpus;
    const QDir dir(m_corpus);
    if (file.isEmpty()) {
        corpus = m_dir->filePath("no-such-folder");
    } else if (file == "*") {
        for (const QString &name : dir.entryList({"ci.song.*.json"}, QDir::Files))
            QVERIFY(QFile::remove(dir.filePath(name)));
    } else if (contents.isNull()) {
        QVERIFY(QFile::remove(dir.filePath(file)));
    } else {
        QVERIFY(writeFile(dir.filePath(file), contents));
    }

    // Once with no output yet, once over an older one that must survive.
    for (const bool older : {false, true}) {
        const QByteArray olderContents = "an older database";
        if (older)
            QVERIFY(writeFile(m_output, olderContents));

        const RunResult result = runBuilder({corpus, m_output});
        QVERIFY2(result.exitCode > 0, qPrintable(result.errorOutput));
        QVERIFY2(result.errorOutput.startsWith("songci-builder: "), qPrintable(result.errorOutput));
        QVERIFY2(result.errorOutput.contains(message), qPrintable(result.errorOutput));

        if (older) {
            QCOMPARE(readFile(m_output), olderContents);
            QCOMPARE(QDir(m_outputFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"songci.idb"});
        } else {
            QVERIFY(QDir(m_outputFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

void TestSongciBuilder::missingOutputFolder()
{
    const QString output = m_dir->filePath("no-such-folder/songci.idb");
    const RunResult result = runBuilder({m_corpus, output});
    QVERIFY(result.exitCode > 0);
    QVERIFY2(result.errorOutput.contains("no such folder"), qPrintable(result.errorOutput));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("no-such-folder")));
}

void TestSongciBuilder::usage()
{
    for (const QStringList &arguments :
         {QStringList{}, QStringList{m_corpus}, QStringList{m_corpus, m_output, "extra"},
          QStringList{m_corpus, m_output, "--tones", "dictionary"}, QStringList{m_corpus, m_output, "--pinyin"},
          QStringList{m_corpus, m_output, "--unknown", "x"}}) {
        const RunResult result = runBuilder(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.errorOutput.contains("usage:"), qPrintable(result.errorOutput));
        QVERIFY(!QFileInfo::exists(m_output));
    }
}

void TestSongciBuilder::writesBiographiesAndAnthologyAsGbk()
{
    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const Database db = openRaw(m_output);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);

    // The new tables and the index of authors beside shi and its list's
    // index, which stay as they were.
    QCOMPARE(rawRows(db.get(), "select type || ' ' || name from sqlite_master where name not like 'sqlite_%' "
                               "order by name"),
             (QList<QByteArray>{"table anthology", "table author", "table shi", "index shi_author", "index shi_list",
                                "table tune_pattern"}));

    // Only the poets with a text; the surname alone has none.
    QCOMPARE(rawRows(db.get(), "select zz, biography from author order by rowid"),
             (QList<QByteArray>{
                 gbk::encode(u"黄孝迈|字德夫，号雪舟。\n主要作品有：湘春夜月（近清明）"),
                 gbk::encode(u"吴文英|(约 1212－约 1272) 字君特，号梦窗。"),
             }));
    // The selection's poems in the book's order, with their own tags: 吴文英's
    // 渡江云 before 黄孝迈's 湘春夜月, and 李從周's 清平樂, written here in
    // traditional characters the order does not know, after them.
    QCOMPARE(rawRows(db.get(), "select position, id, tags from anthology order by position"),
             (QList<QByteArray>{gbk::encode(u"1|2|西湖"), "2|1|", "3|3|"}));

    // The reader's page and lists read them.
    const collection::SqliteConnection connection(m_output, kKey);
    const collection::AuthorPage page = collection::readAuthorPage(connection, QStringLiteral("黄孝迈"));
    QCOMPARE(page.paragraphs, (QStringList{"字德夫，号雪舟。", "主要作品有：湘春夜月（近清明）"}));
    QCOMPARE(page.poemCount, 1);
    QVERIFY(collection::hasAnthology(connection));
    collection::PoemListQuery anthology;
    anthology.open(connection, collection::anthologyStatement());
    QCOMPARE(anthology.rowCount(), 3);
    const QStringList bookOrder{"2", "1", "3"};
    for (int row = 0; row < 3; ++row)
        QCOMPARE(anthology.idAt(row), bookOrder[row]);
}

void TestSongciBuilder::poetsPoemsReadTheirIndex()
{
    const QString failure = buildFixture();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const Database db = openRaw(m_output);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);

    // A poet's poems are found and counted in the index of authors, already
    // in id order: no scan of every poem, no sorting.
    QCOMPARE(queryPlan(db.get(), collection::authorWorksStatement(QStringLiteral("吴文英")).sql),
             QByteArray("SEARCH shi USING INDEX shi_author (zz=?)\n"));
    QCOMPARE(queryPlan(db.get(), "select count(*) from shi where zz = ?1"),
             QByteArray("SEARCH shi USING COVERING INDEX shi_author (zz=?)\n"));
}

void TestSongciBuilder::buildsWithoutTheAuthorFile()
{
    QVERIFY(QFile::remove(QDir(m_corpus).filePath("author.song.json")));
    const RunResult result = runBuilder({m_corpus, m_output});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.errorOutput.contains("warning: author.song.json is missing"), qPrintable(result.errorOutput));

    const Database db = openRaw(m_output);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);
    QCOMPARE(rawRows(db.get(), "select count(*) from author"), QList<QByteArray>{"0"});
    QCOMPARE(rawRows(db.get(), "select count(*) from anthology"), QList<QByteArray>{"3"});
    QCOMPARE(rawRows(db.get(), "select count(*) from shi"),
             QList<QByteArray>{QByteArray::number(qsizetype(kExpectedRows.size()))});
}

void TestSongciBuilder::writesTunePatternsAndReport()
{
    // Eleven poems of one shape, one a character short and one of another
    // length, besides the fixture's 浣溪沙 of two seven-character clauses.
    QByteArray poems = "[";
    for (int i = 0; i < 11; ++i)
        poems += R"({"author": "某", "paragraphs": ["天天水水天，水水天天水。"], "rhythmic": "浣溪沙"},)";
    poems += R"({"author": "某", "paragraphs": ["天天水水天，水水天天。"], "rhythmic": "浣溪沙"}])";
    QVERIFY(writeFile(QDir(m_corpus).filePath("ci.song.3000.json"), poems));
    const QString report = m_dir->filePath("unusual-shapes.txt");
    const RunResult result
        = runBuilder({m_corpus, m_output, "--tones", prosody::defaultToneDictionaryPath(), "--shape-report", report});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));

    const Database db = openRaw(m_output);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);
    QCOMPARE(rawRows(db.get(),
                     "select tune, shape, length, pattern, poems, length_poems, tune_poems from tune_pattern"),
             QList<QByteArray>{gbk::encode(u"浣溪沙|5,5|10|○○●●○●●○○●|11|11|13")});
    // shi keeps every poem, as before.
    QCOMPARE(rawRows(db.get(), "select count(*) from shi"),
             QList<QByteArray>{QByteArray::number(qsizetype(kExpectedRows.size()) + 12)});

    const collection::SqliteConnection connection(m_output, kKey);
    QVERIFY(prosody::hasTunePatterns(connection));
    QCOMPARE(prosody::readTuneShapes(connection, QStringLiteral("浣溪沙")).size(), std::size_t(1));

    // The report lists the two whose length no pattern has, with what the
    // reader is told.
    const QStringList lines = QString::fromUtf8(readFile(report)).split(u'\n', Qt::SkipEmptyParts);
    QStringList listed;
    for (const QString &line : lines)
        if (!line.startsWith(u'#'))
            listed.append(line.section(u'\t', 1));
    QCOMPARE(listed, (QStringList{"浣溪沙·一曲新词酒一杯\t晏殊\t浣溪沙多为10字（占85%），此首14字",
                                  "浣溪沙·天天水水天\t某\t浣溪沙多为10字（占85%），此首9字"}));
    QVERIFY2(lines.at(1).contains(
                 "11 have a pattern's shape, 0 a pattern's length with other clause breaks, 2 neither"),
             qPrintable(lines.at(1)));
}

void TestSongciBuilder::missingToneDictionary()
{
    const QString missing = m_dir->filePath("no-such-folder/zyenpheng.dict.yaml");
    const RunResult result
        = runBuilder({m_corpus, m_output, "--tones", missing, "--shape-report", m_dir->filePath("report.txt")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.contains(missing), qPrintable(result.errorOutput));
    QVERIFY(!QFileInfo::exists(m_output));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("report.txt")));
}

void TestSongciBuilder::writesReadings()
{
    const QString data = qEnvironmentVariable("VENNALI_PINYIN_DATA_DIR");
    if (data.isEmpty())
        QSKIP("no phrase table: configure with VENNALI_PINYIN_DIR (the Makefile's set-up does)");
    const RunResult result = runBuilder(
        {m_corpus, m_output, "--pinyin", data, "--unihan", qEnvironmentVariable("VENNALI_UNIHAN_READINGS")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));

    // The readings in tables of their own; shi and its indexes as without.
    const Database db = openRaw(m_output);
    QCOMPARE(keyForSqlcipher3Format(db.get(), kKey), SQLITE_OK);
    QCOMPARE(rawRows(db.get(), "select type || ' ' || name from sqlite_master where name not like 'sqlite_%' "
                               "order by name"),
             (QList<QByteArray>{"table anthology", "table author", "table reading", "table reading_default",
                                "table shi", "index shi_author", "index shi_list", "table tune_pattern"}));
    QCOMPARE(rawRows(db.get(), "select sql from sqlite_master where name = 'shi'"),
             QList<QByteArray>{"CREATE TABLE shi (id integer primary key, title text, zz text, nr text, sort text)"});
    QCOMPARE(rawRows(db.get(), "select count(*) from reading"),
             QList<QByteArray>{QByteArray::number(qsizetype(kExpectedRows.size()))});

    const collection::SqliteConnection connection(m_output, kKey);
    QVERIFY(collection::hasPoemReadings(connection));
    const auto split = [](const QString &readings) {
        QStringList out = readings.split(u' ');
        for (QString &reading : out) {
            if (reading == u"|")
                reading.clear();
        }
        return out;
    };
    QCOMPARE(collection::readPoemReadings(connection, "1"),
             (std::optional<collection::PoemReadings>{{split("xiāng chūn yè yuè | jìn qīng míng"),
                                                       split("huáng xiào mài"),
                                                       split("jìn qīng míng | | | cuì qín zhī shàng xiāo hún |")}}));
    // Traditional characters read as their simplified ones: 清平樂 is the
    // tune 清平乐, yuè.
    const std::optional<collection::PoemReadings> traditional = collection::readPoemReadings(connection, "3");
    QVERIFY(traditional);
    QCOMPARE(traditional->title.mid(0, 3), split("qīng píng yuè"));
    QCOMPARE(traditional->author, split("lǐ cóng zhōu"));
}

void TestSongciBuilder::pinyinDataFailures_data()
{
    QTest::addColumn<QByteArray>("complete");
    QTest::addColumn<QString>("message");
    QTest::newRow("no phrase table") << QByteArray() << "complete.json: ";
    QTest::newRow("not JSON") << QByteArray("not JSON") << "complete.json: not the phrase table";
    QTest::newRow("too small") << QByteArray(R"({"一": ["yī", 1e-7]})") << "complete.json: only 1 words";
}

void TestSongciBuilder::pinyinDataFailures()
{
    QFETCH(QByteArray, complete);
    QFETCH(QString, message);
    const QString data = m_dir->filePath("pinyin");
    QVERIFY(QDir().mkpath(data));
    if (!complete.isNull()) {
        QFile file(QDir(data).filePath("complete.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(complete);
    }
    QFile traditional(QDir(data).filePath("traditional.json"));
    QVERIFY(traditional.open(QIODevice::WriteOnly));
    traditional.write("{}");
    traditional.close();

    const RunResult result = runBuilder(
        {m_corpus, m_output, "--pinyin", data, "--unihan", qEnvironmentVariable("VENNALI_UNIHAN_READINGS")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.contains(message), qPrintable(result.errorOutput));
    QVERIFY(!QFileInfo::exists(m_output));
}

QTEST_GUILESS_MAIN(TestSongciBuilder)
#include "tst_songci_builder.moc"
