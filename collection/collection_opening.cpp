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

BackgroundOpening openCollectionInBackground(const QString &fileName, std::function<void()> afterwards)
{
    auto promise = std::make_shared<std::promise<OpenedCollection>>();
    BackgroundOpening opening;
    opening.result = promise->get_future();
    opening.thread
        = std::async(std::launch::async, [fileName, promise = std::move(promise), afterwards = std::move(afterwards)] {
              try {
                  promise->set_value(openCollection(fileName));
              } catch (...) {
                  promise->set_exception(std::current_exception());
              }
              if (afterwards)
                  afterwards();
          });
    return opening;
}

std::future<OpenedCollection> openCollectionWhenAsked(const QString &fileName)
{
    return std::async(std::launch::deferred, [fileName] { return openCollection(fileName); });
}

} // namespace collection
