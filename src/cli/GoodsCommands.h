#pragma once
// tavenor-cli commands of the goods catalogue, through the same logic as the 商品管理 and 商品库存
// pages. A refusal prints the window's message and exits 2 with nothing written.

#include "CliCommands.h"

namespace tavenor::cli {

// goods-types: ID 编码 名称 级别 序号 of every type in tree order, the root first (made when
// missing).
int cmdGoodsTypes(CliContext& ctx);
// goods-type add [--parent CODE] --name N | rename CODE --name N | delete CODE [--with-goods] |
// up CODE | down CODE | move CODE --to CODE|root
int cmdGoodsType(CliContext& ctx);
// goods-add --type CODE --name N [field options]: prints the GoodsID.
int cmdGoodsAdd(CliContext& ctx);
// goods-edit GOODSID [field options]: the options given replace those fields.
int cmdGoodsEdit(CliContext& ctx);
// goods-delete GOODSID
int cmdGoodsDelete(CliContext& ctx);
// goods [--type CODE | --search T] [--out FILE]
int cmdGoods(CliContext& ctx);
// stock [--type CODE | --search T] [--costing] [--out FILE]
int cmdStock(CliContext& ctx);
// goods-query moves|sales [--from D --to D] [--suppliers | --customers | --counterpart-type 0|31|32 |
//   --counterpart FINAID] [--goods-type TYPEROWID | --goods GOODSID] [--sort COLUMN[:desc]] [--out FILE]
// The rows of 库存变动查询 or 商品销售分析 (a header of titles, then tab-separated rows: 业务 as
// text, 日期 YYYY-MM-DD, quantities and amounts exact, 总利润 to four decimals), then the totals
// label; the current month by default. With --out the rows go to FILE as the tab's "导出"
// writes them. Two counterpart or two goods options, an unknown type row, goods or account, or
// a date that is not a date: a message and exit 2.
int cmdGoodsQuery(CliContext& ctx);

} // namespace tavenor::cli
