#include "collection/poem_list_query.h"

#include "base/gbk_text.h"
#include "collection/traditional_text.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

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
    m_traditionalBlocks.clear();
    showHeadings();
    m_order = orderFor(m_sortColumn, m_sortOrder);
    m_open = true;
    endResetModel();
}

std::vector<int> PoemListQuery::orderFor(int column, Qt::SortOrder order) const
{
    if (column < 0 || column >= m_rows.columnCount())
        return {};
    std::vector<int> rows(std::size_t(m_rows.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    const auto descending = [order](auto less) {
        return [less, order](int a, int b) { return order == Qt::AscendingOrder ? less(a, b) : less(b, a); };
    };
    if (column == 0) {
        // Ids as numbers; anything else after them, as text.
        std::vector<std::pair<bool, qint64>> numbers;
        numbers.reserve(rows.size());
        for (int row : rows) {
            bool isNumber = false;
            const qint64 number = m_rows.cell(row, 0).toLongLong(&isNumber);
            numbers.emplace_back(!isNumber, number);
        }
        std::stable_sort(rows.begin(), rows.end(), descending([&](int a, int b) {
                             if (numbers[std::size_t(a)] != numbers[std::size_t(b)])
                                 return numbers[std::size_t(a)] < numbers[std::size_t(b)];
                             return m_rows.cell(a, 0) < m_rows.cell(b, 0);
                         }));
        return rows;
    }
    // One key per row, made once: comparing keys is far cheaper than
    // collating the texts at every comparison.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (int row : rows)
        keys.push_back(collator.sortKey(gbk::decode(m_rows.cell(row, column))));
    std::stable_sort(rows.begin(), rows.end(),
                     descending([&](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; }));
    return rows;
}

void PoemListQuery::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column < 0 || (m_open && column >= columnCount()) ? -1 : column;
    m_sortOrder = order;
    if (!m_open)
        return;
    // The selection and current row follow their poems.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> stored;
    stored.reserve(std::size_t(before.size()));
    for (const QModelIndex &index : before)
        stored.push_back(storedRow(index.row()));
    m_order = orderFor(m_sortColumn, m_sortOrder);
    std::vector<int> shownAt(std::size_t(m_rows.rowCount()));
    for (int row = 0; row < m_rows.rowCount(); ++row)
        shownAt[std::size_t(storedRow(row))] = row;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(shownAt[std::size_t(stored[std::size_t(i)])], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PoemListQuery::close()
{
    beginResetModel();
    m_open = false;
    m_headings.clear();
    m_shownHeadings.clear();
    m_rows = {};
    m_traditionalBlocks.clear();
    m_order.clear();
    endResetModel();
}

void PoemListQuery::setTraditional(bool traditional)
{
    if (traditional == m_traditional)
        return;
    m_traditional = traditional;
    // The blocks already converted are kept: switching back and forth
    // converts nothing twice.
    showHeadings();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0 && columnCount() > 1)
        emit dataChanged(index(0, 1), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

void PoemListQuery::showHeadings()
{
    m_shownHeadings = m_traditional ? toTraditional(m_headings) : m_headings;
}

QString PoemListQuery::traditionalCell(int shownRow, int column) const
{
    const int row = storedRow(shownRow);
    const TraditionalBlock &block = traditionalBlock(row / kTraditionalBlockRows);
    const std::size_t cell
        = std::size_t(row % kTraditionalBlockRows) * std::size_t(columnCount() - 1) + std::size_t(column - 1);
    return block.text.sliced(block.starts[cell], block.starts[cell + 1] - block.starts[cell]);
}

const PoemListQuery::TraditionalBlock &PoemListQuery::traditionalBlock(int number) const
{
    if (m_traditionalBlocks.empty())
        m_traditionalBlocks.resize(std::size_t((rowCount() + kTraditionalBlockRows - 1) / kTraditionalBlockRows));
    TraditionalBlock &block = m_traditionalBlocks[std::size_t(number)];
    if (!block.starts.empty())
        return block;
    // The block's cells in one conversion: one call to OpenCC for a screen of
    // rows and more, instead of one for each cell.
    const int first = number * kTraditionalBlockRows;
    const int end = std::min(rowCount(), first + kTraditionalBlockRows);
    QStringList cells;
    cells.reserve(qsizetype(end - first) * (columnCount() - 1));
    for (int row = first; row < end; ++row) {
        for (int column = 1; column < columnCount(); ++column)
            cells.append(gbk::decode(m_rows.cell(row, column)));
    }
    const QStringList converted = toTraditional(cells);
    block.starts.reserve(std::size_t(converted.size()) + 1);
    block.starts.push_back(0);
    for (const QString &cell : converted) {
        block.text += cell;
        block.starts.push_back(quint32(block.text.size()));
    }
    return block;
}

QString PoemListQuery::idAt(int row) const
{
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return {};
    return gbk::decode(m_rows.cell(storedRow(row), 0));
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
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != StoredTextRole)
        return {};
    if (m_traditional && role != StoredTextRole && index.column() > 0)
        return traditionalCell(index.row(), index.column());
    return gbk::decode(m_rows.cell(storedRow(index.row()), index.column()));
}

QVariant PoemListQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A heading's first click sorts up; the next reverses.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_shownHeadings.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_shownHeadings[section];
}

Qt::ItemFlags PoemListQuery::flags(const QModelIndex &index) const
{
    // Read-only: selectable, never editable.
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

QModelIndexList PoemListQuery::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                     Qt::MatchFlags flags) const
{
    if (!m_traditional || role != Qt::DisplayRole || value.typeId() != QMetaType::QString)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const QString typed = value.toString();
    const QString simplified = toSimplified(typed);
    // The stored text with the typed text made simplified, then as typed, then
    // the shown text (the reader may type what the list shows), each adding
    // the rows the earlier ones did not find.
    QList<std::pair<int, QString>> attempts{{StoredTextRole, simplified}};
    if (simplified != typed)
        attempts.append({StoredTextRole, typed});
    attempts.append({Qt::DisplayRole, typed});
    QModelIndexList found;
    QSet<QModelIndex> seen;
    for (const auto &[matchRole, matchText] : std::as_const(attempts)) {
        for (const QModelIndex &index : QAbstractTableModel::match(start, matchRole, matchText, hits, flags)) {
            if (hits > 0 && found.size() >= hits)
                return found;
            if (!seen.contains(index)) {
                seen.insert(index);
                found.append(index);
            }
        }
    }
    return found;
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
