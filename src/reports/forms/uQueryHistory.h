#pragma once
// TQueryHistoryTab, "历史交易查询" (position 3 of pgQuery): every batch of one day
// (reports/AccountQueries.h). Controls: the day dt41 (today at start; a change runs the query),
// the button btnqry4, the result grid DBGridEh4, the detail grid DBGridEh10 and the totals
// label lbQuery4Sum.

#include "uQueryTab.h"

namespace tavenor::reports {

class TQueryHistoryTab : public TQueryTab {
    Q_OBJECT
public:
    explicit TQueryHistoryTab(TQueryEnv env, QWidget* parent = nullptr);

    QString printSubtitle() const override;

protected:
    store::GridStatement statement() const override;
    void updateTotals() override;

private:
    QDateEdit* dt41_;
};

} // namespace tavenor::reports
