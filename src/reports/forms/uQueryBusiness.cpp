/*
 * Builds the 按业务查询 tab: a business combo, a date range and a query button above a vertical
 * splitter holding the result grid and the batch detail grid, with a totals label below. Each
 * combo entry carries its finaItemType as item data. statement() passes that number and the two
 * dates to businessQueryStatement, and the inherited runQuery() opens it. updateTotals() then
 * writes the footer sum of OccurBalTran into the label. The result grid must exist before
 * makeDetailGrid(), because that call hooks the grid's selection.
 */
#include "uQueryBusiness.h"

#include "uBatchDetailGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tavenor::reports {

TQueryBusinessTab::TQueryBusinessTab(TQueryEnv env, QWidget* parent)
    : TQueryTab(env, kBusinessQueryCaption, parent) {
    setObjectName(QStringLiteral("tabQueryBusiness"));
    cbFinaItemType_ = new QComboBox(this);
    cbFinaItemType_->setObjectName(QStringLiteral("cbFinaItemType"));
    for (const BusinessChoice& b : businessChoices())
        cbFinaItemType_->addItem(b.caption, b.finaItemType);
    // Connected only after the combo is filled, so filling it runs no query; after that, every
    // change of the business type runs one.
    connect(cbFinaItemType_, &QComboBox::currentIndexChanged, this, &TQueryBusinessTab::runQuery);
    QPushButton* btnqry3 = makeQueryButton("btnqry3");
    grid_ = makeGrid("DBGridEh3", businessQueryColumns());
    makeDetailGrid("DBGridEh9");
    makeTotalsLabel("lbQuery3Sum");

    QHBoxLayout* controls = makeDateRange("dt31", "dt32", btnqry3);
    controls->insertWidget(0, new QLabel(QStringLiteral("业务"), this));
    controls->insertWidget(1, cbFinaItemType_);
    controls->addWidget(btnqry3);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(grid_);
    grids->addWidget(detailGrid());
    // Three parts of the height go to the results and one part to the details.
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(grids, 1);
    layout->addWidget(totalsLabel());
}

store::GridStatement TQueryBusinessTab::statement() const {
    return businessQueryStatement(cbFinaItemType_->currentData().toInt(), dtStart_->date(), dtEnd_->date());
}

void TQueryBusinessTab::updateTotals() {
    const store::GridModel& m = *grid_->model();
    totalsLabel()->setText(
        businessQuerySumText(Money::fromVariant(m.footerValue(m.columnOf(QStringLiteral("OccurBalTran"))))));
}

QString TQueryBusinessTab::printSubtitle() const {
    return businessQuerySubtitle(cbFinaItemType_->currentText(), dtStart_->date(), dtEnd_->date());
}

} // namespace tavenor::reports
