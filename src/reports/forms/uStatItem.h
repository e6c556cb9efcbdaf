#pragma once
// TStatItemTab: "收支科目统计" — the income or expense items of a period (dt81..dt82, the
// radio buttons rbStatItemIn "收入" and rbStatItemOut "支出") in DBGridEh12: each group, drawn
// bold and green, before its items, with the count of lines, the amount and its share. btnqry8
// "统计" and a click on either radio button run it.

#include "uStatTab.h"

class QPushButton;
class QRadioButton;

namespace tavenor::reports {

class TStatItemTab : public TStatTab {
    Q_OBJECT
public:
    explicit TStatItemTab(TStatEnv env, QWidget* parent = nullptr);

    void runStat() override;
    QString printSubtitle() const override { return periodSubtitle(); }

private:
    QRadioButton* rbStatItemIn_;
    QRadioButton* rbStatItemOut_;
    QPushButton* btnqry8_;
};

} // namespace tavenor::reports
