#pragma once
// What the ledger's windows work with: the connection, the data module's ledger lists, its
// pick-lists, the prompts every window asks through and the settings file. The data module
// owns the lists and the file; the main window owns the prompts.

#include "ledger/LedgerDicts.h"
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
};

} // namespace tavenor::ledger
