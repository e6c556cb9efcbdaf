// The statistics of the query page on a small data file whose figures are computed by hand:
// items with and without lines, a deleted item, an account in a currency of rate 6.5, an account in a
// currency that no longer exists (rate 1), deposits and plain transfers, and the balance series
// with ties of the same moment.
#include "reports/Statistics.h"
#include "store/GridModel.h"
#include "../store/TestDataFile.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;
using reports::DistributionMode;
using reports::StatKind;

namespace {

class StatisticsTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        store::exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES (5, '新币', 6.5)"));
        // A second row of the same code: the first one counts.
        store::exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES (5, '新币', 9)"));
        for (auto [finaId, curType] : {std::pair{1001, 0}, std::pair{1002, 5}, std::pair{1003, 9}, std::pair{1004, 0}})
            store::exec(db(),
                        QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                                       "Status) VALUES (?, 1, 0, ?, ?, 0, 0)"),
                        {finaId, QStringLiteral("账户%1").arg(finaId), curType});
        store::exec(db(), QStringLiteral("DELETE FROM dFinaItemInfo"));
        const struct {
            int id, type, group, level, recNo, isDel;
            const char* name;
        } items[] = {{100, 1, 0, 1, 1, 0, "工资"},    {101, 1, 100, 2, 1, 0, "基本工资"}, {102, 1, 100, 2, 2, 0, "奖金"},
                     {103, 1, 100, 2, 3, 1, "旧科目"}, {110, 1, 0, 1, 2, 0, "理财"},     {111, 1, 110, 2, 1, 0, "利息"},
                     {200, 2, 0, 1, 1, 0, "餐饮"},    {201, 2, 200, 2, 1, 0, "午饭"},     {202, 2, 200, 2, 2, 0, "晚饭"}};
        for (const auto& i : items)
            store::exec(db(),
                        QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, "
                                       "FinaItemLevel, RecNo, IsDel) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {i.id, i.type, i.group, QString::fromUtf8(i.name), i.level, i.recNo, i.isDel});
    }

    void batch(int batchNo, int finaId, int type, const char* name, const char* busiDate, double occurBal,
               double curBal = 0, int curType = 0) {
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                                   "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', 0, ?, 0, 0)"),
                    {batchNo, QString::fromLatin1(busiDate), QString::fromLatin1(busiDate), finaId, type,
                     QString::fromUtf8(name), occurBal, curBal, curType});
    }
    void detail(int batchNo, int recNo, int itemId, double amount, const char* memo = "") {
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {recNo, batchNo, itemId, amount, QString::fromUtf8(memo)});
    }

    // The March 2025 books of the hand-computed figures.
    void march() {
        batch(11, 1001, 0, "开户", "2025-03-01 08:00:00", 100);
        batch(1, 1001, 1, "工资", "2025-03-05 10:00:00", 1200);
        detail(1, 1, 101, 1000, "三月");
        detail(1, 2, 102, 200);
        batch(2, 1002, 1, "工资", "2025-03-10 10:00:00", 100, 0, 5); // 100 at rate 6.5: 650 元
        detail(2, 1, 101, 100);
        batch(3, 1001, 1, "工资", "2025-03-31 23:59:59", 50); // the last moment of the period
        detail(3, 1, 103, 50);                                // an item deleted since
        batch(4, 1001, 2, "餐饮", "2025-03-12 12:00:00", -50);
        detail(4, 1, 201, 30);
        detail(4, 2, 202, 20);
        batch(5, 1001, 1, "工资", "2025-04-01 00:00:00", 999); // after the period
        detail(5, 1, 101, 999);
        batch(6, 1003, 2, "餐饮", "2025-03-15 12:00:00", -10, 0, 9); // a currency no longer listed
        detail(6, 1, 201, 10);
        batch(7, 1001, 11, "销售", "2025-03-20 12:00:00", 5); // a sale with an income item's line
        detail(7, 1, 101, 5);
        batch(8, 1001, 3, "存款业务", "2025-03-12 15:00:00", 300);
        batch(9, 1001, 3, "转账业务", "2025-03-25 15:00:00", 70); // a plain transfer: no column
        batch(10, 1002, 4, "取款业务", "2025-03-12 16:00:00", -10, 0, 5);
    }

    // Every row of a statement as the named fields' texts joined by "|".
    QStringList rows(const store::GridStatement& s, const QStringList& fields) {
        QStringList out;
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        while (q.next()) {
            QStringList cells;
            for (const QString& f : fields) {
                const QVariant v = q.value(f);
                cells << (v.isNull() ? QStringLiteral("-")
                          : f.startsWith(QLatin1String("Bal")) || f == QLatin1String("OccurBal") ||
                                  f.startsWith(QLatin1String("Amt")) || f == QLatin1String("CurBal")
                              ? Money::fromVariant(v).toString(4)
                          : f == QLatin1String("Ratio") ? store::formatNumber(v.toDouble(), QStringLiteral("#0%"))
                                                        : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

const QDate kMar1(2025, 3, 1), kMar31(2025, 3, 31);
const QStringList kItemFields{"FinaItemName", "FinaItemLevel", "OccurCount", "OccurBal", "Ratio"};

TEST_F(StatisticsTest, ItemStatisticsListEveryLiveItemUnderItsGroup) {
    march();
    // Income total: lines of income batches (type 1) only: 1000 + 200 + 650 + 50 = 1900. The
    // sale's line (type 11) counts for its item but not in the total; the deleted item's line
    // counts in the total but is not listed. 理财 and 利息 have no lines: count 0, no amount.
    EXPECT_EQ(rows(reports::itemStatStatement(StatKind::Income, kMar1, kMar31), kItemFields),
              (QStringList{"工资|1|4|1855.0000|98%", "基本工资|2|3|1655.0000|87%", "奖金|2|1|200.0000|11%",
                           "理财|1|0|-|-", "利息|2|0|-|-"}));
    // Expense total 30 + 20 + 10 (the unknown currency at rate 1) = 60.
    EXPECT_EQ(rows(reports::itemStatStatement(StatKind::Expense, kMar1, kMar31), kItemFields),
              (QStringList{"餐饮|1|3|60.0000|100%", "午饭|2|2|40.0000|67%", "晚饭|2|1|20.0000|33%"}));
}

TEST_F(StatisticsTest, ItemStatisticsDivideByOneWithoutAPositiveTotal) {
    // A refund booked as a negative expense in May, a single ten-thousandth in June (not below
    // the threshold), nothing in February.
    batch(20, 1001, 2, "餐饮", "2025-05-03 12:00:00", 30);
    detail(20, 1, 201, -30);
    batch(21, 1001, 2, "餐饮", "2025-06-03 12:00:00", -0.0001);
    detail(21, 1, 202, 0.0001);
    struct Case {
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {QDate(2025, 2, 1), QDate(2025, 2, 28), {"餐饮|1|0|-|-", "午饭|2|0|-|-", "晚饭|2|0|-|-"}},
        {QDate(2025, 5, 1), QDate(2025, 5, 31), {"餐饮|1|1|-30.0000|-3000%", "午饭|2|1|-30.0000|-3000%", "晚饭|2|0|-|-"}},
        {QDate(2025, 6, 1), QDate(2025, 6, 30), {"餐饮|1|1|0.0001|100%", "午饭|2|0|-|-", "晚饭|2|1|0.0001|100%"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(reports::itemStatStatement(StatKind::Expense, c.from, c.to), kItemFields), c.expected)
            << c.from.toString(Qt::ISODate).toStdString();
}

TEST_F(StatisticsTest, ComparisonSplitsIncomeAndExpenseByBusinessType) {
    march();
    // Inner join on the items: the deleted item's line is listed here. The sale fills neither side.
    EXPECT_EQ(rows(reports::compareStatement(kMar1, kMar31),
                   {"FinaItemType", "FinaItemName", "OccurCount", "AmtGet", "AmtPay"}),
              (QStringList{"1|基本工资|2|1650.0000|-", "1|奖金|1|200.0000|-", "1|旧科目|1|50.0000|-",
                           "2|午饭|2|-|40.0000", "2|晚饭|1|-|20.0000", "11|基本工资|1|-|-"}));
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(reports::compareColumns());
    model.setStatement(reports::compareStatement(kMar1, kMar31));
    EXPECT_EQ(model.footerValue(model.columnOf(QStringLiteral("AmtGet"))).toDouble(), 1900.0);
    EXPECT_EQ(model.footerValue(model.columnOf(QStringLiteral("AmtPay"))).toDouble(), 60.0);
    EXPECT_EQ(reports::compareSumText(kMar1, kMar31, Money::fromUnits(19000000), Money::fromUnits(600000)),
              QStringLiteral("从2025-03-01至2025-03-31 收入:1900元 支出:60元 结余:1840元"));
}

TEST_F(StatisticsTest, DistributionsByLineAndByItem) {
    march();
    const QStringList fields{"BusiDate", "FinaItemName", "MyMemo", "OccurBal"};
    EXPECT_EQ(rows(reports::distributionStatement(StatKind::Income, DistributionMode::Table, kMar1, kMar31), fields),
              (QStringList{"2025-03-05 10:00:00|基本工资|三月|1000.0000", "2025-03-05 10:00:00|奖金||200.0000",
                           "2025-03-10 10:00:00|基本工资||650.0000", "2025-03-20 12:00:00|基本工资||5.0000",
                           "2025-03-31 23:59:59|旧科目||50.0000"}));
    EXPECT_EQ(rows(reports::distributionStatement(StatKind::Income, DistributionMode::Chart, kMar1, kMar31), fields),
              (QStringList{"2001-01-01|基本工资||1655.0000", "2001-01-01|奖金||200.0000", "2001-01-01|旧科目||50.0000"}));
    EXPECT_EQ(rows(reports::distributionStatement(StatKind::Expense, DistributionMode::Chart, kMar1, kMar31), fields),
              (QStringList{"2001-01-01|午饭||40.0000", "2001-01-01|晚饭||20.0000"}));
    EXPECT_EQ(reports::distributionSumText(StatKind::Expense, kMar1, kMar31, Money::fromUnits(600000)),
              QStringLiteral("从2025-03-01至2025-03-31 总支出:60元 "));
}

TEST_F(StatisticsTest, MonthStatisticForAllAccountsAndForOne) {
    march();
    const QStringList fields{"BusiDate", "Bal0", "Bal1", "Bal2", "Bal3", "Bal4", "Bal12"};
    struct Case {
        int finaId;
        QStringList expected;
    } cases[] = {
        // 03-25 holds only a plain transfer: no row. The withdrawal of 10 at 6.5 converts to -65.
        {0,
         {"2025-03-01|100.0000|0.0000|0.0000|0.0000|0.0000|0.0000", "2025-03-05|0.0000|1200.0000|0.0000|0.0000|0.0000|0.0000",
          "2025-03-10|0.0000|650.0000|0.0000|0.0000|0.0000|0.0000", "2025-03-12|0.0000|0.0000|-50.0000|300.0000|-65.0000|0.0000",
          "2025-03-15|0.0000|0.0000|-10.0000|0.0000|0.0000|0.0000", "2025-03-20|0.0000|0.0000|0.0000|0.0000|0.0000|5.0000",
          "2025-03-31|0.0000|50.0000|0.0000|0.0000|0.0000|0.0000"}},
        {1001,
         {"2025-03-01|100.0000|0.0000|0.0000|0.0000|0.0000|0.0000", "2025-03-05|0.0000|1200.0000|0.0000|0.0000|0.0000|0.0000",
          "2025-03-12|0.0000|0.0000|-50.0000|300.0000|0.0000|0.0000", "2025-03-20|0.0000|0.0000|0.0000|0.0000|0.0000|5.0000",
          "2025-03-31|0.0000|50.0000|0.0000|0.0000|0.0000|0.0000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(reports::monthStatStatement(2025, 3, c.finaId), fields), c.expected) << c.finaId;
}

TEST_F(StatisticsTest, YearStatisticByMonth) {
    march();
    EXPECT_EQ(rows(reports::yearStatStatement(2025, 0), {"BusiMonth", "Bal0", "Bal1", "Bal2", "Bal3", "Bal4", "Bal12"}),
              (QStringList{"3|100.0000|1900.0000|-60.0000|300.0000|-65.0000|5.0000",
                           "4|0.0000|999.0000|0.0000|0.0000|0.0000|0.0000"}));
    EXPECT_EQ(rows(reports::yearStatStatement(2024, 1001), {"BusiMonth"}), QStringList());
    // The shown order puts 投资|收入 (Bal10) before 投资|支出 (Bal9); 合计 under the month.
    const QList<store::GridColumn> columns = reports::periodStatColumns(false);
    QStringList titles;
    for (const store::GridColumn& c : columns)
        titles << c.title;
    EXPECT_EQ(titles.mid(10, 2), (QStringList{"投资|收入", "投资|支出"}));
    EXPECT_EQ(columns.first().footerLabel, QStringLiteral("合计"));
}

class BalanceSeriesTest : public StatisticsTest {
protected:
    void SetUp() override {
        StatisticsTest::SetUp();
        batch(30, 1004, 1, "a", "2025-05-20 10:00:00", 10, 10);
        batch(31, 1004, 1, "b", "2025-06-02 09:00:00", 10, 20);
        batch(32, 1004, 1, "c", "2025-06-02 09:00:00", 5, 25);  // same moment, higher ID: the last
        batch(33, 1004, 1, "d", "2025-06-02 08:00:00", 74, 99); // entered later, earlier in the day
        batch(34, 1004, 1, "e", "2025-06-30 23:59:59", 15, 40);
        batch(35, 1004, 1, "f", "2025-07-01 00:00:00", 10, 50);
        batch(36, 1001, 1, "other", "2025-05-01 00:00:00", 7, 7); // another account
    }
    QStringList series(const QList<reports::BalanceRow>& r) {
        return rows(reports::balanceSeriesStatement(r, 1004), {"BusiDate", "CurBal"});
    }
};

TEST_F(BalanceSeriesTest, MonthSeriesRunsFromAMonthAgoToToday) {
    const QStringList s = series(reports::monthBalanceRows(QDateTime(QDate(2025, 6, 18), QTime(12, 0))));
    ASSERT_EQ(s.size(), 32);
    EXPECT_EQ(s.first(), QStringLiteral("2025-05-18|0.0000"));
    EXPECT_EQ(s[2], QStringLiteral("2025-05-20|10.0000"));
    EXPECT_EQ(s[14], QStringLiteral("2025-06-01|10.0000"));
    EXPECT_EQ(s[15], QStringLiteral("2025-06-02|25.0000"));
    EXPECT_EQ(s.last(), QStringLiteral("2025-06-18|25.0000"));
    // A month end: one month back is clamped to the shorter month.
    const QList<reports::BalanceRow> r = reports::monthBalanceRows(QDateTime(QDate(2025, 3, 31), QTime(9, 0)));
    EXPECT_EQ(r.first().date, QDate(2025, 2, 28));
    EXPECT_EQ(r.size(), 32);
    EXPECT_EQ(r.first().showX, QStringLiteral("28"));
    EXPECT_EQ(reports::balanceDayText(QDate(2025, 6, 15)), QStringLiteral("06-15(星期日)"));
}

TEST_F(BalanceSeriesTest, YearSeriesHasNPlusTwoMonthsEachUpToItsEnd) {
    const QList<reports::BalanceRow> r = reports::yearBalanceRows(QDateTime(QDate(2025, 6, 18), QTime(12, 0)));
    ASSERT_EQ(r.size(), 13); // n = 11 whole months since 2024-06-30 23:59:59
    EXPECT_EQ(r.first().date, QDate(2024, 7, 30)); // the day of s, 30 June
    EXPECT_EQ(r.last().date, QDate(2025, 7, 30));  // the month after the current one
    EXPECT_EQ(r[7].date, QDate(2025, 2, 28));
    // July comes in both years: each carries its year; the other months stand alone.
    EXPECT_EQ(r.first().showX, QStringLiteral("2024年7月"));
    EXPECT_EQ(r.last().showX, QStringLiteral("2025年7月"));
    EXPECT_EQ(r[5].showX, QStringLiteral("12月"));
    // From December: January and February come twice; every label differs.
    const QList<reports::BalanceRow> dec = reports::yearBalanceRows(QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
    QSet<QString> labels;
    for (const reports::BalanceRow& row : dec)
        labels.insert(row.showX);
    EXPECT_EQ(labels.size(), dec.size());
    EXPECT_TRUE(labels.contains(QStringLiteral("2026年1月")) && labels.contains(QStringLiteral("2027年1月")));
    const QStringList s = series(r);
    ASSERT_EQ(s.size(), 13);
    EXPECT_EQ(s[9], QStringLiteral("2025-04-30|0.0000"));
    EXPECT_EQ(s[10], QStringLiteral("2025-05-30|10.0000")); // May up to its end, not June's
    EXPECT_EQ(s[11], QStringLiteral("2025-06-30|40.0000")); // the last moment of June included
    EXPECT_EQ(r[11].cutOff, QDate(2025, 7, 1));
    EXPECT_EQ(s[12], QStringLiteral("2025-07-30|50.0000"));
    // On the last day of a month the count stays: 13 rows, s = the same month-end a year ago.
    const QList<reports::BalanceRow> end = reports::yearBalanceRows(QDateTime(QDate(2025, 3, 31), QTime(23, 0)));
    EXPECT_EQ(end.size(), 13);
    EXPECT_EQ(end.first().date, QDate(2024, 4, 30));
    EXPECT_EQ(end.last().date, QDate(2025, 4, 30));
}

TEST(PieSlices, SmallSlicesAreGatheredIntoOther) {
    using reports::PieSlice;
    auto labels = [](const QList<PieSlice>& slices) {
        QStringList out;
        for (const PieSlice& s : slices)
            out << QStringLiteral("%1=%2").arg(s.label).arg(s.value);
        return out;
    };
    EXPECT_EQ(labels(reports::pieSlices({{"D", 1}, {"A", 50}, {"B", 30}, {"E", 1}, {"C", 10}, {"F", -5}})),
              (QStringList{"A=50", "B=30", "C=10", "其他=2"}));
    EXPECT_EQ(labels(reports::pieSlices({{"A", 97}, {"B", 2}})), (QStringList{"A=97", "B=2"}));
    EXPECT_TRUE(reports::pieSlices({{"A", 0}, {"B", -1}}).isEmpty());
    // At most four slices: the three biggest and the others.
    EXPECT_EQ(labels(reports::pieSlices({{"A", 30}, {"B", 25}, {"C", 20}, {"D", 15}, {"E", 10}}, 0.03, 4)),
              (QStringList{"A=30", "B=25", "C=20", "其他=25"}));
    // An item named 其他 joins the others.
    EXPECT_EQ(labels(reports::pieSlices({{"A", 50}, {"其他", 30}, {"B", 1}})), (QStringList{"A=50", "其他=31"}));
}

} // namespace
