#pragma once
// TQueryItemTab, "指定科目查询" (position 1 of pgQuery): the batch detail lines of a period, of
// one finance item or item group or of all, searched in their 说明 (reports/ItemQueries.h).
//
// Controls: the item combo cbFinaItem ("所有", then each group followed by its items; refilled at
// every visit of the page, its position kept), the text field edQrMemo2 (说明), the dates
// dt21..dt22 with the "日期" menu, the button btnqry2, the result grid DBGridEh2 (收入 blue, 支出
// red) and the totals label lbQuery2Sum, which keeps its text when a query finds no lines. A
// change of the item runs the query; Enter in the text field too.

#include "reports/ItemQueries.h"
#include "uQueryTab.h"

class QComboBox;
class QLineEdit;

namespace tavenor::reports {

class TQueryItemTab : public TQueryTab {
    Q_OBJECT
public:
    explicit TQueryItemTab(TQueryEnv env, QWidget* parent = nullptr);

    // Every visit of the page: the item combo is read again from the item list.
    void enterPage() override;
    QString printSubtitle() const override;

protected:
    store::GridStatement statement() const override;
    void updateTotals() override;

private:
    void refillItems();

    QComboBox* cbFinaItem_;
    QLineEdit* edQrMemo2_;
    QList<ItemChoice> choices_; // the combo's entries, in its order
};

} // namespace tavenor::reports
