// The statistics tabs on big books, against the best single statement for the same table in
// the sqlite3 CLI:
//   stats-bench DATA PLAIN [RUNS]
// DATA is a data file (a working copy: the grids write their temporary tables beside it), PLAIN
// the plain SQLite copy of the same books for the CLI.
//
// Ours is the tab from the statistic's button (for the balance series: the change of the
// account combo) to the table painted. The reference is the CLI running one statement that
// yields the same rows and cells (amounts summed as SQLite doubles), its start included.
#include "BenchSupport.h"
#include "reports/forms/uStatBalance.h"
#include "reports/forms/uStatItem.h"
#include "reports/forms/uStatPeriod.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace tavenor;
using namespace tavenor::reports;

using tavenor::bench::median;
using tavenor::bench::peakRssMb;
using tavenor::bench::inlinedSql;
using tavenor::bench::sqliteCliSeconds;

namespace {

// The thirteen conditional sums of the month and year tables, as plain SQLite doubles.
QString periodReference(const QString& group, const QDate& from, const QDate& to) {
    // The thirteen conditions, in this order, give the thirteen sum columns after the grouping
    // column.
    const char* conditions[] = {"FinaItemType=0", "FinaItemType=1", "FinaItemType=2",
                                "FinaItemType=3 AND BatchName='存款业务'", "FinaItemType=4 AND BatchName='取款业务'",
                                "FinaItemType=5 AND BatchName='借出业务'", "FinaItemType=6 AND BatchName='借入业务'",
                                "FinaItemType=7", "FinaItemType=8", "FinaItemType=9", "FinaItemType=10",
                                "FinaItemType=12", "FinaItemType=11"};
    // Each condition is used twice: once as a conditional sum, once as a term of the WHERE filter.
    QStringList sums, any;
    for (const char* c : conditions) {
        // Amounts are converted with the currency's CurRate before summing, so all currencies add
        // up in one unit.
        sums << QStringLiteral("sum(CASE WHEN %1 THEN OccurBal*CurRate ELSE 0 END)").arg(QString::fromUtf8(c));
        any << QStringLiteral("(%1)").arg(QString::fromUtf8(c));
    }
    // The OR of all conditions drops batches that match none before grouping, so no group appears
    // with only zero sums. The date range is half-open: for month 2026-05 it is BusiDate >=
    // '2026-05-01' and < '2026-06-01', compared as text.
    return QStringLiteral("SELECT %1, %2 FROM tFinaBatch JOIN dCurInfo USING (CurType) WHERE BusiDate >= '%3' AND "
                          "BusiDate < '%4' AND (%5) GROUP BY 1 ORDER BY 1;")
        .arg(group, sums.join(QStringLiteral(", ")), from.toString(Qt::ISODate), to.toString(Qt::ISODate),
             any.join(QStringLiteral(" OR ")));
}

QString itemReference(const QDate& from, const QDate& to) {
    // s holds, per item, the line count, the converted amount, and k, the part from batches of
    // FinaItemType 1. t is the divisor for the percentage column: the sum of k, or 1 when that sum
    // is null or below 0.0001, which keeps the division from failing on an empty period.
    return QStringLiteral(
               "WITH s AS (SELECT b.FinaItemID, count(*) AS n, sum(b.OccurBal*c.CurRate) AS amt, "
               "sum(iif(a.FinaItemType=1, b.OccurBal*c.CurRate, 0)) AS k FROM tFinaBatch a JOIN tFinaDetail b ON "
               "a.BatchNo=b.BatchNo JOIN dCurInfo c ON a.CurType=c.CurType WHERE a.BusiDate >= '%1' AND a.BusiDate < '%2' "
               "GROUP BY b.FinaItemID), t AS (SELECT iif(ifnull(sum(k),0) < 0.0001, 1, sum(k)) AS d FROM s) "
               "SELECT * FROM (SELECT g.RecNo AS p, i.FinaItemLevel AS l, i.RecNo AS r, i.FinaItemName, ifnull(s.n,0), "
               "s.amt, s.amt/t.d*100 FROM dFinaItemInfo i JOIN dFinaItemInfo g ON i.FinaItemGroup=g.FinaItemID "
               "LEFT JOIN s ON s.FinaItemID=i.FinaItemID, t WHERE i.FinaItemType=1 AND i.IsDel=0 "
               "UNION ALL SELECT g.RecNo, g.FinaItemLevel, g.RecNo, g.FinaItemName, sum(ifnull(s.n,0)), sum(s.amt), "
               "sum(s.amt)/t.d*100 FROM dFinaItemInfo i JOIN dFinaItemInfo g ON i.FinaItemGroup=g.FinaItemID "
               "LEFT JOIN s ON s.FinaItemID=i.FinaItemID, t WHERE g.FinaItemType=1 AND i.IsDel=0 GROUP BY g.ID) "
               "ORDER BY 1, 2, 3;")
        .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

} // namespace

int main(int argc, char** argv) {
    // Unless a platform is already chosen, the widgets run offscreen, so the bench needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: stats-bench DATA PLAIN [RUNS]\n");
        return 2;
    }
    const QString data = args[0], plain = args[1];
    // Without a third argument each case is measured three times and the median is kept.
    const int runs = args.size() > 2 ? args[2].toInt() : 3;

