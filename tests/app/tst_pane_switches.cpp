// The pane's switches in the window: tone marks with the tune's pattern,
// and recitation, driven as a screen-reader user or a keyboard user would.
// The tones come from the installed Middle Chinese readings
// (rime-data-zyenpheng), which the set-up installs.
#include "main_window_fixture.h"

#include "app/tangshi.h"
#include "collection/reading_codes.h"
#include "reader/pane_document.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHelpEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolTip>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const std::vector<fixture::Poem> &poems()
{
    // 一 and 曲 are entering-tone characters Mandarin reads in its first and
    // third tones; the pattern books write the line 仄仄平平仄仄平.
    static const std::vector<fixture::Poem> all{
        {u"浣溪沙"_s, u"晏殊"_s, u"一曲新词酒一杯。"_s, u"浣溪沙"_s},
        {u"如梦令"_s, u"李清照"_s, u"昨夜雨疏风骤，浓睡不消残酒。\r\n试问卷帘人，却道海棠依旧。"_s, u"如梦令"_s},
    };
    return all;
}

// A pattern for the one-line 浣溪沙 above that asks 平 where it has 入 (its
// second character), as counted from ten poems.
const QStringList &patternTable()
{
    static const QStringList statements{
        u"create table tune_pattern (tune text, shape text, length integer, pattern text, poems integer, "
        "length_poems integer, tune_poems integer)"_s,
        u"insert into tune_pattern values ('浣溪沙', '7', 7, '⊙○○○●⊙○', 10, 10, 10)"_s,
    };
    return statements;
}

// Readings for the characters of the first poem, as the builder stores them:
// each character's own reading, and no poem reading otherwise.
QStringList readingTables()
{
    const collection::DefaultReadings defaults{
        {U'浣', u"huàn"_s}, {U'溪', u"xī"_s},  {U'沙', u"shā"_s}, {U'晏', u"yàn"_s},
        {U'殊', u"shū"_s},  {U'一', u"yī"_s},  {U'曲', u"qǔ"_s},  {U'新', u"xīn"_s},
        {U'词', u"cí"_s},   {U'酒', u"jiǔ"_s}, {U'杯', u"bēi"_s},
    };
    return fixture::defaultReadingStatements(defaults)
           + QStringList{u"create table reading (id integer primary key, title blob, zz blob, nr blob)"_s,
                         u"insert into reading values (1, X'', X'', X'')"_s};
}

// Where each space-separated part of a laid-out paragraph stands: its left and
// right edge, or nothing for an empty part.
QList<std::optional<std::pair<qreal, qreal>>> partEdges(const QTextBlock &block)
{
    const QTextLine line = block.layout()->lineAt(0);
    const QString text = block.text();
    QList<std::optional<std::pair<qreal, qreal>>> edges;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u' ', start);
        if (end < 0)
            end = text.size();
        edges.append(end > start ? std::optional(std::pair(line.cursorToX(int(start)), line.cursorToX(int(end))))
                                 : std::nullopt);
        start = end + 1;
    }
    return edges;
}

// What is wrong with the readings over a verse line in the pane: empty when
// each stands centred over its character, and no character runs into the
// next.
QString misplacedReadings(const QTextEdit &pane, const QString &verse, const QString &readings)
{
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        if (QString(block.text()).remove(u' ') != verse)
            continue;
        const QTextBlock above = block.previous();
        if (above.text().split(u' ', Qt::SkipEmptyParts).join(u' ') != readings)
            return u"readings: "_s + above.text();
        const auto over = partEdges(above);
        const auto under = partEdges(block);
        if (over.size() != under.size())
            return u"%1 readings for %2 characters"_s.arg(over.size()).arg(under.size());
        for (int k = 0; k < under.size(); ++k) {
            const qreal centre = (under[k]->first + under[k]->second) / 2;
            if (over[k] && std::abs((over[k]->first + over[k]->second) / 2 - centre) >= 1)
                return u"reading %1 off its character"_s.arg(k);
            if (k > 0 && under[k]->first < under[k - 1]->second)
                return u"character %1 runs into the one before"_s.arg(k);
        }
        return {};
    }
    return u"no line "_s + verse;
}

