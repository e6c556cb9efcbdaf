#pragma once
// GridModel: the rows of a GridStatement for a table view, read on demand. Only blocks of rows
// around what is shown are held (a few hundred rows, whatever the size of the result), so a
// list of a million rows opens in the time of its first screen and scrolls in flat memory.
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
// rows at once; its aggregates are then taken from the snapshot.
//
// With every statement one aggregate runs over the same rows: the row count, the footer sums of
// the columns and the totals by groups (GridTotalsRule), never by adding up fetched rows.
// Money columns are summed exactly as counts of ten-thousandths.
//
// The connection must be able to write temporary tables (not a query-only one).
// The database errors of a statement propagate as DbError from setStatement()/setSort(); a
// block that fails to read later (the file went away) shows empty cells.

#include "Database.h"
#include "GridQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QVector>
#include <functional>
#include <list>

namespace tavenor::store {

// The totals a list shows beside its footer: sums of money columns by groups of columns.
struct GridTotalsRule {
    QStringList groupBy;   // result columns, e.g. {"FinaItemType", "CurType"}
    QStringList moneySums; // result columns summed exactly, e.g. {"OccurBal"}
};

struct GridTotalsGroup {
    QVariantList keys;      // values of the groupBy columns
    qint64 rows = 0;        // rows of the group
    QList<qint64> units;    // per moneySums column, in ten-thousandths
};

// The totals of a statement by groups, straight from the database (for readers without a
// model, e.g. the command line). The same aggregate the model runs.
QList<GridTotalsGroup> readTotalsGroups(const QSqlDatabase& db, const GridStatement& statement,
                                        const GridTotalsRule& rule);

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Role of the raw stored value of a cell (DisplayRole gives the formatted text).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    void setDatabase(const QSqlDatabase& db) { db_ = db; }
    const QSqlDatabase& database() const { return db_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    // The model column of a field; -1 when none.
    int columnOf(const QString& field) const;
    void setColumnVisible(int column, bool visible);

    void setTotalsRule(const GridTotalsRule& rule) { totalsRule_ = rule; }
    const QList<GridTotalsGroup>& totalsGroups() const { return groups_; }

    // Runs a statement: the aggregate, then the first block. Throws DbError.
    void setStatement(const GridStatement& statement);
    // Runs the current statement again (new rows, new totals).
    void requery();
    // A new order for the same rows: the count and the totals stay. Throws DbError.
    void setSort(const SortOrder& sort);
    // Closes the list: no rows, no totals.
    void clear();
    bool isOpen() const { return open_; }
    const GridStatement& statement() const { return statement_; }

    // Footer of a column: the count, or the exact sum (as a double of the four-decimal value);
    // invalid for columns without a footer or a closed list.
    QVariant footerValue(int column) const;
    QString footerText(int column) const;

    // The stored value of a result column in a row (any result column, shown or not).
    QVariant value(int row, const QString& field) const;
    // The key of a row (keyField), for export of selected rows and for actions on a row.
    QVariant key(int row) const;
    // Names of the result columns of the statement.
    QStringList resultFields() const { return fields_; }

    // Extra roles of a cell (colours, fonts): called for roles other than display, edit and
    // value; an invalid answer leaves the default.
    using CellHook = std::function<QVariant(const GridModel& model, int row, int column, int role)>;
    void setCellHook(CellHook hook) { cellHook_ = std::move(hook); }
    // The shown text of a cell when it is not the stored value in the column's format (code
    // texts such as business types); an invalid answer keeps the formatted value. Export reads
    // cells through data(DisplayRole), so it writes these texts too.
    using TextHook = std::function<QVariant(const GridModel& model, int row, int column)>;
    void setTextHook(TextHook hook) { textHook_ = std::move(hook); }
    // The text hook's answer for a row read past the model (export streams every row without
    // loading it here): `row` holds the values in the order of resultFields(). Invalid when
    // there is no hook or it keeps the stored value.
    QVariant hookedText(const QVector<QVariant>& row, int column) const;

    // Editing, for the registers kept in a grid: the fields a user may type into and the hook
    // that checks and stores a typed text, returning the refusal (empty when stored). The hook
    // writes through the logic of its window; the list shows the new value when it is read
    // again (the change hub tells its window). Without a hook the list is read-only.
    using EditHook =
        std::function<QString(const GridModel& model, int row, const QString& field, const QString& text)>;
    void setEditHook(const QStringList& fields, EditHook hook);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Role EditRole with the typed text: the hook's answer; a refusal is signalled by editRefused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // For benchmarks and tests: rows held in memory, and whether a snapshot was made.
    int heldRows() const;
    bool hasSnapshot() const { return !snapshot_.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // The statement ran (or the list closed): counts, footers and totals are new.
    void totalsChanged();
    // An edit the hook refused, with its message (nothing was written).
    void editRefused(const QString& message);

private:
    using Row = QVector<QVariant>;
    struct Block {
        int index = 0;
        QVector<Row> rows;
    };

    void runAggregate();
    void runAggregateOnly(const GridStatement& statement);
    friend QList<GridTotalsGroup> readTotalsGroups(const QSqlDatabase&, const GridStatement&,
                                                   const GridTotalsRule&);
    void resetRows();
    const Row* rowAt(int row) const;
    const Block& block(int index) const;
    QVector<Row> readBlock(int index) const;
    QVector<Row> readRows(const QString& sql, const QVariantList& binds) const;
    QVector<Row> readKeyset(int index, const Block& neighbour, bool forward) const;
    QVector<Row> readFromSnapshot(int index) const;
    void makeKeySnapshot() const;
    void makeRowSnapshot();
    void dropSnapshot() const;
    bool orderUsesIndex() const;
    int fieldIndex(const QString& field) const { return fieldIndex_.value(field.toLower(), -1); }

    QSqlDatabase db_;
    QList<GridColumn> columns_;
    GridTotalsRule totalsRule_;
    GridStatement statement_;
    CellHook cellHook_;
    TextHook textHook_;
    EditHook editHook_;
    QStringList editFields_;
    bool open_ = false;

    qint64 rows_ = 0;
    QList<GridTotalsGroup> groups_;
    QHash<int, QVariant> footers_; // by model column

    QStringList fields_;
    QHash<QString, int> fieldIndex_; // lower-case name → position in a row
    bool keysetUsable_ = false;      // the order is served by an index
    bool rowSnapshot_ = false;       // rows come from a snapshot of whole rows
    mutable QString snapshot_;       // temporary table of the snapshot, empty when none
    mutable std::list<Block> cache_; // most recently used first
    // The row hookedText() hands to the hook, read by value() under kOutsideRow.
    static constexpr int kOutsideRow = -2;
    mutable const Row* outsideRow_ = nullptr;
};

} // namespace tavenor::store
