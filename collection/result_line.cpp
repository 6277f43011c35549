#include "collection/result_line.h"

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

} // namespace collection
