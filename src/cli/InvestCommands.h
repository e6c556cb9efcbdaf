#pragma once
// tavenor-cli commands of the registers beside the books: deposits and loans, private
// property, the life plan, and the repayment table of a loan.

#include "CliCommands.h"

namespace tavenor::cli {

int cmdSavings(CliContext& ctx);
int cmdSavingsAdd(CliContext& ctx);
int cmdSavingsDelete(CliContext& ctx);
int cmdProperty(CliContext& ctx);
int cmdPropertyAdd(CliContext& ctx);
int cmdPropertyDelete(CliContext& ctx);
int cmdLifePlan(CliContext& ctx);
int cmdLoanSchedule(CliContext& ctx);

} // namespace tavenor::cli
