/*
 * Builds both balance-series tabs from one class: the month flag picks the caption, the object
 * names, the columns and the day text. runStat() reads the clock and builds the BalanceRow dates
 * for the month or the year. It opens balanceSeriesStatement with those rows and the selected
 * account's item data. It then reads ShowX and CurBal from every grid row into the line chart.
 * building_ guards the run, so a request that arrives while one is in progress is ignored.
 */
#include "uStatBalance.h"

#include "store/Moment.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavenor::reports {

TStatBalanceTab::TStatBalanceTab(TStatEnv env, bool month, QWidget* parent)
    : TStatChartTab(env, month ? QStringLiteral("当月余额变化") : QStringLiteral("当年余额变化"), parent), month_(month) {
    setObjectName(month ? QStringLiteral("tabStatBal3") : QStringLiteral("tabStatBal4"));
    cbFinaInfo_ = new QComboBox(this);
    cbFinaInfo_->setObjectName(month ? QStringLiteral("cbFinaInfo4") : QStringLiteral("cbFinaInfo5"));
    cbFinaInfo_->setMinimumContentsLength(8);
    fillAccounts(cbFinaInfo_, false);
    makeModeLink(month ? "lbStat3Style" : "lbStat4Style");
    grid_ = makeGrid(month ? "gridStat3" : "gridStat4", balanceColumns(month));
    // Only BusiDate gets a text of its own: balanceDayText of the day in the month tab, yyyy-MM in
    // the year tab; every other column gets an empty QVariant from the hook.
    grid_->model()->setTextHook([month](const store::GridRow& row, const store::GridColumn& column) -> QVariant {
        if (column.field != QLatin1String("BusiDate"))
            return {};
        const QDate day = store::Moment::fromStored(row.value(QStringLiteral("BusiDate"))).date();
        return month ? balanceDayText(day) : day.toString(QStringLiteral("yyyy-MM"));
    });
    if (month)
        grid_->setCellColour([](const store::GridModel& m, int row, int) -> QColor {
            const QDate day = store::Moment::fromStored(m.value(row, QStringLiteral("BusiDate"))).date();
            // Qt numbers Monday 1 to Sunday 7, so 6 and 7 are Saturday and Sunday, and those rows
            // are red.
            return day.dayOfWeek() >= 6 ? QColor(Qt::red) : QColor();
        });
    connect(cbFinaInfo_, &QComboBox::currentIndexChanged, this, [this] { runStat(); });

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("账户"), this));
    controls->addWidget(cbFinaInfo_);
    controls->addSpacing(12);
    controls->addWidget(lbStyle_);
    controls->addStretch(1);
    addOutputButtons(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(makeViews(month ? "chartStat3" : "chartStat4"), 1);
}

void TStatBalanceTab::enterPage() { fillAccounts(cbFinaInfo_, false); }

void TStatBalanceTab::runStat() {
    // Nothing runs before login, during a build, or with no account selected (index -1 in an empty
    // combo).
    if (!loggedIn() || building_ || cbFinaInfo_->currentIndex() < 0)
        return;
    building_ = true;
    const QDateTime now = clock_();
    const QList<BalanceRow> rows = month_ ? monthBalanceRows(now) : yearBalanceRows(now);
    store::GridModel* m = grid_->model();
    try {
        m->setStatement(balanceSeriesStatement(rows, cbFinaInfo_->currentData().toInt()));
    } catch (...) {
        // building_ is cleared before the exception goes on; otherwise every later run would be
        // ignored.
        building_ = false;
        throw;
    }
    QStringList labels;
    QList<double> values;
    for (int row = 0; row < m->rowCount(); ++row) {
        labels << m->value(row, QStringLiteral("ShowX")).toString();
        values << m->value(row, QStringLiteral("CurBal")).toDouble();
    }
    statcharts::fillLine(chart_->chart(), caption_, labels, values);
    building_ = false;
    Q_EMIT statRan();
}

void TStatBalanceTab::toggleMode() { setChartMode(!chartMode()); }

QString TStatBalanceTab::printSubtitle() const { return QStringLiteral("账户：") + cbFinaInfo_->currentText(); }

} // namespace tavenor::reports
