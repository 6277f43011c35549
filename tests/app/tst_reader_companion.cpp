// What a reader reaches from a shown poem besides its text: the author's life
// and works, the classic anthology, a poem at random and the traditional
// script, over a small collection with the author and anthology tables of a
// new collection file, and over one without them.
#include "main_window_fixture.h"
#include "pane_colours.h"

#include "app/pdf_export_dialog.h"
#include "app/tangshi.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Ids follow the vector's order (1-based).
const std::vector<fixture::Poem> &poems()
{
    static const std::vector<fixture::Poem> all{
        {u"水调歌头·明月几时有"_s, u"苏轼"_s, u"明月几时有？\r\n把酒问青天。"_s, u"水调歌头"_s},
        {u"如梦令"_s, u"李清照"_s, u"昨夜雨疏风骤。"_s, u"如梦令"_s},
        {u"念奴娇·赤壁怀古"_s, u"苏轼"_s, u"大江东去，浪淘尽。"_s, u"念奴娇"_s},
        {u"声声慢"_s, u"李清照"_s, u"寻寻觅觅，冷冷清清。"_s, u"声声慢"_s},
        {u"青玉案·元夕"_s, u"辛弃疾"_s, u"东风夜放花千树。"_s, u"青玉案"_s},
        {u"浣溪沙"_s, u"晏殊"_s, u"一曲新词酒一杯。"_s, u"浣溪沙"_s},
    };
    return all;
}

// The tables a collection file built with biographies and the anthology has:
// 苏轼 with two paragraphs, 李清照 with one, the others none; the anthology
// in an order of its own.
const QStringList &companionTables()
{
    static const QStringList statements{
        u"create table author (zz text primary key, biography text)"_s,
        u"insert into author values ('苏轼', '苏轼，字子瞻，号东坡居士。'||char(10)||'一说眉州眉山人。')"_s,
        u"insert into author values ('李清照', '李清照，号易安居士。')"_s,
        u"create table anthology (position integer primary key, id integer not null, tags text)"_s,
        u"insert into anthology values (1, 3, '长江')"_s,
        u"insert into anthology values (2, 1, null)"_s,
        u"insert into anthology values (3, 5, null)"_s,
    };
    return statements;
}

QStringList visibleCaptions(const QMenu &menu)
{
    QStringList captions;
    for (QAction *item : menu.actions()) {
        if (item->isVisible())
            captions.append(item->isSeparator() ? u"-"_s : item->text());
    }
    return captions;
}

// The first line of a poem in the pane.
QString heading(const fixture::Poem &poem)
{
    return u"　　"_s + poem.title + u"　　【作者】："_s + poem.author;
}

// The list's ids in the order it shows them.
QList<int> idsInOrder(const collection::PoemListQuery &query)
{
    QList<int> ids;
    for (int row = 0; row < query.rowCount(); ++row)
        ids.append(query.idAt(row).toInt());
    return ids;
}

// Runs `handle` on the modal dialog of type T once it is open (a modal
// dialog's exec() does not return until it is closed).
template <typename T>
void whenOpen(std::function<void(T &)> handle)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            handle(*dialog);
        }
    });
    poll->start();
}

} // namespace

class ReaderCompanionTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void authorControlsNeedAShownPoem();
    void authorPageShowsLifeAndCount_data();
    void authorPageShowsLifeAndCount();
    void authorWorksAreListed();
    void anthologyIsFirstInTheTuneMenuAndKeepsItsOrder();
    void randomPoemChoosesARowAndShowsIt();
    void randomPoemFromAnEmptyListTakesAllPoems();
    void traditionalScriptInListAndPane();
    void searchingAndColouringWorkInTraditional();
    void exportPdfWritesOnlyWhereChosen();
    void printShowsThePaneInAPreview();
    void olderCollectionFileHasNoAnthologyAndQuietAuthorPages();
    void newControlsHaveTipsNamesAndKeys();

private:
    Tftangshi &window() { return m_fixture.window(); }
    const support::MainWindowControls &ui() const { return m_fixture.ui(); }
    QString pane() const { return ui().rc->toPlainText(); }
    QString shownRowId() { return m_fixture.window().listQuery().idAt(ui().DBGridEh1->currentIndex().row()); }
    void showActiveWindow();

    support::MainWindowFixture m_fixture{poems(), companionTables()};
};

void ReaderCompanionTest::init()
{
    m_fixture.openWindow();
}

void ReaderCompanionTest::cleanup()
{
    m_fixture.closeWindow();
}