    // Opened read-write because the grids write their temporary tables beside the data file.
    QSqlDatabase db = store::openDatabase(data, store::OpenMode::ReadWrite);
    ledger::TLedgerDicts dicts;
    dicts.load(db);
    QTemporaryDir dir;
    // The tabs' settings go to a file in a temporary folder, which is removed when the run ends.
    store::SettingsFile settings(dir.filePath(QStringLiteral("cfg.ini")));
    // The prompts stay silent, and every question is answered no.
    struct : store::UserPrompts {
        void info(const QString&) override {}
        void warn(const QString&) override {}
        bool ask(const QString&) override { return false; }
    } prompts;
    bool loggedIn = true;
    const TStatEnv env{db, dicts, prompts, &settings, &loggedIn, nullptr};
    const QDate last =
        store::Moment::fromStored(store::scalar(db, QStringLiteral("SELECT max(BusiDate) FROM tFinaBatch"))).date();
    // Example: books ending 2026-06-30 give year 2025 and month 2026-05-01. Books ending
    // 2026-01-15 give month 2025-12-01, so the month tab's year can differ from last.year().
    const int year = last.year() - 1;               // the last whole year of the books
    const QDate month = QDate(last.year(), last.month(), 1).addMonths(-1); // the last whole month
    // The account with the most batches over all statuses feeds both balance series.
    const int account = store::scalar(db, QStringLiteral("SELECT FinaID FROM tFinaBatch GROUP BY FinaID "
                                                         "ORDER BY count(*) DESC LIMIT 1"))
                            .toInt();

    TStatPeriodTab monthTab(env, true), yearTab(env, false);
    TStatItemTab itemTab(env);
    TStatBalanceTab balMonth(env, true), balYear(env, false);
    // The series run up to the books' last day, as they would on that day.
    const QDateTime lastNow(last, QTime(23, 0));
    // The series read lastNow instead of the real clock, so their rows do not depend on the day
    // the bench runs.
    balMonth.setClock([&] { return lastNow; });
    balYear.setClock([&] { return lastNow; });
    for (QWidget* w : std::initializer_list<QWidget*>{&monthTab, &yearTab, &itemTab, &balMonth, &balYear}) {
        // Each tab is sized and shown so its grid has a viewport for the timed repaint.
        w->resize(1200, 900);
        w->show();
    }
    // The signal blocker keeps the year change from starting any of the tab's own work, so the
    // selection happens untimed.
    auto setYear = [](QWidget& tab, const char* name, int y) {
        auto* c = tab.findChild<QComboBox*>(QString::fromLatin1(name));
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(c->findData(y));
    };
    setYear(monthTab, "cbYear", month.year());
    monthTab.findChild<QListWidget*>(QStringLiteral("listMonth"))->setCurrentRow(month.month() - 1);
    setYear(yearTab, "cbYear2", year);
    itemTab.findChild<QDateEdit*>(QStringLiteral("dt81"))->setDate(QDate(year, 1, 1));
    itemTab.findChild<QDateEdit*>(QStringLiteral("dt82"))->setDate(QDate(year, 12, 31));

