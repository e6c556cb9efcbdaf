// The eight statistics tabs offscreen by object name, on a data file made from the template
// with a few March 2025 batches: nothing runs before login, the item groups' colours, the
// comparison label, the distribution's modes and its pie, the month and year tables with their
// footers, the balance series with its weekends and line chart, export and print through the
// grid's hooks.
#include "reports/forms/uStatBalance.h"
#include "reports/forms/uStatCompare.h"
#include "reports/forms/uStatDistribution.h"
#include "reports/forms/uStatItem.h"
#include "reports/forms/uStatPeriod.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::reports;

namespace {

// Drives the item, comparison, income and expense distribution, month and year, and balance
// statistic tabs through their widgets, on a temporary template-built data file. initTestCase adds
// two accounts and five March 2025 batches, each with at most one line, and every test shares
// them. initTestCase finds three template items by type and display order, inserts the batches
// with running CurBal values, then loads the dictionaries. Tabs get env(), which passes a pointer
// to loggedIn_, so tests switch login by changing the flag, and init sets it back to true. Widgets
// are found by object name with findChild, and the results are read from grid models, labels,
// charts and the output hooks.
struct Prompts : store::UserPrompts {
    QStringList infos;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { infos << t; }
    bool ask(const QString&) override { return false; }
};

} // namespace

class StatTabsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QSqlDatabase db_;
    ledger::TLedgerDicts dicts_;
    Prompts prompts_;
    bool loggedIn_ = true;
    // Set in initTestCase: the first and second income items and the first expense item, in
    // display order.
    int salary_ = 0, bonus_ = 0, lunch_ = 0; // template items

    TStatEnv env() { return TStatEnv{db_, dicts_, prompts_, nullptr, &loggedIn_, nullptr}; }
    // A template so that it takes any tab type. It gives the tab a fixed size and shows it, so the
    // visibility checks and clicks act on a laid-out widget.
    template <class Tab>
    void show(Tab& tab) {
        tab.resize(1000, 500);
        tab.show();
    }
    // The date fields have different names on each tab, so they are passed in. The range is always
    // 1 to 31 March 2025.
    void setPeriod(QWidget& tab, const char* start, const char* end) {
        tab.findChild<QDateEdit*>(QString::fromLatin1(start))->setDate(QDate(2025, 3, 1));
        tab.findChild<QDateEdit*>(QString::fromLatin1(end))->setDate(QDate(2025, 3, 31));
    }
    // CurBal is written as given: the account's running balance after the batch.
    void batch(int no, int finaId, int type, const char* name, const char* busiDate, double amount, double curBal) {
        store::exec(db_,
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                                   "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', 0, 0, 0, 0)"),
                    {no, QString::fromLatin1(busiDate), QString::fromLatin1(busiDate), finaId, type,
                     QString::fromUtf8(name), amount, curBal});
    }
    // RecNo is always 1, so each batch gets at most one line.
    void detail(int no, int item, double amount) {
        store::exec(db_, QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                        "VALUES (1, ?, ?, ?, '')"),
                    {no, item, amount});
    }
    // Leaves out deleted items and orders by the group's RecNo, then the item's own, so position
    // picks the n-th item of a type as the tab lists it.
    int item(int type, int position) {
        return store::scalar(db_,
                             QStringLiteral("SELECT a.FinaItemID FROM dFinaItemInfo a JOIN dFinaItemInfo g ON "
                                            "a.FinaItemGroup = g.FinaItemID WHERE a.FinaItemType = ? AND a.IsDel = 0 "
                                            "ORDER BY g.RecNo, a.RecNo LIMIT 1 OFFSET ?"),
                             {type, position})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("data.dat"));
        store::buildTemplateFile(path);
        db_ = store::openDatabase(path, store::OpenMode::ReadWrite);
        // Both accounts get account type 1.
        for (auto [finaId, name] : {std::pair{1001, "现金"}, std::pair{1002, "工行"}})
            store::exec(db_, QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, "
                                            "CurBal, Status) VALUES (?, 1, 0, ?, 0, 0, 0)"),
                        {finaId, QString::fromUtf8(name)});
        salary_ = item(1, 0);
        bonus_ = item(1, 1);
        lunch_ = item(2, 0);
        // Running balance of 1001: 1000 after batch 1, then 1030, then 1004.5, then 504.5 after
        // the deposit leaves in batch 5. Batch 4 sets 1002 to 500.
        batch(1, 1001, 1, "工资", "2025-03-05 10:00:00", 1000, 1000);
        detail(1, salary_, 1000);
        // Batch 2 has the same name as batch 1 but books its 30 to bonus_, so item statistics
        // split by item, not by batch name.
        batch(2, 1001, 1, "工资", "2025-03-08 10:00:00", 30, 1030);
        detail(2, bonus_, 30);
        batch(3, 1001, 2, "餐饮", "2025-03-08 12:00:00", -25.5, 1004.5);
        detail(3, lunch_, 25.5);
        batch(4, 1002, 3, "存款业务", "2025-03-09 09:00:00", 500, 500);
        batch(5, 1001, 4, "存款业务", "2025-03-09 09:00:00", -500, 504.5);
        dicts_.load(db_);
    }
    void cleanupTestCase() { store::closeDatabase(db_); }
    void init() { loggedIn_ = true; }

    // Each tab is created while logged out, and the flag is read when a tab is asked to run.
    void buttonsDoNothingBeforeLogin() {
        loggedIn_ = false;
        TStatItemTab item(env());
        TStatCompareTab compare(env());
        TStatDistributionTab income(env(), StatKind::Income);
        TStatDistributionTab expense(env(), StatKind::Expense);
        TStatPeriodTab month(env(), true);
        TStatPeriodTab year(env(), false);
        TStatBalanceTab balance(env(), true);
        // The balance tab has no button here. It runs on an account change, so it is tested
        // separately below.
        const QList<std::pair<TStatTab*, const char*>> buttons{
            {&item, "btnqry8"},       {&compare, "btnqry5"},      {&income, "btnqry6"},
            {&expense, "btnqry7"},    {&month, "btnMonthStat"},  {&year, "btnYearStat"}};
        for (auto [tab, name] : buttons) {
            show(*tab);
            QTest::mouseClick(tab->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
            QVERIFY2(!tab->isOpen(), name);
        }
        show(balance);
        balance.findChild<QComboBox*>(QStringLiteral("cbFinaInfo4"))->setCurrentIndex(1);
        QVERIFY(!balance.isOpen());
        // The income/expense radio button is also a way to run a query, and it is blocked too
        // while logged out.
        item.findChild<QRadioButton*>(QStringLiteral("rbStatItemOut"))->click();
        QVERIFY(!item.isOpen());
        // After login the same buttons run; a side-bar entry runs a statistic not open yet.
        loggedIn_ = true;
        QTest::mouseClick(item.findChild<QPushButton*>(QStringLiteral("btnqry8")), Qt::LeftButton);
        QVERIFY(item.isOpen());
        // Logged in, the side-bar entry runs a statistic that has not run yet.
        compare.showFromSideBar();
        QVERIFY(compare.isOpen());
    }

    // Group rows are level 1, bold and green (0, 128, 0). Item rows are indented by four spaces
    // and have no font of their own.
    void itemGroupsAreBoldAndGreen() {
        TStatItemTab tab(env());
        show(tab);
        setPeriod(tab, "dt81", "dt82");
        QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("btnqry8")), Qt::LeftButton);
        store::GridModel* m = tab.grid()->model();
        QVERIFY(m->rowCount() > 3);
        const int name = m->columnOf(QStringLiteral("FinaItemName"));
        QCOMPARE(m->value(0, QStringLiteral("FinaItemLevel")).toInt(), 1);
        QCOMPARE(m->index(0, name).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        QVERIFY(m->index(0, name).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!m->index(1, name).data(Qt::FontRole).isValid());
        QVERIFY(m->index(1, name).data().toString().startsWith(QStringLiteral("    ")));
        // The salary item: 1000 of 1030, 97%; an item without lines: count 0, nothing else.
        QCOMPARE(m->value(1, QStringLiteral("FinaItemID")).toInt(), salary_);
        QCOMPARE(m->index(1, m->columnOf(QStringLiteral("OccurBal"))).data().toString(), QStringLiteral("1000"));
        // The ratio is rounded to whole percent: 1000 / 1030 = 0.971, shown as 97%.
        QCOMPARE(m->index(1, m->columnOf(QStringLiteral("Ratio"))).data().toString(), QStringLiteral("97%"));
        // The first row with no OccurBal is an item without lines. It shows a count of 0 and an
        // empty ratio.
        int empty = -1;
        for (int r = 0; r < m->rowCount() && empty < 0; ++r)
            if (m->value(r, QStringLiteral("OccurBal")).isNull())
                empty = r;
        QVERIFY(empty >= 0);
        QCOMPARE(m->index(empty, m->columnOf(QStringLiteral("OccurCount"))).data().toString(), QStringLiteral("0"));
        QCOMPARE(m->index(empty, m->columnOf(QStringLiteral("Ratio"))).data().toString(), QString());
        // The expense radio button runs the expense items.
        tab.findChild<QRadioButton*>(QStringLiteral("rbStatItemOut"))->click();
        QCOMPARE(m->value(1, QStringLiteral("FinaItemID")).toInt(), lunch_);
        QCOMPARE(m->index(1, m->columnOf(QStringLiteral("Ratio"))).data().toString(), QStringLiteral("100%"));
    }

    void comparisonLabel() {
        TStatCompareTab tab(env());
        show(tab);
        setPeriod(tab, "dt51", "dt52");
        // Three rows, with expense in row 2.
        QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("btnqry5")), Qt::LeftButton);
        QCOMPARE(tab.grid()->model()->rowCount(), 3);
        QCOMPARE(tab.grid()->model()->index(2, 0).data().toString(), QStringLiteral("支出"));
        // Here the amounts have no trailing zeros: balance 1030 - 25.5 = 1004.5. The query tabs
        // use two decimals instead.
        QCOMPARE(tab.findChild<QLabel*>(QStringLiteral("lbStat0Sum"))->text(),
                 QStringLiteral("从2025-03-01至2025-03-31 收入:1030元 支出:25.5元 结余:1004.5元"));
    }

    void distributionModesAndThePieHoldTheGridsValues() {
        TStatDistributionTab tab(env(), StatKind::Income);
        show(tab);
        setPeriod(tab, "dt61", "dt62");
        auto* link = tab.findChild<QLabel*>(QStringLiteral("lbStat1Style"));
        auto* chart = tab.findChild<QChartView*>(QStringLiteral("chartStat1"));
        QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("btnqry6")), Qt::LeftButton);
        QVERIFY(!tab.chartMode());
        QVERIFY(tab.grid()->isVisible() && !chart->isVisible());
        QCOMPARE(link->accessibleName(), kToChartCaption);
        // One row per item with lines: salary at 1000 and bonus at 30, total 1030.
        QCOMPARE(tab.grid()->model()->rowCount(), 2); // one row per line
        QCOMPARE(tab.findChild<QLabel*>(QStringLiteral("lbStat1Sum"))->text(),
                 QStringLiteral("从2025-03-01至2025-03-31 总收入:1030元 "));

        // Emitting the link signal directly switches to chart mode. The caption then offers the
        // way back to the table.
        Q_EMIT link->linkActivated(QStringLiteral("mode"));
        QVERIFY(tab.chartMode());
        QVERIFY(chart->isVisible() && !tab.grid()->isVisible());
        QCOMPARE(link->accessibleName(), kToTableCaption);
        QCOMPARE(chart->chart()->title(), QStringLiteral("收入分配分析"));
        auto* pie = qobject_cast<QPieSeries*>(chart->chart()->series().value(0));
        QVERIFY(pie);
        store::GridModel* m = tab.grid()->model();
        // Slice r matches grid row r in value and in the start of its label.
        QCOMPARE(pie->count(), m->rowCount());
        for (int r = 0; r < m->rowCount(); ++r) {
            QCOMPARE(pie->slices()[r]->value(), m->value(r, QStringLiteral("OccurBal")).toDouble());
            QVERIFY(pie->slices()[r]->label().startsWith(m->value(r, QStringLiteral("FinaItemName")).toString()));
        }
        // Marks with the share on the slices thick enough for one, the amounts in the legend.
        QCOMPARE(pie->slices()[0]->label(), m->value(0, QStringLiteral("FinaItemName")).toString() + QStringLiteral(" 97.1%"));
        QVERIFY(pie->slices()[0]->isLabelVisible());
        QVERIFY(!pie->slices()[1]->isLabelVisible()); // 2.9%
        const QList<QLegendMarker*> markers = chart->chart()->legend()->markers(pie);
        QCOMPARE(markers.size(), 2);
        // The legend shows amounts in whole yuan, not shares.
        QCOMPARE(markers[0]->label(), m->value(0, QStringLiteral("FinaItemName")).toString() + QStringLiteral(" 1000元"));
        QCOMPARE(markers[1]->label(), m->value(1, QStringLiteral("FinaItemName")).toString() + QStringLiteral(" 30元"));
        // The button ends in table mode again.
        QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("btnqry6")), Qt::LeftButton);
        QVERIFY(!tab.chartMode());
        QVERIFY(tab.grid()->isVisible());
    }

    void monthAndYearTablesWithTheirFooters() {
        TStatPeriodTab month(env(), true);
        show(month);
        auto* year = month.findChild<QComboBox*>(QStringLiteral("cbYear"));
        // The year combo has 26 entries, starting with 2005, so it runs from 2005 to 2030.
        QCOMPARE(year->count(), 26);
        QCOMPARE(year->itemText(0), QStringLiteral("2005年"));
        auto* list = month.findChild<QListWidget*>(QStringLiteral("listMonth"));
        QCOMPARE(list->currentRow(), QDate::currentDate().month() - 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral(" 1月"));
        // Changing the year alone does not run the statistic. Only the click on a month in the
        // list does.
        year->setCurrentIndex(year->findData(2025));
        QVERIFY(!month.isOpen()); // only a click on the chooser runs
        list->setCurrentRow(2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QVERIFY(month.isOpen());
        store::DataGrid* grid = month.grid();
        // One row per day with batches: 5 March, 8 March (two batches) and 9 March.
        QCOMPARE(grid->model()->rowCount(), 3); // 5, 8 and 9 March
        QCOMPARE(grid->footerText(0), QStringLiteral("合计"));
        // Footers: income 1000 + 30 = 1030, expense 25.5.
        QCOMPARE(grid->footerText(grid->model()->columnOf(QStringLiteral("Bal1"))), QStringLiteral("1030"));
        QCOMPARE(grid->footerText(grid->model()->columnOf(QStringLiteral("Bal2"))), QStringLiteral("25.5"));
        // 9 March: the deposit, both sides named 存款业务: only the type-3 side counts.
        QCOMPARE(grid->model()->index(2, grid->model()->columnOf(QStringLiteral("Bal3"))).data().toString(),
                 QStringLiteral("500"));
        QCOMPARE(grid->model()->index(2, grid->model()->columnOf(QStringLiteral("Bal4"))).data().toString(), QString());
        // One account: the combo runs it.
        auto* account = month.findChild<QComboBox*>(QStringLiteral("cbFinaInfo2"));
        QCOMPARE(account->itemText(0), QStringLiteral("所有"));
        // Choosing account 1002 re-runs the query. That account has only 9 March.
        account->setCurrentIndex(account->findData(1002));
        QCOMPARE(grid->model()->rowCount(), 1);

        TStatPeriodTab yearTab(env(), false);
        show(yearTab);
        auto* year2 = yearTab.findChild<QComboBox*>(QStringLiteral("cbYear2"));
        // Stepping to the year before first makes sure the change to 2025 emits a change signal,
        // even if 2025 was already selected.
        year2->setCurrentIndex(year2->findData(2025) - 1);
        year2->setCurrentIndex(year2->findData(2025));
        QVERIFY(yearTab.isOpen());
        QCOMPARE(yearTab.grid()->model()->rowCount(), 1);
        // The year table has one row per month with batches, here only month 3.
        QCOMPARE(yearTab.grid()->model()->value(0, QStringLiteral("BusiMonth")).toInt(), 3);
    }

    void balanceSeriesGridAndLineChart() {
        TStatBalanceTab tab(env(), true);
        // A fixed clock of 10 March 2025, 09:00, so the day window ends on a known date.
        tab.setClock([] { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); });
        show(tab);
        auto* account = tab.findChild<QComboBox*>(QStringLiteral("cbFinaInfo4"));
        QVERIFY(account->count() >= 2);
        // Choosing 1002 and then 1001 makes sure the combo reports a change to 1001, which runs
        // the series.
        account->setCurrentIndex(account->findData(1002));
        account->setCurrentIndex(account->findData(1001));
        QVERIFY(tab.isOpen());
        store::GridModel* m = tab.grid()->model();
        // 10 to 28 February is 19 days, and 1 to 10 March is 10 more: 29 rows.
        QCOMPARE(m->rowCount(), 29); // 10 February .. 10 March
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("02-10(星期一)"));
        // 15 February 2025 is a Saturday, so its label is red. The Monday in row 0 has no colour.
        QCOMPARE(m->index(5, 0).data().toString(), QStringLiteral("02-15(星期六)"));
        QCOMPARE(m->index(5, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!m->index(0, 0).data(Qt::ForegroundRole).isValid());
        // Row 28 (10 March) carries batch 5's balance of 504.50. Row 25 (7 March) still holds 1000
        // from 5 March. Both use thousands separators and two decimals.
        QCOMPARE(m->index(28, 1).data().toString(), QStringLiteral("504.50"));
        QCOMPARE(m->index(25, 1).data().toString(), QStringLiteral("1,000.00")); // 7 March

        auto* chart = tab.findChild<QChartView*>(QStringLiteral("chartStat3"));
        QVERIFY(!chart->isVisible());
        Q_EMIT tab.findChild<QLabel*>(QStringLiteral("lbStat3Style"))->linkActivated(QStringLiteral("mode"));
        QVERIFY(chart->isVisible() && !tab.grid()->isVisible());
        // Switching to the chart keeps the existing grid rows and does not rebuild them.
        QCOMPARE(m->rowCount(), 29); // no new build
        auto* line = qobject_cast<QLineSeries*>(chart->chart()->series().value(0));
        QVERIFY(line);
        QCOMPARE(line->count(), m->rowCount());
        auto* axis = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // The 10th appears twice, as 10 February and 10 March, and each still gets its own
        // category. Zero-width spaces tell them apart, which is why the loop strips U+200B before
        // comparing with ShowX.
        QCOMPARE(axis->count(), m->rowCount()); // the 10th twice
        for (int r = 0; r < m->rowCount(); ++r) {
            QCOMPARE(line->at(r).y(), m->value(r, QStringLiteral("CurBal")).toDouble());
            QCOMPARE(axis->at(r).remove(QChar(0x200B)), m->value(r, QStringLiteral("ShowX")).toString());
        }
        // The first category has no zero-width space added.
        QCOMPARE(axis->at(0), QStringLiteral("10"));

        TStatBalanceTab yearTab(env(), false);
        yearTab.setClock([] { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); });
        show(yearTab);
        auto* account5 = yearTab.findChild<QComboBox*>(QStringLiteral("cbFinaInfo5"));
        account5->setCurrentIndex(account5->findData(1002));
        // 13 monthly rows ending with 2025-04. Row 11 is March, where 1002 holds 500.00 after the
        // deposit.
        QCOMPARE(yearTab.grid()->model()->rowCount(), 13);
        QCOMPARE(yearTab.grid()->model()->index(12, 0).data().toString(), QStringLiteral("2025-04"));
        QCOMPARE(yearTab.grid()->model()->index(11, 1).data().toString(), QStringLiteral("500.00"));
        auto* yearChart = yearTab.findChild<QChartView*>(QStringLiteral("chartStat4"));
        QCOMPARE(yearChart->chart()->title(), QStringLiteral("当年余额变化"));
    }

    void exportAndPrintGoThroughTheGridHooks() {
        QStringList calls;
        // The hooks are static on DataGrid and record every call. They are cleared after the
        // clicks.
        store::DataGrid::setOutputHooks(
            {[&](store::DataGrid& grid, const QString& name) { calls << grid.objectName() + QLatin1Char('|') + name; },
             [&](store::DataGrid& grid, const QString& title, const QString& subtitle) {
                 calls << grid.objectName() + QLatin1Char('|') + title + QLatin1Char('|') + subtitle;
             }});
        TStatPeriodTab month(env(), true);
        TStatItemTab item(env());
        TStatBalanceTab balance(env(), false);
        for (QWidget* w : std::initializer_list<QWidget*>{&month, &item, &balance})
            w->show();
        // Only the item tab gets a period. The other two keep their defaults, and all three are
        // exported and printed.
        setPeriod(item, "dt81", "dt82");
        for (QWidget* w : std::initializer_list<QWidget*>{&month, &item, &balance}) {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnExport")), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnPrint")), Qt::LeftButton);
        }
        store::DataGrid::setOutputHooks({});
        // Read after the clicks, since the balance subtitle names whichever account the combo
        // shows first.
        const QString firstAccount = balance.findChild<QComboBox*>(QStringLiteral("cbFinaInfo5"))->currentText();
        // The subtitles differ in form: the month tab names the account after a leading space, the
        // item tab gives its date range, and the balance tab uses 账户： with the account name.
        QCOMPARE(calls, (QStringList{QStringLiteral("DBGridEh6|月份收支统计"), QStringLiteral("DBGridEh6|月份收支统计| 账户:所有"),
                                     QStringLiteral("DBGridEh12|收支科目统计"),
                                     QStringLiteral("DBGridEh12|收支科目统计| 从2025-03-01到2025-03-31"),
                                     QStringLiteral("gridStat4|当年余额变化"),
                                     QStringLiteral("gridStat4|当年余额变化|账户：") + firstAccount}));
    }
};

QTEST_MAIN(StatTabsTest)
#include "qtest_stat_tabs.moc"
