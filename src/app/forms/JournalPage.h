#pragma once
// Puts the journal (reports::TFinaLogPage) on the 记账 page of the main window: it is what the
// page shows until an entry window takes its place, it opens with quick view 1 in the account
// style after login, reloads on message 1128 and is rebuilt at the next visit after 1129.

namespace tavenor::reports {
class TFinaLogPage;
}

namespace tavenor::app {

class TDM;
class TfrmMain;

reports::TFinaLogPage* installJournalPage(TfrmMain& window, TDM& dm);

} // namespace tavenor::app
