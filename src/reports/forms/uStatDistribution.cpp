/*
 * Builds the income or the expense distribution tab and runs its statistic. The constructor picks
 * every object name by kind and stacks the grid and the pie chart in one place. Both the button
 * and the mode link end in run(). run() loads the statement for the current mode and dates, fills
 * the sum label from the grid's OccurBal footer and, in chart mode, redraws the pie from the
 * loaded rows. Each run emits statRan.
 */
#include "uStatDistribution.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavenor::reports {

TStatDistributionTab::TStatDistributionTab(TStatEnv env, StatKind kind, QWidget* parent)
    : TStatChartTab(env, distributionTitle(kind), parent), kind_(kind) {
    const bool income = kind == StatKind::Income;
    setObjectName(income ? QStringLiteral("tabStat1") : QStringLiteral("tabStat2"));
    btnqry_ = new QPushButton(QStringLiteral("统计"), this);
    btnqry_->setObjectName(income ? QStringLiteral("btnqry6") : QStringLiteral("btnqry7"));
    makeModeLink(income ? "lbStat1Style" : "lbStat2Style");
    lbSum_ = new QLabel(this);
    lbSum_->setObjectName(income ? QStringLiteral("lbStat1Sum") : QStringLiteral("lbStat2Sum"));
    lbSum_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grid_ = makeGrid(income ? "gridStat1" : "gridStat2", distributionColumns(kind));

    connect(btnqry_, &QPushButton::clicked, this, &TStatDistributionTab::runStat);

    // makeDateRange sets dtStart_ and dtEnd_, which run() reads, and binds the date menu to
    // btnqry_ so that a menu choice can start the statistic.
    QHBoxLayout* controls = income ? makeDateRange("dt61", "dt62", btnqry_) : makeDateRange("dt71", "dt72", btnqry_);
    controls->addWidget(btnqry_);
    controls->addSpacing(12);
    controls->addWidget(lbStyle_);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    // makeViews puts grid_ into the stacked place, so the grid must already exist; that is why
    // makeGrid is called above.
    layout->addWidget(makeViews(income ? "chartStat1" : "chartStat2"), 1);
    layout->addWidget(lbSum_);
    chart_->chart()->setTitle(distributionTitle(kind));
}

void TStatDistributionTab::runStat() {
    if (!loggedIn())
        return;
    // The button marks chart mode first, so that its toggle always ends in the table.
    setChartMode(true);
    toggleMode();
}

void TStatDistributionTab::toggleMode() {
    if (!loggedIn())
        return;
    // The mode flips before run(), so run() builds the statement for the new mode: from table mode
    // a click loads the chart statement and draws the pie.
    setChartMode(!chartMode());
    run();
}

void TStatDistributionTab::run() {
    const QDate from = dtStart_->date(), to = dtEnd_->date();
    store::GridModel* m = grid_->model();
    m->setStatement(distributionStatement(kind_, chartMode() ? DistributionMode::Chart : DistributionMode::Table,
                                          from, to));
    // The label takes the footer of the OccurBal column, so it totals whatever rows the current
    // mode's statement loaded.
    lbSum_->setText(distributionSumText(kind_, from, to,
                                        Money::fromVariant(m->footerValue(m->columnOf(QStringLiteral("OccurBal"))))));
    if (chartMode()) {
        QList<PieSlice> amounts;
        // Each loaded row becomes one slice input of item name and amount; fillPie gathers the
        // small ones through pieSlices().
        for (int row = 0; row < m->rowCount(); ++row)
            amounts << PieSlice{m->value(row, QStringLiteral("FinaItemName")).toString(),
                                m->value(row, QStringLiteral("OccurBal")).toDouble()};
        statcharts::fillPie(chart_->chart(), distributionTitle(kind_), amounts);
    }
    Q_EMIT statRan();
}

} // namespace tavenor::reports
