// The journal on big books, against the sqlite3 CLI running the same statements:
//   journal-bench DATA PLAIN [RUNS]
// DATA is a data file (a working copy: the journal writes its temporary tables beside it),
// PLAIN the plain SQLite copy of the same books for the CLI.
//
// For each quick view and "全部" (ten years), in both styles: ours is the journal page from the
// filter change to the first screen painted and the totals label set; the reference is the CLI
// running the same SELECT limited to one screen plus the same GROUP BY of the totals (its start
// included). Then a sort by a column title on "全部" against the same ORDER BY … LIMIT in the
// CLI, and the peak memory of the whole process after scrolling "全部" from the first row to
// the last, page by page.
#include "BenchSupport.h"
#include "reports/Journal.h"
#include "reports/forms/uFinaLog.h"
#include "store/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace tavenor;

using tavenor::bench::median;
using tavenor::bench::peakRssMb;
using tavenor::bench::inlinedSql;
using tavenor::bench::sqliteCliSeconds;

namespace {

constexpr int kScreenRows = 40;

struct Case {
    QString name;
    int view; // 1..5, 6 "全部"
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: journal-bench DATA PLAIN [RUNS]\n");
        return 2;
    }
    const QString data = args[0], plain = args[1];
    const int runs = args.size() > 2 ? args[2].toInt() : 3;
    const bool scrollOnly = args.size() > 3 && args[3] == QLatin1String("scroll");

    QSqlDatabase db = store::openDatabase(data, store::OpenMode::ReadWrite);
    ledger::TLedgerDicts dicts;
    dicts.load(db);
    QTemporaryDir dir;
    store::SettingsFile settings(dir.filePath(QStringLiteral("cfg.ini")));
    struct : store::UserPrompts {
        void info(const QString&) override {}
        void warn(const QString&) override {}
        bool ask(const QString&) override { return false; }
    } prompts;
    bool closing = false;
    reports::TFinaLogPage page(reports::TJournalEnv{db, dicts, &settings, prompts, &closing});
    page.setSettings(&settings);
    page.resize(1200, 40 * 22 + 120);
    page.show();
    page.openAfterLogin();
    auto* dt1 = page.findChild<QDateEdit*>(QStringLiteral("dtAcct1"));
    auto* dt2 = page.findChild<QDateEdit*>(QStringLiteral("dtAcct2"));
    auto* label = page.findChild<QLabel*>(QStringLiteral("lbFinaBatchSum"));
    const QDate today = QDate::currentDate();
    const QDate tenYears(today.year() - 10, 1, 1);

    // One run of a case: the filter change, the first screen painted, the totals label.
    auto runOurs = [&](const Case& c) {
        if (c.view == reports::kFilterTag) {
            dt1->setDate(tenYears.addDays(1)); // untimed: brings the filter near
            dt2->setDate(today);
        }
        QElapsedTimer t;
        t.start();
        if (c.view == reports::kFilterTag)
            dt1->setDate(tenYears);
        else
            page.chooseQuickView(c.view);
        page.currentGrid()->viewport()->repaint();
        const QString totals = label->text();
        const double s = t.nsecsElapsed() / 1e9;
        return std::pair{s, totals};
    };
    auto referenceScript = [&]() {
        const store::GridStatement& s = page.currentGrid()->model()->statement();
        const QString select = inlinedSql(s.selectAllSql(), s.binds) + QStringLiteral(" LIMIT %1;").arg(kScreenRows);
        const QString totals =
            inlinedSql(s.aggregateSql({QStringLiteral("count(*)"), QStringLiteral("a.FinaItemType"), QStringLiteral("a.CurType"),
                                    store::moneyUnitsSum(QStringLiteral("a.OccurBal"))},
                                   {QStringLiteral("a.FinaItemType"), QStringLiteral("a.CurType")}),
                    s.binds) + QLatin1Char(';');
        return select + QLatin1Char('\n') + totals;
    };

