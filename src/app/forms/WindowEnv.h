#pragma once
// What the main window hands the windows of each subsystem: the data module's connection,
// lists, settings file and change hub, and the main window's prompts. One place builds each
// environment, so a window never misses the hub.

#include "app/uDataModule.h"
#include "ledger/forms/LedgerEnv.h"
#include "reports/forms/uFinaLog.h"
#include "reports/forms/uStatTab.h"
#include "uMain.h"

namespace tavenor::app {

inline ledger::TLedgerEnv ledgerEnvOf(TfrmMain& window, TDM& dm) {
    return {dm.conn(), dm.ledgerDicts, dm.pickLists(), window.prompts(), dm.settings(), &dm.hub()};
}

inline reports::TJournalEnv journalEnvOf(TfrmMain& window, TDM& dm) {
    return {dm.conn(), dm.ledgerDicts, dm.settings(), window.prompts(), &dm.closing, &dm.hub()};
}

inline reports::TStatEnv statEnvOf(TfrmMain& window, TDM& dm) {
    return {dm.conn(), dm.ledgerDicts, window.prompts(), dm.settings(), &dm.loggedIn, nullptr, &dm.hub()};
}

} // namespace tavenor::app
