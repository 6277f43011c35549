#pragma once
// The pinyin of every character of a poem, worked out once by the builder.
// Most characters read as they do alone, so the collection keeps each
// character's reading alone once (table reading_default) and, per poem, only
// the characters that read otherwise there (table reading: 2 of 100 in the
// whole collection, 朝 zhāo in 朝朝暮暮, 一 yí before a fourth tone). A
// collection written before the tables has neither, and the program then
// offers no pinyin.

#include "collection/reading_codes.h"
#include "collection/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace collection {

// One entry per code point of the field's text exactly as table shi stores it
// (decoded from GBK, before any other replacement): the tone-marked reading
// ("míng", "lǜ", "zi"), or empty for a character without one (punctuation,
// spaces, line breaks, Latin).
struct PoemReadings
{
    QStringList title;
    QStringList author;
    QStringList body;

    bool operator==(const PoemReadings &) const = default;
};

// Whether the collection holds readings (tables reading and reading_default,
// neither empty).
bool hasPoemReadings(const SqliteConnection &connection);

// The readings of poem `id` (the list's id column): one lookup by id, beside
// the characters' own readings, read once per connection. None when the
// collection has no readings, or none for this id. Throws DatabaseError when
// the collection cannot be read or the row is damaged.
std::optional<PoemReadings> readPoemReadings(const SqliteConnection &connection, const QString &id);

} // namespace collection
