#pragma once
// A big goods catalogue for the benchmarks: `types` goods types (50 level-1 types with their
// children) and `goods` goods with their stock rows, numbered 100001…, bar codes 6900000000000 + n,
// names of common characters (so initials form), written in one unit of work, then ANALYZE.

#include <QSqlDatabase>

namespace tavenor::bench {

void makeCatalogue(const QSqlDatabase& db, int goods, int types);

} // namespace tavenor::bench
