#pragma once
// The tunes' patterns in the collection file: table tune_pattern, written by
// the builder beside shi (whose rows and indexes it leaves as they were), its
// text in GBK like every other table. A collection written before the table
// has none; the pattern is then not offered.

#include "collection/sqlite_connection.h"
#include "prosody/tune_pattern.h"

#include <vector>

namespace prosody {

// The statement that creates the table, for the builder and test fixtures.
inline constexpr const char *kTunePatternTable
    = "create table tune_pattern (tune text not null, shape text not null, length integer not null, "
      "pattern text not null, poems integer not null, length_poems integer not null, tune_poems integer not null, "
      "primary key (tune, shape))";
inline constexpr const char *kTunePatternInsert
    = "insert into tune_pattern (tune, shape, length, pattern, poems, length_poems, tune_poems) "
      "values (?, ?, ?, ?, ?, ?, ?)";

// Whether the collection holds any pattern.
bool hasTunePatterns(const collection::SqliteConnection &connection);

// The patterns of one tune, most poems first; none when the tune has none or
// the collection has no table. Rows whose pattern does not fit their shape
// are left out. Throws collection::DatabaseError when the file fails.
std::vector<TuneShapePattern> readTuneShapes(const collection::SqliteConnection &connection, const QString &tune);

} // namespace prosody
