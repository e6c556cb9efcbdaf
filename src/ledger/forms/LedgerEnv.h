#pragma once
// What the ledger's windows work with: the connection, the data module's ledger lists, its
// pick-lists and the settings file. The data module owns all of them.

#include "ledger/LedgerDicts.h"
#include "store/PickLists.h"
#include "store/SettingsFile.h"

#include <QSqlDatabase>

namespace tavenor::ledger {

struct TLedgerEnv {
    const QSqlDatabase& db;
    TLedgerDicts& dicts;
    store::PickLists& pickLists;
    store::SettingsFile* settings = nullptr;
};

} // namespace tavenor::ledger
