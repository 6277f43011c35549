// Each mark is as wide as a Han character in the CJK faces the pane uses, so
// a line of marks stands under its line of text, character by character.

#include "prosody/tone_table.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

class TestToneMarkWidth : public QObject
{
    Q_OBJECT

private slots:
    void markIsFullWidth_data();
    void markIsFullWidth();
};

void TestToneMarkWidth::markIsFullWidth_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QChar>("mark");
    const QList<std::pair<const char *, QChar>> marks{
        {"level", prosody::kLevelMark}, {"oblique", prosody::kObliqueMark}, {"entering", prosody::kEnteringMark},
        {"mixed", prosody::kMixedMark}, {"either", prosody::kEitherMark},   {"none", prosody::kNoMark},
    };
    for (const char *family : {"Noto Sans CJK SC", "Noto Serif CJK SC"})
        for (const auto &[name, mark] : marks)
            QTest::addRow("%s, %s", family, name) << QString::fromLatin1(family) << mark;
}

void TestToneMarkWidth::markIsFullWidth()
{
    QFETCH(QString, family);
    QFETCH(QChar, mark);
    QFont font(family);
    font.setPixelSize(20);
    QCOMPARE(QFontInfo(font).family(), family);
    const QFontMetricsF metrics(font);
    QCOMPARE(metrics.horizontalAdvance(mark), metrics.horizontalAdvance(QChar(u'字')));
}

QTEST_MAIN(TestToneMarkWidth)
#include "tst_tone_mark_width.moc"
