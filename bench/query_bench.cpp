// The query tabs of the 查询统计 page on big books, against the same statements in the sqlite3
// CLI:
//   query-bench DATA PLAIN [RUNS]
// DATA is a data file (a working copy: the grids may write temporary tables beside it), PLAIN the
// plain SQLite copy of the same books for the CLI.
//
// Ours is the tab from its query button to the first screen painted: the result's aggregate
// (row count and every footer sum, the totals label made from them), its first block of rows,
// the detail grid of the first row. The reference is one sqlite3 process (its start included)
// running the same statements with the values inlined: the result's aggregate, its first block
// in the list's order, and the first row's details with their sum.
//
// Adding a tab: a Case with the tab, an untimed set-up that sets its fields, and the
// statement its fields give (the rest is derived from the tab's grids).
#include "BenchSupport.h"
#include "reports/AccountQueries.h"
#include "reports/forms/uBatchDetailGrid.h"
#include "reports/forms/uQueryAccount.h"
#include "reports/forms/uQueryBusiness.h"
#include "reports/forms/uQueryHistory.h"
#include "reports/forms/uQueryItem.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <sys/resource.h>

using namespace tavenor;
using namespace tavenor::reports;

using tavenor::bench::median;
using tavenor::bench::peakRssMb;
using tavenor::bench::inlinedSql;
using tavenor::bench::listStatements;
using tavenor::bench::sqliteCliSeconds;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: query-bench DATA PLAIN [RUNS]\n");
        return 2;
    }
    const QString data = args[0], plain = args[1];
    const int runs = args.size() > 2 ? args[2].toInt() : 3;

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
    bool loggedIn = true;
    const TQueryEnv env{db, dicts, prompts, &settings, &loggedIn, nullptr};
    const QDate last =
        store::Moment::fromStored(store::scalar(db, QStringLiteral("SELECT max(BusiDate) FROM tFinaBatch"))).date();
    const int year = last.year() - 1; // the last whole year of the books
    const QDate from(year, 1, 1), to(year, 12, 31);
    const int account = store::scalar(db,
                                      QStringLiteral("SELECT FinaID FROM tFinaBatch WHERE BusiDate >= ? AND BusiDate < ? "
                                                     "GROUP BY FinaID ORDER BY count(*) DESC LIMIT 1"),
                                      {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)})
                            .toInt();
    const QDate busiestDay = QDate::fromString(
        store::scalar(db,
                      QStringLiteral("SELECT substr(BusiDate, 1, 10) FROM tFinaBatch WHERE BusiDate >= ? AND BusiDate < ? "
                                     "GROUP BY 1 ORDER BY count(*) DESC LIMIT 1"),
                      {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)})
            .toString(),
        Qt::ISODate);

    TQueryAccountTab accountTab(env, nullptr);
    TQueryHistoryTab historyTab(env);
    TQueryItemTab itemTab(env);
    TQueryBusinessTab businessTab(env);
    for (QWidget* w : std::initializer_list<QWidget*>{&accountTab, &historyTab, &itemTab, &businessTab}) {
        w->resize(1200, 900);
        w->show();
    }
    accountTab.findChild<QDateEdit*>(QStringLiteral("dt11"))->setDate(from);
    accountTab.findChild<QDateEdit*>(QStringLiteral("dt12"))->setDate(to);
    auto* memo = accountTab.findChild<QLineEdit*>(QStringLiteral("edQrMemo"));
    auto* day = historyTab.findChild<QDateEdit*>(QStringLiteral("dt41"));
    for (auto [tab, start, end] : {std::tuple<QWidget*, const char*, const char*>{&itemTab, "dt21", "dt22"},
                                   std::tuple<QWidget*, const char*, const char*>{&businessTab, "dt31", "dt32"}}) {
        tab->findChild<QDateEdit*>(QString::fromLatin1(start))->setDate(from);
        tab->findChild<QDateEdit*>(QString::fromLatin1(end))->setDate(to);
    }
    auto* itemCombo = itemTab.findChild<QComboBox*>(QStringLiteral("cbFinaItem"));
    auto* itemMemo = itemTab.findChild<QLineEdit*>(QStringLiteral("edQrMemo2"));
    auto* businessCombo = businessTab.findChild<QComboBox*>(QStringLiteral("cbFinaItemType"));

    struct Case {
        QString name;
        TQueryTab* tab;
        std::function<void()> setUp;                  // untimed: the tab's fields
        std::function<store::GridStatement()> statement; // what those fields ask for
    };
    // The account field changes without running (the field's own change would run the query).
    auto fields = [&](AccountChoice choice, const QString& text) {
        return [&, choice, text] {
            loggedIn = false;
            accountTab.setAccount(choice, QStringLiteral("bench"));
            loggedIn = true;
            memo->setText(text);
        };
    };
    auto accountStatement = [&](AccountChoice choice, const QString& text) {
        return [=] { return accountChangeStatement({choice, text, from, to}); };
    };
    // The item combo and the business combo change without running (their change would run it).
    const QList<ItemChoice> items = itemChoices(db);
    auto itemFields = [&](const QString& itemText, const QString& text) {
        return [&, itemText, text] {
            const QSignalBlocker quiet(itemCombo);
            itemCombo->setCurrentIndex(itemCombo->findText(itemText));
            itemMemo->setText(text);
        };
    };
    auto itemStatement = [&](const QString& itemText, const QString& text) {
        return [&, itemText, text] {
            const auto it = std::find_if(items.begin(), items.end(), [&](const ItemChoice& c) { return c.text == itemText; });
            return itemQueryStatement(*it, from, to, text);
        };
    };
    auto businessFields = [&](const QString& caption) {
        return [&, caption] {
            const QSignalBlocker quiet(businessCombo);
            businessCombo->setCurrentIndex(businessCombo->findText(caption));
        };
    };
    auto businessStatement = [&](int type) { return [&, type] { return businessQueryStatement(type, from, to); }; };
    const QString common = QStringLiteral("餐饮"), none = QStringLiteral("没有这段文字");
    const QList<Case> cases{
        {QStringLiteral("账户变动 %1 所有账户").arg(year), &accountTab, fields({1, 0}, {}), accountStatement({1, 0}, {})},
        {QStringLiteral("账户变动 %1 银行").arg(year), &accountTab, fields({1, 2}, {}), accountStatement({1, 2}, {})},
        {QStringLiteral("账户变动 %1 账户%2").arg(year).arg(account), &accountTab, fields({2, account}, {}),
         accountStatement({2, account}, {})},
        {QStringLiteral("账户变动 %1 \"%2\"").arg(year).arg(common), &accountTab, fields({1, 0}, common),
         accountStatement({1, 0}, common)},
        {QStringLiteral("账户变动 %1 no match").arg(year), &accountTab, fields({1, 0}, none),
         accountStatement({1, 0}, none)},
        {QStringLiteral("历史交易 %1").arg(busiestDay.toString(Qt::ISODate)), &historyTab,
         [&] {
             const QSignalBlocker quiet(day);
             day->setDate(busiestDay);
         },
         [&] { return historyStatement(busiestDay); }},
        {QStringLiteral("指定科目 %1 所有").arg(year), &itemTab, itemFields(QStringLiteral("所有"), {}),
         itemStatement(QStringLiteral("所有"), {})},
        {QStringLiteral("指定科目 %1 餐饮").arg(year), &itemTab, itemFields(QStringLiteral("餐饮"), {}),
         itemStatement(QStringLiteral("餐饮"), {})},
        {QStringLiteral("指定科目 %1 早餐").arg(year), &itemTab, itemFields(QStringLiteral("    早餐"), {}),
         itemStatement(QStringLiteral("    早餐"), {})},
        {QStringLiteral("指定科目 %1 no match").arg(year), &itemTab, itemFields(QStringLiteral("所有"), none),
         itemStatement(QStringLiteral("所有"), none)},
        {QStringLiteral("按业务 %1 支出").arg(year), &businessTab, businessFields(QStringLiteral("支出")),
         businessStatement(2)},
        {QStringLiteral("按业务 %1 收入").arg(year), &businessTab, businessFields(QStringLiteral("收入")),
         businessStatement(1)},
        {QStringLiteral("按业务 %1 存款").arg(year), &businessTab, businessFields(QStringLiteral("存款")),
         businessStatement(3)},
    };

    std::printf("%-30s %7s %10s %10s %7s\n", "query", "rows", "ours s", "sqlite3 s", "ratio");
    for (const Case& c : cases) {
        QList<double> ours, ref;
        for (int r = 0; r < runs; ++r) {
            c.setUp();
            QElapsedTimer t;
            t.start();
            c.tab->runQuery();
            c.tab->grid()->viewport()->repaint();
            if (c.tab->detailGrid()) // 指定科目查询 has none
                c.tab->detailGrid()->viewport()->repaint();
            c.tab->totalsLabel()->repaint();
            ours << t.nsecsElapsed() / 1e9;

            QString reference = listStatements(c.statement(), c.tab->grid()->model()->columns());
            if (const std::optional<qint64> batch =
                    c.tab->detailGrid() ? c.tab->detailGrid()->batchNo() : std::nullopt)
                reference += listStatements(batchDetailStatement(*batch), batchDetailColumns());
            ref << sqliteCliSeconds(plain, reference);
        }
        const double o = median(ours), f = median(ref);
        std::printf("%-30s %7d %10.3f %10.3f %7.2f\n", qPrintable(c.name), c.tab->grid()->model()->rowCount(), o, f,
                    f > 0 ? o / f : 0);
        std::fflush(stdout);
    }
    std::printf("peak memory of the process: %.0f MB\n", peakRssMb());
    store::closeDatabase(db);
    return 0;
}
