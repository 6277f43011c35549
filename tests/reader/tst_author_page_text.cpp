// The text the pane shows for a poet, laid out as a poem's text is.

#include "reader/author_page_text.h"

#include <QTest>

using collection::AuthorPage;

class TestAuthorPageText : public QObject
{
    Q_OBJECT
private slots:
    void compose_data();
    void compose();
};

void TestAuthorPageText::compose_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("poemCount");
    QTest::addColumn<QString>("text");

    QTest::newRow("biography in two paragraphs")
        << "苏轼" << QStringList{"(1037-1101) 字子瞻。", "主要作品有：念奴娇（大江东去）"} << 353
        << "\u3000\u3000苏轼\r\n共收词 353 首\r\n\r\n\u3000\u3000(1037-1101) 字子瞻。\r\n"
           "\u3000\u3000主要作品有：念奴娇（大江东去）";
    QTest::newRow("one paragraph") << "柳永" << QStringList{"字耆卿。"} << 1
                                   << "\u3000\u3000柳永\r\n共收词 1 首\r\n\r\n\u3000\u3000字耆卿。";
    QTest::newRow("no biography") << "李清照" << QStringList{} << 2
                                  << "\u3000\u3000李清照\r\n共收词 2 首\r\n\r\n\u3000\u3000暂无李清照的生平介绍。";
    QTest::newRow("no poems, no biography")
        << "无名氏" << QStringList{} << 0
        << "\u3000\u3000无名氏\r\n共收词 0 首\r\n\r\n\u3000\u3000暂无无名氏的生平介绍。";
    // A name with a placeholder sign is text, not a place for an argument.
    QTest::newRow("name like an argument")
        << "%1" << QStringList{} << 1 << "\u3000\u3000%1\r\n共收词 1 首\r\n\r\n\u3000\u3000暂无%1的生平介绍。";
    QTest::newRow("blanks at the end trimmed")
        << "晏殊" << QStringList{"字同叔。 \t"} << 1 << "\u3000\u3000晏殊\r\n共收词 1 首\r\n\r\n\u3000\u3000字同叔。";
}

void TestAuthorPageText::compose()
{
    QFETCH(QString, author);
    QFETCH(QStringList, paragraphs);
    QFETCH(int, poemCount);
    QFETCH(QString, text);
    QCOMPARE(reader::composeAuthorPageText(AuthorPage{author, paragraphs, poemCount}), text);
}

QTEST_GUILESS_MAIN(TestAuthorPageText)
#include "tst_author_page_text.moc"