    // repaint() paints the grid at once, so the measured time runs from the press to the table
    // drawn, not only to the query.
    auto timed = [](TStatTab& tab, const std::function<void()>& press) {
        QElapsedTimer t;
        t.start();
        press();
        tab.grid()->viewport()->repaint();
        return t.nsecsElapsed() / 1e9;
    };
    // The combo first moves silently to another account: index 1 if the wanted account sits at
    // index 0, otherwise 0. The returned press then makes a real change that emits its signal.
    // Example: the account at index 0 is pre-set to 1, and the press sets 0 again.
    auto chooseAccount = [](TStatTab& tab, const char* combo, int finaId) {
        auto* c = tab.findChild<QComboBox*>(QString::fromLatin1(combo));
        {
            const QSignalBlocker quiet(c); // untimed: another account first
            c->setCurrentIndex(c->findData(finaId) == 0 ? 1 : 0);
        }
        return [c, finaId] { c->setCurrentIndex(c->findData(finaId)); };
    };
    struct Case {
        QString name;
        TStatTab* tab;
        // prepare is called once per run, so the balance cases redo their untimed switch before
        // every timed press.
        std::function<std::function<void()>()> prepare; // untimed set-up, returns the timed press
        std::function<QString()> reference;
    };
    const QList<Case> cases{
        {QStringLiteral("月份收支统计 %1").arg(month.toString(QStringLiteral("yyyy-MM"))), &monthTab,
         [&] { return std::function<void()>([&] { monthTab.runStat(); }); },
         [&] { return periodReference(QStringLiteral("substr(BusiDate,1,10)"), month, month.addMonths(1)); }},
        {QStringLiteral("年度收支统计 %1").arg(year), &yearTab,
         [&] { return std::function<void()>([&] { yearTab.runStat(); }); },
         [&] {
             // The year table groups by the month number read from characters 6–7 of BusiDate. The
             // month table above groups by the first 10 characters, the day.
             return periodReference(QStringLiteral("CAST(substr(BusiDate,6,2) AS INTEGER)"), QDate(year, 1, 1),
                                    QDate(year + 1, 1, 1));
         }},
        {QStringLiteral("收支科目统计 %1").arg(year), &itemTab,
         [&] { return std::function<void()>([&] { itemTab.runStat(); }); },
         [&] { return itemReference(QDate(year, 1, 1), QDate(year + 1, 1, 1)); }},
        {QStringLiteral("当月余额变化 %1").arg(account), &balMonth,
         [&] { return std::function<void()>(chooseAccount(balMonth, "cbFinaInfo4", account)); },
         [&] {
             // The reference is the same statement the tab builds for lastNow and the account,
             // with its bind values written inline so the CLI can run it without parameters.
             const store::GridStatement s = balanceSeriesStatement(monthBalanceRows(lastNow), account);
             return inlinedSql(s.sql, s.binds) + QLatin1Char(';');
         }},
        {QStringLiteral("当年余额变化 %1").arg(account), &balYear,
         [&] { return std::function<void()>(chooseAccount(balYear, "cbFinaInfo5", account)); },
         [&] {
             const store::GridStatement s = balanceSeriesStatement(yearBalanceRows(lastNow), account);
             return inlinedSql(s.sql, s.binds) + QLatin1Char(';');
         }},
    };

    std::printf("%-26s %6s %10s %10s %7s\n", "statistic", "rows", "ours s", "sqlite3 s", "ratio");
    for (const Case& c : cases) {
        QList<double> ours, ref;
        // Each run pairs one timed press with one CLI run of the reference; the CLI time includes
        // starting sqlite3.
        for (int r = 0; r < runs; ++r) {
            const std::function<void()> press = c.prepare();
            ours << timed(*c.tab, press);
            ref << sqliteCliSeconds(plain, c.reference());
        }
        const double o = median(ours), f = median(ref);
        // The row count is read from the tab's grid after the last run. A reference time of 0 or
        // less prints ratio 0 instead of dividing by it.
        std::printf("%-26s %6d %10.3f %10.3f %7.2f\n", qPrintable(c.name), c.tab->grid()->model()->rowCount(), o, f,
                    f > 0 ? o / f : 0);
        std::fflush(stdout);
    }
    // This is the peak of the whole process, with all five tabs built and run.
    std::printf("peak memory of the process: %.0f MB\n", peakRssMb());
    store::closeDatabase(db);
    return 0;
}
