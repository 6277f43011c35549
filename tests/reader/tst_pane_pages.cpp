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
#include <QPainter>
#include <QPdfWriter>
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

// A PDF of five objects: two streams holding `map`, one with its /Length in
// its dictionary and one with it in an object of its own, and an object
// after them; with its cross-reference table.
QByteArray pdfWithMaps(const QByteArray &map)
{
    const QList<QByteArray> objects = {
        "<< /Type /Catalog >>",
        "<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream",
        "<< /Length 4 0 R >>\nstream\n" + map + "\nendstream",
        QByteArray::number(map.size()),
        "(after the maps)",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray table = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        table += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype tableAt = pdf.size();
    return pdf + table + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(tableAt) + "\n%%EOF\n";
}

// Where the offsets of `pdf` (its table's, startxref's) and its streams'
// lengths disagree with its bytes, as a reader would find them.
QStringList misplacedOffsets(const QByteArray &pdf)
{
    QStringList faults;
    const qsizetype keyword = pdf.lastIndexOf("startxref");
    const qsizetype table = pdf.mid(keyword + 10).split('\n').first().toLongLong();
    if (!pdf.mid(table).startsWith("xref\n"))
        return {u"startxref"_s};
    const QList<QByteArray> lines = pdf.mid(table).split('\n');
    const int count = lines[1].split(' ').last().toInt();
    for (int object = 1; object < count; ++object) {
        const qsizetype offset = lines[2 + object].left(10).toLongLong();
        if (!pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj"))
            faults << u"object %1 not at %2"_s.arg(object).arg(offset);
    }
    for (qsizetype at = pdf.indexOf("/Length "); at >= 0; at = pdf.indexOf("/Length ", at + 1)) {
        const QList<QByteArray> words = pdf.mid(at + 8, 16).split(' ');
        qint64 length = words[0].toLongLong();
        if (words.size() > 2 && words[2].startsWith('R')) {
            const QByteArray header = "\n" + words[0] + " 0 obj\n";
            length = pdf.mid(pdf.indexOf(header) + header.size()).split('\n').first().toLongLong();
        }
        const qsizetype start = pdf.indexOf("stream\n", at) + 7;
        const qsizetype end = pdf.indexOf("\nendstream", start);
        if (end - start != length)
            faults << u"stream at %1: /Length %2 for %3 bytes"_s.arg(start).arg(length).arg(end - start);
    }
    return faults;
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
    void rangesWrittenOutMoveTheObjectsBehindThem();
    void painterThatCannotStartLeavesNothing();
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
    // A range given by its first target stands for characters one after
    // another: ⽔ ⽕ are 水 火, which are not, so each gets its own.
    QTest::newRow("range with one target: each code its own ideograph, the sources stay")
        << QByteArray("beginbfrange\n<2F54> <2F55> <2F54>\nendbfrange")
        << QByteArray("beginbfrange\n<2F54> <2F55> [<6C34> <706B>]\nendbfrange");
    QTest::newRow("range with one target reaching a radical only at its second code")
        << QByteArray("beginbfrange\n<0010> <0011> <2EFF>\nendbfrange")
        << QByteArray("beginbfrange\n<0010> <0011> [<2EFF> <4E00>]\nendbfrange");
    QTest::newRow("range with one target running past the last radical")
        << QByteArray("beginbfrange\n<0010> <0011> <2FD5>\nendbfrange")
        << QByteArray("beginbfrange\n<0010> <0011> [<9FA0> <2FD6>]\nendbfrange");
    QTest::newRow("range of one code with one target") << QByteArray("beginbfrange\n<0010> <0010> <2F55>\nendbfrange")
                                                       << QByteArray("beginbfrange\n<0010> <0010> <706B>\nendbfrange");
    QTest::newRow("range with one target and no radical stays")
        << QByteArray("beginbfrange\n<0010> <0014> <6C34>\nendbfrange")
        << QByteArray("beginbfrange\n<0010> <0014> <6C34>\nendbfrange");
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

void PanePagesTest::rangesWrittenOutMoveTheObjectsBehindThem()
{
    // Ten codes: the map grows by 65 bytes, and its length gains a digit.
    const QByteArray range = "1 beginbfrange\n<0001> <000A> <2F54>\nendbfrange";
    const QByteArray writtenOut = "1 beginbfrange\n<0001> <000A> [<6C34> <706B> <722A> <7236> <723B> <723F> <7247> "
                                  "<7259> <725B> <72AC>]\nendbfrange";
    const QByteArray pdf = pdfWithMaps(range);
    QCOMPARE(misplacedOffsets(pdf), QStringList());
    const QByteArray corrected = reader::withIdeographsInTextMaps(pdf);
    QCOMPARE(misplacedOffsets(corrected), QStringList());
    QCOMPARE(corrected, pdfWithMaps(writtenOut));
}

void PanePagesTest::painterThatCannotStartLeavesNothing()
{
    // A device that already has its painter takes no other.
    QPdfWriter busy(m_dir.filePath(u"busy.pdf"_s));
    {
        QPainter first(&busy);
        QVERIFY(first.isActive());
        QVERIFY(!reader::paintPages(*m_pane.document(), busy));
    }
    // Nor does a writer whose file cannot be made.
    QPdfWriter nowhere(m_dir.filePath(u"none/明月.pdf"_s));
    QVERIFY(!reader::paintPages(*m_pane.document(), nowhere));
    QFile::remove(m_dir.filePath(u"busy.pdf"_s));

    // The save fails with its reason; an earlier file of the name stays.
    const QString file = m_dir.filePath(u"明月.pdf"_s);
    {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const auto paintWhileBusy
        = [](const QTextDocument &document, QPagedPaintDevice &device, const reader::PageOptions &options) {
              QPainter first(&device);
              return reader::paintPages(document, device, options);
          };
    const std::optional<QString> reason = reader::writePdf(*m_pane.document(), file, {}, {}, paintWhileBusy);
    QVERIFY(reason && !reason->isEmpty());
    QCOMPARE(filesIn(m_dir.path()), QStringList{u"明月.pdf"_s});
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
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
