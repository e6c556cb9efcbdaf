#pragma once
// Plugs the registers beside the books into the main window: 定期存贷, 理财产品 and 私家财物
// (我的账户), 人生规划 (电子表格), and the securities trade window docked on the 记账 page
// (买入, 卖出, the journal's edit of a trade). The deposits page picks accounts in the ledger's account picker and
// opens the 银行利率 information page from its link.

namespace tavenor::app {

struct LedgerWindows;
class TDM;
class TfrmMain;

void installInvestPages(TfrmMain& window, TDM& dm, const LedgerWindows& ledger);

} // namespace tavenor::app
