// Bad input to every command of the main window, on a small collection: search
// texts with quotes, LIKE wildcards, backslashes, control characters,
// characters GBK lacks and great length, in every search field; clicks on an
// empty list; reading aloud and copying an empty pane; an instructions file
// that is huge or not valid GBK. Each gives the right result or the warning,
// never an exception.
#include "main_window_fixture.h"
#include "reference_like.h"

#include "app/instructions_file.h"
#include "base/gbk_text.h"
#include "collection/loose_text.h"
#include "collection/quick_search.h"
#include "collection/traditional_text.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <exception>

namespace {

const QString kLong = QString(10000, QChar(0x6708)); // 月 × 10,000

// id order matches the vector order (1-based).
const std::vector<fixture::Poem> &poems()
{
    static const std::vector<fixture::Poem> all{
        {QStringLiteral("It's '好'"), QStringLiteral("O'Neil"), QStringLiteral("他说\"好\"，又说'好'。"),
         QStringLiteral("菩萨蛮")},
        {QStringLiteral("100% 纯"), QStringLiteral("百分_号"), QStringLiteral("满分100%，下划线_在此。"),
         QStringLiteral("蝶恋花")},
        {QStringLiteral("C:\\路径\\词"), QStringLiteral("反\\斜"), QStringLiteral("反斜杠\\\\两个，还有\\一个。"),
         QStringLiteral("浣溪沙")},
        {QStringLiteral("制表\t符"), QStringLiteral("控\x01制"), QStringLiteral("正文\t含制表符，\x01含控制字符。"),
         QStringLiteral("临江仙")},
        {QStringLiteral("表情😀词"), QStringLiteral("𠀀作者"), QStringLiteral("正文😀与𠀀𠀁。"),
         QStringLiteral("清平乐")},
        {QStringLiteral("长词"), QStringLiteral("某"), kLong + QStringLiteral("终"), QStringLiteral("水调歌头")},
        {QStringLiteral("如梦令·昨夜雨疏风骤"), QStringLiteral("李清照"),
         QStringLiteral("昨夜雨疏风骤，浓睡不消残酒。"), QStringLiteral("如梦令")},
        {QStringLiteral("Spring"), QStringLiteral("ABBA"), QStringLiteral("Spring SPRING spring"),
         QStringLiteral("卜算子")},
        {QStringLiteral("百分号"), QStringLiteral("某某"), QStringLiteral("百分号与分号。"), QStringLiteral("满江红")},
        // 癬 is B0 5F in GBK, 癭 B0 60, 癨 B0 5C: a second byte that reads as
        // '_' or '\' on its own.
        {QStringLiteral("癬疥"), QStringLiteral("癨人"), QStringLiteral("癭疥。"), QStringLiteral("鹧鸪天")},
    };
    return all;
}

QString trimmed(const QString &typed)
{
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && typed[begin].unicode() <= 32)
        ++begin;
    while (end > begin && typed[end - 1].unicode() <= 32)
        --end;
    return typed.mid(begin, end - begin);
}

QList<int> expectedIds(const QString &field, const QString &term)
{
    QList<int> ids;
    for (std::size_t i = 0; i < poems().size(); ++i) {
        const fixture::Poem &poem = poems()[i];
        const QString &value = field == QLatin1String("r1")   ? poem.title
                               : field == QLatin1String("r3") ? poem.author
                                                              : poem.body;
        // Titles and texts are searched without their punctuation and spaces,
        // on both sides, unless the term is nothing else.
        const QString words = collection::withoutIgnorable(term, true);
        const bool loose = field != QLatin1String("r3") && !words.isEmpty();
        if (loose ? reference::like(QLatin1Char('%') + words + QLatin1Char('%'), collection::withoutIgnorable(value),
                                    std::nullopt)
                  : reference::like(QLatin1Char('%') + term + QLatin1Char('%'), value, std::nullopt))
            ids.append(int(i) + 1);
    }
    return ids;
}

using support::idsOf;

// Positions of the pane's text that are shown in red.
QList<int> redPositions(const QTextDocument &document)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QBrush brush = fragment.charFormat().foreground();
            if (brush.style() == Qt::NoBrush || brush.color() != QColor(255, 0, 0))
                continue;
            for (int i = 0; i < fragment.length(); ++i)
                positions.append(fragment.position() + i);
        }
    }
    return positions;
}

QList<int> occurrencePositions(const QString &text, const QString &term)
{
    QList<int> positions;
    for (qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + term.size(), Qt::CaseInsensitive)) {
        for (qsizetype i = at; i < at + term.size(); ++i)
            positions.append(int(i));
    }
    return positions;
}

