#include "collection/poem_statements.h"

#include "base/gbk_text.h"
#include "collection/loose_text.h"

namespace collection {

namespace {

PoemStatement make(const QString &sql, std::vector<BoundValue> params = {})
{
    return PoemStatement{gbk::encode(sql), std::move(params)};
}

BoundValue containsPattern(const QString &term)
{
    return gbk::encode(QLatin1Char('%') + term + QLatin1Char('%'));
}

// Titles and texts are searched as remembered, without punctuation and
// spaces on either side (loose_like); authors' names have none to forget. A
// term of punctuation alone is looked for as typed.
bool isLoose(SearchField field, const QString &term)
{
    return field != SearchField::Author && !withoutIgnorable(term, true).isEmpty();
}

BoundValue looseContainsPattern(const QString &term)
{
    return containsPattern(withoutIgnorable(term, true));
}

} // namespace

PoemStatement initialListStatement()
{
    return make(QStringLiteral("select id,title as 作品,zz as 作者 from shi"));
}

PoemStatement allPoemsStatement()
{
    return make(QStringLiteral("SELECT  id,title as 作品,zz as 作者  FROM shi"));
}

PoemStatement searchStatement(SearchField field, const QString &term)
{
    const bool loose = isLoose(field, term);
    switch (field) {
    case SearchField::Title:
        if (loose)
            return make(QStringLiteral("select id,title as 作品,zz as 作者 from shi where loose_like(?, title)"),
                        {looseContainsPattern(term)});
        return make(QStringLiteral("select id,title as 作品,zz as 作者 from shi where title like ?"),
                    {containsPattern(term)});
    case SearchField::Author:
        return make(QStringLiteral("select id,title as 作品,zz as 作者 from shi where zz like ?"),
                    {containsPattern(term)});
    case SearchField::Text:
        break;
    }
    if (loose)
        return make(QStringLiteral("SELECT  id,title as 作品,zz as 作者  FROM shi where loose_like(?, nr)"),
                    {looseContainsPattern(term)});
    return make(QStringLiteral("SELECT  id,title as 作品,zz as 作者  FROM shi where nr like ?"),
                {containsPattern(term)});
}

PoemStatement searchAnyStatement(SearchField field, const QStringList &terms, const QByteArray &normalizedPinyin)
{
    Q_ASSERT(!terms.isEmpty());
    const bool bySound = !normalizedPinyin.isEmpty() && field != SearchField::Text;
    const char *column = field == SearchField::Title ? "title" : field == SearchField::Author ? "zz" : "nr";
    if (terms.size() == 1 && bySound) {
        // Typed letters: the rows that hold them or sound like them, each row
        // read by one call.
        return make(QStringLiteral("select id,title as 作品,zz as 作者 from shi where reading_like(%1, ?, ?)")
                        .arg(QLatin1String(column)),
                    {normalizedPinyin, containsPattern(terms.front())});
    }
    PoemStatement statement = searchStatement(field, terms.front());
    if (terms.size() == 1)
        return statement;
    for (qsizetype i = 1; i < terms.size(); ++i) {
        if (isLoose(field, terms.at(i))) {
            statement.sql += " or loose_like(?, " + QByteArray(column) + ")";
            statement.params.push_back(looseContainsPattern(terms.at(i)));
        } else {
            statement.sql += " or " + QByteArray(column) + " like ?";
            statement.params.push_back(containsPattern(terms.at(i)));
        }
    }
    if (bySound) {
        statement.sql += " or reading_like(" + QByteArray(column) + ", ?)";
        statement.params.push_back(normalizedPinyin);
    }
    return statement;
}

PoemStatement tuneStatement(const QString &tune)
{
    return make(QStringLiteral("SELECT  id,title as 作品,zz as 作者  FROM shi where sort=?"), {gbk::encode(tune)});
}

PoemStatement poemByIdStatement(const QString &id)
{
    // The id comes from the list as text; bind it as a number when it is one so
    // the integer key is used, otherwise as text (which then matches nothing).
    bool isNumber = false;
    const qint64 number = id.toLongLong(&isNumber);
    if (isNumber)
        return make(QStringLiteral("select * from shi where id=?"), {number});
    return make(QStringLiteral("select * from shi where id=?"), {gbk::encode(id)});
}

} // namespace collection
