// A poem's readings as the program reads them: the stored codes and back, a
// small collection with table reading and one written before it, and every
// poem of the real collection against its own text.

#include "base/gbk_text.h"
#include "collection/collection_file.h"
#include "collection/poem_readings.h"
#include "fixture_database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using collection::PoemReadings;

namespace {

QStringList split(const QString &readings)
{
    // "|" for a character without a reading.
    QStringList out = readings.split(u' ', Qt::SkipEmptyParts);
    for (QString &reading : out) {
        if (reading == u"|")
            reading.clear();
    }
    return out;
}

QString blob(const QByteArray &bytes)
{
    return fixture::blobLiteral(bytes);
}

// Each character's own reading in the small collections below: 长 and 思 as
// alone; 翁 has none here, so the poem's reading of it is an exception.
const collection::DefaultReadings kDefaults{
    {U'长', QStringLiteral("cháng")}, {U'相', QStringLiteral("xiāng")},
    {U'思', QStringLiteral("sī")},    {U'白', QStringLiteral("bái")},
    {U'居', QStringLiteral("jū")},    {U'易', QStringLiteral("yì")},
    {U'汴', QStringLiteral("biàn")},  {U'水', QStringLiteral("shuǐ")},
    {U'流', QStringLiteral("liú")},   {U'泗', QStringLiteral("sì")},
    {U'鹧', QStringLiteral("zhè")},   {U'鸪', QStringLiteral("gū")},
    {U'天', QStringLiteral("tiān")},  {char32_t(0x25C67), QStringLiteral("qín")},
};

QStringList defaultStatements(const collection::DefaultReadings &defaults)
{
    return fixture::defaultReadingStatements(defaults);
}

QString storedExceptions(const QString &text, const QStringList &readings)
{
    return blob(collection::encodeReadingExceptions(text, readings, kDefaults));
}

const QStringList kShi{
    QStringLiteral("create table shi (id integer primary key, title text, zz text, nr text, sort text)"),
    QStringLiteral("insert into shi values (1, '长相思', '白居易', '汴水流。\r\n泗水流。', '长相思')"),
    QStringLiteral("insert into shi values (2, '鹧鸪天·𥱧', 'A翁', '', '鹧鸪天')"),
};

// The readings of kShi's poems, one per code point of each field.
const PoemReadings kFirst{split("cháng xiāng sī"), split("bái jū yì"), split("biàn shuǐ liú | | | sì shuǐ liú |")};
const PoemReadings kSecond{split("zhè gū tiān | qín"), split("| wēng"), {}};

} // namespace

class TestPoemReadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void damagedCodes_data();
    void damagedCodes();
    void exceptions_data();
    void exceptions();
    void damagedExceptions_data();
    void damagedExceptions();
    void collectionWithReadings();
    void damagedRow();
    void emptyTable();
    void olderCollection();
    void withoutTheCharactersReadings();
    void realCollectionLinesUp();

private:
    QString writeCollection(const QString &name, const QStringList &more);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPoemReadings::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestPoemReadings::writeCollection(const QString &name, const QStringList &more)
{
    const QString path = m_dir->filePath(name);
    fixture::writeRawDatabase(path, kShi + more, fixture::kKey);
    return path;
}

void TestPoemReadings::roundTrip_data()
{
    QTest::addColumn<QString>("readings");
    QTest::addColumn<int>("bytes");

    const QStringList &table = collection::readingSyllables();
    QTest::newRow("nothing") << "" << 0;
    QTest::newRow("the commonest syllable") << table.front() << 1;
    QTest::newRow("the last of one byte") << table.at(219) << 1;
    QTest::newRow("the first of two bytes") << table.at(220) << 2;
    QTest::newRow("the rarest syllable") << table.back() << 2;
    QTest::newRow("a reading the table lacks") << "hm̄" << 2 + int(QStringLiteral("hm̄").toUtf8().size());
    QTest::newRow("one the length byte cannot hold") << QString(200, u'é') << 2 + 254;
    // Runs of characters without a reading take a byte per four.
    QTest::newRow("one without a reading") << "|" << 1;
    QTest::newRow("four without a reading") << "| | | |" << 1;
    QTest::newRow("five without a reading") << "| | | | |" << 2;
    QTest::newRow("a line's end between syllables") << QStringLiteral("%1 | | | %1").arg(table.front()) << 3;
}

