#pragma once
// TStatPeriodTab: "月份收支统计" and "年度收支统计" — the batch amounts of one account or all
// ("所有") by day of a month or by month of a year, a column per business type, with a 合计
// footer.
// - Month: year cbYear, month list listMonth (the current month selected at start), account
//   cbFinaInfo2, grid DBGridEh6; btnMonthStat, a click on cbYear, a click in listMonth and a
//   change of cbFinaInfo2 run it.
// - Year: year cbYear2, account cbFinaInfo3, grid DBGridEh7; btnYearStat and a change of
//   cbYear2 or cbFinaInfo3 run it.
// The year choosers start on the current year (within 2005..2030).

#include "uStatTab.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace tavenor::reports {

class TStatPeriodTab : public TStatTab {
    Q_OBJECT
public:
    TStatPeriodTab(TStatEnv env, bool month, QWidget* parent = nullptr);

    void runStat() override;
    void enterPage() override;
    QString printSubtitle() const override;

private:
    bool month_;
    QComboBox* cbYear_;
    QListWidget* listMonth_ = nullptr;
    QComboBox* cbFinaInfo_;
    QPushButton* btnStat_;
};

} // namespace tavenor::reports
