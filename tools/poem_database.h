#pragma once
// Writing the poems, the poets' biographies and the anthology into a new
// SQLCipher database: every text as GBK bytes, all rows in one transaction.

#include "tools/anthology.h"
#include "tools/biographies.h"
#include "tools/corpus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace builder {

// A poem's readings in their stored form (collection::encodeReadings).
struct ReadingRow
{
    qint64 id = 0;
    QByteArray title;
    QByteArray zz;
    QByteArray nr;
};

// Creates table shi in fileName (a new or empty file) encrypted with key,
// inserts rows and indexes what the poem list reads (id, title, zz). Tables
// author and anthology hold the biographies and the anthology, each possibly
// empty. Table reading holds the readings; without any it is not written, and
// the file is as the collections before it. Throws BuildError with SQLite's message on any failure; the file's
// contents are then undefined.
void writePoemDatabase(const QString &fileName, QByteArrayView key, const std::vector<PoemRow> &rows,
                       const std::vector<AuthorRow> &authors, const std::vector<AnthologyRow> &anthology,
                       const std::vector<ReadingRow> &readings = {});

} // namespace builder