    std::printf("%-22s %8s %10s %10s %7s\n", "case", "rows", "ours s", "sqlite3 s", "ratio");
    const QList<Case> cases{{QStringLiteral("今天记录 (1)"), 1}, {QStringLiteral("今天账目 (2)"), 2},
                            {QStringLiteral("最近三天 (3)"), 3}, {QStringLiteral("本周 (4)"), 4},
                            {QStringLiteral("本月 (5)"), 5},     {QStringLiteral("全部"), reports::kFilterTag}};
    for (reports::JournalStyle style : {reports::JournalStyle::Account, reports::JournalStyle::Business}) {
        if (scrollOnly)
            break;
        page.setStyle(style);
        const char* styleName = style == reports::JournalStyle::Account ? "account" : "business";
        for (const Case& c : cases) {
            QList<double> ours, ref;
            for (int r = 0; r < runs; ++r) {
                ours << runOurs(c).first;
                ref << sqliteCliSeconds(plain, referenceScript());
            }
            const double o = median(ours), f = median(ref);
            std::printf("%-8s %-16s %8d %10.3f %10.3f %7.2f\n", styleName, qPrintable(c.name),
                        page.currentGrid()->model()->rowCount(), o, f, f > 0 ? o / f : 0);
            std::fflush(stdout);
        }
    }

    // A sort by a column title on "全部", account style.
    page.setStyle(reports::JournalStyle::Account);
    runOurs({QStringLiteral("全部"), reports::kFilterTag});
    store::DataGrid* grid = page.currentGrid();
    for (const char* field : {"FinaItemType", "BatchName", "BusiDate"}) {
        if (scrollOnly)
            break;
        QList<double> ours, ref;
        const int column = grid->model()->columnOf(QString::fromLatin1(field));
        for (int r = 0; r < runs; ++r) {
            grid->sortByColumn(column, true); // untimed: another order first
            QElapsedTimer t;
            t.start();
            grid->sortByColumn(column, false);
            grid->viewport()->repaint();
            ours << t.nsecsElapsed() / 1e9;
            const store::GridStatement& s = grid->model()->statement();
            ref << sqliteCliSeconds(plain, inlinedSql(s.selectAllSql(), s.binds) + QStringLiteral(" LIMIT %1;").arg(kScreenRows));
        }
        const double o = median(ours), f = median(ref);
        std::printf("sort %-20s %8d %10.3f %10.3f %7.2f\n", field, grid->model()->rowCount(), o, f, o / f);
        std::fflush(stdout);
    }

    // Scrolling "全部" from the first row to the last, page by page, in the default order.
    page.setStyle(reports::JournalStyle::Account);
    runOurs({QStringLiteral("全部"), reports::kFilterTag});
    grid = page.currentGrid();
    QScrollBar* bar = grid->verticalScrollBar();
    QElapsedTimer t;
    t.start();
    int pages = 0;
    const int step = std::max(1, bar->pageStep());
    const int columns = grid->model()->columnCount();
    qint64 cells = 0;
    for (int v = 0; v <= bar->maximum(); v += step) {
        bar->setValue(v);
        grid->viewport()->repaint();
        // Every cell of the page as the painting asks for it, so the reads are counted even
        // where the platform paints nothing.
        for (int row = v; row < std::min(v + step, grid->model()->rowCount()); ++row)
            for (int c = 0; c < columns; ++c)
                cells += grid->model()->index(row, c).data().toString().size() > 0;
        ++pages;
    }
    bar->setValue(bar->maximum());
    grid->viewport()->repaint();
    std::printf("scroll 全部: %d rows, %d pages in %.1f s (%lld cells read); rows held %d; snapshot %s\n",
                grid->model()->rowCount(), pages, t.nsecsElapsed() / 1e9, cells, grid->model()->heldRows(),
                grid->model()->hasSnapshot() ? "yes" : "no");
    std::printf("peak_rss_mb %.1f\n", peakRssMb());
    return 0;
}
