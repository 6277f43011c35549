#pragma once
// The line beside the result list that says what a list command found.

#include <QString>

namespace collection {

// "共 N 首" for a list with rows, "未找到 <term>" for a search that found
// nothing. A text search typed in Latin letters that found nothing says that
// pinyin finds titles and authors: poem bodies are searched as written.
QString resultLine(int count, const QString &term, bool textSearch = false);

// What the reading pane says when a search found nothing: the line above, whole,
// and what to try instead.
QString noMatchText(const QString &term, bool textSearch = false);

// Whether `text` is Latin letters (with or without tone marks), with blanks
// or apostrophes between syllables at most: how pinyin is typed.
bool looksLikePinyin(const QString &text);

inline const QString kPinyinFindsTitlesAndAuthors = QStringLiteral("拼音只能查标题和作者，查内容请输入汉字");

} // namespace collection
