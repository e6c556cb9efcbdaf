#pragma once
// TFinaInfoShowPage: the 账户信息 tab of 我的账户 (资金分布, FinaInfoShowAction). How the money is
// spread, as icons with captions, shares and tooltips ("图标显示") or as a pie ("饼图显示"); the
// balance of every open account in gridFinaShow; the income and expense of today, this month
// and this year in gridFinaStat, whose amounts and "报表" cells open the narrative report; and
// the 【快讯】 line in lbFinaInfoTotal. Built again on every visit and when the change hub
// reports accounts, batches, currencies, registers, holdings or goods changing while shown.

#include "reports/Overview.h"
#include "store/ChangeHub.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QChartView;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QTableWidget;

namespace tavenor::reports {

struct TOverviewEnv {
    QSqlDatabase db;
    store::ChangeHub* hub = nullptr;
};

class TFinaInfoShowPage : public QWidget {
    Q_OBJECT
public:
    explicit TFinaInfoShowPage(TOverviewEnv env, QWidget* parent = nullptr);

    // Navigation's hooks: the tab is built on every show (load() then refresh() on the first).
    void load() {}
    void refresh() { rebuild(); }
    void rebuild();
    // How many times the overview was built (the hub's refreshes are counted by tests).
    int builds() const { return builds_; }
    const QList<DistributionEntry>& entries() const { return entries_; }
    // The account of a balance row; 0 for a subtotal, the total or no row.
    int accountAt(int row) const;

Q_SIGNALS:
    // The account dialog of an account (double click, "账户信息").
    void accountRequested(int finaId);
    // A side-bar item to show: "QueryFinaChangeAction" (变动明细), "FinaLogGetAction" and
    // "FinaLogPayAction" (收入记账, 支出记账), or the page of a distribution icon.
    void actionRequested(const QString& action);
    // The narrative report: 1 day, 2 month, 3 year.
    void reportRequested(int kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillIcons();
    void fillPie();
    void fillBalances();
    void fillPeriods();
    void openIcon(QListWidgetItem* item);
    void showBalanceMenu(const QPoint& at);

    TOverviewEnv env_;
    QRadioButton* rbIcon_;
    QRadioButton* rbPie_;
    QListWidget* icons_;
    QChartView* pie_;
    QTableWidget* gridFinaShow_;
    QTableWidget* gridFinaStat_;
    QLabel* lbFinaInfoTotal_;
    QList<DistributionEntry> entries_;
    QList<AccountBalanceRow> balances_;
    int builds_ = 0;
};

} // namespace tavenor::reports
