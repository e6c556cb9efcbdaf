#pragma once
// tavenor-cli commands that show the ledger's accounts and finance items.

#include "CliCommands.h"

namespace tavenor::cli {

// accounts: one line per account: type, name, currency, balance, balance in 元, status.
int cmdAccounts(CliContext& ctx);
// items: the income and expense trees, items indented under their groups, deleted rows marked.
int cmdItems(CliContext& ctx);

} // namespace tavenor::cli
