/*
 * Shows the lines of one batch in a DataGrid, running the batch statement again only when the
 * batch changes or the model is not open.
 */
#include "uBatchDetailGrid.h"

#include "reports/AccountQueries.h"

namespace tavenor::reports {

TBatchDetailGrid::TBatchDetailGrid(const QSqlDatabase& db, const QString& name, store::SettingsFile* settings,
                                   QWidget* parent)
    : store::DataGrid(parent) {
    setObjectName(name);
    setSettings(settings);
    model()->setDatabase(db);
    setColumns(batchDetailColumns());
}

void TBatchDetailGrid::showBatch(qint64 batchNo) {
    // If the same batch is already open, no query runs.
    if (batchNo_ == batchNo && model()->isOpen())
        return;
    model()->setStatement(batchDetailStatement(batchNo));
    batchNo_ = batchNo;
}

void TBatchDetailGrid::closeDetails() {
    // The batch number is cleared even when the model was never opened.
    batchNo_.reset();
    if (model()->isOpen())
        model()->clear();
}

} // namespace tavenor::reports
