#include "collection/poem_list_query.h"

#include "base/gbk_text.h"

#include <limits>

namespace collection {

ListRows ListRows::read(const SqliteConnection &connection, const PoemStatement &statement)
{
    SqliteStatement query = connection.prepare(statement.sql);
    query.bindAll(statement.params);
    ListRows rows;
    const int columns = query.columnCount();
    for (int c = 0; c < columns; ++c)
        rows.m_headings.append(query.columnName(c));
    while (query.step()) {
        for (int c = 0; c < columns; ++c) {
            rows.m_bytes.append(query.columnView(c));
            // The offsets are 32-bit: a result of 4 GiB is beyond any list.
            if (rows.m_bytes.size() > std::numeric_limits<quint32>::max())
                throw DatabaseError("cannot read the list: the result is too large");
            rows.m_starts.push_back(quint32(rows.m_bytes.size()));
        }
    }
    return rows;
}

int ListRows::rowCount() const
{
    if (columnCount() == 0 || m_starts.empty())
        return 0;
    return int((m_starts.size() - 1) / std::size_t(columnCount()));
}

QByteArrayView ListRows::cell(int row, int column) const
{
    const std::size_t index = std::size_t(row) * std::size_t(columnCount()) + std::size_t(column);
    return QByteArrayView(m_bytes).sliced(m_starts[index], m_starts[index + 1] - m_starts[index]);
}

void PoemListQuery::open(const SqliteConnection &connection, const PoemStatement &statement)
{
    ListRows rows;
    try {
        rows = ListRows::read(connection, statement);
    } catch (...) {
        close();
        m_statement = statement;
        throw;
    }
    open(statement, std::move(rows));
}

void PoemListQuery::open(const PoemStatement &statement, ListRows rows)
{
    beginResetModel();
    m_statement = statement;
    m_headings.clear();
    for (const QByteArray &heading : rows.headings())
        m_headings.append(gbk::decode(heading));
    m_rows = std::move(rows);
    m_open = true;
    endResetModel();
}

void PoemListQuery::close()
{
    beginResetModel();
    m_open = false;
    m_headings.clear();
    m_rows = {};
    endResetModel();
}

QString PoemListQuery::idAt(int row) const
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return {};
    return gbk::decode(m_rows.cell(row, 0));
}

int PoemListQuery::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int PoemListQuery::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant PoemListQuery::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return gbk::decode(m_rows.cell(index.row(), index.column()));
}

QVariant PoemListQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headings.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_headings[section];
}

Qt::ItemFlags PoemListQuery::flags(const QModelIndex &index) const
{
    // Read-only: selectable, never editable.
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

bool PoemDetailQuery::open(const SqliteConnection &connection, const PoemStatement &statement)
{
    SqliteStatement query = connection.prepare(statement.sql);
    query.bindAll(statement.params);
    if (!query.step())
        return false;
    QList<QByteArray> names;
    QList<QByteArray> values;
    for (int c = 0; c < query.columnCount(); ++c) {
        names.append(query.columnName(c));
        values.append(query.columnBytes(c));
    }
    m_names = std::move(names);
    m_values = std::move(values);
    return true;
}

QString PoemDetailQuery::field(QByteArrayView name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (QByteArrayView(m_names[i]).compare(name, Qt::CaseInsensitive) == 0)
            return gbk::decode(m_values[i]);
    }
    throw DatabaseError(QStringLiteral("no field named %1 in table shi")
                            .arg(QString::fromLatin1(name.data(), name.size()))
                            .toStdString());
}

} // namespace collection
