#pragma once
// Opening the collection takes longer than building the windows: deriving the
// key is tens of milliseconds of hashing, and the opening list is read right
// after. So it starts on a thread of its own before anything else, and the
// main window takes the result once it is built.

#include "collection/poem_list_query.h"
#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"

#include <QString>

#include <future>
#include <memory>

namespace collection {

// The open connection and the rows of the list the main window opens with.
struct OpenedCollection
{
    std::unique_ptr<SqliteConnection> connection;
    PoemStatement listStatement;
    ListRows listRows;
};

// Opens fileName and reads the opening list. Throws DatabaseError.
OpenedCollection openCollection(const QString &fileName);

// The same on a thread of its own, started now: get() waits for it and throws
// its failure. The future's destructor waits for the thread.
std::future<OpenedCollection> openCollectionInBackground(const QString &fileName);

// The same when get() is called, on the caller's thread.
std::future<OpenedCollection> openCollectionWhenAsked(const QString &fileName);

} // namespace collection
