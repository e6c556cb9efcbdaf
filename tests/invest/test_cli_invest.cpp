// tavenor-cli savings, property, life-plan and loan-schedule in-process on a data file.
#include "../store/TestDataFile.h"
#include "cli/CliRun.h"
#include "LockHolder.h"

#include "invest/LifePlan.h"
#include "invest/Savings.h"
#include "ledger/Accounts.h"

using namespace tavenor;
using namespace tavenor::invest;
using store::test::CliRun;
using store::test::DataFileTest;
using store::test::runCliOn;

// Fixture for driving the command-line program in-process against the test's data file. Every
// command call in these tests goes through run(), except the loan-schedule test, which calls
// runCliOn directly without closing the fixture's connection.
class CliInvestTest : public DataFileTest {
protected:
    CliRun run(const QStringList& args) {
        closeDb(); // the command opens the file itself
        return runCliOn(dataPath(), args);
    }
};

// The first add gives only an amount, a date and account 0. It therefore lists with an empty
// account column and the default deposit of 三个月整存整取 at 1.71%. Its yearly interest is 10000 ×
// 0.0171 = 171. The command prints the new row's ID, which is 1 on an empty file.
TEST_F(CliInvestTest, SavingsAddListAndDelete) {
    ledger::AccountDraft d;
    d.finaTypeId = ledger::kFinaTypeBank;
    d.name = QStringLiteral("美元户");
    d.curType = 2;
    d.balanceText = QStringLiteral("0");
    // A bank account whose currency type is 2, so a saving placed in it shows and totals in that
    // account's currency.
    const int dollars = int(ledger::saveAccount(db(), d).key);
    CliRun r = run({QStringLiteral("savings-add"), QStringLiteral("--amount"), QStringLiteral("10000"),
                    QStringLiteral("--date"), QStringLiteral("2025-01-02"), QStringLiteral("--account"), QStringLiteral("0")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1\n"));
    // "2000 美元" is read only up to the first space, so 2000 is stored. The listing shows the
    // currency 美元 from the account, and the yearly interest is 2000 × 0.049 = 98.
    r = run({QStringLiteral("savings-add"), QStringLiteral("--account"), QString::number(dollars),
             QStringLiteral("--type"), QStringLiteral("贷款"), QStringLiteral("--name"), QStringLiteral("商业贷款"),
             QStringLiteral("--rate"), QStringLiteral("4.9"), QStringLiteral("--amount"), QStringLiteral("2000 美元"),
             QStringLiteral("--date"), QStringLiteral("2025-01-02"), QStringLiteral("--memo"), QStringLiteral("车贷")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = run({QStringLiteral("savings")});
    ASSERT_EQ(r.status, 0);
    // The total converts the loan: 13640 is 2000 × 6.82 from the data file's currency table.
    // Account 0's deposit counts as 10000 元 unconverted.
    EXPECT_EQ(r.out,
              QStringLiteral("ID\t账户\t存贷\t名称\t年利率(%)\t金额\t币种\t开始日期\t年利息\t备注\n"
                             "1\t\t存款\t三个月整存整取\t1.71\t10000\t元\t2025-01-02\t171\t\n"
                             "2\t美元户\t贷款\t商业贷款\t4.9\t2000\t美元\t2025-01-02\t98\t车贷\n"
                             "  【合计】 折合人民币存款金额： 10000.00 元   贷款金额： 13640.00 元  \n"));
    // Missing options follow the last row, as "增加" follows the current one.
    r = run({QStringLiteral("savings-add")});
    ASSERT_EQ(r.status, 0);
    r = run({QStringLiteral("savings")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("3\t美元户\t贷款\t商业贷款\t4.9\t0\t美元\t")));
    EXPECT_EQ(run({QStringLiteral("savings-delete"), QStringLiteral("3")}).status, 0);
    // Deleting an ID that is already gone is a refusal (exit 2) with the row-gone message, not a
    // silent success.
    r = run({QStringLiteral("savings-delete"), QStringLiteral("3")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kMsgRowGone + QLatin1Char('\n'));
}

// Each case is a single bad option on an otherwise empty command. Both a rate of 100 and an
// unknown account 77 are refused, as is the month 13 and a type other than deposit or loan.
TEST_F(CliInvestTest, SavingsAddRefusesBadInputAndWritesNothing) {
    const QList<QStringList> bad = {{QStringLiteral("--amount"), QStringLiteral("abc")},
                                    {QStringLiteral("--amount"), QStringLiteral("-5")},
                                    {QStringLiteral("--rate"), QStringLiteral("100")},
                                    {QStringLiteral("--rate"), QStringLiteral("-1")},
                                    {QStringLiteral("--account"), QStringLiteral("77")},
                                    {QStringLiteral("--date"), QStringLiteral("2025-13-01")},
                                    {QStringLiteral("--type"), QStringLiteral("理财")}};
    for (const QStringList& args : bad) {
        const CliRun r = run(QStringList{QStringLiteral("savings-add")} + args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Every refusal exits before any insert, so the table stays empty after all seven attempts.
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaSave")).toInt(), 0);
}

TEST_F(CliInvestTest, PropertyAddListAndDelete) {
    // The unit after the space in "1500 元" is dropped. Type and status are not given, so the
    // listing shows the defaults 家电 and 必用.
    CliRun r = run({QStringLiteral("property-add"), QStringLiteral("--name"), QStringLiteral("冰箱"),
                    QStringLiteral("--buy-date"), QStringLiteral("2020-05-01"), QStringLiteral("--buy-amount"),
                    QStringLiteral("3000"), QStringLiteral("--now-amount"), QStringLiteral("1500 元"),
                    QStringLiteral("--step"), QStringLiteral("永久自己使用")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = run({QStringLiteral("property")});
    EXPECT_EQ(r.out, QStringLiteral("ID\t类型\t财物名称\t购买日期\t购买金额\t状态\t当前价值\t处理办法\t备注\n"
                                    "1\t家电\t冰箱\t2020-05-01\t3000\t必用\t1500\t永久自己使用\t\n"
                                    "  【合计】 购买金额: 3000.00 元  当前总价值: 1500.00 元\n"));
    // A non-numeric purchase amount is refused with exit 2 and adds no row. The delete that
    // follows therefore leaves the table empty.
    EXPECT_EQ(run({QStringLiteral("property-add"), QStringLiteral("--buy-amount"), QStringLiteral("x")}).status, 2);
    EXPECT_EQ(run({QStringLiteral("property-delete"), QStringLiteral("1")}).status, 0);
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dPropInfo")).toInt(), 0);
}

TEST_F(CliInvestTest, LifePlanAsksBeforeReplacingAndChangesNothingWithoutYes) {
    const QStringList init = {QStringLiteral("life-plan"), QStringLiteral("--init"), QStringLiteral("--birth"),
                              QStringLiteral("1980-03-01"), QStringLiteral("--sex"), QStringLiteral("女")};
    // The init prints the number of rows written, 100, one per age.
    CliRun r = run(init);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("100\n"));
    // A second init without --yes is refused with exit 2. The stored plan keeps the first birth
    // date, which the check on age 1's BeginDate confirms.
    r = run(QStringList{QStringLiteral("life-plan"), QStringLiteral("--init"), QStringLiteral("--birth"),
                        QStringLiteral("1990-01-01"), QStringLiteral("--sex"), QStringLiteral("男")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kMsgLifeReinit + QLatin1Char('\n'));
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT BeginDate FROM dLifeInfo WHERE Age = 1")).toString(),
              QStringLiteral("1980-03-01 00:00:00"));
    r = run({QStringLiteral("life-plan")});
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The output is 101 lines: a header plus rows for ages 1 to 100. Because of the header,
    // lines[31] is age 31.
    ASSERT_EQ(lines.size(), 101);
    // Age 31 of a 1980-03-01 birth begins 30 years on, on 2010-03-01. For --sex 女 it shows 母亲, the
    // 北京 and 中 values and a money figure of 31000.
    EXPECT_TRUE(lines[31].startsWith(QStringLiteral("31\t2010-03-01\t2011-02-28\t北京\t母亲\t中\t公司\t工作\t中\t温饱\t中\t31000\t")));
    // Clearing also needs --yes. Without it the refusal carries kMsgLifeClear and the rows stay.
    r = run({QStringLiteral("life-plan"), QStringLiteral("--clear")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, kMsgLifeClear + QLatin1Char('\n'));
    EXPECT_EQ(run({QStringLiteral("life-plan"), QStringLiteral("--clear"), QStringLiteral("--yes")}).status, 0);
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dLifeInfo")).toInt(), 0);
    // 1980-02-30 is not a date, so init is refused even on an empty plan.
    EXPECT_EQ(run({QStringLiteral("life-plan"), QStringLiteral("--init"), QStringLiteral("--birth"),
                   QStringLiteral("1980-02-30"), QStringLiteral("--sex"), QStringLiteral("男")}).status, 2);
}

// While the program has the file, the plan is read; a change is refused with the lock's reason.
TEST_F(CliInvestTest, LifePlanReadsBesideTheProgramAndChangesOnlyUnderTheLock) {
    ASSERT_EQ(run({QStringLiteral("life-plan"), QStringLiteral("--init"), QStringLiteral("--birth"),
                   QStringLiteral("1980-03-01"), QStringLiteral("--sex"), QStringLiteral("男")}).status, 0);
    // The holder takes the file's lock as the running program would; held() must be true or the
    // rest tests nothing.
    tavenor::testing::LockHolder holder(dataPath(), tavenor::testing::LockHolder::Program);
    ASSERT_TRUE(holder.held()) << holder.answer().toStdString();
    // Reading needs no lock, so the listing still prints its 101 newline-ended lines.
    CliRun r = run({QStringLiteral("life-plan")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 101);
    // A write under someone else's lock exits 1, not the 2 used for bad input. Its message carries
    // the "tavenor-cli: " prefix, and all 100 rows survive.
    r = run({QStringLiteral("life-plan"), QStringLiteral("--clear"), QStringLiteral("--yes")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavenor-cli: "))) << r.err.toStdString();
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dLifeInfo")).toInt(), 100);
}

TEST_F(CliInvestTest, LoanScheduleExampleAndRefusals) {
    // Equal principal repays 120000 / 12 = 10000 a month. The first interest is 120000 × 0.049 /
    // 12 = 490, and the last is 10000 × 0.049 / 12 = 40.83. The interest totals 490 / 12 × (12 +
    // 11 + … + 1) = 3185, giving 123185 in all.
    const CliRun r = runCliOn(dataPath(), {QStringLiteral("loan-schedule"), QStringLiteral("--amount"),
                                           QStringLiteral("120000"), QStringLiteral("--rate"), QStringLiteral("4.9"),
                                           QStringLiteral("--months"), QStringLiteral("12"), QStringLiteral("--method"),
                                           QStringLiteral("等额本金"), QStringLiteral("--start"), QStringLiteral("2025-01-15")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The output is 14 lines: a header, 12 instalments and the 合计 line, whose balance column is
    // empty.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("期数\t还款日\t还款额\t本金\t利息\t剩余本金"));
    EXPECT_EQ(lines[1], QStringLiteral("1\t2025-02-15\t10490.00\t10000.00\t490.00\t110000.00"));
    EXPECT_EQ(lines[12], QStringLiteral("12\t2026-01-15\t10040.83\t10000.00\t40.83\t0.00"));
    EXPECT_EQ(lines[13], QStringLiteral("合计\t\t123185.00\t120000.00\t3185.00\t"));
    const CliRun bad = runCliOn(dataPath(), {QStringLiteral("loan-schedule"), QStringLiteral("--amount"),
                                             QStringLiteral("120000"), QStringLiteral("--rate"), QStringLiteral("4.9"),
                                             QStringLiteral("--months"), QStringLiteral("601"), QStringLiteral("--method"),
                                             QStringLiteral("等额本息")});
    // A term of 601 months is refused with exit 2 and the 1-to-600 message, before any table is
    // printed.
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, QStringLiteral("还款期数必须是1到600之间的整数（月）！\n"));
}

// ---- Securities trades -------------------------------------------------------------------------

TEST_F(CliInvestTest, TradeBuySellEditHoldingsAndDelete) {
    ledger::AccountDraft d;
    d.finaTypeId = ledger::kFinaTypeBank;
    d.name = QStringLiteral("证券户");
    d.balanceText = QStringLiteral("10000");
    const QString bank = QString::number(ledger::saveAccount(db(), d).key);
    // Only 600000 is entered in dStock, so its name comes from there. 510300 gets its name 沪深300
    // from the fifth field of its --line, with the fee field left empty.
    store::exec(db(), "INSERT INTO dStock(StockMarket, StockType, StockNo, StockName) VALUES('sh', 'A股', '600000', '浦发银行')");
    CliRun r = run({"trade", "buy", "--account", bank, "--date", "2026-05-10 09:30:00", "--line", "600000:100:10.00:5",
                    "--line", "510300:10:3.5::沪深300"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Each trade command prints its batch number. The edit and delete calls below address the
    // trade by that number.
    const QString buyNo = r.out.trimmed();
    r = run({"trade", "sell", "--account", bank, "--date", "2026-05-11 10:00:00", "--line", "600000:40:12:3"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString sellNo = r.out.trimmed();
    r = run({"holdings"});
    ASSERT_EQ(r.status, 0);
    // 600000 holds 100 − 40 = 60 at cost 10.00, worth 600 元. Its profit is 80.00 = 40 × (12 − 10),
    // so neither fee enters it. The total cost is 600 + 35 = 635.
    EXPECT_EQ(r.out, QStringLiteral("代码\t名称\t类型\t数量\t成本价\t金额\t收益\t交易日期\n"
                                    "600000\t浦发银行\t股票\t60\t10.00\t600 元\t80.00\t2026-05-11 10:00:00\n"
                                    "510300\t沪深300\t股票\t10\t3.50\t35 元\t0.00\t2026-05-10 09:30:00\n"
                                    "  【合计】 持仓总成本: 635.00 元 当前总收益:80.00 元\n"));
    // Both holdings are of type 股票, so filtering by 基金 leaves only the header and a zero total.
    EXPECT_EQ(run({"holdings", "--kind", "基金"}).out,
              QStringLiteral("代码\t名称\t类型\t数量\t成本价\t金额\t收益\t交易日期\n"
                             "  【合计】 持仓总成本: 0.00 元 当前总收益:0.00 元\n"));
    // The sale changed: the lines given replace its line.
    r = run({"trade", "edit", "--batch", sellNo, "--line", "600000:50:12:3", "--memo", "多卖十股"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, sellNo + "\n");
    // With 50 sold, 50 remain, worth 500 元, and the profit becomes 50 × 2 = 100.00.
    EXPECT_TRUE(run({"holdings"}).out.contains(QStringLiteral("600000\t浦发银行\t股票\t50\t10.00\t500 元\t100.00\t")));
    // Refusals: the message and exit 2.
    r = run({"trade", "sell", "--account", bank, "--line", "600000:51:12"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("[600000]只持有50，不能卖出51！\n"));
    r = run({"trade", "buy", "--line", "600000:1:1"});
    EXPECT_EQ(r.err, QStringLiteral("没有选择账户！\n"));
    // A quantity that is not a number gets the "tavenor-cli: " prefix, unlike the validation
    // messages above.
    r = run({"trade", "buy", "--account", bank, "--line", "600000:abc:1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("tavenor-cli: 数量必须是数字！ abc\n"));
    // Deleting both trades leaves empty holdings and the account as it was.
    EXPECT_EQ(run({"delete", "--batch", sellNo}).status, 0);
    // With the sale deleted first, deleting the buy leaves 600000 listed at quantity 0 and zero
    // amounts rather than dropping the row.
    r = run({"delete", "--batch", buyNo});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(run({"holdings"}).out.contains(QStringLiteral("600000\t浦发银行\t股票\t0\t0.00\t0 元\t0.00\t")));
    // verify exits 0, so the account and ledger are consistent after both trades are undone.
    EXPECT_EQ(run({"verify"}).status, 0);
    // Editing a deleted batch is refused with the row-gone message.
    r = run({"trade", "edit", "--batch", sellNo, "--line", "600000:1:1"});
    EXPECT_EQ(r.err, QStringLiteral("这笔账务已不存在，可能已被删除！\n"));
}

TEST_F(CliInvestTest, StockCalcPrintsTheNineResults) {
    // 10 lots at 10 cost 10041 in all, i.e. 10.041 per share over 1000 shares. Stop-loss and
    // take-profit sit 0.5 either side of the cost price. The net profit 918 is 10959 − 10041, and
    // 8.345% is 918 over the 11000 sale amount.
    CliRun r = run({"stock-calc", "--buy", "10", "--lots", "10", "--sell", "11", "--type", "上海A股"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("成本价\t10.041\n保本价\t10.082\n抛接价\t10.918\n止损位\t9.541\n止盈位\t10.541\n"
                                    "净利润\t918\n净利率\t8.345\n买入总成本\t10041\n可回收资金\t10959\n"));
    // No --type is given, but a 2.5 commission with a minimum of 10 lowers the cost price to
    // 10.036.
    r = run({"stock-calc", "--buy", "10", "--lots", "10", "--sell", "11", "--commission", "2.5", "--commission-min", "10"});
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("成本价\t10.036\n"))) << r.out.toStdString();
    r = run({"stock-calc", "--buy", "x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("tavenor-cli: 数值必须是数字！ x\n"));
    // A market type the calculator does not know is refused with exit 2.
    EXPECT_EQ(run({"stock-calc", "--type", "纳斯达克"}).status, 2);
}
