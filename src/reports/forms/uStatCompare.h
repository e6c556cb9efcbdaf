#pragma once
// TStatCompareTab: "收支对比分析" — the detail lines of a period (dt51..dt52) by business type
// and item in gridStat0, income and expense apart with their sums, and the label lbStat0Sum
// "从…至… 收入:…元 支出:…元 结余:…元". btnqry5 "统计" runs it.

#include "uStatTab.h"

class QLabel;
class QPushButton;

namespace tavenor::reports {

class TStatCompareTab : public TStatTab {
    Q_OBJECT
public:
    explicit TStatCompareTab(TStatEnv env, QWidget* parent = nullptr);

    void runStat() override;
    QString printSubtitle() const override { return periodSubtitle(); }

private:
    QPushButton* btnqry5_;
    QLabel* lbStat0Sum_;
};

} // namespace tavenor::reports
