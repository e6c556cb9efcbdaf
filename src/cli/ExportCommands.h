#pragma once
// Writing rows to a file through the grid export, for the commands that take --out FILE.

#include "CliCommands.h"
#include "store/export/RowSource.h"

namespace tavenor::cli {

// Takes "--out FILE" out of the arguments; an empty text when it is not there.
QString takeOutOption(QStringList& args);
// Writes the rows in the format the file's extension names; prints "N rows → FILE" on
// success and the reason on failure. Returns the exit status.
int writeRowsTo(CliContext& ctx, store::RowSource& rows, const QString& path,
                const QString& sheetName);

} // namespace tavenor::cli
