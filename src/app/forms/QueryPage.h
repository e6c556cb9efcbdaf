#pragma once
// Puts the query page (reports::TQueryPage, the tab control pgQuery) on the 查询统计 page of the
// main window: it is the page's home and the page of every item of the side-bar groups "账户查询",
// "统计分析" and "商品查询". A click on an item shows its tab and runs it when it has not run yet; every
// visit of the page runs the page's visit hooks; the first visit chooses "账户变动查询".
//
// The tabs themselves are plugged in with TQueryPage::setTab(), setSideBarEntry() and
// addVisitHook() (see reports/forms/uQueryPage.h), by installQueryPage() or by the caller on the
// page it returns. Every visit first re-reads the account list, then the tabs refill their
// combos from it.

namespace tavenor::reports {
class TQueryPage;
}

namespace tavenor::app {

struct GoodsWindows;
struct LedgerWindows;
class TDM;
class TfrmMain;

// `ledgerWindows` gives the account picker of the account fields, `goodsWindows` the goods picker
// of the goods queries' goods fields (nullptr: none).
reports::TQueryPage* installQueryPage(TfrmMain& window, TDM& dm, const LedgerWindows* ledgerWindows = nullptr,
                                      const GoodsWindows* goodsWindows = nullptr);

} // namespace tavenor::app
