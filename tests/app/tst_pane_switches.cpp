// The pane's switches in the window: tone marks with the tune's pattern,
// and recitation, driven as a screen-reader user or a keyboard user would.
// The tones come from the installed Middle Chinese readings
// (rime-data-zyenpheng), which the set-up installs.
#include "main_window_fixture.h"

#include "app/tangshi.h"
#include "reader/pane_document.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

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

private:
    Tftangshi &window() { return m_fixture.window(); }
    const support::MainWindowControls &ui() const { return m_fixture.ui(); }

    support::MainWindowFixture m_fixture{poems(), patternTable()};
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
    // A character's readings are one hover away, on it and on its mark.
    QTextCursor character(ui().rc->document()->findBlockByNumber(2));
    character.movePosition(QTextCursor::NextCharacter);
    QVERIFY2(character.charFormat().toolTip().contains(u"入声"_s), qPrintable(character.charFormat().toolTip()));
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

VENNALI_TEST_MAIN(PaneSwitchesTest)
#include "tst_pane_switches.moc"
