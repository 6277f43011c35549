#pragma once
// What the list's last command asked to be coloured in every poem shown: set
// together by each command, cleared together.

#include "collection/pinyin_match.h"

#include <QString>
#include <QStringList>

#include <optional>

struct SearchHighlight
{
    // The searched text or the tune; empty for none.
    QString HighlightTerm;
    // Coloured as well: the search text as typed, when its conversion to
    // simplified characters changed it.
    QStringList moreTerms;
    // A search by sound: the characters of the title (or the author) its
    // letters match are coloured too.
    std::optional<collection::PinyinQuery> reading;
    bool readingInAuthor = false;

    void clear() { *this = SearchHighlight(); }
    // Every term to colour in a poem of this title and author.
    QStringList termsFor(const QString &title, const QString &author) const;
};
