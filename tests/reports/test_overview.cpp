// The account overview on small books worked out by hand: the distribution with its shares,
// the balance grid's rows, the three period rows with their upper end at tomorrow 00:00 left
// out, and the 【快讯】 summary; closed accounts, a payable below zero, an asset account, a
// holding in US dollars, a loan that is no deposit, and books without any account.
#include "OverviewBooks.h"
#include "reports/Overview.h"
#include "../store/TestDataFile.h"

#include <gtest/gtest.h>

using namespace tavenor;
using namespace tavenor::reports;
using reports::test::addBatch;

namespace {

// Parses a plain decimal such as 1000.50 into Money; every text given here is a well-formed
// amount.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Each test starts from the hand-built small books, and the expected figures below are worked out
// from them.
class OverviewTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        reports::test::addSmallBooks(db());
    }
};

// One expected distribution entry: amount is a decimal text and share is the percentage as shown.
struct EntryCase {
    const char* name;
    const char* amount;
    qint64 count;
    int icon;
    const char* share;
};

TEST_F(OverviewTest, DistributionEntriesAmountsCountsAndShares) {
    // Total 10856.50: 1000.50 + (5000 + 100 × 6.82) + 0 + 300 + |−2000| + 50 × 6.82 + 1500 + 33.
    const EntryCase expected[] = {
        {"现金", "1000.50", 1, kIconCash, "9%"},        {"银行", "5682.00", 2, kIconBank, "52%"},
        {"资产", "0.00", 1, kIconStock, "0%"},          {"应收款", "300.00", 1, kIconDebit, "3%"},
        {"应付款", "2000.00", 1, kIconCredit, "18%"},   {"理财产品", "341.00", 1, kIconStock, "3%"},
        {"私家财物", "1500.00", 1, kIconProperty, "14%"}, {"商品库存", "33.00", 2, kIconGoods, "0%"},
    };
    const QList<DistributionEntry> entries = distributionEntries(db());
    // Entries are compared by position, so their order is part of what is checked.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(entries[i].amount, yuan(expected[i].amount));
        EXPECT_EQ(entries[i].count, expected[i].count);
        EXPECT_EQ(entries[i].icon, expected[i].icon);
        // Shares round to whole percents: 300 of 10856.50 is 2.76% and shows as 3%, while 33 is
        // 0.30% and shows as 0%.
        EXPECT_EQ(entries[i].share, QString::fromLatin1(expected[i].share));
    }
    // These texts drop trailing zeros, so 1000.50 shows as 1000.5 and 5682.00 as 5682, and they
    // break lines with a carriage return plus a line feed.
    EXPECT_EQ(distributionCaption(entries[0]), QStringLiteral("现金\r\n1000.5元"));
    EXPECT_EQ(distributionTooltip(entries[1]), QStringLiteral("账户类型：银行\r\n账户数：2\r\n金额：5682元\r\n占比：52%"));
    EXPECT_EQ(distributionSliceLabel(entries[6]), QStringLiteral("私家财物 \r\n1500元 14%"));
}

// Subtotal rows carry finaId 0, account rows are indented four spaces, and the total row has type
// and id 99. The dollar account shows 100.00 in its own currency (curType 2), while the bank
// subtotal holds it converted, as 682.
TEST_F(OverviewTest, BalanceRowsSubtotalsAccountsAndTotal) {
    struct Row {
        int type, finaId;
        const char* name;
        const char* balance;
        int curType;
    };
    // The closed 旧钱包 and the hidden built-in counterparts are out; 房子 has no subtotal row.
    const Row expected[] = {
        {1, 0, "现金", "1000.50", 0},      {1, 1001, "    钱包", "1000.50", 0}, {2, 0, "银行", "5682.00", 0},
        {2, 1002, "    工行", "5000.00", 0}, {2, 1003, "    美元户", "100.00", 2}, {4, 1007, "    房子", "0.00", 0},
        {31, 0, "应收款", "300.00", 0},    {31, 1004, "    张三", "300.00", 0}, {32, 0, "应付款", "-2000.00", 0},
        {32, 1005, "    李四", "-2000.00", 0}, {99, 99, "合计", "4982.50", 0},
    };
    // The total adds signed balances: 1000.50 + 5682 + 0 + 300 − 2000 = 4982.50. The payable is
    // subtracted here, though the distribution counts it at its size.
    const QList<AccountBalanceRow> rows = balanceRows(db());
    ASSERT_EQ(rows.size(), std::size(expected));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].finaTypeId, expected[i].type);
        EXPECT_EQ(rows[i].finaId, expected[i].finaId);
        EXPECT_EQ(rows[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(rows[i].balance, yuan(expected[i].balance));
        EXPECT_EQ(rows[i].curType, expected[i].curType);
    }
    EXPECT_TRUE(rows[0].isSubtotal());
    EXPECT_TRUE(rows.last().isTotal());
}

