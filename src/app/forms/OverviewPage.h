#pragma once
// Puts the account overview (reports::TFinaInfoShowPage) behind 资金分布 (FinaInfoShowAction) of
// 我的账户: its account rows open the account in its list's dialog, its menu and icons show the
// pages they name, and its period rows open the narrative report (TFinaReportForm) with the
// main window's caption and the user's name.

namespace tavenor::app {

class TDM;
class TfrmMain;

void installOverviewPage(TfrmMain& window, TDM& dm);

} // namespace tavenor::app
