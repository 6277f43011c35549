// Traditional and variant characters become the simplified ones the
// collection is written in; simplified text, as every title, author, tune and
// body of the collection is, stays exactly as it was.

#include "base/gbk_text.h"
#include "collection/collection_file.h"
#include "collection/quick_search.h"
#include "collection/sqlite_connection.h"
#include "collection/traditional_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTraditionalText : public QObject
{
    Q_OBJECT

private slots:
    void toSimplified_data();
    void toSimplified();
    void quickSearchUsesSimplified_data();
    void quickSearchUsesSimplified();
    void simplifiedSearchesAreUnchanged();
};

void TestTraditionalText::toSimplified_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("author") << u"蘇軾"_s << u"苏轼"_s;
    QTest::newRow("text") << u"東風"_s << u"东风"_s;
    QTest::newRow("tune") << u"清平樂"_s << u"清平乐"_s;
    QTest::newRow("variant 裏") << u"裏"_s << u"里"_s;
    QTest::newRow("variant 於") << u"於"_s << u"于"_s;
    QTest::newRow("mixed") << u"蘇轼"_s << u"苏轼"_s;
    QTest::newRow("simplified") << u"苏轼"_s << u"苏轼"_s;
    QTest::newRow("latin") << u"Su Shi'"_s << u"Su Shi'"_s;
    QTest::newRow("like wildcards") << u"蘇%_"_s << u"苏%_"_s;
    QTest::newRow("ideographic space kept") << u"\u3000東\u3000"_s << u"\u3000东\u3000"_s;
    QTest::newRow("beyond the BMP") << u"\U00020000"_s << u"\U00020000"_s;
    QTest::newRow("symbols") << u"☃★♪"_s << u"☃★♪"_s;
    QTest::newRow("control characters inside") << u"東\u0001風"_s << u"东\u0001风"_s;
    QTest::newRow("NUL inside") << QStringLiteral("東\0風") << QStringLiteral("东\0风");
    QTest::newRow("NUL at the ends") << QStringLiteral("\0東\0") << QStringLiteral("\0东\0");
    QTest::newRow("empty") << QString() << QString();
}

void TestTraditionalText::toSimplified()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QVERIFY(collection::simplifiedConversionAvailable());
    QCOMPARE(collection::toSimplified(text), expected);
}

void TestTraditionalText::quickSearchUsesSimplified_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("simplified");

    QTest::newRow("author") << u" 蘇軾 "_s << int(collection::SearchField::Author) << u"苏轼"_s;
    QTest::newRow("title") << u"清平樂"_s << int(collection::SearchField::Title) << u"清平乐"_s;
    QTest::newRow("text") << u"東風"_s << int(collection::SearchField::Text) << u"东风"_s;
    QTest::newRow("simplified text") << u"东风"_s << int(collection::SearchField::Text) << u"东风"_s;
    QTest::newRow("simplified title") << u"\t水调歌头"_s << int(collection::SearchField::Title) << u"水调歌头"_s;
}

void TestTraditionalText::quickSearchUsesSimplified()
{
    QFETCH(QString, typed);
    QFETCH(int, field);
    QFETCH(QString, simplified);

    const auto searchField = collection::SearchField(field);
    const QString trimmed = typed.trimmed();
    const collection::QuickSearch search = collection::quickSearch(typed, searchField);
    QVERIFY(search.warning.isEmpty());
    QCOMPARE(search.highlightTerm, simplified);
    QVERIFY(search.statement);
    QVERIFY(!search.reading);
    if (trimmed == simplified) {
        // Simplified input: the very statement the program always built.
        QVERIFY(search.moreTerms.isEmpty());
        QCOMPARE(*search.statement, collection::searchStatement(searchField, simplified));
    } else {
        // The text as typed is still searched, as the collection holds some
        // traditional characters itself.
        QCOMPARE(search.moreTerms, QStringList{trimmed});
        QCOMPARE(*search.statement, collection::searchAnyStatement(searchField, {simplified, trimmed}));
    }
}

void TestTraditionalText::simplifiedSearchesAreUnchanged()
{
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    if (!QFileInfo(database).isFile())
        QSKIP(qPrintable(QStringLiteral("%1 is missing: build the 'database' target first").arg(database)));

    // Every title, author, tune and body of the collection typed into the
    // search: a text that conversion leaves alone gives exactly the old
    // statement; one that it changes (the collection writes 後 and 摺 at
    // times) is still searched as typed.
    const collection::SqliteConnection connection(database, collection::kCollectionKey);
    auto all = connection.prepare("select title, zz, sort, nr from shi");
    const collection::SearchField fields[] = {collection::SearchField::Title, collection::SearchField::Author,
                                              collection::SearchField::Title, collection::SearchField::Text};
    QSet<QString> seen;
    qsizetype changed = 0;
    while (all.step()) {
        for (int column = 0; column < 4; ++column) {
            const QString text = gbk::decode(all.columnView(column)).trimmed();
            if (gbk::byteLength(text) < 4 || seen.contains(text))
                continue;
            seen.insert(text);
            const collection::QuickSearch search = collection::quickSearch(text, fields[column]);
            QVERIFY(search.statement);
            if (collection::toSimplified(text) == text) {
                QCOMPARE(*search.statement, collection::searchStatement(fields[column], text));
                QCOMPARE(search.highlightTerm, text);
            } else {
                ++changed;
                QCOMPARE(search.moreTerms, QStringList{text});
            }
        }
    }
    QVERIFY(seen.size() > 20000);
    qInfo("%lld of %lld texts hold a character that conversion changes", qlonglong(changed), qlonglong(seen.size()));
}

QTEST_GUILESS_MAIN(TestTraditionalText)
#include "tst_traditional_text.moc"
