#pragma once
// tavenor-cli commands of purchase and sale bills, through the same posting as the 商品交易
// window. A refusal prints the window's message and exits 2 with nothing written.

#include "CliCommands.h"

namespace tavenor::cli {

// bill buy|sale --counterpart ID --settle ID --line GOODSID:QTY[:PRICE[:DISCOUNT]]… [--paid A]
//      [--date D] [--memo T] [--dry-run]: prints the GoodsBatchID (dry run: the confirmation).
// bill edit N [--line …]… [--paid A] [--date D] [--counterpart ID] [--settle ID] [--memo T]
// bill show N: the bill row, then 序号 GoodsID 编号 品名 数量 价格 折扣% 金额.
int cmdBill(CliContext& ctx);
// bill-print N --out FILE.txt: the bill as the built-in layout prints it (title, header lines,
// the lines tab-separated, the 合计 line), UTF-8 with a byte-order mark.
int cmdBillPrint(CliContext& ctx);

} // namespace tavenor::cli
