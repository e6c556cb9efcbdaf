#pragma once
// TQueryBusinessTab, "按业务查询" (position 2 of pgQuery): the batches of one business type in a
// period (reports/ItemQueries.h).
//
// Controls: the business combo cbFinaItemType (收入 … 采购, 系统; "收入" at start), the dates
// dt31..dt32 with the "日期" menu, the button btnqry3, the result grid DBGridEh3, the detail grid
// DBGridEh9 with the lines of the current batch, and the totals label lbQuery3Sum with the sum
// in 元. A change of the business type runs the query.

#include "reports/ItemQueries.h"
#include "uQueryTab.h"

class QComboBox;

namespace tavenor::reports {

class TQueryBusinessTab : public TQueryTab {
    Q_OBJECT
public:
    explicit TQueryBusinessTab(TQueryEnv env, QWidget* parent = nullptr);

    QString printSubtitle() const override;

protected:
    store::GridStatement statement() const override;
    void updateTotals() override;

private:
    QComboBox* cbFinaItemType_;
};

} // namespace tavenor::reports