// Presses (toggles) a control through its accessible interface.
void pressAccessibly(QWidget &control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    QVERIFY(accessible && accessible->actionInterface());
    const QStringList actions = accessible->actionInterface()->actionNames();
    const QString press = actions.contains(QAccessibleActionInterface::toggleAction())
                              ? QAccessibleActionInterface::toggleAction()
                              : QAccessibleActionInterface::pressAction();
    QVERIFY2(actions.contains(press), qPrintable(actions.join(u',')));
    accessible->actionInterface()->doAction(press);
}

// The pane's text as a screen reader gets it.
QString accessibleText(QTextEdit &pane)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pane);
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QString();
}

// What the pane shows on a tooltip request over the character at a document
// position, as the mouse resting on it makes one.
QString hoverText(QTextEdit &pane, int position)
{
    QTextCursor at(pane.document());
    at.setPosition(position);
    const QRect before = pane.cursorRect(at);
    at.movePosition(QTextCursor::NextCharacter);
    const QRect after = pane.cursorRect(at);
    const QPoint middle((before.left() + after.left()) / 2, before.center().y());
    QHelpEvent help(QEvent::ToolTip, middle, pane.viewport()->mapToGlobal(middle));
    QApplication::sendEvent(pane.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class PaneSwitchesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toneMarksUnderTheVerseWithThePattern();
    void toneMarksAreCopiedButNotReadAloud();
    void recitationByKeys();
    void pinyinStaysOverItsCharactersAsThePaneZooms();

private:
    Tftangshi &window() { return m_fixture.window(); }
    const support::MainWindowControls &ui() const { return m_fixture.ui(); }

    support::MainWindowFixture m_fixture{poems(), patternTable() + readingTables()};
};

void PaneSwitchesTest::init()
{
    m_fixture.openWindow();
    // Keys reach an active window; its first activation shows the
    // instructions, so poems are shown after it.
    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void PaneSwitchesTest::cleanup()
{
    m_fixture.closeWindow();
}

void PaneSwitchesTest::toneMarksUnderTheVerseWithThePattern()
{
    m_fixture.showRow(0);
    pressAccessibly(*ui().ToneMarksBox);
    QVERIFY(ui().ToneMarksAction->isChecked());
    const QStringList lines = ui().rc->toPlainText().split(u'\n');
    // The verse, its tones (一 and 曲 entering, 酒 rising), the tune's
    // pattern, and the verdict naming the one place it departs.
    QCOMPARE(lines.mid(2, 3), (QStringList{u"一曲新词酒一杯。"_s, u"◆◆○○●◆○\u3000"_s, u"⊙○○○●⊙○\u3000"_s}));
    QCOMPARE(lines.last(), u"合律 6/7；第1句第2字当平"_s);
    // A character's readings are one hover away, on it and on its mark
    // (一, entering); over the pane's margin, the pane's own tip.
    for (int block : {2, 3}) {
        const QString told = hoverText(*ui().rc, ui().rc->document()->findBlockByNumber(block).position());
        QVERIFY2(told.contains(u"入声"_s), qPrintable(told));
    }
    const QPoint margin(ui().rc->viewport()->width() - 2, ui().rc->viewport()->height() - 2);
    QHelpEvent overMargin(QEvent::ToolTip, margin, ui().rc->viewport()->mapToGlobal(margin));
    QApplication::sendEvent(ui().rc->viewport(), &overMargin);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), ui().rc->toolTip());
    // The same switch on the menu and on its key; off again, the plain poem.
    QTest::keyClick(&window(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!ui().ToneMarksBox->isChecked());
    QCOMPARE(ui().rc->toPlainText(), window().paneText().text());
    QVERIFY(!ui().rc->toPlainText().contains(u"◆"_s));
    // A poem of a tune without a pattern still gets its marks.
    QTest::keyClick(&window(), Qt::Key_M, Qt::ControlModifier);
    m_fixture.showRow(1);
    QVERIFY(ui().rc->toPlainText().contains(u"◆●●○○●\u3000○●◆○○●\u3000"_s));
    QVERIFY(ui().rc->toPlainText().endsWith(u"如梦令尚无格律：同一体式的词不足10首"_s));
}

void PaneSwitchesTest::toneMarksAreCopiedButNotReadAloud()
{
    m_fixture.showRow(0);
    ui().ToneMarksAction->trigger();
    ui().N24->trigger();
    QVERIFY(QApplication::clipboard()->text().contains(u"一曲新词酒一杯。\n◆◆○○●◆○"_s));
    ui().N20->trigger();
    const auto spokenText = [this] {
        const QStringList spoken = m_fixture.speech().callsMade().filter(QRegularExpression(u"^speak "_s));
        return spoken.isEmpty() ? QString() : spoken.last();
    };
    QTRY_VERIFY(!spokenText().isEmpty());
    const QString spoken = spokenText();
    QVERIFY(spoken.contains(u"一曲新词酒一杯。"_s));
    QVERIFY2(!spoken.contains(u"◆"_s) && !spoken.contains(u"合律"_s), qPrintable(spoken));
}

void PaneSwitchesTest::recitationByKeys()
{
    m_fixture.showRow(1);
    QVERIFY(!ui().RevealNextButton->isVisible());
    QTest::keyClick(&window(), Qt::Key_B, Qt::ControlModifier);
    QVERIFY(ui().ReciteBox->isChecked());
    QVERIFY(ui().RevealNextButton->isVisible());
    const QString heading = u"\u3000\u3000如梦令\u3000\u3000【作者】：李清照\n\n"_s;
    const QString hiddenFirst = u"\u3000\u3000\u3000\u3000\u3000\u3000，\u3000\u3000\u3000\u3000\u3000\u3000。"_s;
    const QString hiddenSecond = u"\u3000\u3000\u3000\u3000\u3000，\u3000\u3000\u3000\u3000\u3000\u3000。"_s;
    const QString first = u"昨夜雨疏风骤，浓睡不消残酒。"_s;
    const QString second = u"试问卷帘人，却道海棠依旧。"_s;
    // Hidden: the shapes stay, and a screen reader hears no hidden word.
    QCOMPARE(ui().rc->toPlainText(), heading + hiddenFirst + u'\n' + hiddenSecond);
    QVERIFY(!accessibleText(*ui().rc).contains(u"昨"_s));
    QTest::keyClick(&window(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(ui().rc->toPlainText(), heading + first + u'\n' + hiddenSecond);
    QVERIFY(accessibleText(*ui().rc).contains(first));
    QTest::keyClick(&window(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(ui().rc->toPlainText(), heading + hiddenFirst + u'\n' + hiddenSecond);
    // The first character of each line as a hint, then everything.
    pressAccessibly(*ui().HintBox);
    QCOMPARE(ui().rc->toPlainText().split(u'\n').mid(2),
             (QStringList{u"昨"_s + hiddenFirst.mid(1), u"试"_s + hiddenSecond.mid(1)}));
    QTest::keyClick(&window(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui().rc->toPlainText(), heading + first + u'\n' + second);
    // Off: the poem as it is, the recitation's commands gone.
    pressAccessibly(*ui().ReciteBox);
    QVERIFY(!ui().RevealNextButton->isVisible());
    QVERIFY(!ui().RevealNextAction->isEnabled());
    QCOMPARE(ui().rc->toPlainText(), heading + first + u'\n' + second);
}

// The readings' columns are measured with the pane's font: zoomed in far
// enough for a character to be wider than its reading, they are measured
// again.
void PaneSwitchesTest::pinyinStaysOverItsCharactersAsThePaneZooms()
{
    m_fixture.showRow(0);
    pressAccessibly(*ui().PinyinBox);
    QVERIFY(ui().PinyinAction->isChecked());
    const QString verse = u"一曲新词酒一杯。"_s;
    const QString readings = u"yī qǔ xīn cí jiǔ yī bēi"_s;
    QCOMPARE(misplacedReadings(*ui().rc, verse, readings), QString());
    // A screen reader gets the line, then its pinyin.
    const QStringList heard = accessibleText(*ui().rc).split(u'\n');
    const qsizetype line = heard.indexOf(QString(heard.value(heard.size() - 2)));
    QVERIFY2(line >= 0 && QString(heard[line]).remove(u' ') == verse, qPrintable(heard.join(u'|')));
    QCOMPARE(heard[line + 1].split(u' ', Qt::SkipEmptyParts).join(u' '), readings);
    const qreal designed = ui().rc->font().pointSizeF();
    for (int step = 0; step < 8; ++step)
        QTest::keyClick(&window(), Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(ui().rc->font().pointSizeF() >= 2 * designed);
    QTRY_COMPARE(misplacedReadings(*ui().rc, verse, readings), QString());
    // Off again, the plain poem.
    QTest::keyClick(&window(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!ui().PinyinBox->isChecked());
    QCOMPARE(ui().rc->toPlainText(), window().paneText().text());
}

VENNALI_TEST_MAIN(PaneSwitchesTest)
#include "tst_pane_switches.moc"
