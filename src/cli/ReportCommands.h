#pragma once
// tavenor-cli commands of the queries and reports.

#include "CliCommands.h"

namespace tavenor::cli {

// journal [--view 1..5 | --from DATE --to DATE] [--group G] [--account FINAID]
//         [--counterpart FINAID] [--only-my] [--style account|business] [--sort COLUMN[:desc]]
// The rows of the journal as the page lists them (shown columns, texts of codes), then its
// totals line; amounts exact and signed as stored.
int cmdJournal(CliContext& ctx);

} // namespace tavenor::cli
