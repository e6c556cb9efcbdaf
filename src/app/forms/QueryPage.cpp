#include "QueryPage.h"

#include "GoodsPages.h"
#include "LedgerPages.h"
#include "reports/forms/uQueryAccount.h"
#include "reports/forms/uQueryBusiness.h"
#include "reports/forms/uQueryHistory.h"
#include "reports/forms/uQueryItem.h"
#include "reports/forms/uQueryPage.h"
#include "reports/forms/uStatBalance.h"
#include "reports/forms/uStatCompare.h"
#include "reports/forms/uStatDistribution.h"
#include "reports/forms/uStatItem.h"
#include "reports/forms/uStatPeriod.h"
#include "trade/forms/uGoodsQuery.h"
#include "uBasePage.h"
#include "WindowEnv.h"
#include "uMain.h"
#include "uNavPage.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tavenor::app {

namespace {

constexpr int kQueryPage = 3;
const QStringList kQueryGroups{QStringLiteral("账户查询"), QStringLiteral("统计分析"), QStringLiteral("商品查询")};

// The query page as the page of the page frame: every visit runs the page's visit hooks, every
// side-bar item chooses its tab.
class TQueryHost : public TBasePage {
public:
    TQueryHost(reports::TQueryPage* page, TNavPage* nav) : TBasePage(nav), page_(page), nav_(nav) {
        setObjectName(QStringLiteral("pgQueryHost"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
    }
    void showItem(const QString& caption) override { page_->chooseEntry(caption); }

protected:
    void refresh() override {
        if (!page_->enterPage())
            return;
        // The first visit chose the first entry: the side bar shows it chosen.
        for (const NavGroup& g : navigationGroupsOfPage(kQueryPage))
            for (const NavItem& item : g.items)
                if (item.caption == reports::TQueryPage::firstEntry())
                    nav_->markItem(item.action, this);
    }

private:
    reports::TQueryPage* page_;
    TNavPage* nav_;
};

} // namespace

reports::TQueryPage* installQueryPage(TfrmMain& window, TDM& dm, const LedgerWindows* ledgerWindows,
                                      const GoodsWindows* goodsWindows) {
    auto* page = new reports::TQueryPage(&dm.loggedIn);
    TNavPage* nav = window.navPage(kQueryPage);
    auto* host = new TQueryHost(page, nav);
    nav->setHomePage(host);
    for (const NavGroup& g : navigationGroupsOfPage(kQueryPage))
        if (kQueryGroups.contains(g.caption))
            for (const NavItem& item : g.items)
                window.setItemPage(item.action, [host](QWidget*) { return host; });

    // The query and statistics tabs at their places: each is shown and (but for the goods queries)
    // run from its side-bar entry, and refills its account lists at every visit (the data module keeps the lists
    // current; the hub runs an open result again when the books change).
    const reports::TStatEnv env = statEnvOf(window, dm);
    ledger::TFinaInfoSelectForm* accountPicker = ledgerWindows ? ledgerWindows->finaInfoSelect : nullptr;
    trade::TGoodsInfoSelectForm* goodsPicker = goodsWindows ? goodsWindows->goodsSelect : nullptr;
    const std::pair<int, reports::TStatTab*> statTabs[] = {
        {0, new reports::TQueryAccountTab(env, accountPicker)},
        {1, new reports::TQueryItemTab(env)},
        {2, new reports::TQueryBusinessTab(env)},
        {3, new reports::TQueryHistoryTab(env)},
        {4, new reports::TStatBalanceTab(env, true)},
        {5, new reports::TStatBalanceTab(env, false)},
        {6, new reports::TStatItemTab(env)},
        {7, new reports::TStatCompareTab(env)},
        {8, new reports::TStatDistributionTab(env, reports::StatKind::Income)},
        {9, new reports::TStatDistributionTab(env, reports::StatKind::Expense)},
        {10, new reports::TStatPeriodTab(env, true)},
        {11, new reports::TStatPeriodTab(env, false)},
        {12, new trade::TGoodsQueryTab(env, trade::GoodsQueryKind::StockMoves, accountPicker, goodsPicker)},
        {13, new trade::TGoodsQueryTab(env, trade::GoodsQueryKind::SalesAnalysis, accountPicker, goodsPicker)},
    };
    for (const auto& [position, created] : statTabs) {
        page->setTab(position, created, created->caption());
        // A tab put in its place later is deleted with its position: the hooks then do nothing.
        const QPointer<reports::TStatTab> tab(created);
        page->setSideBarEntry(created->caption(), position, [tab] {
            if (tab)
                tab->showFromSideBar();
        });
        page->addVisitHook([tab] {
            if (tab)
                tab->enterPage();
        });
    }
    // The goods queries only show their tab: they run from "查询" or a period of "日期".
    for (int position : {12, 13})
        page->setSideBarEntry(page->tabs()->tabText(position), position, {});
    return page;
}

} // namespace tavenor::app
