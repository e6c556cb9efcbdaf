#pragma once
// TStatDistributionTab: "收入分配分析" and "支出分配分析" — the detail lines of the income
// (expense) businesses of a period. In table mode gridStat1 (gridStat2) lists every line; in
// chart mode the lines are summed by item and drawn as the pie chartStat1 (chartStat2), the
// small slices gathered into "其他". The link lbStat1Style (lbStat2Style) switches the mode and
// runs the statistic in the new one; the button btnqry6 (btnqry7) always ends in table mode.
// The label lbStat1Sum (lbStat2Sum) gives the total of the loaded rows.
//
// Income: dates dt61..dt62; expense: dt71..dt72.

#include "uStatTab.h"

class QLabel;
class QPushButton;

namespace tavenor::reports {

class TStatDistributionTab : public TStatChartTab {
    Q_OBJECT
public:
    TStatDistributionTab(TStatEnv env, StatKind kind, QWidget* parent = nullptr);

    // The button: table mode, then the statistic.
    void runStat() override;
    // The link: the other mode, then the statistic in it.
    void toggleMode() override;
    QString printSubtitle() const override { return periodSubtitle(); }

private:
    void run();

    StatKind kind_;
    QPushButton* btnqry_;
    QLabel* lbSum_;
};

} // namespace tavenor::reports
