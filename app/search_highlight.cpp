#include "app/search_highlight.h"

QStringList SearchHighlight::termsFor(const QString &title, const QString &author) const
{
    QStringList terms;
    if (!HighlightTerm.isEmpty())
        terms.append(HighlightTerm);
    terms += moreTerms;
    if (reading)
        terms += reading->matchedTexts(readingInAuthor ? author : title);
    return terms;
}
