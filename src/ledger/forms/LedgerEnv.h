#pragma once
// What the ledger's windows work with: the connection, the data module's ledger lists, its
// pick-lists, the prompts every window asks through, the settings file and the change hub.
// The data module owns the lists, the file and the hub; the main window owns the prompts.
// A window that shows stored data subscribes to the hub for its kinds (without a hub it shows
// what it read when it opened).

#include "ledger/LedgerDicts.h"
#include "store/ChangeHub.h"
#include "store/PickLists.h"
#include "store/SettingsFile.h"
#include "store/UserPrompts.h"

#include <QSqlDatabase>

namespace tavenor::ledger {

struct TLedgerEnv {
    const QSqlDatabase& db;
    TLedgerDicts& dicts;
    store::PickLists& pickLists;
    store::UserPrompts& prompts;
    store::SettingsFile* settings = nullptr;
    store::ChangeHub* hub = nullptr;
};

} // namespace tavenor::ledger