void ReaderCompanionTest::showActiveWindow()
{
    window().show();
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void ReaderCompanionTest::authorControlsNeedAShownPoem()
{
    // The instructions are in the pane: there is no author to ask about.
    for (QWidget *control : std::initializer_list<QWidget *>{ui().AuthorLabel, ui().AuthorWorksLabel})
        QVERIFY(!control->isEnabled());
    const QString instructions = pane();
    window().AuthorPageClick();
    window().AuthorWorksClick();
    QCOMPARE(pane(), instructions);
    QCOMPARE(window().listQuery().rowCount(), int(poems().size()));

    m_fixture.showRow(1);
    for (QWidget *control : std::initializer_list<QWidget *>{ui().AuthorLabel, ui().AuthorWorksLabel})
        QVERIFY(control->isEnabled());
}

void ReaderCompanionTest::authorPageShowsLifeAndCount_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("two paragraphs") << 0
                                    << QStringList{u"　　苏轼"_s, u"共收词 2 首"_s, QString(),
                                                   u"　　苏轼，字子瞻，号东坡居士。"_s, u"　　一说眉州眉山人。"_s};
    QTest::newRow("one paragraph") << 1
                                   << QStringList{u"　　李清照"_s, u"共收词 2 首"_s, QString(),
                                                  u"　　李清照，号易安居士。"_s};
    QTest::newRow("no biography") << 4
                                  << QStringList{u"　　辛弃疾"_s, u"共收词 1 首"_s, QString(),
                                                 u"　　暂无辛弃疾的生平介绍。"_s};
}

void ReaderCompanionTest::authorPageShowsLifeAndCount()
{
    QFETCH(int, row);
    QFETCH(QStringList, lines);
    m_fixture.showRow(row);
    ui().AuthorLabel->clicked();
    QCOMPARE(pane().split(u'\n'), lines);
    // Never a box, also without a biography.
    QVERIFY(m_fixture.messages().warnings().isEmpty());
    QVERIFY(m_fixture.messages().errors().isEmpty());
    // The same command leads back to the poem, the list where it was, and
    // to the page again.
    window().AuthorPageClick();
    QVERIFY(pane().startsWith(heading(poems().at(std::size_t(row)))));
    QCOMPARE(ui().DBGridEh1->currentIndex().row(), row);
    window().AuthorPageClick();
    QCOMPARE(pane().split(u'\n'), lines);
}

void ReaderCompanionTest::authorWorksAreListed()
{
    m_fixture.showRow(3);
    ui().AuthorWorksLabel->clicked();
    QCOMPARE(idsInOrder(window().listQuery()), (QList<int>{2, 4}));
    // The poem being read stays chosen; the list's line counts them and
    // names whose they are.
    QCOMPARE(shownRowId(), u"4"_s);
    QVERIFY(pane().startsWith(heading(poems().at(3))));
    QCOMPARE(support::control<QLabel>(window(), "Label4")->text(), u"李清照 共 2 首"_s);

    // From the author's page too.
    window().Button3Click();
    m_fixture.showRow(0);
    window().AuthorPageClick();
    window().AuthorWorksClick();
    QCOMPARE(idsInOrder(window().listQuery()), (QList<int>{1, 3}));
}

void ReaderCompanionTest::anthologyIsFirstInTheTuneMenuAndKeepsItsOrder()
{
    const QStringList captions = visibleCaptions(*window().tuneMenu());
    QCOMPARE(captions.mid(0, 3), (QStringList{u"宋词三百首"_s, u"-"_s, u"菩萨蛮"_s}));

    window().tuneMenu()->actions().first()->trigger();
    QCOMPARE(idsInOrder(window().listQuery()), (QList<int>{3, 1, 5}));
    QCOMPARE(shownRowId(), u"3"_s);
    QVERIFY(pane().startsWith(heading(poems().at(2))));
    // Nothing is coloured: the anthology's name is no term in the poems.
    QCOMPARE(support::redTexts(*ui().rc->document()), QStringList());
}

void ReaderCompanionTest::randomPoemChoosesARowAndShowsIt()
{
    showActiveWindow();
    QSet<QString> chosen;
    // Six rows, forty draws: every draw shows the row it chose, and the draws
    // are not all the same row (that would happen once in 10^30 runs).
    for (int draw = 0; draw < 40; ++draw) {
        if (draw % 2)
            QTest::keyClick(&window(), Qt::Key_R, Qt::ControlModifier);
        else
            ui().RandomButton->click();
        const QString id = shownRowId();
        QVERIFY(!id.isEmpty());
        chosen.insert(id);
        const fixture::Poem &poem = poems().at(id.toInt() - 1);
        QVERIFY2(pane().startsWith(heading(poem)), qPrintable(pane()));
    }
    QVERIFY(chosen.size() > 1);

    // Within the current list only.
    m_fixture.showRow(0);
    window().AuthorWorksClick();
    for (int draw = 0; draw < 10; ++draw) {
        window().RandomPoemClick();
        QVERIFY(QSet<QString>({u"1"_s, u"3"_s}).contains(shownRowId()));
    }
}

