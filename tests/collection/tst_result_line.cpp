// The line that says what a list command found.
#include "collection/result_line.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ResultLineTest : public QObject
{
    Q_OBJECT
private slots:
    void resultLine_data();
    void resultLine();
};

void ResultLineTest::resultLine_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("textSearch");
    QTest::addColumn<QString>("line");
    const QString hint = u"："_s + collection::kPinyinFindsTitlesAndAuthors;
    QTest::newRow("found") << 362 << u"苏轼"_s << false << u"共 362 首"_s;
    QTest::newRow("one") << 1 << u"水调歌头"_s << false << u"共 1 首"_s;
    QTest::newRow("whole collection") << 21050 << QString() << false << u"共 21050 首"_s;
    QTest::newRow("empty collection") << 0 << QString() << false << u"共 0 首"_s;
    QTest::newRow("nothing found") << 0 << u"电脑手机"_s << true << u"未找到 电脑手机"_s;
    QTest::newRow("pinyin title, nothing found") << 0 << u"mingyue"_s << false << u"未找到 mingyue"_s;
    QTest::newRow("pinyin text") << 0 << u"mingyue"_s << true << u"未找到 mingyue"_s + hint;
    QTest::newRow("pinyin text, capitals and syllables apart")
        << 0 << u"Ming Yue"_s << true << u"未找到 Ming Yue"_s + hint;
    QTest::newRow("pinyin text, apostrophe") << 0 << u"xi'an"_s << true << u"未找到 xi'an"_s + hint;
    QTest::newRow("Latin text that is found") << 3 << u"spring"_s << true << u"共 3 首"_s;
    QTest::newRow("digits are no pinyin") << 0 << u"1234"_s << true << u"未找到 1234"_s;
    QTest::newRow("Chinese with Latin") << 0 << u"明月ming"_s << true << u"未找到 明月ming"_s;
    QTest::newRow("pinyin text with tone marks") << 0 << u"míngyuè lǜ"_s << true << u"未找到 míngyuè lǜ"_s + hint;
    QTest::newRow("blanks and apostrophes only") << 0 << u"' '"_s << true << u"未找到 ' '"_s;
}

void ResultLineTest::resultLine()
{
    QFETCH(int, count);
    QFETCH(QString, term);
    QFETCH(bool, textSearch);
    QFETCH(QString, line);
    QCOMPARE(collection::resultLine(count, term, textSearch), line);
}

QTEST_GUILESS_MAIN(ResultLineTest)
#include "tst_result_line.moc"
