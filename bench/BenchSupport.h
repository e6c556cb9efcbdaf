#pragma once
// What the benchmark programs share: the median of the rounds, the process's peak memory, and
// running a statement through the sqlite3 CLI (the reference every figure is compared with).

#include "store/GridQuery.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace tavenor::bench {

// The median of the rounds (the mean of the middle two for an even count); 0 for none.
template <class Values> double median(Values values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}

// The peak resident memory of this process so far, in MB.
inline double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The statement text with its bound values written in (texts quoted), for the CLI.
inline QString inlinedSql(const QString& sql, const QVariantList& binds) {
    QString out;
    qsizetype b = 0;
    for (QChar c : sql) {
        if (c == QLatin1Char('?') && b < binds.size()) {
            const QVariant& v = binds[b++];
            out += v.typeId() == QMetaType::QString
                       ? QLatin1Char('\'') +
                             v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                             QLatin1Char('\'')
                       : v.toString();
        } else {
            out += c;
        }
    }
    return out;
}

// Seconds the sqlite3 CLI takes to run `script` on the plain copy `plain`, its output discarded.
inline double sqliteCliSeconds(const QString& plain, const QString& script) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    // A long script goes through standard input: one argument may not exceed 128 KB.
    const bool viaInput = script.size() > 60000;
    p.start(QStringLiteral("sqlite3"), viaInput ? QStringList{plain} : QStringList{plain, script});
    if (viaInput) {
        p.write(script.toUtf8());
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
    return seconds;
}

// The rows of a list's first block (store/GridModel.cpp reads as many).
inline constexpr int kFirstBlock = 200;

// The aggregate and the first block of a list, as the grid's model runs them, for the CLI.
inline QString listStatements(const store::GridStatement& s,
                              const QList<store::GridColumn>& columns) {
    QStringList sums{QStringLiteral("count(*)")};
    for (const store::GridColumn& c : columns)
        if (c.footer == store::FooterKind::Sum)
            sums << (c.kind == store::ColumnKind::Money
                         ? store::moneyUnitsSum(QStringLiteral("a.") + c.field)
                         : QStringLiteral("total(a.%1)").arg(c.field));
    return inlinedSql(s.aggregateSql(sums), s.binds) + QStringLiteral(";\n") +
           inlinedSql(QStringLiteral("SELECT * FROM (") + s.sql + QStringLiteral(") a\n") +
                          s.orderByLine() + QStringLiteral(" LIMIT %1").arg(kFirstBlock),
                      s.binds) +
           QStringLiteral(";\n");
}

// One measured case: ours (seconds of one round) against a script for the sqlite3 CLI.
struct CliCase {
    const char* name;
    std::function<double()> ours;
    QString reference;
};

// Measures each case and its reference alternately, `runs` rounds after one warm-up round of
// each (the page cache and the statement cache warmed alike), and prints a table row per case.
template <class Cases> void printCliCases(const Cases& cases, const QString& plain, int runs) {
    std::printf("| case | ours | sqlite3 | ratio |\n|---|---|---|---|\n");
    for (const CliCase& c : cases) {
        std::vector<double> ours, ref;
        c.ours();
        sqliteCliSeconds(plain, c.reference);
        for (int i = 0; i < runs; ++i) {
            ours.push_back(c.ours());
            ref.push_back(sqliteCliSeconds(plain, c.reference));
        }
        const double o = median(ours), r = median(ref);
        std::printf("| %s | %.4f s | %.4f s | %.2f |\n", c.name, o, r, r > 0 ? o / r : 0.0);
        std::fflush(stdout);
    }
}

} // namespace tavenor::bench
