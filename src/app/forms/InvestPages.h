#pragma once
// Puts the register pages behind their side-bar entries: 定期存贷 (FinaSaveAction) and 私家财物
// (PropInfoAction) of 我的账户's group 投资理财, and 人生规划 (LifeInfoAction) of 基础资料. The
// link "最新银行利率" shows the 银行利率 entry of 相关信息.

namespace tavenor::store {
class ChangeHub;
}

namespace tavenor::app {

class TDM;
class TfrmMain;

void installInvestPages(TfrmMain& window, TDM& dm, store::ChangeHub& hub);

} // namespace tavenor::app
