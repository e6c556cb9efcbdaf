#pragma once
// Functions and collations every connection to the data file carries. The statements of the
// program were written for a Jet data file; these give SQLite the same functions with the same
// results:
//   isnull(x)            1 when x is null, else 0
//   DateValue(d)         the day of d at midnight ("YYYY-MM-DD 00:00:00")
//   Year(d) Month(d) Day(d)
//   now()                the local moment, "YYYY-MM-DD HH:MM:SS"
//   DATEDIFF(unit, a, b) boundaries of the unit crossed from a to b ('d' counts midnights)
//   datepart(unit, d [, firstday])   'yyyy' 'q' 'm' 'd' 'y' 'h' 'n' 's'; 'w' the weekday
//                        numbered from firstday (1 Sunday, the default; 2 Monday); 'ww' the week
//                        of the year, weeks starting on firstday, week 1 holding 1 January
//   cstr(x) space(n) right(s, n) left(s, n)
// A date argument is text "YYYY-MM-DD[ HH:MM[:SS]]" (also with 'T'), or a Jet day serial
// (days since 1899-12-30) when numeric. Unreadable dates give null.
// ISNULL, LEFT and RIGHT are keywords of SQLite's grammar, so those three are called with a
// quoted name: "isnull"(x) (or simply x IS NULL), "left"(s, n), "right"(s, n).
// Collation PINYIN orders Chinese names by their reading (zh_CN).

struct sqlite3;

namespace tavenor::store {

void registerSqlFunctions(sqlite3* handle);

} // namespace tavenor::store
