#pragma once
// The rows of a list for export and print: its statement run once more, forward only, in the
// list's order, so writing every row of a million-row list neither loads them into the list's
// model nor holds them. Cells read as the list shows them where the model's text hook gives a
// text (business-type names), and numbers in a format of their own (shares as "98%") as
// formatted; other cells keep their stored values, so amounts stay numbers and dates dates.
// A printout reads every cell as the list shows it. Picture columns ("详情") are left out.

#include "RowSource.h"
#include "store/GridModel.h"

#include <optional>

namespace tavenor::store {

class GridRowSource : public RowSource {
public:
    // `columns` are the columns to write, in order (a grid's shown columns). A closed model
    // gives the columns and no rows. Throws DbError when the statement fails.
    GridRowSource(const GridModel& model, const QList<GridColumn>& columns);

    const QList<ExportColumn>& columns() const override { return columns_; }
    bool next() override;
    QVariant value(int column) const override;
    // As the list shows the cell: its text hook, else the column's display format (amounts
    // with their separators and without the sign a format hides).
    QString shownText(int column) const override;

private:
    void readRow();

    const GridModel& model_;
    QSqlQuery query_;
    QList<ExportColumn> columns_;
    std::vector<int> field_;       // position in the result, per column
    std::vector<int> modelColumn_; // the model's column, per column
    std::vector<bool> hooked_;     // the text hook gives this column's text
    std::vector<std::optional<GridColumn>> formatted_; // written in the list's number format
    QList<GridColumn> written_;                          // the columns written, in order
    QVector<QVariant> row_;
    QHash<QString, int> fieldIndex_; // of the result's fields, for the text hook
    bool open_ = false;
    bool firstPending_ = false; // the first row was read ahead to learn the columns' kinds
};

// The export kind of a grid column's kind.
ExportKind exportKindOf(ColumnKind kind);

} // namespace tavenor::store
