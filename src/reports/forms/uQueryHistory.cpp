/*
 * Builds the 历史交易查询 tab: one day field and a query button, the result grid above the batch detail
 * grid in a splitter, and a totals label. statement() hands the day to historyStatement, and the
 * base class's runQuery() opens it. updateTotals() feeds the result model to changeTotals and
 * shows changeTotalsText of the outcome. Cells are coloured by column: amountColour picks a colour
 * from the column's field name, and cellColour turns it into a QColor, where an invalid colour
 * leaves the default.
 */
#include "uQueryHistory.h"

#include "reports/AccountQueries.h"
#include "uBatchDetailGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace tavenor::reports {

TQueryHistoryTab::TQueryHistoryTab(TQueryEnv env, QWidget* parent)
    : TQueryTab(env, QStringLiteral("历史交易查询"), parent) {
    setObjectName(QStringLiteral("tabQueryHistory"));
    dt41_ = new QDateEdit(QDate::currentDate(), this);
    dt41_->setObjectName(QStringLiteral("dt41"));
    dt41_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dt41_->setCalendarPopup(true);
    // Connected after the start date is set, so today's date runs nothing; each later change of
    // the day runs the query.
    connect(dt41_, &QDateEdit::dateChanged, this, &TQueryHistoryTab::runQuery);

    QPushButton* btnqry4 = makeQueryButton("btnqry4");
    grid_ = makeGrid("DBGridEh4", historyColumns());
    grid_->setCellColour([](const store::GridModel& m, int, int column) {
        return cellColour(amountColour(m.columns()[column].field));
    });
    makeDetailGrid("DBGridEh10");
    makeTotalsLabel("lbQuery4Sum");

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("日期"), this));
    controls->addWidget(dt41_);
    controls->addWidget(btnqry4);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(grid_);
    grids->addWidget(detailGrid());
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(grids, 1);
    layout->addWidget(totalsLabel());
}

store::GridStatement TQueryHistoryTab::statement() const { return historyStatement(dt41_->date()); }

void TQueryHistoryTab::updateTotals() { totalsLabel()->setText(changeTotalsText(changeTotals(*grid_->model()))); }

QString TQueryHistoryTab::printSubtitle() const {
    return QStringLiteral("日期：") + dt41_->date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tavenor::reports
