#pragma once
// Plugs the ledger's pages and shared windows into the main window: the category page, the
// four account pages, the account dialog and the two pickers, and the handler of message 1132
// (open the category page of a kind). The account pages list again through the change hub.

namespace tavenor::ledger {
class TFinaInfoEditForm;
class TFinaInfoSelectForm;
class TFinaItemSelectForm;
} // namespace tavenor::ledger

namespace tavenor::app {

class EntryWindows;
class TDM;
class TfrmMain;
class TScheduleEntry;
class TSpeciBusiEntry;

// The shared ledger windows, alive as long as the main window.
struct LedgerWindows {
    ledger::TFinaInfoEditForm* finaInfoEdit = nullptr;
    ledger::TFinaInfoSelectForm* finaInfoSelect = nullptr;
    ledger::TFinaItemSelectForm* finaItemSelect = nullptr;
    // The income and expense windows with the 记账 page that docks them.
    EntryWindows* entry = nullptr;
    TSpeciBusiEntry* speciBusi = nullptr; // the special-business dialog and its entry points
    TScheduleEntry* schedules = nullptr;  // the schedule list and its editor
};

LedgerWindows installLedgerPages(TfrmMain& window, TDM& dm);

} // namespace tavenor::app
