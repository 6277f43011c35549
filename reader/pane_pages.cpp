#include "reader/pane_pages.h"

#include "reader/pdf_text_map.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <memory>

namespace reader {

namespace {

constexpr qreal kMarginMillimetres = 20;

} // namespace

QPageLayout poemPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
                       QPageLayout::Millimeter);
}

bool paintPages(const QTextDocument &document, QPagedPaintDevice &device)
{
    // Laid out for the page, not the pane, on a copy: the pane keeps its own
    // layout. Painted here rather than by QTextDocument::print, which numbers
    // the pages: a poem on paper carries nothing but itself.
    const std::unique_ptr<QTextDocument> pages(document.clone());
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    QAbstractTextDocumentLayout *layout = pages->documentLayout();
    // Fonts measured at the device's resolution, so points stay points.
    layout->setPaintDevice(&device);
    const QSizeF page = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    pages->setPageSize(page);
    const int pageCount = pages->pageCount();
    for (int index = 0; index < pageCount; ++index) {
        if (index > 0)
            device.newPage();
        const qreal top = index * page.height();
        painter.save();
        painter.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, top), page);
        layout->draw(&painter, context);
        painter.restore();
    }
    return true;
}

std::optional<QString> writePdf(const QTextDocument &document, const QString &fileName, const QString &title,
                                PagePainter paint)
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
        if (!paint(document, writer))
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
