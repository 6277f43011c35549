#pragma once
// Writing the poems, the poets' biographies and the anthology into a new
// SQLCipher database: every text as GBK bytes, all rows in one transaction.

#include "prosody/tune_pattern.h"
#include "tools/anthology.h"
#include "tools/biographies.h"
#include "tools/corpus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace builder {

// A poem's readings where they differ from its characters' own, in their
// stored form (collection::encodeReadingExceptions).
struct ReadingRow
{
    qint64 id = 0;
    QByteArray title;
    QByteArray zz;
    QByteArray nr;
};

// Tables reading_default (each character's own reading: the characters and
// collection::encodeReadings() of their readings, in the same order) and
// reading.
struct ReadingTables
{
    QString characters;
    QByteArray readings;
    std::vector<ReadingRow> rows;
};

// Creates table shi in fileName (a new or empty file) encrypted with key,
// inserts rows and indexes what the poem list reads (id, title, zz). Tables
// author and anthology hold the biographies and the anthology, each possibly
// empty; table tune_pattern the tunes' patterns. Tables reading_default and
// reading hold the readings; without any rows neither is written, and the
// file is as the collections before them. Throws BuildError with SQLite's
// message on any failure; the file's contents are then undefined.
void writePoemDatabase(const QString &fileName, QByteArrayView key, const std::vector<PoemRow> &rows,
                       const std::vector<AuthorRow> &authors, const std::vector<AnthologyRow> &anthology,
                       const std::vector<prosody::TuneShapePattern> &patterns, const ReadingTables &readings = {});

} // namespace builder
