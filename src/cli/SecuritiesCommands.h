#pragma once
// tavenor-cli commands of securities: trades (buy, sell, edit), the holdings and the fee
// calculator.

#include "CliCommands.h"

namespace tavenor::cli {

int cmdTrade(CliContext& ctx);
int cmdHoldings(CliContext& ctx);
int cmdStockCalc(CliContext& ctx);

} // namespace tavenor::cli
