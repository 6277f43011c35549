#include "reader/pane_pages.h"

#include "reader/pdf_text_map.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace reader {

namespace {

constexpr qreal kMarginMillimetres = 20;
// Room kept at the foot of every page's paint area for the footer.
constexpr qreal kFooterMillimetres = 8;
constexpr qreal kFooterPointSize = 8;
// Lighter than any ink: the footer never reads as part of the poem.
const QColor kFooterColour(140, 140, 140);
// The pane's colour for a searched term (term_highlighter.cpp).
const QColor kTermColour(255, 0, 0);

qreal pointSizeOf(const QTextCharFormat &format, const QTextDocument &document)
{
    const qreal size = format.font().pointSizeF();
    return size > 0 ? size : document.defaultFont().pointSizeF();
}

void blackenTerm(QTextDocument &document)
{
    // The ranges first: changing a format merges and splits the fragments
    // being walked.
    std::vector<std::pair<int, int>> red;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().foreground().color() == kTermColour)
                red.emplace_back(fragment.position(), fragment.length());
        }
    }
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    for (const auto &[position, length] : red) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(black);
    }
}

} // namespace

qreal readingScale(const QTextDocument &document, qreal readingPointSize)
{
    std::map<qreal, qsizetype> characters; // point size: how many
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                characters[pointSizeOf(fragment.charFormat(), document)] += fragment.text().trimmed().size();
        }
    }
    qreal common = document.defaultFont().pointSizeF();
    qsizetype most = 0;
    for (const auto &[size, count] : characters) {
        if (count > most) {
            most = count;
            common = size;
        }
    }
    return common > 0 ? readingPointSize / common : 1.0;
}

QPageLayout poemPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                       QPageLayout::Millimeter);
}

bool paintPages(const QTextDocument &document, QPagedPaintDevice &device, const PageOptions &options)
{
    // Laid out for the page, not the pane, on a copy: the pane keeps its own
    // layout. Painted here rather than by QTextDocument::print, whose page
    // numbers and layout are not a handout's.
    const std::unique_ptr<QTextDocument> pages(document.clone());
    if (options.termInBlack)
        blackenTerm(*pages);
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    QAbstractTextDocumentLayout *layout = pages->documentLayout();
    // Fonts measured at the device's resolution, so points stay points.
    layout->setPaintDevice(&device);
    const qreal dpi = device.logicalDpiY();
    const QSizeF paintArea = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    const qreal footerHeight = options.footer.isEmpty() ? 0 : kFooterMillimetres / 25.4 * dpi;

    // Scaled to the reading size; a scale at which the widest line would not
    // fit across the page is reduced until it does.
    qreal scale = readingScale(*pages, options.readingPointSize);
    pages->setTextWidth(-1);
    const qreal natural = pages->idealWidth();
    if (natural * scale > paintArea.width())
        scale = paintArea.width() / natural;
    const QSizeF page(paintArea.width() / scale, (paintArea.height() - footerHeight) / scale);
    // The block as wide as its widest line, so it can be centred as a whole
    // while its lines keep their own alignment.
    pages->setPageSize(page);
    const qreal blockWidth = std::min(page.width(), std::ceil(pages->idealWidth()) + 1);
    pages->setPageSize(QSizeF(blockWidth, page.height()));
    const int pageCount = pages->pageCount();
    const qreal left = (page.width() - blockWidth) / 2;
    const qreal down = pageCount == 1 ? std::max<qreal>(0, (page.height() - pages->size().height()) / 2) : 0;

    QFont footerFont = document.defaultFont();
    footerFont.setPointSizeF(kFooterPointSize);
    for (int index = 0; index < pageCount; ++index) {
        if (index > 0)
            device.newPage();
        const qreal top = index * page.height();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(left, down - top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, top), QSizeF(blockWidth, page.height()));
        layout->draw(&painter, context);
        painter.restore();

        if (!options.footer.isEmpty()) {
            painter.save();
            painter.setFont(QFont(footerFont, &device));
            painter.setPen(kFooterColour);
            const QString footer = pageCount > 1
                                       ? QStringLiteral("%1　%2 / %3").arg(options.footer).arg(index + 1).arg(pageCount)
                                       : options.footer;
            painter.drawText(QRectF(0, paintArea.height() - footerHeight, paintArea.width(), footerHeight),
                             Qt::AlignHCenter | Qt::AlignBottom, footer);
            painter.restore();
        }
    }
    return true;
}

std::optional<QString> writePdf(const QTextDocument &document, const QString &fileName, const QString &title,
                                const PageOptions &options, PagePainter paint)
{
    QSaveFile file(fileName);
    // Unbuffered: a write that fails (a full disk) fails at once and is seen
    // by commit(); a buffered one could fail in the last flush unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vennali"));
        writer.setPageLayout(poemPageLayout());
        // Without a painter the writer leaves an empty buffer, which saved
        // would be a file no reader opens; the save file's temporary is
        // removed when it goes out of scope uncommitted.
        if (!paint(document, writer, options))
            return QStringLiteral("无法绘制页面");
    }
    const QByteArray bytes = withIdeographsInTextMaps(pdf.buffer());
    // On failure the half-written file is removed and an earlier file of
    // that name kept.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QString pdfFileFor(const QString &title, const QString &folder)
{
    QString name = title.trimmed();
    for (QChar &c : name) {
        // A slash would name a folder, a control character is no part of a
        // name anyone types; both become an underscore.
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // Hidden files start with a dot; an empty title still needs a name.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Vennali");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

} // namespace reader
