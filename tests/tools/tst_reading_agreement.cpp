// Our readings against two libraries we did not write, over every poem of the
// anthology 宋词三百首 in the real collection, character by character:
// pinyin-pro 3.29.5 (whose phrase table ours comes from, so this mostly
// checks our segmentation and overrides) and pinyin 4.0.0 (its own phrase
// dictionary and segmenter). Both run through node from the packages the
// set-up fetched into the build folder; nothing is fetched here. Prints the
// agreement and every class of difference, and fails below the floors.

#include "base/gbk_text.h"
#include "collection/collection_file.h"
#include "collection/poem_readings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The two figures measured when this test was written were 99.20% and 95.65%.
// The libraries, their data and the collection are all pinned, so the figures
// only move when our readings do. With pinyin-pro, whose phrase table ours
// comes from, we differ on purpose on some 110 characters (our overrides: 应
// yīng, 朝 zhāo, 悄 qiǎo, 槛 jiàn, 莎 suō, 阙 què, ...); 98.5% leaves room for
// as many again, while a fault in the segmentation or in lining readings up
// with characters moves hundreds. pinyin has a dictionary of its own, which
// differs from the table on hundreds of words of verse (处 chǔ/chù, 几 jī/jǐ,
// 还 huán everywhere, 一 and 不 unchanged outside its words); below 94% more
// than that has moved.
constexpr double kFloorPinyinPro = 0.985;
constexpr double kFloorPinyin = 0.94;

struct Poem
{
    QString id;
    QStringList texts;
    collection::PoemReadings readings;
};

// 一 and 不 written with another tone: the same syllable, the tone changed by
// the next one or not.
bool onlySandhiDiffers(char32_t c, const QString &ours, const QString &theirs)
{
    if (c != U'一' && c != U'不')
        return false;
    const auto toneless = [](const QString &s) { return s.normalized(QString::NormalizationForm_D).at(0); };
    return !ours.isEmpty() && !theirs.isEmpty() && toneless(ours) == toneless(theirs);
}

struct Agreement
{
    int compared = 0;
    int agreed = 0;
    int sandhiOnly = 0;
    int theyReadWeDoNot = 0;
    QMap<QString, int> differences;
    // The first place of each class, the character with four on either side.
    QMap<QString, QString> examples;

    double ratio() const { return compared ? double(agreed) / compared : 0; }
};

void report(const char *library, const Agreement &agreement, int classesShown)
{
    qInfo("%s: %d of %d characters alike, %.2f%%; without the tone of 一 and 不, %.2f%%; "
          "%d characters they read and we do not",
          library, agreement.agreed, agreement.compared, 100.0 * agreement.ratio(),
          100.0 * (agreement.agreed + agreement.sandhiOnly) / std::max(agreement.compared, 1),
          agreement.theyReadWeDoNot);
    QList<std::pair<int, QString>> classes;
    for (auto it = agreement.differences.cbegin(); it != agreement.differences.cend(); ++it)
        classes.append({it.value(), it.key()});
    std::sort(classes.begin(), classes.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    qInfo("%s: %lld classes of difference (character, ours, theirs: count), the commonest %d:", library,
          qlonglong(classes.size()), classesShown);
    for (qsizetype i = 0; i < std::min<qsizetype>(classes.size(), classesShown); ++i)
        qInfo("  %s: %d (%s)", qPrintable(classes[i].second), classes[i].first,
              qPrintable(agreement.examples.value(classes[i].second)));
}

} // namespace

class TestReadingAgreement : public QObject
{
    Q_OBJECT

private slots:
    void anthologyAgainstTheLibraries();
};

