#pragma once
// Puts the journal (reports::TFinaLogPage) on the 记账 page of the main window, below the docked
// entry windows: it opens with quick view 1 in the account style after login and reloads when
// the change hub reports a change of what it shows. Given the ledger windows, its menu
// edits, deletes, corrects and explains rows through them (TJournalActions).

namespace tavenor::reports {
class TFinaLogPage;
}

namespace tavenor::app {

struct LedgerWindows;
class TDM;
class TfrmMain;

reports::TFinaLogPage* installJournalPage(TfrmMain& window, TDM& dm,
                                          const LedgerWindows* ledger = nullptr);

} // namespace tavenor::app