void ReaderCompanionTest::randomPoemFromAnEmptyListTakesAllPoems()
{
    ui().r1->setChecked(true);
    ui().eso->setText(u"无此标题"_s);
    window().Button1Click();
    QCOMPARE(window().listQuery().rowCount(), 0);
    window().RandomPoemClick();
    QCOMPARE(window().listQuery().rowCount(), int(poems().size()));
    QVERIFY(!shownRowId().isEmpty());
    QCOMPARE(support::control<QLabel>(window(), "Label4")->text(), u"共 6 首"_s);
}

void ReaderCompanionTest::traditionalScriptInListAndPane()
{
    showActiveWindow();
    m_fixture.showRow(0);
    const QString simplifiedPane = pane();
    const collection::PoemListQuery &list = window().listQuery();
    const QString simplifiedTitle = list.data(list.index(0, 1)).toString();

    QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(window().traditional());
    QVERIFY(ui().TraditionalBox->isChecked());
    QVERIFY(ui().TraditionalAction->isChecked());
    QCOMPARE(list.data(list.index(0, 1)).toString(), u"水調歌頭·明月幾時有"_s);
    QCOMPARE(list.data(list.index(0, 2)).toString(), u"蘇軾"_s);
    QVERIFY2(pane().startsWith(u"　　水調歌頭·明月幾時有　　【作者】：蘇軾"_s), qPrintable(pane()));
    QCOMPARE(pane().size(), simplifiedPane.size());

    // It lasts: another poem, the author's page and a new list come in it too.
    m_fixture.showRow(1);
    QVERIFY(pane().contains(u"昨夜雨疏風驟"_s));
    window().AuthorPageClick();
    QVERIFY(pane().contains(u"號易安居士"_s));
    window().Button3Click();
    QCOMPARE(list.data(list.index(2, 1)).toString(), u"念奴嬌·赤壁懷古"_s);

    // The box switches back; what is shown is read again, not converted back.
    m_fixture.showRow(0);
    ui().TraditionalBox->click();
    QVERIFY(!window().traditional());
    QVERIFY(!ui().TraditionalAction->isChecked());
    QCOMPARE(pane(), simplifiedPane);
    QCOMPARE(list.data(list.index(0, 1)).toString(), simplifiedTitle);
}

void ReaderCompanionTest::searchingAndColouringWorkInTraditional()
{
    window().setTraditional(true);
    // Typed in either script, found the same; the red lands on the converted
    // characters.
    for (const QString &typed : {u"风骤"_s, u"風驟"_s}) {
        ui().r2->setChecked(true);
        ui().eso->setText(typed);
        window().Button1Click();
        QCOMPARE(idsInOrder(window().listQuery()), QList<int>{2});
        QCOMPARE(support::redTexts(*ui().rc->document()), QStringList{u"風驟"_s});
    }
    ui().r3->setChecked(true);
    ui().eso->setText(u"蘇軾"_s);
    window().Button1Click();
    QCOMPARE(idsInOrder(window().listQuery()), (QList<int>{1, 3}));
    QCOMPARE(support::redTexts(*ui().rc->document()), QStringList{u"蘇軾"_s});
    // And back in simplified, the same search colours the simplified text.
    window().setTraditional(false);
    QCOMPARE(support::redTexts(*ui().rc->document()), QStringList{u"苏轼"_s});
}

void ReaderCompanionTest::exportPdfWritesOnlyWhereChosen()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ui().r2->setChecked(true);
    ui().eso->setText(u"明月"_s);
    window().Button1Click();

    // The dialog suggests the title as the name; the reader picks a folder.
    const QString chosen = folder.filePath(u"词.pdf"_s);
    QString suggested;
    whenOpen<PdfExportDialog>([&](PdfExportDialog &dialog) {
        suggested = dialog.fileName();
        dialog.findChild<QLineEdit *>(u"FileEdit"_s)->setText(folder.filePath(u"词"_s));
        dialog.accept();
    });
    window().ExportPdfClick();
    QVERIFY2(suggested.endsWith(u"/水调歌头·明月几时有.pdf"_s), qPrintable(suggested));
    QFile pdf(chosen);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(m_fixture.messages().warnings().isEmpty());
    // The line under the list says where it went.
    QCOMPARE(support::control<QLabel>(window(), "Label4")->text(), PdfExportDialog::savedMessage(chosen));

    // Where it cannot be written: the dialog stays open with the reason and
    // the path to correct; no file, no box.
    QString problem;
    bool stayedOpen = false;
    whenOpen<PdfExportDialog>([&](PdfExportDialog &dialog) {
        dialog.findChild<QLineEdit *>(u"FileEdit"_s)->setText(u"/proc/词.pdf"_s);
        dialog.accept();
        stayedOpen = dialog.isVisible();
        problem = dialog.findChild<QLabel *>(u"ProblemLabel"_s)->text();
        dialog.reject();
    });
    window().ExportPdfClick();
    QVERIFY(stayedOpen);
    QVERIFY2(!problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_fixture.messages().warnings().isEmpty());
    QVERIFY(!QFileInfo::exists(u"/proc/词.pdf"_s));

    // Cancelled: nothing written, nothing said.
    whenOpen<PdfExportDialog>([](PdfExportDialog &dialog) { dialog.reject(); });
    window().ExportPdfClick();
    QVERIFY(m_fixture.messages().warnings().isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"词.pdf"_s});
}

