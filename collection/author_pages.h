#pragma once
// A poet's page and the two lists that go with the poets and the anthology.
// The biographies and the anthology live in tables of their own (author,
// anthology); a collection written before them has neither, and every poet's
// page then reads without a biography.

#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"

#include <QString>
#include <QStringList>

namespace collection {

struct AuthorPage
{
    QString author;
    // The biography's paragraphs; empty when the collection has none for the
    // poet.
    QStringList paragraphs;
    // The poems whose author is exactly this name.
    int poemCount = 0;

    bool operator==(const AuthorPage &) const = default;
};

// Throws DatabaseError only when the collection cannot be read; a collection
// without table author is not such a case.
AuthorPage readAuthorPage(const SqliteConnection &connection, const QString &author);

// The poems of exactly this author, by id, with the columns of every list.
PoemStatement authorWorksStatement(const QString &author);

// The anthology's poems in its own order, with the columns of every list.
// Only for a collection that hasAnthology().
PoemStatement anthologyStatement();

// The status line under the anthology's list: the book has about three
// hundred poems (310 in the edition its order follows), of which the
// collection holds count; saying so explains a list of fewer than 300.
QString anthologyStatusText(int count);

// Whether the collection holds the anthology (table anthology, not empty).
bool hasAnthology(const SqliteConnection &connection);

} // namespace collection