void TestReadingAgreement::anthologyAgainstTheLibraries()
{
    const QString modules = qEnvironmentVariable("VENNALI_PINYIN_DIR");
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    if (modules.isEmpty())
        QSKIP("no pinyin packages: configure with VENNALI_PINYIN_DIR (the Makefile's set-up does)");
    QVERIFY2(QFileInfo(database).isFile(), qPrintable(database + " is missing: build the 'database' target"));
    const QString nodeModules = QDir(modules).filePath("node_modules");
    for (const char *package : {"pinyin-pro/package.json", "pinyin/package.json"})
        QVERIFY2(QFileInfo::exists(QDir(nodeModules).filePath(package)),
                 qPrintable(QStringLiteral("%1 is missing: run scripts/fetch-pinyin-data.sh").arg(package)));

    const collection::SqliteConnection connection(database, collection::kCollectionKey);
    QVERIFY2(collection::hasPoemReadings(connection), "the collection has no readings");
    std::vector<Poem> poems;
    collection::SqliteStatement anthology
        = connection.prepare("select id, title, zz, nr from anthology join shi using (id) order by position");
    QJsonArray input;
    while (anthology.step()) {
        Poem poem;
        poem.id = QString::fromLatin1(anthology.columnBytes(0));
        for (int column = 1; column <= 3; ++column)
            poem.texts.append(gbk::decode(anthology.columnView(column)));
        const std::optional<collection::PoemReadings> readings = collection::readPoemReadings(connection, poem.id);
        QVERIFY2(readings, qPrintable("poem " + poem.id + " has no readings"));
        poem.readings = *readings;
        input.append(QJsonArray::fromStringList(poem.texts));
        poems.push_back(std::move(poem));
    }
    QCOMPARE(poems.size(), 280u);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile in(dir.filePath("poems.json"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    in.close();

    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NODE_PATH", nodeModules);
    node.setProcessEnvironment(environment);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start("node", {qEnvironmentVariable("VENNALI_AGREEMENT_SCRIPT"), in.fileName(), dir.filePath("out.json")});
    QVERIFY2(node.waitForStarted(), "node does not start: scripts/install-deps.sh installs it (package nodejs)");
    QVERIFY(node.waitForFinished(240000));
    QCOMPARE(node.exitStatus(), QProcess::NormalExit);
    QCOMPARE(node.exitCode(), 0);
    QFile out(dir.filePath("out.json"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QJsonArray output = QJsonDocument::fromJson(out.readAll()).array();
    QCOMPARE(output.size(), qsizetype(poems.size()));

    Agreement pinyinPro;
    Agreement pinyin;
    for (std::size_t p = 0; p < poems.size(); ++p) {
        const Poem &poem = poems[p];
        const QStringList *ours[] = {&poem.readings.title, &poem.readings.author, &poem.readings.body};
        for (int field = 0; field < 3; ++field) {
            const QList<uint> text = poem.texts[field].toUcs4();
            QCOMPARE(ours[field]->size(), text.size());
            const QJsonObject theirs = output[qsizetype(p)].toArray()[field].toObject();
            for (auto [name, agreement] : {std::pair{"pro", &pinyinPro}, std::pair{"pinyin", &pinyin}}) {
                const QJsonArray readings = theirs[QLatin1String(name)].toArray();
                QCOMPARE(readings.size(), text.size());
                for (qsizetype i = 0; i < text.size(); ++i) {
                    const QString &mine = ours[field]->at(i);
                    const QString other = readings[i].toString();
                    if (mine.isEmpty()) {
                        agreement->theyReadWeDoNot += other.isEmpty() ? 0 : 1;
                        continue;
                    }
                    ++agreement->compared;
                    if (mine == other) {
                        ++agreement->agreed;
                        continue;
                    }
                    if (onlySandhiDiffers(text[i], mine, other))
                        ++agreement->sandhiOnly;
                    const char32_t c = text[i];
                    const QString key
                        = QStringLiteral("%1 %2 %3")
                              .arg(QString::fromUcs4(&c, 1), mine, other.isEmpty() ? QStringLiteral("-") : other);
                    agreement->differences[key] += 1;
                    if (!agreement->examples.contains(key)) {
                        const qsizetype from = std::max<qsizetype>(0, i - 4);
                        const qsizetype to = std::min<qsizetype>(text.size(), i + 5);
                        agreement->examples.insert(
                            key,
                            QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()) + from, to - from)
                                .replace(QStringLiteral("\r\n"), QStringLiteral("/"))
                                .replace(u'\r', u'/')
                                .replace(u'\n', u'/'));
                    }
                }
            }
        }
    }
    report("pinyin-pro 3.29.5", pinyinPro, 1000);
    report("pinyin 4.0.0", pinyin, 60);
    QVERIFY2(pinyinPro.ratio() >= kFloorPinyinPro, qPrintable(QString::number(pinyinPro.ratio())));
    QVERIFY2(pinyin.ratio() >= kFloorPinyin, qPrintable(QString::number(pinyin.ratio())));
}

QTEST_GUILESS_MAIN(TestReadingAgreement)
#include "tst_reading_agreement.moc"
