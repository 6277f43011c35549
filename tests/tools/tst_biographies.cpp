// The poets' biographies of author.song.json as the reader shows them: each
// odd case of the real file (the excerpts below are its own text, shortened),
// the names left without a biography, and the whole real file and database
// when the build has them.

#include "base/gbk_text.h"
#include "collection/author_pages.h"
#include "collection/collection_file.h"
#include "collection/sqlite_connection.h"
#include "tools/biographies.h"
#include "tools/corpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using builder::AuthorEntry;
using builder::AuthorRow;
using builder::BuildError;

namespace {

// The real author file, or an empty path when the build has no corpus.
QString realAuthorFile()
{
    const QString folder = qEnvironmentVariable("VENNALI_CORPUS_DIR");
    if (folder.isEmpty())
        return {};
    const QString file = QDir(folder).filePath(builder::kAuthorFileName);
    return QFileInfo(file).isFile() ? file : QString();
}

std::vector<AuthorEntry> readRealAuthors(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    return builder::parseAuthors(input.readAll(), builder::kAuthorFileName);
}

// Every "--" of the text joins two years, as "（1187--1269）" does.
bool dashesOnlyBetweenYears(const QString &text)
{
    static const QRegularExpression between(QStringLiteral(R"((?<=[\d?？])\s*-{2,}\s*(?=[\d?？约]))"));
    QString rest = text;
    rest.remove(between);
    return !rest.contains(QStringLiteral("--"));
}

} // namespace

class TestBiographies : public QObject
{
    Q_OBJECT

private slots:
    void cleanBiography_data();
    void cleanBiography();
    void spacesBetweenCjk_data();
    void spacesBetweenCjk();
    void parseKeepsEntriesInOrder();
    void parseRejects_data();
    void parseRejects();
    void namesNamingNoSinglePoetGetNoBiography();
    void realFileCleansEveryEntry();
    void realDatabaseHoldsTheBiographies();
};

