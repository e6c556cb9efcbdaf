#pragma once
// tavenor-cli commands of the account overview and the narrative report.

#include "CliCommands.h"

namespace tavenor::cli {

int cmdOverview(CliContext& ctx);
int cmdReport(CliContext& ctx);

} // namespace tavenor::cli