// Where a term is red as a line is remembered: found in the text with its
// punctuation and spaces (and the term's) left out, the words of each
// occurrence red and the commas between them not; a term of nothing but
// such characters where it stands as typed.
QList<int> rememberedPositions(const QString &text, const QString &term)
{
    QString bare;
    QList<int> at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!collection::isIgnorable(text[i])) {
            bare += text[i];
            at.append(int(i));
        }
    }
    const QString bareTerm = collection::withoutIgnorable(term);
    if (bareTerm.isEmpty())
        return occurrencePositions(text, term);
    QList<int> positions;
    for (qsizetype found = bare.indexOf(bareTerm, 0, Qt::CaseInsensitive); found >= 0;
         found = bare.indexOf(bareTerm, found + bareTerm.size(), Qt::CaseInsensitive)) {
        const int first = at[found];
        const int last = at[found + bareTerm.size() - 1];
        // Where it stands as typed, all of it is red, its punctuation too.
        const bool asTyped = QStringView(text).sliced(first, last - first + 1).compare(term, Qt::CaseInsensitive) == 0;
        for (int i = first; i <= last; ++i) {
            if (asTyped || !collection::isIgnorable(text[i]))
                positions.append(i);
        }
    }
    return positions;
}

// QCOMPARE would print both texts whole, megabytes of them.
bool sameText(const QString &actual, const QString &expected, QString *difference)
{
    if (actual == expected)
        return true;
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    *difference = QStringLiteral("lengths %1 and %2, first difference at %3: \"%4\" instead of \"%5\"")
                      .arg(actual.size())
                      .arg(expected.size())
                      .arg(at)
                      .arg(actual.mid(at, 20), expected.mid(at, 20));
    return false;
}

enum class Expect {
    Found,        // a list in every field
    EmptyWarning, // nothing left after trimming
    ShortForText, // fewer than 4 GBK bytes: refused in the text field only
};

} // namespace

class BadInputTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchText_data();
    void searchText();
    void clicksOnAnEmptyList();
    void readingAnEmptyPaneOnlyStopsSpeech();
    void copyingAnEmptyPanePutsEmptyText();
    void instructionsFile_data();
    void instructionsFile();

private:
    Tftangshi &window() { return m_fixture.window(); }
    void clickRow(int row) { m_fixture.showRow(row); }

    support::MainWindowFixture m_fixture{poems()};
};

void BadInputTest::initTestCase()
{
    // Activation also loads the statistics page: through a proxy on a
    // loopback port where nothing listens, so no request leaves the machine.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=127.0.0.1:9");
}

void BadInputTest::init()
{
    QFile::remove(instructions::kFileName);
    m_fixture.openWindow({{QStringLiteral("Chinese (Mandarin)"), QLocale(QLocale::Chinese, QLocale::China),
                           QStringLiteral("Chinese (Mandarin) - Chinese (China)")}});
}

void BadInputTest::cleanup()
{
    m_fixture.closeWindow();
}

void BadInputTest::searchText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Expect>("expect");
    const struct
    {
        const char *name;
        QString typed;
        Expect expect;
    } texts[] = {
        {"single quote", QStringLiteral("'"), Expect::ShortForText},
        {"quote inside a word", QStringLiteral("It's"), Expect::Found},
        {"quoted word", QStringLiteral("'好'"), Expect::Found},
        {"double quote", QStringLiteral("\""), Expect::ShortForText},
        {"double-quoted word", QStringLiteral("\"好\""), Expect::Found},
        {"SQL made of quotes", QStringLiteral("' or '1'='1"), Expect::Found},
        {"percent alone", QStringLiteral("%"), Expect::ShortForText},
        {"percent after digits", QStringLiteral("100%"), Expect::Found},
        {"percent between characters", QStringLiteral("百%号"), Expect::Found},
        {"underscore alone", QStringLiteral("_"), Expect::ShortForText},
        {"underscore for one character", QStringLiteral("百分_"), Expect::Found},
        {"underscore for a character outside the BMP", QStringLiteral("表情_词"), Expect::Found},
        {"backslash alone", QStringLiteral("\\"), Expect::ShortForText},
        {"backslashes around", QStringLiteral("\\路径\\"), Expect::Found},
        {"two backslashes", QStringLiteral("\\\\两个"), Expect::Found},
        {"backslash before percent", QStringLiteral("\\%"), Expect::ShortForText},
        {"character whose second byte is an underscore", QStringLiteral("癬疥"), Expect::Found},
        {"character whose second byte is a backslash", QStringLiteral("癨"), Expect::ShortForText},
        {"full-width percent", QStringLiteral("100％"), Expect::Found},
        {"four percents", QStringLiteral("%%%%"), Expect::Found},
        {"four underscores", QStringLiteral("____"), Expect::Found},
        {"NUL inside", QStringLiteral("百分\0号"), Expect::Found},
        {"tab inside", QStringLiteral("制表\t符"), Expect::Found},
        {"tabs around", QStringLiteral("\t制表\t"), Expect::Found},
        {"control character inside", QStringLiteral("控\x01制"), Expect::Found},
        {"control characters only", QStringLiteral("\x01\t\x1f "), Expect::EmptyWarning},
        // GBK has none of these: each is one '?', one byte, like a Latin letter.
        {"emoji", QStringLiteral("😀"), Expect::ShortForText},
        {"CJK extension B", QStringLiteral("𠀀"), Expect::ShortForText},
        {"CJK extension B pair", QStringLiteral("𠀀𠀁"), Expect::ShortForText},
        {"emoji and one Chinese character", QStringLiteral("😀与"), Expect::ShortForText},
        {"emoji, Chinese character, CJK extension B", QStringLiteral("😀与𠀀"), Expect::Found},
        {"10,000 characters", kLong, Expect::Found},
        {"10,000 wildcards", QStringLiteral("%_").repeated(5000), Expect::Found},
        {"10,000 quotes", QStringLiteral("'").repeated(10000), Expect::Found},
    };
    const struct
    {
        const char *name;
        const char *button;
    } fields[] = {{"title", "r1"}, {"author", "r3"}, {"text", "r2"}};
    for (const auto &text : texts) {
        for (const auto &field : fields) {
            QTest::addRow("%s, %s", text.name, field.name)
                << QString::fromLatin1(field.button) << text.typed << text.expect;
        }
    }
}

