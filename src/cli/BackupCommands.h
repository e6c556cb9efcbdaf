#pragma once
// tavenor-cli commands that copy the books and put a copy back.

#include "CliCommands.h"

namespace tavenor::cli {

// backup OUT: a consistent copy of the data file in stored form (it may be open in the
// program); refuses an existing OUT and the data file itself.
int cmdBackup(CliContext& ctx);
// restore FROM: the checks of the restore window (a data file of this program, whole, not from
// a newer program, not the data file itself); it runs under the data file's lock (a writing
// command), so never while the program runs on the file. The replaced file is kept in the
// safety folder's bakdata/ first.
int cmdRestore(CliContext& ctx);

} // namespace tavenor::cli
