#include "collection/collection_opening.h"

#include "collection/collection_file.h"

namespace collection {

OpenedCollection openCollection(const QString &fileName)
{
    OpenedCollection opened;
    opened.connection = std::make_unique<SqliteConnection>(fileName, kCollectionKey);
    opened.listStatement = initialListStatement();
    opened.listRows = ListRows::read(*opened.connection, opened.listStatement);
    return opened;
}

std::future<OpenedCollection> openCollectionInBackground(const QString &fileName)
{
    return std::async(std::launch::async, [fileName] { return openCollection(fileName); });
}

std::future<OpenedCollection> openCollectionWhenAsked(const QString &fileName)
{
    return std::async(std::launch::deferred, [fileName] { return openCollection(fileName); });
}

} // namespace collection