void BadInputTest::searchText()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(Expect, expect);
    const auto &ui = m_fixture.ui();
    // An earlier tune command sets the list and the colouring term.
    ui.N2->trigger();
    const QList<int> listBefore = idsOf(window().listQuery());
    const QString termBefore = window().highlight.HighlightTerm;

    window().findChild<QRadioButton *>(field)->setChecked(true);
    ui.eso->setText(typed);
    QCOMPARE(ui.eso->text(), typed);
    try {
        ui.Button1->click();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    const bool refused
        = expect == Expect::EmptyWarning || (expect == Expect::ShortForText && field == QLatin1String("r2"));
    if (refused) {
        QCOMPARE(m_fixture.messages().warnings(),
                 QStringList{expect == Expect::EmptyWarning ? collection::kEmptySearchWarning
                                                            : collection::kShortTextSearchWarning});
        QCOMPARE(idsOf(window().listQuery()), listBefore);
        QCOMPARE(window().highlight.HighlightTerm, termBefore);
        return;
    }
    const QString term = trimmed(typed);
    // A traditional character (癬) is searched as typed and as simplified (癣).
    const QString simplified = collection::toSimplified(term);
    QList<int> expected = expectedIds(field, term);
    if (simplified != term) {
        expected += expectedIds(field, simplified);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    }
    QCOMPARE(m_fixture.messages().warnings(), QStringList());
    QCOMPARE(idsOf(window().listQuery()), expected);
    QCOMPARE(window().highlight.HighlightTerm, simplified);

    // Showing what was found colours the term where it occurs, as remembered.
    if (window().listQuery().rowCount() == 0)
        return;
    const int id = window().listQuery().idAt(0).toInt();
    try {
        clickRow(0);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    const QTextDocument &document = *ui.rc->document();
    QVERIFY(document.toPlainText().contains(poems()[std::size_t(id) - 1].author, Qt::CaseInsensitive));
    QList<int> red = rememberedPositions(document.toPlainText(), term);
    if (simplified != term) {
        red += rememberedPositions(document.toPlainText(), simplified);
        std::sort(red.begin(), red.end());
        red.erase(std::unique(red.begin(), red.end()), red.end());
    }
    QCOMPARE(redPositions(document), red);
}

void BadInputTest::clicksOnAnEmptyList()
{
    const auto &ui = m_fixture.ui();
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    clickRow(6);
    QVERIFY(!ui.rc->toPlainText().isEmpty());

    ui.r1->setChecked(true);
    ui.eso->setText(QStringLiteral("没有这样的标题"));
    ui.Button1->click();
    QCOMPARE(window().listQuery().rowCount(), 0);
    // The pane says nothing was found; no click on the empty list changes it.
    const QString shown = ui.rc->toPlainText();
    QVERIFY(shown.startsWith(QStringLiteral("未找到")));

    QWidget *viewport = ui.DBGridEh1->viewport();
    try {
        for (const QPoint at :
             {QPoint(5, 5), viewport->rect().center(), QPoint(viewport->width() - 2, viewport->height() - 2)}) {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        }
        ui.DBGridEh1->setFocus();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Return,
                                  Qt::Key_Space, Qt::Key_Tab})
            QTest::keyClick(ui.DBGridEh1, key);
        window().DBGridEh1CellClick(QModelIndex());
        window().DBGridEh1CellClick(window().listQuery().index(0, 1));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(ui.rc->toPlainText(), shown);
    QCOMPARE(m_fixture.messages().warnings(), QStringList());

    // Below the only row of a list of one there is nothing to click either:
    // the pane keeps that row's poem, which the list showed when it came.
    ui.eso->setText(QStringLiteral("长词"));
    ui.Button1->click();
    QCOMPARE(window().listQuery().rowCount(), 1);
    const QString ofTheList = ui.rc->toPlainText();
    QVERIFY2(ofTheList.contains(QStringLiteral("长词")), qPrintable(ofTheList));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 2));
    QCOMPARE(ui.rc->toPlainText(), ofTheList);
}