// Batch 3 falls at tomorrow 00:00 and batch 9 in the last second of 2025, so neither lands in any
// row. The transfer, the opening and the loan on 张三's account are left out of income and expense
// altogether.
TEST_F(OverviewTest, PeriodRowsLeaveTomorrowMidnightOut) {
    const char* today = "2026-03-14 10:00:00";
    addBatch(db(), 1, 1001, 1, "收入", today, today, 100, 0, 2);
    addBatch(db(), 2, 1003, 2, "支出", today, "2026-03-14 12:00:00", -10, 2, 24); // 68.20 元
    addBatch(db(), 3, 1001, 1, "收入", today, "2026-03-15 00:00:00", 999, 0, 2);  // tomorrow 00:00
    addBatch(db(), 4, 1002, 1, "收入", today, "2026-03-02 09:00:00", 50, 0, 2);
    addBatch(db(), 5, 1002, 2, "支出", today, "2026-01-10 09:00:00", -30, 0, 24);
    addBatch(db(), 6, 1002, 3, "存款业务", today, today, 500);                   // a transfer
    addBatch(db(), 7, 1001, 0, "开户", today, today, 1000);                       // an opening
    addBatch(db(), 8, 1004, 5, "借入", today, today, 70);                         // not cash or bank
    addBatch(db(), 9, 1001, 1, "收入", today, "2025-12-31 23:59:59", 40, 0, 2);   // last year
    struct Row {
        const char* period;
        const char* income;
        const char* expense;
        const char* report;
    };
    // The day has 100 in and 10 dollars × 6.82 = 68.20 out. The month adds batch 4's 50 of March 2
    // to reach 150, and the year adds batch 5's 30 of January to the expense, giving 98.20.
    const Row expected[] = {{"2026年03月14日", "100.00", "68.20", "财务日报"},
                            {"2026年03月合计", "150.00", "68.20", "财务月报"},
                            {"    2026年累计", "150.00", "98.20", "财务年报"}};
    const QList<PeriodRow> rows = periodRows(db(), QDate(2026, 3, 14));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].recNo, i + 1);
        EXPECT_EQ(rows[i].period, QString::fromUtf8(expected[i].period));
        EXPECT_EQ(rows[i].income, yuan(expected[i].income));
        EXPECT_EQ(rows[i].expense, yuan(expected[i].expense));
        EXPECT_EQ(rows[i].report, QString::fromUtf8(expected[i].report));
    }
    // The next day the midnight entry is today's.
    EXPECT_EQ(periodRows(db(), QDate(2026, 3, 15))[0].income, yuan("999"));
}

// Owned is the grid's 4982.50 plus the closed account's 777, which is 5759.50. Available adds back
// the loans: 5759.50 − 300 + 2000 = 7459.50. The deposit share is 10000 / 5759.50 = 173.63%.
TEST_F(OverviewTest, SummaryCountsClosedAccountsAndNoLoans) {
    const WealthFigures f = wealthFigures(db());
    EXPECT_EQ(f.owned, yuan("5759.50")); // the closed 777 in, the payable negative
    EXPECT_EQ(f.deposits, yuan("10000"));
    // The grand total is owned plus 341 + 1500 + 33 = 7633.50, and those three together make the
    // 1874.00 of 其中资产.
    EXPECT_EQ(wealthSummaryText(f),
              QStringLiteral("  【快讯】  一、拥有资金:5759.50 元. 其中 （1）可用资金:7459.50 元; （2）借出资金:300.00 元; "
                             "（3）借入资金:-2000.00 元; （4）定期存款:10000.00 元; 占拥有资金的:173.63%  二、理财资产持仓:341.00 元;"
                             "   三、私家财物当前市值:1500.00 元;   四、商品库存当前市值:33.00 元;   【合计】总家产：7633.50元.  其中资产:1874.00 元; "));
}

// With these five tables emptied, three distribution entries remain, each zero, and a zero total
// still gives 0% shares.
TEST_F(OverviewTest, BooksWithoutAnythingShowZeros) {
    for (const char* table : {"dFinaInfo", "dStockInfo", "dPropInfo", "dGoodsStock", "dFinaSave"})
        store::exec(db(), QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
    const QList<DistributionEntry> entries = distributionEntries(db());
    ASSERT_EQ(entries.size(), 3);
    for (const DistributionEntry& e : entries) {
        EXPECT_EQ(e.amount, Money());
        EXPECT_EQ(e.count, 0);
        EXPECT_EQ(e.share, QStringLiteral("0%"));
    }
    const QList<AccountBalanceRow> rows = balanceRows(db());
    // Without accounts, only the total row is left.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("合计"));
    EXPECT_EQ(rows[0].balance, Money());
    // A zero owned amount still prints the deposit share, as 0.00%.
    EXPECT_EQ(wealthSummaryText(wealthFigures(db())),
              QStringLiteral("  【快讯】  一、拥有资金:0.00 元. 其中 （1）可用资金:0.00 元; （2）借出资金:0.00 元; "
                             "（3）借入资金:0.00 元; （4）定期存款:0.00 元; 占拥有资金的:0.00%  二、理财资产持仓:0.00 元;"
                             "   三、私家财物当前市值:0.00 元;   四、商品库存当前市值:0.00 元;   【合计】总家产：0.00元.  其中资产:0.00 元; "));
}

} // namespace
