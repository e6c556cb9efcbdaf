#pragma once
// TBatchDetailGrid: the detail grid under a query result (tabs 账户变动查询, 按业务查询,
// 历史交易查询): the lines of one batch — 序号, 科目, 说明, 金额 with its sum — following the
// current row of the result grid. The owner tells it which batch to show, or closes it.

#include "store/forms/DataGrid.h"

namespace tavenor::reports {

class TBatchDetailGrid : public store::DataGrid {
    Q_OBJECT
public:
    // `name` is the grid's object name (its column layout is kept under it).
    TBatchDetailGrid(const QSqlDatabase& db, const QString& name, store::SettingsFile* settings,
                     QWidget* parent = nullptr);

    // The lines of batch `batchNo`.
    void showBatch(qint64 batchNo);
    // No batch: an empty, closed grid.
    void closeDetails();
    // The batch shown; nothing when closed.
    std::optional<qint64> batchNo() const { return batchNo_; }

private:
    std::optional<qint64> batchNo_;
};

} // namespace tavenor::reports
