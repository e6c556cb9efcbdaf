#pragma once
// tavenor-cli commands of the queries and reports.

#include "CliCommands.h"

namespace tavenor::cli {

// journal [--view 1..5 | --from DATE --to DATE] [--group G] [--account FINAID]
//         [--counterpart FINAID] [--only-my] [--style account|business] [--sort COLUMN[:desc]]
// The rows of the journal as the page lists them (shown columns, texts of codes), then its
// totals line; amounts exact and signed as stored.
int cmdJournal(CliContext& ctx);

// stats items|compare|income|expense|month|year|balance-month|balance-year [--from D --to D]
//       [--year Y] [--month M] [--account FINAID] [--kind 收入|支出] [--chart] [--today D]
// The table of a statistics tab: a header line, its rows tab-separated, then the "合计" line of
// a grid with sums; amounts exact and signed.
int cmdStats(CliContext& ctx);

} // namespace tavenor::cli