void TestPoemReadings::roundTrip()
{
    QFETCH(QString, readings);
    QFETCH(int, bytes);
    const QStringList list = split(readings);
    const QByteArray encoded = collection::encodeReadings(list);
    QCOMPARE(encoded.size(), bytes);
    const std::optional<QStringList> decoded = collection::decodeReadings(encoded);
    QVERIFY(decoded);
    QCOMPARE(decoded->size(), list.size());
    // Cut at the end of a character when too long, else unchanged.
    for (qsizetype i = 0; i < list.size(); ++i)
        QVERIFY2(list[i].startsWith(decoded->at(i)) && decoded->at(i).toUtf8().size() <= 255,
                 qPrintable(decoded->at(i)));
    if (bytes < 256)
        QCOMPARE(decoded, std::optional<QStringList>(list));
}

void TestPoemReadings::damagedCodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a two-byte code cut short") << QByteArray("\xE0", 1);
    QTest::newRow("a two-byte code past the table") << QByteArray("\xFE\xFF", 2);
    QTest::newRow("a literal without its length") << QByteArray("\xFF", 1);
    QTest::newRow("a literal of no bytes") << QByteArray("\xFF\x00", 2);
    QTest::newRow("a literal longer than the rest") << QByteArray("\xFF\x05"
                                                                  "ab",
                                                                  4);
}

void TestPoemReadings::damagedCodes()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(collection::decodeReadings(bytes), std::nullopt);
}

void TestPoemReadings::exceptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readings");
    QTest::addColumn<int>("bytes");

    // A gap of one byte, then the reading: xiàng is among the commonest
    // syllables, one byte; zhǎng and wēng are not, two.
    QTest::newRow("every character as alone") << "长相思"
                                              << "cháng xiāng sī" << 0;
    QTest::newRow("one reads otherwise") << "长相思"
                                         << "cháng xiàng sī" << 2;
    QTest::newRow("the first reads otherwise") << "长相思"
                                               << "zhǎng xiāng sī" << 3;
    QTest::newRow("a character with no reading of its own") << "A翁"
                                                            << "| wēng" << 3;
    QTest::newRow("one whose own reading is not wanted") << "长"
                                                         << "|" << 2;
    QTest::newRow("outside the BMP, then one reading otherwise") << "𥱧天长"
                                                                 << "qín tiān zhǎng" << 3;
    // A gap of 200 characters takes two bytes.
    QTest::newRow("far apart") << QString(200, u'A') + "长" << QString("| ").repeated(200) + "zhǎng" << 4;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestPoemReadings::exceptions()
{
    QFETCH(QString, text);
    QFETCH(QString, readings);
    QFETCH(int, bytes);
    const QStringList list = split(readings);
    QCOMPARE(list.size(), text.toUcs4().size());
    const QByteArray encoded = collection::encodeReadingExceptions(text, list, kDefaults);
    QCOMPARE(encoded.size(), bytes);
    QCOMPARE(collection::applyReadingExceptions(text, encoded, kDefaults), std::optional<QStringList>(list));
}

void TestPoemReadings::damagedExceptions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray zhang = collection::encodeReadings({QStringLiteral("zhǎng")});
    QTest::newRow("past the text's end") << QByteArray("\x03", 1) + zhang;
    QTest::newRow("a gap without its reading") << QByteArray("\x01", 1);
    QTest::newRow("a gap cut short") << QByteArray("\x81", 1);
    QTest::newRow("a gap too long") << QByteArray("\x80\x80\x80\x80\x80\x01", 6) + zhang;
    QTest::newRow("a run of empty readings") << QByteArray("\x00\x01", 2);
    QTest::newRow("a damaged reading") << QByteArray("\x00\xFF\x05", 3);
}

void TestPoemReadings::damagedExceptions()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(collection::applyReadingExceptions(QStringLiteral("长相思"), bytes, kDefaults), std::nullopt);
}

void TestPoemReadings::collectionWithReadings()
{
    const QString path = writeCollection(
        "with.idb",
        defaultStatements(kDefaults)
            + QStringList{"create table reading (id integer primary key, title blob, zz blob, nr blob)",
                          QStringLiteral("insert into reading values (1, %1, %2, %3)")
                              .arg(storedExceptions("长相思", kFirst.title), storedExceptions("白居易", kFirst.author),
                                   storedExceptions("汴水流。\r\n泗水流。", kFirst.body)),
                          QStringLiteral("insert into reading values (2, %1, %2, X'')")
                              .arg(storedExceptions("鹧鸪天·𥱧", kSecond.title),
                                   storedExceptions("A翁", kSecond.author)),
                          // A row whose poem the collection lacks.
                          "insert into reading values (3, X'', X'', X'')"});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY(collection::hasPoemReadings(connection));
    QCOMPARE(collection::readPoemReadings(connection, "1"), std::optional<PoemReadings>(kFirst));
    // A character outside the BMP is one entry, as it is one character.
    QCOMPARE(collection::readPoemReadings(connection, "2"), std::optional<PoemReadings>(kSecond));
    QCOMPARE(collection::readPoemReadings(connection, "3"), std::nullopt);
    QCOMPARE(collection::readPoemReadings(connection, "x"), std::nullopt);
    QCOMPARE(collection::readPoemReadings(connection, ""), std::nullopt);

    // Each entry lines up with a character of the text as table shi holds it.
    collection::SqliteStatement text = connection.prepare("select title, zz, nr from shi where id = 1");
    QVERIFY(text.step());
    QCOMPARE(gbk::decode(text.columnView(2)).toUcs4().size(), kFirst.body.size());
}

