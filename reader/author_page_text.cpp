#include "reader/author_page_text.h"

#include "base/gbk_text.h"

namespace reader {

QString composeAuthorPageText(const collection::AuthorPage &page)
{
    const QString indent = QStringLiteral("\u3000\u3000");
    const QString lineEnd = QStringLiteral("\r\n");
    QString composed = indent + page.author + lineEnd + QStringLiteral("共收词 %1 首").arg(page.poemCount) + lineEnd;
    if (page.paragraphs.isEmpty()) {
        composed += lineEnd + indent + QStringLiteral("暂无%1的生平介绍。").arg(page.author);
    } else {
        for (const QString &paragraph : page.paragraphs)
            composed += lineEnd + indent + paragraph;
    }
    return text::trimControls(composed);
}

} // namespace reader
