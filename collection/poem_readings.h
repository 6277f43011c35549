#pragma once
// The pinyin of every character of a poem, worked out once by the builder and
// kept in table reading: one row per poem, its title, author and body each as
// a string of syllable codes (see encodeReadings). A collection written before
// the table has none, and the program then offers no pinyin.

#include "collection/sqlite_connection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace collection {

// One entry per code point of the field's text exactly as table shi stores it
// (decoded from GBK): the tone-marked reading ("míng", "lǜ", "zi"), or empty
// for a character without one (punctuation, spaces, line breaks, Latin).
struct PoemReadings
{
    QStringList title;
    QStringList author;
    QStringList body;

    bool operator==(const PoemReadings &) const = default;
};

// Whether the collection holds readings (table reading, not empty).
bool hasPoemReadings(const SqliteConnection &connection);

// The readings of poem `id` (the list's id column): one indexed lookup. None
// when the collection has no readings, or none for this id. Throws
// DatabaseError when the collection cannot be read or the row is damaged.
std::optional<PoemReadings> readPoemReadings(const SqliteConnection &connection, const QString &id);

// The stored form of one field: a byte for each run of up to four characters
// without a reading, one or two bytes for each syllable of readingSyllables()
// (the commonest take one), and for a reading the table lacks, its UTF-8.
QByteArray encodeReadings(const QStringList &readings);
// The readings again; none when the bytes are not such a string.
std::optional<QStringList> decodeReadings(QByteArrayView bytes);

// The tone-marked syllables, commonest first.
const QStringList &readingSyllables();

} // namespace collection
