#pragma once
// GridRowReader: the rows of a GridStatement read in blocks on demand. Only blocks of rows
// around what is asked for are held (a few hundred rows, whatever the size of the result), so
// a list of a million rows opens in the time of its first screen and scrolls in flat memory.
//
// How rows are read, for a statement with a unique key column:
// - the first block with the ORDER BY line and a LIMIT, the last block with the order reversed;
// - a block next to one already read by keyset: the rows after (or before) that block's edge
//   row, compared on the sort column and the key ("BusiDate < ? OR (BusiDate = ? AND ID < ?)")
//   — when the order is served by an index this costs as much as the block itself;
// - any other block, or every block when the order needs a sort of the whole result, from a
//   snapshot of the keys in order (a temporary table of row number and key, made once per
//   order on the first such read).
// A statement without a unique key (a UNION of several tables) is read into a snapshot of whole
// rows at once; its aggregate then runs over that snapshot (rowSnapshot()).
//
// The connection must be able to write temporary tables (not a query-only one).

#include "Database.h"
#include "GridQuery.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVector>
#include <list>

namespace tavenor::store {

// One row of a list's result, read by field name (any result column, shown or not). A view:
// it holds neither the values nor the names.
class GridRow {
public:
    GridRow() = default;
    // `fieldIndex`: lower-case field name → position in `values`.
    GridRow(const QVector<QVariant>& values, const QHash<QString, int>& fieldIndex)
        : values_(&values), fieldIndex_(&fieldIndex) {}
    bool isValid() const { return values_ != nullptr; }
    QVariant value(const QString& field) const;

private:
    const QVector<QVariant>* values_ = nullptr;
    const QHash<QString, int>* fieldIndex_ = nullptr;
};

// Lower-case field name → position, for the result columns `fields` in order.
QHash<QString, int> gridFieldIndex(const QStringList& fields);

class GridRowReader {
public:
    GridRowReader() = default;
    ~GridRowReader();
    GridRowReader(const GridRowReader&) = delete;
    GridRowReader& operator=(const GridRowReader&) = delete;

    // A new statement: the rows held so far go; a statement without a key is read into its
    // snapshot now. Throws DbError.
    void open(const QSqlDatabase& db, const GridStatement& statement);
    // The temporary table holding every row of a statement without a key; empty otherwise.
    QString rowSnapshot() const { return rowSnapshot_ ? snapshot_ : QString(); }
    // After the aggregate: how many rows there are; reads the first block. Throws DbError.
    void start(qint64 rows);
    // A new order for the same rows (the count stays). Throws DbError.
    void setSort(const SortOrder& sort);
    // No statement, no rows held, no snapshot.
    void close();

    // The values of a row in the order of fields(); null past the end or when its block
    // cannot be read (the file went away).
    const QVector<QVariant>* row(int row);
    const QStringList& fields() const { return fields_; }
    const QHash<QString, int>& fieldIndex() const { return fieldIndex_; }

    int heldRows() const;
    bool hasSnapshot() const { return !snapshot_.isEmpty(); }

private:
    using Row = QVector<QVariant>;
    struct Block {
        int index = 0;
        QVector<Row> rows;
    };

    const Block& block(int index);
    QVector<Row> readBlock(int index);
    QVector<Row> readRows(const QString& sql, const QVariantList& binds);
    QVector<Row> readKeyset(int index, const Block& neighbour, bool forward);
    QVector<Row> readFromSnapshot(int index);
    void readFirstBlock();
    void makeKeySnapshot();
    void makeRowSnapshot();
    void dropSnapshot();
    bool orderUsesIndex() const;
    int fieldAt(const QString& field) const { return fieldIndex_.value(field.toLower(), -1); }

    QSqlDatabase db_;
    GridStatement statement_;
    qint64 rows_ = 0;
    bool open_ = false;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    bool keysetUsable_ = false; // the order is served by an index
    bool rowSnapshot_ = false;  // rows come from a snapshot of whole rows
    QString snapshot_;          // temporary table of the snapshot, empty when none
    std::list<Block> cache_;    // most recently used first
};

} // namespace tavenor::store
