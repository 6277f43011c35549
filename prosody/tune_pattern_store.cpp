#include "prosody/tune_pattern_store.h"

#include "base/gbk_text.h"

#include <algorithm>

namespace prosody {

namespace {

bool hasTable(const collection::SqliteConnection &connection)
{
    collection::SqliteStatement statement
        = connection.prepare("select 1 from sqlite_master where type = 'table' and name = 'tune_pattern'");
    return statement.step();
}

} // namespace

bool hasTunePatterns(const collection::SqliteConnection &connection)
{
    if (!hasTable(connection))
        return false;
    collection::SqliteStatement any = connection.prepare("select 1 from tune_pattern limit 1");
    return any.step();
}

std::vector<TuneShapePattern> readTuneShapes(const collection::SqliteConnection &connection, const QString &tune)
{
    std::vector<TuneShapePattern> shapes;
    if (tune.isEmpty() || !hasTable(connection))
        return shapes;
    collection::SqliteStatement statement
        = connection.prepare("select shape, pattern, poems, length_poems, tune_poems from tune_pattern "
                             "where tune = ? order by poems desc, shape");
    statement.bind(1, gbk::encode(tune));
    while (statement.step()) {
        TuneShapePattern shape;
        shape.tune = tune;
        shape.shape = PoemShape::fromKey(gbk::decode(statement.columnView(0)));
        shape.pattern = gbk::decode(statement.columnView(1));
        shape.poems = statement.columnBytes(2).toInt();
        shape.lengthPoems = statement.columnBytes(3).toInt();
        shape.tunePoems = statement.columnBytes(4).toInt();
        const bool fits = shape.shape.length() > 0 && shape.pattern.size() == shape.shape.length()
                          && std::all_of(shape.pattern.begin(), shape.pattern.end(), [](QChar c) {
                                 return c == kLevelMark || c == kObliqueMark || c == kEitherMark;
                             });
        if (fits)
            shapes.push_back(std::move(shape));
    }
    return shapes;
}

} // namespace prosody
