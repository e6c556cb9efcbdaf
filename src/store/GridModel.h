#pragma once
// GridModel: the rows of a GridStatement for a table view, read on demand through a
// GridRowReader (see GridRows.h for how blocks are read), with the counts, footers and group
// totals of one aggregate over the same rows (GridTotals.h).
// The database errors of a statement propagate as DbError from setStatement()/setSort(); a
// block that fails to read later (the file went away) shows empty cells.

#include "Database.h"
#include "GridQuery.h"
#include "GridRows.h"
#include "GridTotals.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QVector>
#include <functional>
#include <memory>

namespace tavenor::store {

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
    const QList<GridTotalsGroup>& totalsGroups() const { return totals_.groups; }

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
    QStringList resultFields() const { return reader_->fields(); }

    // Extra roles of a cell (colours, fonts): called for roles other than display, edit and
    // value; an invalid answer leaves the default.
    using CellHook = std::function<QVariant(const GridModel& model, int row, int column, int role)>;
    void setCellHook(CellHook hook) { cellHook_ = std::move(hook); }
    // The shown text of a cell when it is not the stored value in the column's format (code
    // texts such as business types), from the row it formats; an invalid answer keeps the
    // formatted value. Export and print ask it for the rows they stream, so they write these
    // texts too.
    using TextHook = std::function<QVariant(const GridRow& row, const GridColumn& column)>;
    void setTextHook(TextHook hook) { textHook_ = std::move(hook); }
    // The text hook's answer for a row of this list's result (read here or streamed past the
    // model by export); invalid when there is no hook or it keeps the stored value.
    QVariant hookedText(const GridRow& row, int column) const;

    // Editing, for the registers kept in a grid: the fields a user may type into and the hook
    // that checks and stores a typed text, returning the refusal (empty when stored). The hook
    // writes through the logic of its window; the list shows the new value when it is read
    // again (the change hub tells its window). Without a hook the list is read-only.
    using EditHook = std::function<QString(const GridModel& model, int row, const QString& field,
                                           const QString& text)>;
    void setEditHook(const QStringList& fields, EditHook hook);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Role EditRole with the typed text: the hook's answer; a refusal is signalled by editRefused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // For benchmarks and tests: rows held in memory, and whether a snapshot was made.
    int heldRows() const;
    bool hasSnapshot() const { return reader_->hasSnapshot(); }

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
    void closeRows();

    QSqlDatabase db_;
    QList<GridColumn> columns_;
    GridTotalsRule totalsRule_;
    GridStatement statement_;
    CellHook cellHook_;
    TextHook textHook_;
    EditHook editHook_;
    QStringList editFields_;
    bool open_ = false;
    GridTotals totals_;
    // Held by pointer: reading a row fills the reader's blocks, also from the const accessors
    // a view calls.
    std::unique_ptr<GridRowReader> reader_;
};

} // namespace tavenor::store
