/*
 * Checks how the body of a link list is split into items and how many pairs the items make. Each
 * table row gives a body, the expected items and the pair count, which is half the number of
 * items, rounded down. A separate test makes sure that the second byte of a GBK character is not
 * taken for a delimiter.
 */
#include "base/gbk_text.h"
#include "promo/link_list.h"

#include <QTest>

class TestLinkList : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void gbkTrailByteIsNotADelimiter();
};

namespace {
// Keeps embedded NUL bytes, which a plain QByteArray(const char *) would cut.
template <qsizetype N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's closing NUL: "A\0u1" has N = 5 and gives four bytes.
    return QByteArray(literal, N - 1);
}
} // namespace

void TestLinkList::parse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<qsizetype>("pairs");

    using L = QStringList;
    QTest::newRow("quoted caption with blank")
        << QByteArray(R"(A|u1|"B C"|u2)") << L{"A", "u1", "B C", "u2"} << qsizetype(2);
    QTest::newRow("three pairs") << QByteArray("A|u1|B|u2|C|u3") << L{"A", "u1", "B", "u2", "C", "u3"} << qsizetype(3);
    QTest::newRow("odd last item") << QByteArray("A|u1|B") << L{"A", "u1", "B"} << qsizetype(1);
    // The extra item shifts the pairs: they are now A with B and u1 with C, and u2 is left over.
    QTest::newRow("blank ends an unquoted caption")
        << QByteArray("A B|u1|C|u2") << L{"A", "B", "u1", "C", "u2"} << qsizetype(2);
    QTest::newRow("line breaks separate items")
        << QByteArray("A\r\nu1\r\nB\tu2") << L{"A", "u1", "B", "u2"} << qsizetype(2);

    // A delimiter stands between two items, so one at the edge has an empty item on its outer
    // side, and a lone one has two.
    QTest::newRow("empty item at start") << QByteArray("|A|u1") << L{"", "A", "u1"} << qsizetype(1);
    QTest::newRow("empty item in the middle") << QByteArray("A||u1") << L{"A", "", "u1"} << qsizetype(1);
    QTest::newRow("empty item at end") << QByteArray("A|u1|") << L{"A", "u1", ""} << qsizetype(1);
    QTest::newRow("lone delimiter") << QByteArray("|") << L{"", ""} << qsizetype(1);
    QTest::newRow("only blanks between delimiters") << QByteArray("A| \t |u1") << L{"A", "", "u1"} << qsizetype(1);

    // Blanks next to a delimiter belong to it and add no empty items of their own.
    QTest::newRow("blanks around delimiters")
        << QByteArray("A \t| u1 \r\n|  B  |u2") << L{"A", "u1", "B", "u2"} << qsizetype(2);
    // The leading NUL needs bytes(): a plain C string would end there and the body would be empty.
    QTest::newRow("body trimmed of blanks and controls")
        << bytes("\0 \r\n\tA|u1\r\n\x01\x1f\0") << L{"A", "u1"} << qsizetype(1);
    QTest::newRow("empty body") << QByteArray() << L{} << qsizetype(0);
    QTest::newRow("blank body") << QByteArray(" \r\n\t ") << L{} << qsizetype(0);
    QTest::newRow("NUL inside separates like a blank")
        << bytes("A\0u1|B|u2") << L{"A", "u1", "B", "u2"} << qsizetype(2);

    // Of the three quotes before the delimiter, the first two stand for one and the third closes
    // the item.
    QTest::newRow("doubled quotes stand for one")
        << QByteArray(R"("say ""hi"""|u1)") << L{R"(say "hi")", "u1"} << qsizetype(1);
    QTest::newRow("delimiter and blanks inside quotes")
        << QByteArray(R"("A | B"|u1)") << L{"A | B", "u1"} << qsizetype(1);
    QTest::newRow("empty quoted item") << QByteArray(R"(""|u1)") << L{"", "u1"} << qsizetype(1);
    QTest::newRow("text right after closing quote starts an item")
        << QByteArray(R"("A"B|u1)") << L{"A", "B", "u1"} << qsizetype(1);
    // A quote opens a quoted item at the item's start; further in it is an ordinary character.
    QTest::newRow("quote inside an unquoted item is plain")
        << QByteArray(R"(A"B"|u1)") << L{R"(A"B")", "u1"} << qsizetype(1);

    QTest::newRow("unclosed quote runs to the end") << QByteArray(R"(A|"B C|u2)") << L{"A", "B C|u2"} << qsizetype(1);
    QTest::newRow("unclosed quote keeps its last character and doubled quotes")
        << QByteArray(R"(A|"B ""x"" C)") << L{"A", R"(B "x" C)"} << qsizetype(1);
    QTest::newRow("lone opening quote") << QByteArray(R"(")") << L{""} << qsizetype(0);
    // The last two quotes count as a doubled one, so the item is still unclosed when the body ends
    // and keeps one quote.
    QTest::newRow("unclosed quote ending in a doubled quote")
        << QByteArray(R"(A|"B"")") << L{"A", R"(B")"} << qsizetype(1);
}

void TestLinkList::parse()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, items);
    QFETCH(qsizetype, pairs);

    const QStringList parsed = promo::parseLinkList(QByteArrayView(body));
    QCOMPARE(parsed, items);
    QCOMPARE(promo::linkPairCount(parsed), pairs);
}

void TestLinkList::gbkTrailByteIsNotADelimiter()
{
    // 東 and 遼 are 0x96 0x7C and 0xDF 0x7C in GBK: their second byte is "|".
    const QString dong = QStringLiteral("東");
    const QString liao = QStringLiteral("遼");
    // Confirms the premise first: without a trailing 0x7C the comparison below would prove
    // nothing.
    QCOMPARE(gbk::encode(dong).back(), '|');
    QCOMPARE(gbk::encode(liao).back(), '|');

    // The critical byte comes in three places: inside an item, right before a real delimiter, and
    // inside quotes before a plain "|".
    const QString body = dong + QStringLiteral("坡|http://a/1|") + liao + QStringLiteral("|http://a/2|\"") + dong
                         + QStringLiteral("|\"|x");
    const QStringList expected{dong + QStringLiteral("坡"), "http://a/1", liao, "http://a/2",
                               dong + QStringLiteral("|"),  "x"};
    QCOMPARE(promo::parseLinkList(QByteArrayView(gbk::encode(body))), expected);
}

QTEST_GUILESS_MAIN(TestLinkList)
#include "tst_link_list.moc"