void TestBiographies::cleanBiography_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shortDescription");
    QTest::addColumn<QStringList>("paragraphs");

    const QString absent;

    QTest::newRow("two texts joined, the name in front")
        << "苏轼"
        << "苏轼：(1037-1101) 北宋文学家、书画家。字子瞻，号东坡居士。--(1037―1101) 字子瞻，号东坡居士。眉州眉山 "
           "(今属四川) 人。"
        << "(1037―1101) 字子瞻，号东坡居士。"
        << QStringList{"(1037-1101) 北宋文学家、书画家。字子瞻，号东坡居士。",
                       "(1037―1101) 字子瞻，号东坡居士。眉州眉山 (今属四川) 人。"};
    QTest::newRow("name, ASCII colon, blank")
        << "黄庭坚"
        << "黄庭坚： (1045－1105)，字鲁直。--(1045-1105) 字鲁直，号山谷道人、涪翁。" << absent
        << QStringList{"(1045－1105)，字鲁直。", "(1045-1105) 字鲁直，号山谷道人、涪翁。"};
    QTest::newRow("dashes between years stay")
        << "刘克庄"
        << "刘克庄:（1187--1269）字潜夫，号后村，莆田城厢人。--(1187－1269) 字夫，号后村居士。"
        << "(1187－1269) 字夫，号后村居士。"
        << QStringList{"（1187--1269）字潜夫，号后村，莆田城厢人。", "(1187－1269) 字夫，号后村居士。"};
    QTest::newRow("dashes between years, blanks around")
        << "冯延巳"
        << "冯延巳： (903--960) 又名延嗣，字正中。--主要作品有：鹊踏枝（谁道闲情抛弃久）南乡子（细雨湿流光）"
        << "主要作品有"
        << QStringList{"(903--960) 又名延嗣，字正中。", "主要作品有：鹊踏枝（谁道闲情抛弃久）南乡子（细雨湿流光）"};
    QTest::newRow("dashes between uncertain years stay")
        << "王沂孙"
        << "--(？--约 1289) 字圣与，号碧山。" << absent << QStringList{"(？--约 1289) 字圣与，号碧山。"};
    QTest::newRow("only the first text, dashes left dangling")
        << "元好问"
        << "元好问:（1190――1257）字欲之，忻州人，金时杰出的文学家。--" << absent
        << QStringList{"（1190――1257）字欲之，忻州人，金时杰出的文学家。"};
    QTest::newRow("only the second text") << "柳永"
                                          << "--(？－约 1053) 字耆卿。初名三变，字景庄。"
                                          << "(？－约 1053) 字耆卿。初名三变，字景庄。排行第七。"
                                          << QStringList{"(？－约 1053) 字耆卿。初名三变，字景庄。"};
    QTest::newRow("list of works run on")
        << "岳飞"
        << "--(1103－1141) 字鹏举。词存三首。主要作品有：满江红（怒发冲冠）小重山（昨夜寒蛩不住鸣）" << absent
        << QStringList{"(1103－1141) 字鹏举。词存三首。", "主要作品有：满江红（怒发冲冠）小重山（昨夜寒蛩不住鸣）"};
    QTest::newRow("cut off, then the list of works; the corpus dot")
        << "苏轼"
        << "--代表作有《念奴娇・赤壁怀古》、《江神子・猎主要作品有：定风波（莫听穿林打叶声）" << absent
        << QStringList{"代表作有《念奴娇·赤壁怀古》、《江神子·猎", "主要作品有：定风波（莫听穿林打叶声）"};
    QTest::newRow("cut off at the end") << "贺铸"
                                        << "--(1052－1125) 字方回。有《庆湖遗老集》、《东山词》(又称《东山寓声乐"
                                        << absent
                                        << QStringList{
                                               "(1052－1125) 字方回。有《庆湖遗老集》、《东山词》(又称《东山寓声乐"};
    QTest::newRow("dashes alone") << "蔡"
                                  << "--"
                                  << "" << QStringList{};
    QTest::newRow("dashes alone, short absent") << "富"
                                                << "--" << absent << QStringList{};
    QTest::newRow("dashes alone, short used")
        << "戴复古"
        << "--"
        << "(1167－？) 字式之，号石屏。" << QStringList{"(1167－？) 字式之，号石屏。"};
    QTest::newRow("description absent, short used")
        << "晁补之" << absent << " (1053－1110) 字无咎，号归来子。 " << QStringList{"(1053－1110) 字无咎，号归来子。"};
    QTest::newRow("short is the heading alone") << "李煜"
                                                << "--"
                                                << "主要作品有" << QStringList{};
    QTest::newRow("both absent") << "可" << absent << absent << QStringList{};
    QTest::newRow("both blank") << "可"
                                << " \u3000"
                                << "\t" << QStringList{};
    QTest::newRow("name inside the text stays")
        << "秦观"
        << "--秦观字少游，一字太虚。" << absent << QStringList{"秦观字少游，一字太虚。"};
    QTest::newRow("another poet's name in front stays")
        << "秦观"
        << "苏轼：(1037-1101) 北宋文学家。" << absent << QStringList{"苏轼：(1037-1101) 北宋文学家。"};
    QTest::newRow("single-character name, text kept") << "李"
                                                      << "--(约 855－约 930)，一作洵、询。字德润。" << absent
                                                      << QStringList{"(约 855－约 930)，一作洵、询。字德润。"};
}

void TestBiographies::cleanBiography()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, shortDescription);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(builder::cleanBiography(name, description, shortDescription), paragraphs);
}

// The file's stray spaces, as it has them (苏轼's entry), and what stays.
void TestBiographies::spacesBetweenCjk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("between two characters") << "后以作 诗“谤讪朝廷”罪"
                                            << "后以作诗“谤讪朝廷”罪";
    QTest::newRow("after a quote") << "诗中有画”的艺术 造诣。"
                                   << "诗中有画”的艺术造诣。";
    QTest::newRow("before a full-width mark") << "南宋 时追谥文忠 。"
                                              << "南宋时追谥文忠。";
    QTest::newRow("a run of spaces") << "因 \t 反对王安石"
                                     << "因反对王安石";
    QTest::newRow("ideographic space") << "对后代很\u3000有影响"
                                       << "对后代很有影响";
    QTest::newRow("traditional") << "作 詩，藝術 造詣"
                                 << "作詩，藝術造詣";
    QTest::newRow("beside a year stays") << "(1037-1101) 北宋文学家"
                                         << "(1037-1101) 北宋文学家";
    QTest::newRow("beside a digit stays") << "(？－约 1053) 字耆卿"
                                          << "(？－约 1053) 字耆卿";
    QTest::newRow("between Latin words stays") << "Su Shi 苏轼"
                                               << "Su Shi 苏轼";
    QTest::newRow("extension B character") << "\U00020000 字"
                                           << "\U00020000字";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBiographies::spacesBetweenCjk()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(builder::withoutSpacesBetweenCjk(text), cleaned);
}

