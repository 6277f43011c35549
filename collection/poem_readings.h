#pragma once
// The pinyin of every character of a poem, worked out once by the builder.
// Most characters read as they do alone, so the collection keeps each
// character's reading alone once (table reading_default) and, per poem, only
// the characters that read otherwise there (table reading: 2 of 100 in the
// whole collection, 朝 zhāo in 朝朝暮暮, 一 yí before a fourth tone). A
// collection written before the tables has neither, and the program then
// offers no pinyin.

#include "collection/sqlite_connection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Each character's reading alone, as table reading_default holds it.
using DefaultReadings = QHash<char32_t, QString>;

// The stored forms, shared with the builder.
//
// A list of readings: a byte for each run of up to four entries without a
// reading, one or two bytes for each syllable of readingSyllables() (the
// commonest take one), and for a reading the table lacks, its UTF-8.
QByteArray encodeReadings(const QStringList &readings);
// The readings again; none when the bytes are not such a list.
std::optional<QStringList> decodeReadings(QByteArrayView bytes);

// A field's readings where they differ from the characters' own: for each,
// the number of characters since the previous one (LEB128), then its reading
// as encodeReadings() writes one. readings has one entry per code point of
// text.
QByteArray encodeReadingExceptions(QStringView text, const QStringList &readings, const DefaultReadings &defaults);
// The field's readings again; none when the bytes are not such a list or point
// past the text.
std::optional<QStringList> applyReadingExceptions(QStringView text, QByteArrayView exceptions,
                                                  const DefaultReadings &defaults);

// The tone-marked syllables, commonest first.
const QStringList &readingSyllables();

} // namespace collection
