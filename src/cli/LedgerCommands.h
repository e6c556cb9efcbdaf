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
// delete --batch BATCHNO | --business SPECIID: removes a batch or a special business and
// restores every balance it touched.
int cmdDelete(CliContext& ctx);
// adjust --account FINAID --date YYYY-MM-DD --balance AMOUNT [--memo T]: the balance at the end
// of the day becomes AMOUNT through a "修改余额" batch; prints its BatchNo (0: nothing to do).
// adjust --batch BATCHNO [--date D] --balance AMOUNT [--memo T]: edits a type-0 batch.
int cmdAdjust(CliContext& ctx);
// detail --batch BATCHNO | --business SPECIID: the detail viewer's sentences and account lines.
int cmdDetail(CliContext& ctx);

} // namespace tavenor::cli
