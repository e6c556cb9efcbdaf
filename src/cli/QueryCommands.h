#pragma once
// tavenor-cli commands of the query tabs of the 查询统计 page.

#include "CliCommands.h"

namespace tavenor::cli {

// query-page N [options] [--out FILE]
//   1 账户变动查询  [--from D --to D] [--account-type 0|1|2|31|32 | --account FINAID] [--text T]
//   2 指定科目查询  [--from D --to D] [--item FINAITEMID | --group FINAITEMID] [--text T]
//   3 按业务查询    [--from D --to D] [--type 0..12]
//   4 历史交易查询  [--day D]
// The rows of query tab N as the tab lists them (shown columns, texts of codes; amounts exact
// and signed as stored), then its totals label. Dates default to the tab's start values. With
// --out the rows go to FILE as the tab's "导出" writes them (the format by the extension).
int cmdQueryPage(CliContext& ctx);

} // namespace tavenor::cli
