#pragma once
// tavenor-cli commands of the spreadsheet import, through the same logic as the 导入数据 window.

#include "CliCommands.h"

namespace tavenor::cli {

// import-template goods|records OUT: the template workbook (.xls).
int cmdImportTemplate(CliContext& ctx);
// import goods|records FILE [--dry-run]: the work table (dry run, nothing written), or the
// import: 行 and BatchNo (records) or 行, GoodsID and 分类 (goods) per row, then the counts. A
// refusal prints its message and 第N行 with the value of each refused row, exits 2 and writes
// nothing.
int cmdImport(CliContext& ctx);

} // namespace tavenor::cli
