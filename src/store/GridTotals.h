#pragma once
// GridTotals: the one aggregate a list runs over its rows: the row count, the footer sums of
// its columns and the totals by groups (GridTotalsRule), never by adding up fetched rows.
// Money columns are summed exactly as counts of ten-thousandths.

#include "GridQuery.h"

#include <QHash>
#include <QSqlDatabase>

namespace tavenor::store {

// The totals a list shows beside its footer: sums of money columns by groups of columns.
struct GridTotalsRule {
    QStringList groupBy;   // result columns, e.g. {"FinaItemType", "CurType"}
    QStringList moneySums; // result columns summed exactly, e.g. {"OccurBal"}
};

struct GridTotalsGroup {
    QVariantList keys;   // values of the groupBy columns
    qint64 rows = 0;     // rows of the group
    QList<qint64> units; // per moneySums column, in ten-thousandths
};

struct GridTotals {
    qint64 rows = 0;
    QList<GridTotalsGroup> groups; // empty without groupBy
    // Footer value by column (position in `columns`): the count, or the exact sum as a double
    // of the four-decimal value.
    QHash<int, QVariant> footers;
};

// Runs the aggregate over the rows of `statement`, or over the rows of the temporary table
// `snapshotTable` when one holds them (a statement without a unique key). Throws DbError.
GridTotals readGridTotals(const QSqlDatabase& db, const GridStatement& statement,
                          const QList<GridColumn>& columns, const GridTotalsRule& rule,
                          const QString& snapshotTable = {});

// The totals of a statement by groups (for readers without a list, e.g. the command line).
QList<GridTotalsGroup> readTotalsGroups(const QSqlDatabase& db, const GridStatement& statement,
                                        const GridTotalsRule& rule);

} // namespace tavenor::store
