/*
 * Registers the registers beside the books with the main window: deposits, products, property,
 * life planning, stock information, market queries, the stock study link, the stock calculator and
 * the docked securities trade window. The env lambda builds a fresh TInvestEnv for each page it is
 * called for. Each env carries the connection, the hub, the prompts, the main window, the ledger's
 * account picker and two callbacks: one gives the account that a new register entry starts from,
 * the other opens the bank rate page. The trade window follows the same docking pattern as the
 * goods bills: the buy and sell actions open a new trade, and the journal's edit opens an existing
 * one.
 */
#include "InvestPages.h"

#include "LedgerPages.h"
#include "app/uDataModule.h"
#include "invest/forms/uFinaSave.h"
#include "invest/forms/uLifeInfo.h"
#include "invest/forms/uPropInfo.h"
#include "invest/forms/uStockBatch.h"
#include "invest/forms/uStockCalc.h"
#include "invest/forms/uStockInfo.h"
#include "invest/forms/uStockQuery.h"
#include "store/SettingsFile.h"
#include "store/forms/DockHost.h"
#include "uBookkeepingPage.h"
#include "uBasePage.h"
#include "uMain.h"
#include "uNavPage.h"

namespace tavenor::app {

namespace {
constexpr int kInfoPage = 5; // 相关信息

// The trade window docks on the 记账 page: "买入" and "卖出" open a new trade there, the
// journal's edit of a type 9 or 10 batch opens its trade.
void installTrades(TfrmMain& window, TDM& dm) {
    TBookkeepingPage* page = TBookkeepingPage::of(window);
    // Unlike the register pages, the trade form is given only the connection, the pick lists and
    // the prompts.
    auto* form = new invest::TStockBatchForm({dm.conn(), dm.pickLists(), window.prompts()}, &window);
    page->dock()->dock(form);
    // Finishing a trade hides every window in the bookkeeping dock, not only the trade form.
    QObject::connect(form, &invest::TStockBatchForm::finished, page->dock(), &store::TDockHost::hideAll);
    // kind = kind copies the structured binding into each factory so every action keeps its own
    // trade direction.
    for (const auto& [action, kind] : {std::pair{QStringLiteral("FinaLogStockBuyAction"), invest::TradeKind::Buy},
                                       std::pair{QStringLiteral("FinaLogStockSaleAction"), invest::TradeKind::Sell}})
        window.setItemPage(action, [page, form, &dm, kind = kind](QWidget*) -> TBasePage* {
            // A factory queued before shutdown may run while the program is closing; then nothing
            // opens.
            if (!dm.closing)
                page->openDocked(form, [form, kind] { return form->openNew(kind); });
            return nullptr; // the 记账 page shows it
        });
    // Returns false while closing or when the dock refuses, which the journal's edit of a
    // securities batch relies on.
    page->setTradeEditor([page, form, &dm](int batchNo) {
        return !dm.closing && page->openDocked(form, [form, batchNo] { return form->openTrade(batchNo); });
    });
}

} // namespace

void installInvestPages(TfrmMain& window, TDM& dm, const LedgerWindows& ledger) {
    ledger::TFinaInfoSelectForm* picker = ledger.finaInfoSelect;
    // window and dm are captured by reference, so they must outlive every page built from this
    // environment; the picker pointer is copied.
    auto env = [&window, &dm, picker] {
        return invest::TInvestEnv{dm.conn(), dm.hub(), window.prompts(), &window,
                                  // "增加" on an empty register starts from the first open account.
                                  [&dm] {
                                      // Takes the first entry of the account dictionary as it
                                      // stands when the callback runs; an empty dictionary gives
                                      // 0.
                                      const auto& accounts = dm.ledgerDicts.dicFinaInfo;
                                      return accounts.isEmpty() ? 0 : accounts.first().finaId;
                                  },
                                  [&window] {
                                      // If the information page cannot be shown, the link does
                                      // nothing and no item is selected.
                                      if (!window.showPage(kInfoPage))
                                          return;
                                      if (TNavPage* nav = window.navPage(kInfoPage))
                                          nav->selectItem(QStringLiteral("InfoBankRateAction"));
                                  },
                                  picker};
    };
    // Each factory calls env() when its page is built, so every page gets its own environment
    // value.
    window.setItemPage(QStringLiteral("FinaSaveAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TFinaSavePage>(new invest::TFinaSavePage(env()), parent);
    });
    window.setItemPage(QStringLiteral("PropInfoAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TPropInfoPage>(new invest::TPropInfoPage(env()), parent);
    });
    window.setItemPage(QStringLiteral("LifeInfoAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TLifeInfoPage>(new invest::TLifeInfoPage(env()), parent);
    });
    window.setItemPage(QStringLiteral("StockInfoAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TStockInfoPage>(new invest::TStockInfoPage(env()), parent);
    });
    installTrades(window, dm);
    // 股票: each market command opens the query page on its market and type; 知识专栏 opens the
    // site's page in the system browser.
    for (const auto& [action, market, type] :
         {std::tuple{"StockInfoHAAction", "sh", "A股"}, std::tuple{"StockInfoHBAction", "sh", "B股"},
          std::tuple{"StockInfoHJAction", "sh", "基金"}, std::tuple{"StockInfoSAAction", "sz", "A股"},
          std::tuple{"StockInfoSBAction", "sz", "B股"}, std::tuple{"StockInfoSJAction", "sz", "基金"}})
        window.setItemPage(QString::fromLatin1(action),
                           [&window, &dm, market = QString::fromLatin1(market), type = QString::fromUtf8(type)](QWidget* parent) {
                               // A new query page is built on each run of the action, and
                               // showMarket selects its market and type before it is hosted.
                               auto* page = new invest::TStockQueryPage(dm.conn(), window.prompts(), dm.settings());
                               page->showMarket(market, type);
                               return new TPageHost<invest::TStockQueryPage>(page, parent);
                           });
    window.setItemPage(QStringLiteral("StockInfoStudyAction"), [&window, &dm](QWidget*) -> TBasePage* {
        // No page is returned: the study page opens in the system browser through the prompts, at
        // a site address taken from the settings.
        window.prompts().openUrl(store::siteUrl(dm.settings(), invest::kStockStudyPage));
        return nullptr;
    });
    window.setItemPage(QStringLiteral("ToolStockCalcAction"), [&window](QWidget* parent) {
        return new TPageHost<invest::TStockCalcPage>(new invest::TStockCalcPage(window.prompts()), parent);
    });
}

} // namespace tavenor::app
