/*
 * Builds one aggregate whose select list is, in this order: count(*), the group columns, the exact
 * money sums of the rule, then one sum per Sum footer column. It reads each result row at the same
 * positions. Money columns are summed as integer ten-thousandths and added as integers across
 * groups; other footers use total() and are added as doubles. A Count footer gets the overall row
 * count.
 */
#include "GridTotals.h"

#include "Database.h"
#include "Money.h"

#include <QSqlQuery>

namespace tavenor::store {

GridTotals readGridTotals(const QSqlDatabase& db, const GridStatement& statement,
                          const QList<GridColumn>& columns, const GridTotalsRule& rule,
                          const QString& snapshotTable) {
    QStringList expressions{QStringLiteral("count(*)")};
    for (const QString& g : rule.groupBy)
        expressions << QStringLiteral("a.") + g;
    for (const QString& m : rule.moneySums)
        expressions << moneyUnitsSum(QStringLiteral("a.") + m);
    QList<int> footerColumns;
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn& col = columns[c];
        if (col.footer != FooterKind::Sum)
            continue;
        footerColumns << c;
        const QString field =
            QStringLiteral("a.") + (col.footerField.isEmpty() ? col.field : col.footerField);
        // SQLite's total() gives 0.0 over no rows or only nulls, never null.
        expressions << (col.kind == ColumnKind::Money ? moneyUnitsSum(field)
                                                      : QStringLiteral("total(%1)").arg(field));
    }
    QStringList groupBy;
    for (const QString& g : rule.groupBy)
        groupBy << QStringLiteral("a.") + g;

    QString sql;
    QVariantList binds;
    // The snapshot table already has the statement's result columns, so it needs no binds. Grouped
    // rows come back ordered by their group columns.
    if (!snapshotTable.isEmpty()) {
        sql = QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM temp.") + snapshotTable + QStringLiteral(" a");
        if (!groupBy.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", ")) +
                   QStringLiteral(" ORDER BY ") + groupBy.join(QStringLiteral(", "));
    } else {
        sql = statement.aggregateSql(expressions, groupBy);
        binds = statement.binds;
    }

    GridTotals totals;
    QList<qint64> footerUnits(footerColumns.size(), 0);
    QList<double> footerTotals(footerColumns.size(), 0.0);
    QSqlQuery q = exec(db, sql, binds);
    const int nGroup = int(rule.groupBy.size());
    const int nMoney = int(rule.moneySums.size());
    // Each group gives one row, and the overall count and footer sums add across groups; groups of
    // 3 and 5 rows give rows = 8.
    while (q.next()) {
        const qint64 count = q.value(0).toLongLong();
        totals.rows += count;
        if (count == 0 && groupBy.isEmpty())
            continue; // the one row of an aggregate without GROUP BY over no rows
        GridTotalsGroup g;
        g.rows = count;
        for (int i = 0; i < nGroup; ++i)
            g.keys << q.value(1 + i);
        for (int i = 0; i < nMoney; ++i)
            g.units << q.value(1 + nGroup + i).toLongLong();
        for (int i = 0; i < footerColumns.size(); ++i) {
            const QVariant v = q.value(1 + nGroup + nMoney + i);
            if (columns[footerColumns[i]].kind == ColumnKind::Money)
                footerUnits[i] += v.toLongLong();
            else
                footerTotals[i] += v.toDouble();
        }
        if (!groupBy.isEmpty())
            totals.groups << g;
    }
    for (int i = 0; i < footerColumns.size(); ++i) {
        const int c = footerColumns[i];
        // Money footers turn their unit total into a double only after every group has been added,
        // so the sum stays exact.
        totals.footers.insert(c, columns[c].kind == ColumnKind::Money
                                     ? QVariant(Money::fromUnits(footerUnits[i]).toDouble())
                                     : QVariant(footerTotals[i]));
    }
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].footer == FooterKind::Count)
            totals.footers.insert(c, QVariant(totals.rows));
    return totals;
}

// With no columns, only the count, the groups and the money sums are selected. This always runs
// over the statement, never over a snapshot.
QList<GridTotalsGroup> readTotalsGroups(const QSqlDatabase& db, const GridStatement& statement,
                                        const GridTotalsRule& rule) {
    return readGridTotals(db, statement, {}, rule).groups;
}

} // namespace tavenor::store
