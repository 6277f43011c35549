#pragma once
// What the SQL functions of ours (LIKE over GBK, reading_like) share.

#include <QByteArrayView>

#include <sqlite3.h>

namespace collection {

// A function argument's bytes as stored. sqlite3_value_text promises a
// terminating NUL, which for a value still pointing into a page can cost a
// copy per row; the blob accessor never copies. Text comes unconverted in a
// UTF-8 database such as ours (whose "UTF-8" is really GBK), and numbers are
// turned into their text form as with the text accessor.
inline QByteArrayView sqliteValueBytes(sqlite3_value *value)
{
    const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
    if (!data)
        return {};
    return QByteArrayView(data, sqlite3_value_bytes(value));
}

} // namespace collection
