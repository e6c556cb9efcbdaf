#include "uStatDistribution.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tavenor::reports {

TStatDistributionTab::TStatDistributionTab(TStatEnv env, StatKind kind, QWidget* parent)
    : TStatTab(env, distributionTitle(kind), parent), kind_(kind) {
    const bool income = kind == StatKind::Income;
    setObjectName(income ? QStringLiteral("tabStat1") : QStringLiteral("tabStat2"));
    btnqry_ = new QPushButton(QStringLiteral("统计"), this);
    btnqry_->setObjectName(income ? QStringLiteral("btnqry6") : QStringLiteral("btnqry7"));
    lbStyle_ = makeModeLink(income ? "lbStat1Style" : "lbStat2Style");
    lbSum_ = new QLabel(this);
    lbSum_->setObjectName(income ? QStringLiteral("lbStat1Sum") : QStringLiteral("lbStat2Sum"));
    lbSum_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grid_ = makeGrid(income ? "gridStat1" : "gridStat2", distributionColumns(kind));
    chart_ = new QChartView(this);
    chart_->setObjectName(income ? QStringLiteral("chartStat1") : QStringLiteral("chartStat2"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->chart()->setTitle(distributionTitle(kind));

    connect(btnqry_, &QPushButton::clicked, this, &TStatDistributionTab::runStat);
    connect(lbStyle_, &QLabel::linkActivated, this, [this] { toggleMode(); });

    QHBoxLayout* controls = income ? makeDateRange("dt61", "dt62", btnqry_) : makeDateRange("dt71", "dt72", btnqry_);
    controls->addWidget(btnqry_);
    controls->addSpacing(12);
    controls->addWidget(lbStyle_);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* viewsHolder = new QWidget(this);
    views_ = new QStackedLayout(viewsHolder);
    views_->addWidget(grid_);
    views_->addWidget(chart_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(viewsHolder, 1);
    layout->addWidget(lbSum_);
    showMode();
}

void TStatDistributionTab::runStat() {
    if (!loggedIn())
        return;
    // The button marks chart mode first, so that its toggle always ends in the table.
    chartMode_ = true;
    toggleMode();
}

void TStatDistributionTab::toggleMode() {
    if (!loggedIn())
        return;
    chartMode_ = !chartMode_;
    showMode();
    run();
}

void TStatDistributionTab::showMode() {
    showModeCaption(lbStyle_, chartMode_);
    views_->setCurrentWidget(chartMode_ ? static_cast<QWidget*>(chart_) : grid_);
}

void TStatDistributionTab::run() {
    const QDate from = dtStart_->date(), to = dtEnd_->date();
    store::GridModel* m = grid_->model();
    m->setStatement(distributionStatement(kind_, chartMode_ ? DistributionMode::Chart : DistributionMode::Table,
                                          from, to));
    lbSum_->setText(distributionSumText(kind_, from, to,
                                        Money::fromVariant(m->footerValue(m->columnOf(QStringLiteral("OccurBal"))))));
    if (chartMode_) {
        QList<PieSlice> amounts;
        for (int row = 0; row < m->rowCount(); ++row)
            amounts << PieSlice{m->value(row, QStringLiteral("FinaItemName")).toString(),
                                m->value(row, QStringLiteral("OccurBal")).toDouble()};
        statcharts::fillPie(chart_->chart(), distributionTitle(kind_), amounts);
    }
    Q_EMIT statRan();
}

} // namespace tavenor::reports