void ReaderCompanionTest::printShowsThePaneInAPreview()
{
    m_fixture.showRow(0);
    int pages = 0;
    bool inToolbar = false;
    int repaints = 0;
    QString title;
    whenOpen<QPrintPreviewDialog>([&](QPrintPreviewDialog &preview) {
        auto *widget = preview.findChild<QPrintPreviewWidget *>();
        widget->updatePreview();
        pages = widget->pageCount();
        title = preview.printer()->docName();
        // The handout's choice is on the preview's toolbar and paints again.
        auto *black = preview.findChild<QAction *>(u"TermInBlackAction"_s);
        inToolbar = black && black->isCheckable() && preview.findChild<QToolBar *>()->actions().contains(black);
        if (black) {
            QSignalSpy repainted(&preview, &QPrintPreviewDialog::paintRequested);
            black->setChecked(true);
            repaints = int(repainted.size());
        }
        preview.reject();
    });
    window().PrintClick();
    QVERIFY(inToolbar);
    QCOMPARE(repaints, 1);
    QCOMPARE(pages, 1);
    QCOMPARE(title, u"水调歌头·明月几时有"_s);
}

void ReaderCompanionTest::olderCollectionFileHasNoAnthologyAndQuietAuthorPages()
{
    // A collection file made before biographies and the anthology were kept.
    support::MainWindowFixture older{poems()};
    older.openWindow();
    QVERIFY(!visibleCaptions(*older.window().tuneMenu()).contains(u"宋词三百首"_s));
    older.showRow(0);
    older.window().AuthorPageClick();
    QCOMPARE(older.ui().rc->toPlainText().split(u'\n'),
             (QStringList{u"　　苏轼"_s, u"共收词 2 首"_s, QString(), u"　　暂无苏轼的生平介绍。"_s}));
    QVERIFY(older.messages().warnings().isEmpty());
    QVERIFY(older.messages().errors().isEmpty());
    older.closeWindow();
    // The folder of this test's own collection is the working one again.
    QVERIFY(QDir::setCurrent(m_fixture.folder()));
}

void ReaderCompanionTest::newControlsHaveTipsNamesAndKeys()
{
    struct Expected
    {
        QWidget *control;
        QString name;
    };
    const Expected controls[] = {
        {ui().RandomButton, u"随机一首"_s},
        {ui().AuthorLabel, u"作者简介"_s},
        {ui().AuthorWorksLabel, u"全部作品"_s},
        {ui().TraditionalBox, u"繁體"_s},
    };
    for (const Expected &expected : controls) {
        QVERIFY2(!expected.control->toolTip().isEmpty(), qPrintable(expected.name));
        QVERIFY2(expected.control->focusPolicy() & Qt::TabFocus, qPrintable(expected.name));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(expected.control);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), expected.name);
        QVERIFY2(accessible->actionInterface() && !accessible->actionInterface()->actionNames().isEmpty(),
                 qPrintable(expected.name));
    }
    QCOMPARE(ui().RandomButton->parentWidget(), ui().GroupBox4);
    // The keys are shown where a reader looks for them: the menus' items.
    QCOMPARE(ui().RandomPoemAction->shortcut(), QKeySequence(u"Ctrl+R"_s));
    QCOMPARE(ui().AuthorPageAction->shortcut(), QKeySequence(u"Ctrl+I"_s));
    QCOMPARE(ui().AuthorWorksAction->shortcut(), QKeySequence(u"Ctrl+Shift+I"_s));
    QCOMPARE(ui().TraditionalAction->shortcut(), QKeySequence(u"Ctrl+T"_s));
    QVERIFY(!ui().eso->placeholderText().isEmpty());
}

VENNALI_TEST_MAIN(ReaderCompanionTest)
#include "tst_reader_companion.moc"
