#pragma once
// TStatBalanceTab: "当月余额变化" and "当年余额变化" — the balance of one account at the end of
// each day from a month ago to today (gridStat3, dates "MM-dd(星期几)", weekends in red), or at
// the end of each month of the last year and the next one (gridStat4, "yyyy-MM"), and the same
// series as the line chart chartStat3 (chartStat4). A change of the account combo cbFinaInfo4
// (cbFinaInfo5) builds the series; the link lbStat3Style (lbStat4Style) switches between grid
// and chart without building again. A request while a build runs is ignored.

#include "uStatTab.h"

#include <QDateTime>
#include <functional>

class QComboBox;

namespace tavenor::reports {

class TStatBalanceTab : public TStatChartTab {
    Q_OBJECT
public:
    TStatBalanceTab(TStatEnv env, bool month, QWidget* parent = nullptr);

    // Builds the series of the selected account (none selected: nothing).
    void runStat() override;
    void enterPage() override;
    void toggleMode() override;
    QString printSubtitle() const override;
    // The clock of the series (tests fix it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

private:
    bool month_;
    bool building_ = false;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    QComboBox* cbFinaInfo_;
};

} // namespace tavenor::reports
