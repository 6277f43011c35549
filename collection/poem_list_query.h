#pragma once
// The list query and the model the result list shows. The whole result is read
// when the query opens (a few thousand short rows at most ~21,000), kept as GBK
// bytes in one buffer and decoded only for the rows the view asks for, so
// opening stays cheap and scrolling never touches the database. Shown in
// traditional characters, the rows are converted a block at a time as the view
// first asks for them, so switching scripts costs the rows on screen, not the
// whole list.

#include "collection/poem_statements.h"
#include "collection/sqlite_connection.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

namespace collection {

// The rows of a list statement as read: every cell's GBK bytes one after
// another in one buffer, instead of one allocation per cell. Plain data, so it
// may be read on one thread and shown on another.
class ListRows
{
public:
    // Runs the statement to its end. Throws DatabaseError.
    static ListRows read(const SqliteConnection &connection, const PoemStatement &statement);

    int columnCount() const { return int(m_headings.size()); }
    int rowCount() const;
    const QList<QByteArray> &headings() const { return m_headings; }
    // The cell's bytes; valid while the rows live.
    QByteArrayView cell(int row, int column) const;

private:
    QList<QByteArray> m_headings; // as the statement spells them (GBK)
    QByteArray m_bytes;
    // Where each cell starts in m_bytes, row-major, with the end of the last
    // cell after them.
    std::vector<quint32> m_starts{0};
};

class PoemListQuery : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Runs the statement and shows its rows. On a database error the query is
    // left closed (no columns, no rows) and the error is thrown on.
    void open(const SqliteConnection &connection, const PoemStatement &statement);
    // Shows rows the statement has already given.
    void open(const PoemStatement &statement, ListRows rows);
    void close();
    bool isOpen() const { return m_open; }
    const PoemStatement &statement() const { return m_statement; }

    // The first field (the id) of a row as text; empty outside the result.
    QString idAt(int row) const;

    // Shows the headings and every column but the first (the id: titles and
    // authors) in traditional characters, or as stored. The choice holds for
    // the lists opened after it too. Only what is shown changes: idAt, the
    // statement and StoredTextRole are as stored.
    void setTraditional(bool traditional);
    bool traditional() const { return m_traditional; }

    // A cell's text as stored, whichever script is shown.
    static constexpr int StoredTextRole = Qt::UserRole;

    // Rows by a column, as a heading click asks: titles and authors in the
    // collation of Chinese (pinyin order), ids as numbers; equal keys keep
    // the statement's order. Column -1 is the statement's own order. The
    // choice holds for the lists opened after it, until clearSorting().
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void clearSorting() { sort(-1); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // With traditional characters shown, a match on the shown text (typing
    // the start of a title) is made on the stored text with the typed text
    // made simplified, then as typed, then on the shown text: readers type
    // either script, and the collection holds a few traditional characters
    // itself.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    // The shown cells of a block of rows in traditional characters, row by
    // row, one after another in one string; empty `starts` until converted.
    struct TraditionalBlock
    {
        QString text;
        std::vector<quint32> starts; // where each cell starts, then the end
    };
    static constexpr int kTraditionalBlockRows = 64;

    // The row of m_rows shown at `row`.
    int storedRow(int row) const { return m_order.empty() ? row : m_order[std::size_t(row)]; }
    std::vector<int> orderFor(int column, Qt::SortOrder order) const;

    QString traditionalCell(int row, int column) const;
    const TraditionalBlock &traditionalBlock(int number) const;
    void showHeadings();

    bool m_open = false;
    bool m_traditional = false;
    PoemStatement m_statement;
    QList<QString> m_headings;      // as stored
    QList<QString> m_shownHeadings; // in the script shown
    ListRows m_rows;
    mutable std::vector<TraditionalBlock> m_traditionalBlocks; // by stored row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order; // empty: the statement's order
};

// The detail query: looks one poem up and keeps the last row it found.
class PoemDetailQuery
{
public:
    // True when a row was found; its fields are then readable by name.
    bool open(const SqliteConnection &connection, const PoemStatement &statement);
    QString field(QByteArrayView name) const;

private:
    QList<QByteArray> m_names;
    QList<QByteArray> m_values;
};

} // namespace collection