void BadInputTest::readingAnEmptyPaneOnlyStopsSpeech()
{
    const auto &ui = m_fixture.ui();
    window().FormActivate();
    QCOMPARE(ui.rc->toPlainText(), QString());
    // What reaches the speaker: stops and texts, whatever else is set up.
    const auto spoken = [this] {
        QStringList calls = m_fixture.speech().callsMade();
        calls.removeIf([](const QString &call) {
            return call != QLatin1String("purge") && !call.startsWith(QLatin1String("speak"));
        });
        return calls;
    };
    try {
        ui.StaticText1->clicked();
        QTRY_COMPARE(spoken(), QStringList{QStringLiteral("purge")});
        ui.N20->trigger();
        QTRY_COMPARE(spoken(), (QStringList{QStringLiteral("purge"), QStringLiteral("purge")}));
        ui.N21->trigger();
        QTRY_COMPARE(spoken(),
                     (QStringList{QStringLiteral("purge"), QStringLiteral("purge"), QStringLiteral("purge")}));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Nothing is spoken late either.
    QTest::qWait(200);
    QCOMPARE(spoken().size(), 3);
}

void BadInputTest::copyingAnEmptyPanePutsEmptyText()
{
    const auto &ui = m_fixture.ui();
    window().FormActivate();
    QCOMPARE(ui.rc->toPlainText(), QString());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The whole of an empty pane is an empty text; an empty selection is no
    // reason to throw away what was copied elsewhere.
    for (const auto &[copy, copied] : {std::pair{ui.N24, QString()}, std::pair{ui.N17, QStringLiteral("earlier")}}) {
        clipboard->setText(QStringLiteral("earlier"));
        try {
            copy->trigger();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(clipboard->text(), copied);
    }
}

void BadInputTest::instructionsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QByteArray before = gbk::encode(u"使用");
    const QByteArray after = gbk::encode(u"说明");
    const QString replaced = QStringLiteral("使用\uFFFD说明");
    QTest::newRow("0xFF, never a GBK byte") << before + "\xFF" + after << replaced;
    QTest::newRow("0x80 alone") << before + "\x80" + after << replaced;
    QTest::newRow("lead byte before a blank") << before + "\xC3 " + after << QStringLiteral("使用\uFFFD 说明");
    QTest::newRow("lead byte before a line break") << before + "\xC3\n" + after << QStringLiteral("使用\uFFFD\n说明");
    QTest::newRow("lead byte cut off at the end") << before + after + "\xD4" << QStringLiteral("使用说明\uFFFD");
    // Lead, digit, lead, then a blank where the last digit belongs: the bytes
    // after the first are read again, so the digit and the blank survive.
    QTest::newRow("broken four-byte sequence")
        << before + "\x81\x30\x81 " + after << QStringLiteral("使用\uFFFD0\uFFFD 说明");

    // About 20 MB of text, as a huge file would be.
    const QString line
        = QStringLiteral("　　昨夜雨疏风骤，浓睡不消残酒。试问卷帘人，却道海棠依旧。知否，知否？应是绿肥红瘦。\n");
    const QString huge = line.repeated(20 * 1024 * 1024 / int(gbk::byteLength(line)));
    QTest::newRow("20 MB") << gbk::encode(huge) << huge;
}

void BadInputTest::instructionsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFile file(instructions::kFileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const auto &ui = m_fixture.ui();
    QSignalSpy activations(&window(), &Tftangshi::activated);
    window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
    QTRY_COMPARE(activations.size(), 1);
    QString difference;
    QVERIFY2(sameText(ui.rc->toPlainText(), expected, &difference), qPrintable(difference));

    // The window goes on answering: a search, a poem, and activation again.
    ui.r3->setChecked(true);
    ui.eso->setText(QStringLiteral("李清照"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QCOMPARE(idsOf(window().listQuery()), QList<int>{7});
    clickRow(0);
    QVERIFY(ui.rc->toPlainText().contains(QStringLiteral("浓睡不消残酒")));
    QVERIFY(!ui.rc->toPlainText().contains(QChar::ReplacementCharacter));
    window().FormActivate();
    QCOMPARE(ui.rc->toPlainText().size(), expected.size());
}

VENNALI_TEST_MAIN(BadInputTest)
#include "tst_bad_input.moc"
