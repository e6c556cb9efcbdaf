#pragma once
// What the goods windows work with: the connection, the data module's pick-lists, the prompts
// every window asks through, the settings file (grid layouts) and the change hub. A window that
// shows goods subscribes to the hub for DataKind::Goods and reloads when told; without a hub it
// reloads after its own changes only.

#include "store/ChangeHub.h"
#include "store/PickLists.h"
#include "store/SettingsFile.h"
#include "store/UserPrompts.h"

#include <QSqlDatabase>

namespace tavenor::trade {

struct TGoodsEnv {
    const QSqlDatabase& db;
    store::PickLists& pickLists;
    store::UserPrompts& prompts;
    store::SettingsFile* settings = nullptr;
    store::ChangeHub* hub = nullptr;
    const bool* closing = nullptr; // shut-down has begun: waits end
};

} // namespace tavenor::trade