void TestBiographies::parseKeepsEntriesInOrder()
{
    const QByteArray json = R"([
        {"name": "苏轼", "description": "苏轼：北宋文学家。--字子瞻。", "short_description": "字子瞻。"},
        {"name": "李", "description": "--", "short_description": null},
        {"name": "柳永", "rank": 3}
    ])";
    const std::vector<AuthorEntry> entries = builder::parseAuthors(json, "author.song.json");
    QCOMPARE(entries.size(), 3u);
    QCOMPARE(entries[0].name, "苏轼");
    QCOMPARE(entries[0].description, "苏轼：北宋文学家。--字子瞻。");
    QCOMPARE(entries[0].shortDescription, "字子瞻。");
    QCOMPARE(entries[1].name, "李");
    QCOMPARE(entries[1].description, "--");
    QVERIFY(entries[1].shortDescription.isNull());
    QCOMPARE(entries[2].name, "柳永");
    QVERIFY(entries[2].description.isNull());
    QVERIFY(entries[2].shortDescription.isNull());

    QVERIFY(builder::parseAuthors("[]", "author.song.json").empty());
}

void TestBiographies::parseRejects_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    const QByteArray good = R"({"name": "苏轼", "description": "--", "short_description": null})";

    QTest::newRow("empty file") << QByteArray() << "a.json: malformed JSON at byte 0";
    QTest::newRow("not JSON") << QByteArray("this is not JSON") << "a.json: malformed JSON at byte";
    QTest::newRow("object") << good << "a.json: not a JSON array";
    QTest::newRow("entry not an object") << QByteArray("[" + good + R"(, "柳永"])")
                                         << "a.json: author 2: not a JSON object";
    QTest::newRow("missing name") << QByteArray(R"([{"description": "--"}])") << "a.json: author 1: missing \"name\"";
    QTest::newRow("name is null") << QByteArray(R"([{"name": null, "description": "--"}])")
                                  << "a.json: author 1: \"name\" is not a string";
    QTest::newRow("description is a number") << QByteArray("[" + good + R"(, {"name": "柳永", "description": 3}])")
                                             << "a.json: author 2: \"description\" is not a string";
    QTest::newRow("short description is an array")
        << QByteArray(R"([{"name": "柳永", "short_description": ["字耆卿。"]}])")
        << "a.json: author 1: \"short_description\" is not a string";
}

void TestBiographies::parseRejects()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        builder::parseAuthors(json, "a.json");
        QFAIL("accepted malformed input");
    } catch (const BuildError &error) {
        const QString actual = QString::fromStdString(error.what());
        QVERIFY2(actual.startsWith(message), qPrintable(actual));
    }
}

void TestBiographies::namesNamingNoSinglePoetGetNoBiography()
{
    const std::vector<AuthorEntry> entries{
        {"苏轼", "苏轼：北宋文学家。--字子瞻。", {}},
        // Eight entries in the real file, each a different poet.
        {"李", "--", {}},
        {"李", "--(约 855－约 930)，一作洵、询。字德润。", {}},
        // A surname alone, given once.
        {"向", "--字丰之，曾任县令。有《乐斋词》。", {}},
        // Two characters, given twice: only one has a text.
        {"赵士", "--", {}},
        {"赵士", "--字某某。", {}},
        // One character outside the Basic Multilingual Plane.
        {"𧣴", "--字某某。", {}},
        // The file tells these apart by number; the poems never use the
        // names, but nothing makes them ambiguous.
        {"李好古 1", "--字仲敏。", {}},
        {"柳永", "--", {}},
        {"", "--字某某。", {}},
        {"晁补之", {}, "(1053－1110) 字无咎。"},
    };
    const builder::Biographies biographies = builder::biographyRows(entries);
    const std::vector<AuthorRow> expected{
        {"苏轼", "北宋文学家。\n字子瞻。"},
        {"李好古 1", "字仲敏。"},
        {"晁补之", "(1053－1110) 字无咎。"},
    };
    QCOMPARE(biographies.rows, expected);
    QCOMPARE(biographies.ambiguous, 4);
}

