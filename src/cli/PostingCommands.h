#pragma once
// tavenor-cli commands that post: income and expense through the same logic as the entry
// dialogs. A refused draft prints the dialog's message and exits 2 with nothing written.

#include "CliCommands.h"

namespace tavenor::cli {

// income|expense --account FINAID --line ITEMID:AMOUNT[:NOTE]… [--date "YYYY-MM-DD HH:MM:SS"]
// [--memo TEXT]: prints the BatchNo.
int cmdIncome(CliContext& ctx);
int cmdExpense(CliContext& ctx);

} // namespace tavenor::cli
