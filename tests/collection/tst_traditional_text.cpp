// Traditional and variant characters become the simplified ones the
// collection is written in; simplified text, as every title, author, tune and
// body of the collection is, stays exactly as it was. The other way, the
// collection's text shown in traditional characters keeps every character in
// its place when asked to, and the shown titles and authors are still found.

#include "base/gbk_text.h"
#include "collection/collection_file.h"
#include "collection/poem_list_query.h"
#include "collection/quick_search.h"
#include "collection/sqlite_connection.h"
#include "collection/traditional_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <algorithm>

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
    void toTraditional_data();
    void toTraditional();
    void manyTextsConvertEachAlone_data();
    void manyTextsConvertEachAlone();
    void wholeListInTraditional();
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

void TestTraditionalText::toTraditional_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("traditional");
    QTest::addColumn<QString>("aligned");

    // 后 and 发 each stand for two traditional characters; alone s2t takes
    // its first, inside a phrase the phrase's own.
    QTest::newRow("后 alone") << u"后"_s << u"後"_s << u"後"_s;
    QTest::newRow("后 in 皇后") << u"皇后"_s << u"皇后"_s << u"皇后"_s;
    QTest::newRow("发 alone") << u"发"_s << u"發"_s << u"發"_s;
    QTest::newRow("发 in 白发") << u"白发"_s << u"白髮"_s << u"白髮"_s;
    QTest::newRow("发 in 发现") << u"发现"_s << u"發現"_s << u"發現"_s;
    QTest::newRow("title") << u"水调歌头·明月几时有"_s << u"水調歌頭·明月幾時有"_s << u"水調歌頭·明月幾時有"_s;
    QTest::newRow("author") << u"苏轼"_s << u"蘇軾"_s << u"蘇軾"_s;
    QTest::newRow("already traditional") << u"蘇軾"_s << u"蘇軾"_s << u"蘇軾"_s;
    QTest::newRow("lines") << u"后来\r\n白发\n"_s << u"後來\r\n白髮\n"_s << u"後來\r\n白髮\n"_s;
    // 𫖮 (U+2B5AE, beyond the BMP, two units) is the simplified form of 顗
    // (one unit). On its line 𫖮 stays, and the text around it still converts
    // by phrases (白髮, not 白發).
    QTest::newRow("shorter character") << u"\U0002B5AE"_s << u"顗"_s << u"\U0002B5AE"_s;
    QTest::newRow("line that changes length")
        << u"白发\n王\U0002B5AE白发后\n东风"_s << u"白髮\n王顗白髮後\n東風"_s << u"白髮\n王\U0002B5AE白髮後\n東風"_s;
    QTest::newRow("latin") << u"Su Shi 1037-1101"_s << u"Su Shi 1037-1101"_s << u"Su Shi 1037-1101"_s;
    QTest::newRow("ideographic space and symbols") << u"\u3000东☃"_s << u"\u3000東☃"_s << u"\u3000東☃"_s;
    QTest::newRow("NUL inside") << QStringLiteral("东\0风") << QStringLiteral("東\0風") << QStringLiteral("東\0風");
    QTest::newRow("NUL at the ends") << QStringLiteral("\0后\0") << QStringLiteral("\0後\0")
                                     << QStringLiteral("\0後\0");
    QTest::newRow("NUL on a line that changes length")
        << QStringLiteral("后\0\U0002B5AE") << QStringLiteral("後\0顗") << QStringLiteral("後\0\U0002B5AE");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestTraditionalText::toTraditional()
{
    QFETCH(QString, text);
    QFETCH(QString, traditional);
    QFETCH(QString, aligned);
    QVERIFY(collection::traditionalConversionAvailable());

    QCOMPARE(collection::toTraditional(text), traditional);
    const QString kept = collection::toTraditionalAligned(text);
    QCOMPARE(kept, aligned);
    QCOMPARE(kept.size(), text.size());
}

