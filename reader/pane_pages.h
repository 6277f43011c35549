#pragma once
// The reading pane on paper and in a PDF file, as a handout: the poem as
// shown, its colours kept (or the searched term in black, when asked), at a
// reading size and centred on A4 pages, with a quiet footer naming the
// collection.

#include <QPageLayout>
#include <QString>
#include <QtGlobal>

#include <optional>

class QPagedPaintDevice;
class QTextDocument;

namespace reader {

// A4 upright with 20 mm margins: where a printer starts before the reader
// chooses otherwise, and what a PDF gets.
QPageLayout poemPageLayout();

// What every page's foot says.
inline const QString kPageFooter = QStringLiteral("宋词 · Vennali");

struct PageOptions
{
    // The searched term, red in the pane, printed black like the rest.
    bool termInBlack = false;
    // The size the body text is printed at, whatever the pane's zoom: the
    // document is scaled so that its most common text size becomes this.
    qreal readingPointSize = 16;
    // Small and grey at the foot of every page, with the page number when
    // there are several; empty for none.
    QString footer = kPageFooter;
};

// Lays `document` out on the pages of `device` (a printer or a PDF writer),
// in the device's page layout, and paints them: scaled to the reading size,
// its widest line's block centred across the page, a poem of one page
// centred down it too, the footer under it. The document itself is left as
// it is. False when no painter could start on the device (nothing was
// painted).
bool paintPages(const QTextDocument &document, QPagedPaintDevice &device, const PageOptions &options = {});

// The factor paintPages() scales the document by: the reading size over the
// size most of its characters have.
qreal readingScale(const QTextDocument &document, qreal readingPointSize);

// How writePdf paints the pages; paintPages unless a test hands in another.
using PagePainter = bool (*)(const QTextDocument &document, QPagedPaintDevice &device, const PageOptions &options);

// Writes `document` to `fileName` as a PDF with its fonts embedded. The file
// appears whole or not at all: it is written beside its final name and
// renamed when complete. Returns the reason when it could not be written,
// also when the pages could not be painted.
std::optional<QString> writePdf(const QTextDocument &document, const QString &fileName, const QString &title,
                                const PageOptions &options = {}, PagePainter paint = paintPages);

// A file name for the PDF of a poem titled `title`, in `folder`: the title
// with the characters no file name may hold replaced, and ".pdf".
QString pdfFileFor(const QString &title, const QString &folder);

} // namespace reader
