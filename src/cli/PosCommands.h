#pragma once
// tavenor-cli commands of the point-of-sale till, through the same till and posting as the
// cashier window (trade/PosTill.h). A refusal prints the window's message and exits 2 with
// nothing written.

#include "CliCommands.h"

namespace tavenor::cli {

// sale [--settle ID] [--counterpart ID] [--received A] [--date D] [--take] [--receipt F.txt]
//      CODE[*QTY][@PRICE]…: prints GoodsBatchID 应收金额 实收金额 找零金额.
int cmdSale(CliContext& ctx);
// hold CODE[*QTY][@PRICE]…: prints "挂单数：N单".
int cmdHold(CliContext& ctx);
// held: 序号 挂单时间 行数 金额, oldest first.
int cmdHeld(CliContext& ctx);
// pos-settings [ITEM=VALUE…]: item, value, default of every "Pos" setting after the changes.
int cmdPosSettings(CliContext& ctx);

} // namespace tavenor::cli
