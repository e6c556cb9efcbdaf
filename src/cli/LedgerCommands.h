#pragma once
// tavenor-cli commands that show the ledger's accounts and finance items.

#include "CliCommands.h"

namespace tavenor::cli {

// accounts: one line per account: type, name, currency, balance, balance in 元, status.
int cmdAccounts(CliContext& ctx);
// items: the income and expense trees, items indented under their groups, deleted rows marked.
int cmdItems(CliContext& ctx);
// business KIND --first FINAID --second FINAID --amount A [--amount2 B] [--date D] [--memo T]:
// posts a special business of kind 1-8 as the dialog does; prints the SpeciID. A refusal prints
// its message and exits 2 with nothing written.
int cmdBusiness(CliContext& ctx);

} // namespace tavenor::cli
