#include "collection/result_line.h"

#include <QStringList>

namespace collection {

bool looksLikePinyin(const QString &text)
{
    bool letter = false;
    for (const QChar c : text) {
        // Tone marks and ü are Latin letters too.
        if (c.isLetter() && c.script() == QChar::Script_Latin)
            letter = true;
        else if (c != u' ' && c != u'\'')
            return false;
    }
    return letter;
}

QString resultLine(int count, const QString &term, bool textSearch)
{
    if (count > 0 || term.isEmpty())
        return QStringLiteral("共 %1 首").arg(count);
    if (textSearch && looksLikePinyin(term))
        return QStringLiteral("未找到 %1：%2").arg(term, kPinyinFindsTitlesAndAuthors);
    return QStringLiteral("未找到 %1").arg(term);
}

QString noMatchText(const QString &term, bool textSearch)
{
    QStringList lines{resultLine(0, term, textSearch), QString(), QStringLiteral("可以试试：")};
    if (textSearch && looksLikePinyin(term))
        lines << QStringLiteral("　　改选“标题”或“作者”再用拼音查找，或输入汉字查内容；");
    lines << QStringLiteral("　　换一个字词，或只输入记得最清楚的几个字（标点和空格可以不输）；")
          << QStringLiteral("　　改选“标题”“作者”或“内容”；") << QStringLiteral("　　按“刷新全部”列出全部作品。");
    return lines.join(u'\n');
}

} // namespace collection
