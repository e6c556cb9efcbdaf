/*
 * Implements the run shared by the query tabs and the colours of their cells. runQuery() does
 * nothing before login. Otherwise it calls prepareRun(), turns row following off, closes the
 * details and opens the statement in the result grid. It then turns following back on, makes the
 * first row current so its batch shows, updates the totals, and emits statRan and queryRan.
 * makeDetailGrid() wires the result grid's current row, model reset and sort change to the detail
 * grid, so it must come after makeGrid().
 */
#include "uQueryTab.h"

#include "uBatchDetailGrid.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

namespace tavenor::reports {

// CellColour::None, and any value outside the listed cases, gives an invalid QColor.
QColor cellColour(CellColour colour) {
    switch (colour) {
    case CellColour::Blue:
        return QColor(Qt::blue);
    case CellColour::Red:
        return QColor(Qt::red);
    case CellColour::Green:
        return QColor(0, 128, 0);
    case CellColour::None:
        break;
    }
    return {};
}

TQueryTab::TQueryTab(TQueryEnv env, const QString& caption, QWidget* parent, store::DataKinds heard)
    : TStatTab(env, caption, parent, heard) {}

void TQueryTab::runQuery() {
    if (!loggedIn())
        return;
    prepareRun();
    following_ = false;
    if (detailGrid_)
        detailGrid_->closeDetails();
    try {
        grid_->model()->setStatement(statement());
    } catch (...) {
        following_ = true;
        throw;
    }
    following_ = true;
    if (grid_->model()->rowCount() > 0)
        grid_->setCurrentIndex(grid_->model()->index(0, 0)); // the details follow it
    updateTotals();
    Q_EMIT statRan();
    Q_EMIT queryRan();
}

TBatchDetailGrid* TQueryTab::makeDetailGrid(const char* name) {
    detailGrid_ = new TBatchDetailGrid(env_.db, QString::fromLatin1(name), env_.settings, this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followRow(current.isValid() ? current.row() : -1); });
    // A result that closes or opens anew drops the current row: the details close with it.
    connect(grid_->model(), &QAbstractItemModel::modelReset, this, [this] { detailGrid_->closeDetails(); });
    // A new order of the same rows: the first row is current again, and its details show.
    connect(grid_, &store::DataGrid::sortChanged, this, [this] {
        if (grid_->model()->rowCount() > 0)
            grid_->setCurrentIndex(grid_->model()->index(0, 0));
    });
    return detailGrid_;
}

void TQueryTab::followRow(int row) {
    if (!following_ || !detailGrid_)
        return;
    // A row of -1 (no current index) or a null BatchNo closes the details; any other value is
    // shown as a 64-bit batch number.
    const QVariant batchNo = row >= 0 ? grid_->model()->value(row, QStringLiteral("BatchNo")) : QVariant();
    if (batchNo.isNull())
        detailGrid_->closeDetails();
    else
        detailGrid_->showBatch(batchNo.toLongLong());
}

QLabel* TQueryTab::makeTotalsLabel(const char* name) {
    totalsLabel_ = new QLabel(this);
    totalsLabel_->setObjectName(QString::fromLatin1(name));
    totalsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    totalsLabel_->setWordWrap(true); // long totals wrap instead of widening the window
    return totalsLabel_;
}

QPushButton* TQueryTab::makeQueryButton(const char* name) {
    auto* button = new QPushButton(QStringLiteral("查询"), this);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, &TQueryTab::runQuery);
    return button;
}

} // namespace tavenor::reports
