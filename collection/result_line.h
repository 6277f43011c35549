#pragma once
// The line beside the result list that says what a list command found.

#include <QString>

namespace collection {

// "共 N 首" for a list with rows, "未找到 <term>" for a search that found
// nothing.
QString resultLine(int count, const QString &term);

} // namespace collection