void TestTraditionalText::manyTextsConvertEachAlone_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("traditional");

    // Together 头发 is one phrase (頭髮); as two texts each converts alone.
    QTest::newRow("no phrase across texts") << QStringList{u"头"_s, u"发"_s} << QStringList{u"頭"_s, u"發"_s};
    QTest::newRow("title and author") << QStringList{u"水调歌头"_s, u"苏轼"_s} << QStringList{u"水調歌頭"_s, u"蘇軾"_s};
    QTest::newRow("line breaks of their own") << QStringList{u"后来\n白发"_s, u"\n"_s, u"东风\n"_s, u"Su"_s}
                                              << QStringList{u"後來\n白髮"_s, u"\n"_s, u"東風\n"_s, u"Su"_s};
    QTest::newRow("empty texts") << QStringList{QString(), u"后"_s, QString()}
                                 << QStringList{QString(), u"後"_s, QString()};
    QTest::newRow("NUL") << QStringList{QStringLiteral("后\0"), QStringLiteral("\0风")}
                         << QStringList{QStringLiteral("後\0"), QStringLiteral("\0風")};
    QTest::newRow("lengths change") << QStringList{u"\U0002B5AE"_s, u"后"_s} << QStringList{u"顗"_s, u"後"_s};
    QTest::newRow("nothing to convert") << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no texts") << QStringList{} << QStringList{};
}

void TestTraditionalText::manyTextsConvertEachAlone()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, traditional);
    QCOMPARE(collection::toTraditional(texts), traditional);
}

void TestTraditionalText::wholeListInTraditional()
{
    const QString database = QDir(qEnvironmentVariable("VENNALI_RUN_DIR")).filePath(collection::kCollectionFileName);
    if (!QFileInfo(database).isFile())
        QSKIP(qPrintable(QStringLiteral("%1 is missing: build the 'database' target first").arg(database)));

    // Every title and author of the list as the list shows it in traditional
    // characters, converted all together as the list does and one by one.
    const collection::SqliteConnection connection(database, collection::kCollectionKey);
    const collection::PoemStatement list = collection::initialListStatement();
    const collection::ListRows rows = collection::ListRows::read(connection, list);
    QVERIFY(rows.rowCount() > 20000);
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column : {1, 2})
            texts.append(gbk::decode(rows.cell(row, column)));
    }
    const QStringList shown = collection::toTraditional(texts);
    QCOMPARE(shown.size(), texts.size());

    // Converting back to simplified gives the stored text for most; where it
    // does not, the conversions of the two directions are not each other's
    // inverse for some character, or the collection stores a traditional one.
    QStringList notBack;
    QSet<QString> seen;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts[i];
        if (seen.contains(text))
            continue;
        seen.insert(text);
        QCOMPARE(shown[i], collection::toTraditional(text));
        const QString aligned = collection::toTraditionalAligned(text);
        QCOMPARE(aligned.size(), text.size());
        if (aligned.size() == shown[i].size())
            QCOMPARE(aligned, shown[i]);
        if (collection::toSimplified(shown[i]) != text)
            notBack.append(text + u" → "_s + shown[i] + u" → "_s + collection::toSimplified(shown[i]));
    }
    qInfo("%lld of %lld distinct titles and authors do not come back from traditional characters unchanged",
          qlonglong(notBack.size()), qlonglong(seen.size()));
    for (const QString &example : notBack.first(std::min<qsizetype>(notBack.size(), 10)))
        qInfo("  %s", qPrintable(example));

    // A title as shown, typed into the title search, finds its poem: every
    // title that does not come back, and every 500th of the others.
    int searched = 0;
    int notFound = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString title = texts[2 * row];
        const QString shownTitle = shown[2 * row];
        const bool comesBack = collection::toSimplified(shownTitle) == title;
        if (gbk::byteLength(title) < 2 || (comesBack && row % 500 != 0))
            continue;
        const collection::QuickSearch search = collection::quickSearch(shownTitle, collection::SearchField::Title);
        QVERIFY(search.statement);
        const collection::ListRows found = collection::ListRows::read(connection, *search.statement);
        bool hasPoem = false;
        for (int f = 0; f < found.rowCount() && !hasPoem; ++f)
            hasPoem = found.cell(f, 0) == rows.cell(row, 0);
        ++searched;
        if (!hasPoem && ++notFound <= 10)
            qInfo("  not found by its title as shown: %s (%s)", qPrintable(shownTitle), qPrintable(title));
        // What comes back to the stored text is found whatever else the
        // search holds.
        if (comesBack)
            QVERIFY2(hasPoem, qPrintable(shownTitle));
    }
    qInfo("%d of %d titles searched as shown not found", notFound, searched);
}

QTEST_GUILESS_MAIN(TestTraditionalText)
#include "tst_traditional_text.moc"
