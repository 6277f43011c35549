#pragma once
// The reading pane on paper and in a PDF file: the poem as shown, its colours
// kept, on A4 pages with the margins a printed poem wants.

#include <QPageLayout>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QTextDocument;

namespace reader {

// A4 upright with 20 mm margins: where a printer starts before the reader
// chooses otherwise, and what a PDF gets.
QPageLayout poemPageLayout();

// Lays `document` out on the pages of `device` (a printer or a PDF writer),
// in the device's page layout, and paints them. The document itself is left
// as it is. False when no painter could start on the device (nothing was
// painted).
bool paintPages(const QTextDocument &document, QPagedPaintDevice &device);

// How writePdf paints the pages; paintPages unless a test hands in another.
using PagePainter = bool (*)(const QTextDocument &document, QPagedPaintDevice &device);

// Writes `document` to `fileName` as a PDF with its fonts embedded. The file
// appears whole or not at all: it is written beside its final name and
// renamed when complete. Returns the reason when it could not be written,
// also when the pages could not be painted.
std::optional<QString> writePdf(const QTextDocument &document, const QString &fileName, const QString &title,
                                PagePainter paint = paintPages);

// A file name for the PDF of a poem titled `title`, in `folder`: the title
// with the characters no file name may hold replaced, and ".pdf".
QString pdfFileFor(const QString &title, const QString &folder);

} // namespace reader