void TestBiographies::realFileCleansEveryEntry()
{
    const QString file = realAuthorFile();
    if (file.isEmpty())
        QSKIP("no author.song.json: configure with VENNALI_CORPUS_DIR");
    const std::vector<AuthorEntry> entries = readRealAuthors(file);
    QVERIFY(!entries.empty());

    QHash<QString, QStringList> cleaned;
    for (const AuthorEntry &entry : entries) {
        const QStringList paragraphs = builder::cleanBiography(entry.name, entry.description, entry.shortDescription);
        const QString where = entry.name + QStringLiteral(": ") + paragraphs.join(u'|');
        for (const QString &paragraph : paragraphs) {
            QVERIFY2(!paragraph.isEmpty() && paragraph == paragraph.trimmed(), qPrintable(where));
            QVERIFY2(dashesOnlyBetweenYears(paragraph), qPrintable(where));
            QVERIFY2(!paragraph.startsWith(entry.name + u'：') && !paragraph.startsWith(entry.name + u':'),
                     qPrintable(where));
            QVERIFY2(!paragraph.contains(u'\n'), qPrintable(where));
            QCOMPARE(builder::withoutSpacesBetweenCjk(paragraph), paragraph);
        }
        // Any text besides the dashes gives a paragraph.
        QString text = entry.description;
        text.remove(QStringLiteral("--"));
        QVERIFY2(text.trimmed().isEmpty() || !paragraphs.isEmpty(), qPrintable(where));
        cleaned.insert(entry.name, paragraphs);
    }

    // Two biographies write their years with dashes; no other dash is left.
    QStringList withDashes;
    for (auto it = cleaned.cbegin(); it != cleaned.cend(); ++it) {
        if (it.value().join(u'|').contains(QStringLiteral("--")))
            withDashes.append(it.key());
    }
    withDashes.sort();
    QCOMPARE(withDashes, (QStringList{"冯延巳", "刘克庄"}));

    // Cases the table above shortens, as the whole file has them.
    QCOMPARE(cleaned.value("刘克庄").size(), 3);
    QVERIFY(cleaned.value("刘克庄").at(0).startsWith("（1187--1269）字潜夫"));
    QVERIFY(cleaned.value("刘克庄").at(2).startsWith("主要作品有："));
    QCOMPARE(cleaned.value("元好问").size(), 1);
    QVERIFY(cleaned.value("苏轼").at(1).endsWith("《江神子·猎"));
    QVERIFY(cleaned.value("苏轼").at(2).startsWith("主要作品有：定风波"));
    QVERIFY(cleaned.value("柳永").at(0).startsWith("(？－约 1053) 字耆卿"));
    // The file's stray spaces, gone from the reader's page.
    QVERIFY(cleaned.value("苏轼").at(0).contains("因反对王安石新法"));
    QVERIFY(cleaned.value("苏轼").at(0).contains("的艺术造诣"));
}

void TestBiographies::realDatabaseHoldsTheBiographies()
{
    const QString file = realAuthorFile();
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    if (file.isEmpty() || !QFileInfo(database).isFile())
        QSKIP("no corpus or no songci.idb: configure with VENNALI_CORPUS_DIR and build the 'database' target");

    const builder::Biographies expected = builder::biographyRows(readRealAuthors(file));
    QVERIFY(!expected.rows.empty());
    const collection::SqliteConnection connection(database, collection::kCollectionKey);

    // The table holds exactly these rows, as GBK.
    collection::SqliteStatement all = connection.prepare("select zz, biography from author order by rowid");
    std::vector<AuthorRow> stored;
    while (all.step())
        stored.push_back({gbk::decode(all.columnView(0)), gbk::decode(all.columnView(1))});
    std::vector<AuthorRow> sortedExpected = expected.rows;
    std::sort(sortedExpected.begin(), sortedExpected.end(),
              [](const AuthorRow &a, const AuthorRow &b) { return gbk::encode(a.zz) < gbk::encode(b.zz); });
    std::sort(stored.begin(), stored.end(),
              [](const AuthorRow &a, const AuthorRow &b) { return gbk::encode(a.zz) < gbk::encode(b.zz); });
    QCOMPARE(stored, sortedExpected);

    // The reader's page of a poet with one, of one whose name is ambiguous,
    // and of one the file gives no text for.
    const collection::AuthorPage su = collection::readAuthorPage(connection, "苏轼");
    QCOMPARE(su.paragraphs.join(u'\n'),
             std::find_if(expected.rows.begin(), expected.rows.end(), [](const AuthorRow &row) {
                 return row.zz == "苏轼";
             })->biography);
    QVERIFY(su.poemCount > 0);
    const collection::AuthorPage li = collection::readAuthorPage(connection, "李");
    QVERIFY(li.poemCount > 0);
    QVERIFY(li.paragraphs.isEmpty());
}

QTEST_GUILESS_MAIN(TestBiographies)
#include "tst_biographies.moc"
