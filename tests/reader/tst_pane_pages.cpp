// The reading pane printed to a PDF file, read back with poppler's tools as
// any other reader of the file would: its text, where its red is, and what
// is left on disk when the file cannot be written.
#include "reader/pane_pages.h"
#include "reader/pdf_text_map.h"
#include "reader/term_highlighter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPoem = u"水调歌头·明月几时有\n苏轼\n\n明月几时有？把酒问青天。\n不知天上宫阙，今夕是何年。"_s;

// poppler's command-line tools; the set-up installs them (poppler-utils).
QString popplerTool(const char *name)
{
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (tool.isEmpty())
        qFatal("%s not found: scripts/install-deps.sh installs poppler-utils", name);
    return tool;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The rows of `image` that hold pixels passing `test`: first and last.
std::pair<int, int> rowsWith(const QImage &image, bool (*test)(QRgb))
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixel(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// The page count pdfinfo reports.
int pageCount(const QString &info)
{
    const QRegularExpressionMatch pages
        = QRegularExpression(u"^Pages:\\s+(\\d+)$"_s, QRegularExpression::MultilineOption).match(info);
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// Files in `folder`, hidden ones too (a half-written file would be one).
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class PanePagesTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void pdfHoldsThePoemsTextAndFonts();
    void redLandsWhereTheTermIs();
    void longPoemGoesOnNextPage();
    void handoutLayout();
    void termInBlackOnRequest();
    void readingScale_data();
    void readingScale();
    void unwritableFolderLeavesNothing();
    void fullDiskLeavesNoPartialFile();
    void radicalsHaveTheirIdeographs();
    void textMapsAreCorrectedInPlace_data();
    void textMapsAreCorrectedInPlace();
    void fileNamesFromTitles_data();
    void fileNamesFromTitles();

private:
    QTemporaryDir m_dir;
    QTextEdit m_pane;
};

void PanePagesTest::init()
{
    QVERIFY(m_dir.isValid());
    for (const QString &file : filesIn(m_dir.path()))
        QFile::remove(m_dir.filePath(file));
    m_pane.setFont(QFont(u"宋体"_s, 12));
    m_pane.setPlainText(kPoem);
}

void PanePagesTest::pdfHoldsThePoemsTextAndFonts()
{
    const QString file = m_dir.filePath(u"明月几时有.pdf"_s);
    QCOMPARE(reader::writePdf(*m_pane.document(), file, u"水调歌头·明月几时有"_s), std::nullopt);
    QCOMPARE(filesIn(m_dir.path()), QStringList{u"明月几时有.pdf"_s});

    // The text as characters, not as drawn shapes, in the pane's order.
    const QString text = QString::fromUtf8(run(popplerTool("pdftotext"), {u"-layout"_s, file, u"-"_s}));
    for (const QString &line : kPoem.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(text.contains(line), qPrintable(text));
    QVERIFY(text.indexOf(u"苏轼"_s) < text.indexOf(u"把酒问青天"_s));

    // Every font the text uses travels in the file, so it shows the same
    // on a machine without CJK fonts.
    const QString fonts = QString::fromUtf8(run(popplerTool("pdffonts"), {file}));
    const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!rows.isEmpty(), qPrintable(fonts));
    for (const QString &row : rows) {
        // Columns: name, type, encoding, emb, sub, uni, object, id.
        const QStringList columns = row.split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == u"yes"_s, qPrintable(fonts));
    }

    const QString info = QString::fromUtf8(run(popplerTool("pdfinfo"), {file}));
    QVERIFY2(info.contains(u"水调歌头·明月几时有"_s), qPrintable(info));
    QCOMPARE(pageCount(info), 1);
}

void PanePagesTest::redLandsWhereTheTermIs()
{
    const QString file = m_dir.filePath(u"red.pdf"_s);
    const QString pages = m_dir.filePath(u"page"_s);
    // Without a term: ink, no red.
    QCOMPARE(reader::writePdf(*m_pane.document(), file, {}), std::nullopt);
    run(popplerTool("pdftoppm"), {u"-r"_s, u"60"_s, u"-png"_s, u"-singlefile"_s, file, pages});
    QImage plain(pages + u".png"_s);
    QVERIFY(!plain.isNull());
    QCOMPARE(rowsWith(plain, isRed).first, -1);

    // 明月 in red, as the pane colours a searched term: in the title's line
    // and in the fourth line, nowhere else.
    reader::replaceAndColour(m_pane, u"明月"_s, u"明月"_s);
    QCOMPARE(reader::writePdf(*m_pane.document(), file, {}), std::nullopt);
    run(popplerTool("pdftoppm"), {u"-r"_s, u"60"_s, u"-png"_s, u"-singlefile"_s, file, pages});
    const QImage coloured(pages + u".png"_s);
    const auto [inkTop, inkBottom] = rowsWith(plain, isInk);
    const auto [redTop, redBottom] = rowsWith(coloured, isRed);
    QVERIFY(redTop >= 0);
    // Five lines of text (one empty) from inkTop to inkBottom.
    const double line = (inkBottom - inkTop) / 5.0;
    QVERIFY2(qAbs(redTop - inkTop) < line / 2, qPrintable(u"red from %1, ink from %2"_s.arg(redTop).arg(inkTop)));
    QVERIFY2(redBottom < inkTop + 4.5 * line && redBottom > inkTop + 3 * line,
             qPrintable(u"red to %1, ink %2..%3"_s.arg(redBottom).arg(inkTop).arg(inkBottom)));
    // Nothing red in the lines between.
    for (int y = int(inkTop + 1.2 * line); y < int(inkTop + 2.8 * line); ++y) {
        for (int x = 0; x < coloured.width(); ++x)
            QVERIFY2(!isRed(coloured.pixel(x, y)), qPrintable(u"red at %1,%2"_s.arg(x).arg(y)));
    }
}

void PanePagesTest::longPoemGoesOnNextPage()
{
    QStringList lines{u"长诗"_s, u"某"_s, QString()};
    for (int i = 0; i < 120; ++i)
        lines << u"第%1行，山高水长。"_s.arg(i + 1);
    m_pane.setPlainText(lines.join(u'\n'));
    const QString file = m_dir.filePath(u"long.pdf"_s);
    QCOMPARE(reader::writePdf(*m_pane.document(), file, {}), std::nullopt);
    const QString info = QString::fromUtf8(run(popplerTool("pdfinfo"), {file}));
    QVERIFY2(pageCount(info) > 1, qPrintable(info));
    const QString text = QString::fromUtf8(run(popplerTool("pdftotext"), {file, u"-"_s}));
    QVERIFY(text.contains(u"第1行"_s) && text.contains(u"第120行"_s));
}

// A handout: the text at the reading size, its block centred across and down
// the page, a grey footer naming the collection, which pdftotext reads.
void PanePagesTest::handoutLayout()
{
    const QString file = m_dir.filePath(u"handout.pdf"_s);
    const QString pages = m_dir.filePath(u"handout"_s);
    QCOMPARE(reader::writePdf(*m_pane.document(), file, {}), std::nullopt);
    const QString text = QString::fromUtf8(run(popplerTool("pdftotext"), {file, u"-"_s}));
    QVERIFY2(text.contains(reader::kPageFooter), qPrintable(text));

    // 72 dpi: a point is a pixel. A4 is 595 x 842.
    run(popplerTool("pdftoppm"), {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, file, pages});
    const QImage page(pages + u".png"_s);
    QVERIFY(!page.isNull());
    int left = page.width(), right = -1;
    const auto [top, bottom] = rowsWith(page, isInk);
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (isInk(page.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(top >= 0 && right > left);
    // Centred: the ink's middle within a few points of the page's, across
    // and (the footer's room aside) down.
    QVERIFY2(qAbs((left + right) / 2.0 - page.width() / 2.0) < 12,
             qPrintable(u"ink %1..%2 of %3"_s.arg(left).arg(right).arg(page.width())));
    QVERIFY2(qAbs((top + bottom) / 2.0 - page.height() / 2.0) < 40,
             qPrintable(u"ink rows %1..%2 of %3"_s.arg(top).arg(bottom).arg(page.height())));
    // The reading size: five lines of 16 pt text with their leading take
    // more than 5 x 16 points and far less than the 12 pt pane would at
    // twice the size.
    QVERIFY2(bottom - top > 80 && bottom - top < 160, qPrintable(u"%1 rows of ink"_s.arg(bottom - top)));
    // The footer is there, below the poem, and lighter than any ink.
    bool footerSeen = false;
    for (int y = bottom + 1; y < page.height() && !footerSeen; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            if (qGray(pixel) < 230) {
                QVERIFY(!isInk(pixel));
                footerSeen = true;
                break;
            }
        }
    }
    QVERIFY(footerSeen);
}

void PanePagesTest::termInBlackOnRequest()
{
    reader::replaceAndColour(m_pane, u"明月"_s, u"明月"_s);
    const QString file = m_dir.filePath(u"black.pdf"_s);
    const QString pages = m_dir.filePath(u"black"_s);
    reader::PageOptions options;
    options.termInBlack = true;
    QCOMPARE(reader::writePdf(*m_pane.document(), file, {}, options), std::nullopt);
    run(popplerTool("pdftoppm"), {u"-r"_s, u"60"_s, u"-png"_s, u"-singlefile"_s, file, pages});
    const QImage page(pages + u".png"_s);
    QCOMPARE(rowsWith(page, isRed).first, -1);
    QVERIFY(rowsWith(page, isInk).first >= 0);
    // The pane keeps its red.
    QTextCursor cursor(m_pane.document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
}

void PanePagesTest::readingScale_data()
{
    QTest::addColumn<int>("paneSize");
    QTest::addColumn<double>("scale");
    QTest::newRow("the pane's 12 pt") << 12 << 16.0 / 12;
    QTest::newRow("zoomed in") << 32 << 0.5;
    QTest::newRow("already the reading size") << 16 << 1.0;
}

void PanePagesTest::readingScale()
{
    QFETCH(int, paneSize);
    QFETCH(double, scale);
    m_pane.setFont(QFont(u"宋体"_s, paneSize));
    m_pane.setPlainText(kPoem);
    // A title of another size does not count: most characters decide.
    QTextCursor title(m_pane.document());
    title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat large;
    large.setFontPointSize(paneSize * 2);
    title.mergeCharFormat(large);
    QCOMPARE(reader::readingScale(*m_pane.document(), 16), scale);
}

void PanePagesTest::unwritableFolderLeavesNothing()
{
    // Read-only for root too: a file system that holds no files of ours, and
    // a folder that does not exist.
    for (const QString &file : {u"/proc/明月.pdf"_s, m_dir.filePath(u"none/明月.pdf"_s)}) {
        const std::optional<QString> reason = reader::writePdf(*m_pane.document(), file, {});
        QVERIFY2(reason && !reason->isEmpty(), qPrintable(file));
        QVERIFY(!QFileInfo::exists(file));
    }
    QCOMPARE(filesIn(m_dir.path()), QStringList());
}

void PanePagesTest::fullDiskLeavesNoPartialFile()
{
    // An earlier file of the name stays as it was.
    const QString file = m_dir.filePath(u"明月.pdf"_s);
    {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // A disk that takes 1 KiB of the file and no more: writes beyond the limit
    // fail with EFBIG (the signal that would end the process is ignored).
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<QString> reason = reader::writePdf(*m_pane.document(), file, {});
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &previous), 0);
    std::signal(SIGXFSZ, previousSignal);

    QVERIFY(reason && !reason->isEmpty());
    QCOMPARE(filesIn(m_dir.path()), QStringList{u"明月.pdf"_s});
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

void PanePagesTest::radicalsHaveTheirIdeographs()
{
    const std::pair<char16_t, char16_t> cases[] = {
        {0x2F54, 0x6C34},              // ⽔ 水
        {0x2F49, 0x6708},              // ⽉ 月
        {0x2F00, 0x4E00},              // ⼀ 一, the first Kangxi radical
        {0x2FD5, 0x9FA0},              // ⿕ 龠, the last
        {0x2ED3, 0x957F},              // ⻓ 长, a simplified form
        {0x2E8C, 0x5C0F},              // a range of the data file: both ⺌ and ⺍ are 小
        {0x2E8D, 0x5C0F}, {0x6C34, 0}, // an ideograph is none
        {0x2E9A, 0},                   // unassigned between radicals
        {u'A', 0},
    };
    for (const auto &[radical, ideograph] : cases)
        QCOMPARE(int(reader::unifiedIdeographFor(radical)), int(ideograph));
}

void PanePagesTest::textMapsAreCorrectedInPlace_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QByteArray>("corrected");
    QTest::newRow("range as array, as Qt writes it")
        << QByteArray("beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<2F54> <8C03> <2ED3> <2f49> ]\nendbfrange")
        << QByteArray("beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<6C34> <8C03> <957F> <6708> ]\nendbfrange");
    QTest::newRow("range with one target: the sources stay")
        << QByteArray("beginbfrange\n<2F54> <2F55> <2F54>\nendbfrange")
        << QByteArray("beginbfrange\n<2F54> <2F55> <6C34>\nendbfrange");
    QTest::newRow("single characters") << QByteArray("2 beginbfchar\n<0007> <2F8F>\n<2F08> <2F08>\nendbfchar")
                                       << QByteArray("2 beginbfchar\n<0007> <884C>\n<2F08> <4EBA>\nendbfchar");
    QTest::newRow("other widths and text outside the maps stay")
        << QByteArray("<2F54> beginbfchar\n<0001> <D840DC00>\n<0002> <2F5>\nendbfchar <2F54>")
        << QByteArray("<2F54> beginbfchar\n<0001> <D840DC00>\n<0002> <2F5>\nendbfchar <2F54>");
    QTest::newRow("a map cut short is left as it is")
        << QByteArray("beginbfrange\n<0001> <0001> [<2F54>]") << QByteArray("beginbfrange\n<0001> <0001> [<2F54>]");
}

void PanePagesTest::textMapsAreCorrectedInPlace()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QByteArray, corrected);
    QCOMPARE(reader::withIdeographsInTextMaps(pdf), corrected);
}

void PanePagesTest::fileNamesFromTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::newRow("title") << u"水调歌头·明月几时有"_s << u"/docs/水调歌头·明月几时有.pdf"_s;
    QTest::newRow("slashes") << u"a/b\\c"_s << u"/docs/a_b_c.pdf"_s;
    QTest::newRow("control") << u"a\tb"_s << u"/docs/a_b.pdf"_s;
    QTest::newRow("hidden") << u"..x"_s << u"/docs/x.pdf"_s;
    QTest::newRow("blank") << u"  "_s << u"/docs/Vennali.pdf"_s;
}

void PanePagesTest::fileNamesFromTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, file);
    QCOMPARE(reader::pdfFileFor(title, u"/docs"_s), file);
}

QTEST_MAIN(PanePagesTest)
#include "tst_pane_pages.moc"
