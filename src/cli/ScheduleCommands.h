#pragma once
// tavenor-cli commands of the scheduled income and expense.

#include "CliCommands.h"

namespace tavenor::cli {

// schedules: the list as the window shows it: ID, 类型, 收支项目, 账户, 金额, 方式, 参数, and the
// last run, tab-separated with a header line.
int cmdSchedules(CliContext& ctx);
// run-schedules [--today YYYY-MM-DD]: the start-up run (posts every due date since the last
// run); prints how many schedules were looked at and how many batches were posted.
int cmdRunSchedules(CliContext& ctx);

} // namespace tavenor::cli