void TestPoemReadings::damagedRow()
{
    // An exception past the title's end.
    const QString path = writeCollection(
        "damaged.idb", defaultStatements(kDefaults)
                           + QStringList{"create table reading (id integer primary key, title blob, zz blob, nr blob)",
                                         "insert into reading values (1, X'0904', X'', X'')"});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY_THROWS_EXCEPTION(collection::DatabaseError, collection::readPoemReadings(connection, "1"));
}

void TestPoemReadings::emptyTable()
{
    const QString path = writeCollection(
        "empty.idb", defaultStatements(kDefaults)
                         + QStringList{"create table reading (id integer primary key, title blob, zz blob, nr blob)"});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY(!collection::hasPoemReadings(connection));
    QCOMPARE(collection::readPoemReadings(connection, "1"), std::nullopt);
}

void TestPoemReadings::olderCollection()
{
    const QString path = writeCollection("older.idb", {});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY(!collection::hasPoemReadings(connection));
    QCOMPARE(collection::readPoemReadings(connection, "1"), std::nullopt);
}

void TestPoemReadings::withoutTheCharactersReadings()
{
    // Table reading without reading_default: not a collection the builder
    // writes, and not one to show readings from.
    const QString path
        = writeCollection("half.idb", {"create table reading (id integer primary key, title blob, zz blob, nr blob)",
                                       "insert into reading values (1, X'', X'', X'')"});
    const collection::SqliteConnection connection(path, fixture::kKey);
    QVERIFY(!collection::hasPoemReadings(connection));
    QVERIFY_THROWS_EXCEPTION(collection::DatabaseError, collection::readPoemReadings(connection, "1"));
}

void TestPoemReadings::realCollectionLinesUp()
{
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    if (!QFileInfo(database).isFile())
        QSKIP(qPrintable(QStringLiteral("%1 is missing: build the 'database' target first").arg(database)));
    const collection::SqliteConnection connection(database, collection::kCollectionKey);
    if (!collection::hasPoemReadings(connection))
        QSKIP("the collection was built without the pinyin data (VENNALI_PINYIN_DIR)");

    // shi and its indexes as before, the readings beside them.
    collection::SqliteStatement schema = connection.prepare(
        "select type || ' ' || name from sqlite_master where name not like 'sqlite_%' order by name");
    QStringList names;
    while (schema.step())
        names.append(QString::fromUtf8(schema.columnBytes(0)));
    QCOMPARE(names, (QStringList{"table anthology", "table author", "table reading", "table reading_default",
                                 "table shi", "index shi_author", "index shi_list", "table tune_pattern"}));

    collection::SqliteStatement poems = connection.prepare("select id, title, zz, nr from shi order by id");
    int count = 0;
    int withReading = 0;
    while (poems.step()) {
        const QString id = QString::fromLatin1(poems.columnBytes(0));
        const std::optional<PoemReadings> readings = collection::readPoemReadings(connection, id);
        QVERIFY2(readings, qPrintable("poem " + id + " has no readings"));
        const QStringList *fields[] = {&readings->title, &readings->author, &readings->body};
        for (int column = 0; column < 3; ++column) {
            const QList<uint> text = gbk::decode(poems.columnView(column + 1)).toUcs4();
            const QStringList &field = *fields[column];
            QCOMPARE(field.size(), text.size());
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char32_t c = text[i];
                // Punctuation, spaces, line breaks and Latin letters have
                // none; nearly every Han character has one.
                if (QChar::isPunct(c) || QChar::isSpace(c) || c < 0x80)
                    QVERIFY2(field[i].isEmpty(), qPrintable(QStringLiteral("poem %1, field %2, character %3: %4")
                                                                .arg(id)
                                                                .arg(column)
                                                                .arg(i)
                                                                .arg(field[i])));
                else if (QChar::script(c) == QChar::Script_Han && !field[i].isEmpty())
                    ++withReading;
            }
        }
        ++count;
    }
    QCOMPARE(count, 21063);
    QVERIFY2(withReading > 1500000, qPrintable(QString::number(withReading)));
}

QTEST_GUILESS_MAIN(TestPoemReadings)
#include "tst_poem_readings.moc"
