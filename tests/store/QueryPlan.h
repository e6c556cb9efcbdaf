#pragma once
// What SQLite plans for a query, read through EXPLAIN QUERY PLAN. Tests assert the facts that
// matter (the index searched, no scan of a table, no sorting in a temporary tree) instead of
// the whole plan text, whose wording changes between SQLite versions.

#include "store/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace tavenor::store::test {

struct QueryPlan {
    QStringList steps; // the detail column of every row

    static QueryPlan of(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
        QueryPlan plan;
        QSqlQuery q = exec(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
        while (q.next())
            plan.steps << q.value(QStringLiteral("detail")).toString();
        return plan;
    }
    // A step searches `table` through `index` (covering or not).
    bool searches(const QString& table, const QString& index) const {
        const QRegularExpression step(QStringLiteral("^SEARCH (TABLE )?%1 USING (COVERING )?INDEX %2\\b")
                                          .arg(QRegularExpression::escape(table),
                                               QRegularExpression::escape(index)));
        for (const QString& s : steps)
            if (step.match(s).hasMatch())
                return true;
        return false;
    }
    // Some step reads a whole table or index from end to end.
    bool scans() const {
        for (const QString& s : steps)
            if (s.startsWith(QLatin1String("SCAN ")))
                return true;
        return false;
    }
    // Some step sorts or groups in a temporary tree (the index order was not used).
    bool sorts() const {
        for (const QString& s : steps)
            if (s.contains(QLatin1String("TEMP B-TREE")))
                return true;
        return false;
    }
    std::string text() const { return steps.join(QLatin1String(" | ")).toStdString(); }
};

// The query searches `table` through `index`, scans nothing and sorts nothing.
inline void expectIndexedSearch(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                                const QString& table, const QString& index) {
    const QueryPlan plan = QueryPlan::of(db, sql, binds);
    EXPECT_TRUE(plan.searches(table, index)) << plan.text();
    EXPECT_FALSE(plan.scans()) << plan.text();
    EXPECT_FALSE(plan.sorts()) << plan.text();
}

} // namespace tavenor::store::test
