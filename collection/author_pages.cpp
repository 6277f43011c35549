#include "collection/author_pages.h"

#include "base/gbk_text.h"

#include <optional>

namespace collection {

namespace {

bool hasTable(const SqliteConnection &connection, QByteArrayView table)
{
    SqliteStatement statement = connection.prepare("select 1 from sqlite_master where type = 'table' and name = ?");
    statement.bind(1, table.toByteArray());
    return statement.step();
}

} // namespace

AuthorPage readAuthorPage(const SqliteConnection &connection, const QString &author)
{
    AuthorPage page;
    page.author = author;

    // One statement for the count and the biography: a page is read as often
    // as a poem is shown, and each statement costs about as much as the poem's
    // own lookup. Where the statement cannot be prepared because the
    // collection predates table author, the poems are counted alone.
    std::optional<SqliteStatement> statement;
    try {
        statement.emplace(
            connection.prepare("select count(*), (select biography from author where zz = ?1) from shi where zz = ?1"));
    } catch (const DatabaseError &) {
        if (hasTable(connection, "author"))
            throw;
        statement.emplace(connection.prepare("select count(*), null from shi where zz = ?1"));
    }
    statement->bind(1, gbk::encode(author));
    if (!statement->step())
        return page;
    page.poemCount = statement->columnBytes(0).toInt();
    for (const QString &line : gbk::decode(statement->columnView(1)).split(u'\n')) {
        const QString paragraph = line.trimmed();
        if (!paragraph.isEmpty())
            page.paragraphs.append(paragraph);
    }
    return page;
}

PoemStatement authorWorksStatement(const QString &author)
{
    // '=' compares the stored GBK bytes: exactly this name, not the poets
    // whose names contain it, as the author search finds.
    return {gbk::encode(QStringLiteral("select id,title as 作品,zz as 作者 from shi where zz=? order by id")),
            {gbk::encode(author)}};
}

PoemStatement anthologyStatement()
{
    return {gbk::encode(QStringLiteral(
                "select id,title as 作品,zz as 作者 from anthology join shi using (id) order by position")),
            {}};
}

QString anthologyStatusText(int count)
{
    return QStringLiteral("宋词三百首 本库收录 %1 首").arg(count);
}

bool hasAnthology(const SqliteConnection &connection)
{
    if (!hasTable(connection, "anthology"))
        return false;
    SqliteStatement any = connection.prepare("select 1 from anthology limit 1");
    return any.step();
}

} // namespace collection
