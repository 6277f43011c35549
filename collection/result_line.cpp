#include "collection/result_line.h"

namespace collection {

QString resultLine(int count, const QString &term)
{
    if (count > 0 || term.isEmpty())
        return QStringLiteral("共 %1 首").arg(count);
    return QStringLiteral("未找到 %1").arg(term);
}

} // namespace collection
