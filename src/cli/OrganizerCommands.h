#pragma once
// tavenor-cli commands of the personal organizer.

#include "CliCommands.h"

namespace tavenor::cli {

// lunar [DATE…]: per date (YYYY-MM-DD) one tab-separated line: the date, the lunar month, the
// lunar day, 1 in a leap month else 0, the lunar date text, the solar term, the lunar festival,
// the Gregorian festival, stem-branch-animal and the star sign. Outside 1901-2050 the lunar
// fields are 0 and empty.
int cmdLunar(CliContext& ctx);

// diary set|show|search|export|weeks: the notes of the 记事 page (see the usage text). `set`
// takes the data file's lock itself; the other subcommands only read.
int cmdDiary(CliContext& ctx);

// reminders add|list|state|delete|due|run: the reminders and timed tasks (see the usage text).
// The writing subcommands (add, state, delete, run) take the data file's lock themselves.
int cmdReminders(CliContext& ctx);

// search TEXT: the data search of the desktop panel: 结果, ID, Type.
int cmdSearch(CliContext& ctx);

} // namespace tavenor::cli
