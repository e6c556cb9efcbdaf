// tavenor-cli income and expense on a real data file: the BatchNo printed, the rows written,
// refusals with exit status 2 and nothing written, and verify holding afterwards.
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"
#include "ledger/Accounts.h"
#include "store/Money.h"

namespace tavenor::store::test {
namespace {

// Runs the income, expense and verify commands through cli::runCli on a data file holding a cash
// account with 100, the built-in items and a hand-inserted account of asset type 4. SetUp reads
// the keys of the lunch item, its group and the salary item, then closes the database, so every
// command opens the file itself; rows also closes it after counting. The success test checks the
// batch, its detail line and the remembered lists, then expects the next BatchNo for an income and
// verify to exit 0. The refusal cases post one expense each and expect status 2, no output and
// unchanged row counts.
class CliPostingTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ledger::AccountDraft d;
        d.finaTypeId = ledger::kFinaTypeMoney;
        d.name = QStringLiteral("钱包");
        d.balanceText = QStringLiteral("100");
        cash = QString::number(ledger::saveAccount(db(), d).key);
        lunch = scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = '午餐'").toString();
        salary = scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = '工资'").toString();
        lunchGroup = scalar(db(), "SELECT FinaItemGroup FROM dFinaItemInfo WHERE FinaItemName = '午餐'").toString();
        // An account of a type the entry dialogs do not offer (资产).
        exec(db(), "INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, Status) "
                   "VALUES (4801, 4, 0, '房子', 0, 0, 0)");
        closeDb();
    }

    struct Run {
        int status = -1;
        QString out, err;
    };
    // Takes args by value so --data and the path can be prepended; both streams are flushed so out
    // and err hold everything written.
    Run cli(QStringList args) {
        args.prepend(dataPath());
        args.prepend(QStringLiteral("--data"));
        Run r;
        QString input;
        QTextStream in(&input, QIODevice::ReadOnly), o(&r.out), e(&r.err);
        r.status = cli::runCli(args, QString(), in, o, e);
        o.flush();
        e.flush();
        return r;
    }
    // Counts, then closes the database, so a count taken around a command leaves the file closed
    // while the command runs.
    int rows(const char* table) {
        const int n = scalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
        closeDb();
        return n;
    }

    QString cash, lunch, salary, lunchGroup;
};

TEST_F(CliPostingTest, ExpenseWithTwoLinesPrintsItsBatchNoAndVerifyHolds) {
    // Two lines on one item. The first is 1,234.5 with a thousands separator and the memo 和同事:AA,
    // whose own colon stays in the memo. The second is the full-width １２．５. Together 1234.5 + 12.5
    // = 1247, stored as -1247 for an expense.
    const Run r = cli({"expense", "--account", cash, "--line", lunch + ":1,234.5:和同事:AA",
                       "--line", lunch + ":１２．５", "--date", "2026-03-01 08:30:00", "--memo", "周末"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const int batchNo = r.out.trimmed().toInt();
    ASSERT_GT(batchNo, 0);
    QSqlQuery b = exec(db(), "SELECT OccurBal, BusiDate, MyMemo, BatchName FROM tFinaBatch WHERE BatchNo = ?",
                       {batchNo});
    ASSERT_TRUE(b.next());
    EXPECT_EQ(Money::fromVariant(b.value(0)), *Money::parse(u"-1247"));
    EXPECT_EQ(b.value(1).toString(), QStringLiteral("2026-03-01 08:30:00"));
    EXPECT_EQ(b.value(2).toString(), QStringLiteral("周末"));
    EXPECT_EQ(b.value(3).toString(), QStringLiteral("餐饮"));
    b.finish();
    EXPECT_EQ(scalar(db(), "SELECT MyMemo FROM tFinaDetail WHERE BatchNo = ? AND RecNo = 1", {batchNo}).toString(),
              QStringLiteral("和同事:AA"));
    // The remembered note and account reach the file, as the program writes its lists.
    EXPECT_EQ(scalar(db(), "SELECT DefText FROM dDefInfo WHERE DefType = 'FinaPay' AND RecNo = 1").toString(),
              QStringLiteral("和同事:AA"));
    EXPECT_EQ(scalar(db(), "SELECT DefText FROM dDefInfo WHERE DefType = 'FinaInfo' AND RecNo = 2").toString(),
              cash);
    // Closed so the income command opens the file itself.
    closeDb();
    const Run income = cli({"income", "--account", cash, "--line", salary + ":5000"});
    ASSERT_EQ(income.status, 0) << income.err.toStdString();
    // The income batch is numbered one past the expense batch.
    EXPECT_EQ(income.out.trimmed().toInt(), batchNo + 1);
    const Run verify = cli({"verify"});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString();
}

// One refused expense: a case name, the arguments after the command and text the error must
// contain.
struct CliRefusal {
    const char* name;
    QStringList args; // after the command; {cash} and {lunch} are filled in
    QString message;
};

class CliPostingRefusal : public CliPostingTest, public ::testing::WithParamInterface<CliRefusal> {};

const CliRefusal kCliRefusals[] = {
    {"BlankLineItem", {"--account", "{cash}", "--line", "{lunch}:10", "--line", "0:0"},
     QStringLiteral("这行是空的, 要删除才能保存!!")},
    {"TotalBelowOneFen", {"--account", "{cash}", "--line", "{lunch}:0.005"},
     QStringLiteral("没有输入金额。总金额不能为0！")},
    {"IncomeItemOnExpense", {"--account", "{cash}", "--line", "{salary}:10"},
     QStringLiteral("第1行的科目已不存在，请重新选择！")},
    {"UnknownAccount", {"--account", "4711", "--line", "{lunch}:10"},
     QStringLiteral("该账户已不存在，可能已被删除！")},
    {"NotANumber", {"--account", "{cash}", "--line", "{lunch}:12,5"}, QStringLiteral("金额必须是数字！")},
    {"TooLarge", {"--account", "{cash}", "--line", "{lunch}:99999999999999999999"},
     QStringLiteral("金额超出范围！")},
    {"TooManyDecimals", {"--account", "{cash}", "--line", "{lunch}:1.2345"},
     QStringLiteral("金额最多只能有3位小数！")},
    {"BadDate", {"--account", "{cash}", "--line", "{lunch}:1", "--date", "2026-02-30 10:00:00"},
     QStringLiteral("日期格式不对：2026-02-30 10:00:00（应为 YYYY-MM-DD HH:MM:SS）")},
    {"NoAccount", {"--line", "{lunch}:1"}, QStringLiteral("--account FINAID is required")},
    // The checks the dialogs make hold for every caller.
    {"GroupItem", {"--account", "{cash}", "--line", "{group}:1"},
     QStringLiteral("第1行的科目是分类或系统科目，不能记账，请选择具体的收支科目！")},
    {"CorrectionItem", {"--account", "{cash}", "--line", "999999:1"},
     QStringLiteral("第1行的科目是分类或系统科目，不能记账，请选择具体的收支科目！")},
    {"AssetAccount", {"--account", "4801", "--line", "{lunch}:10"},
     QStringLiteral("该账户不能记收支，请选择现金、银行、应收款或应付款账户！")},
    {"BuiltInAccount", {"--account", "101", "--line", "{lunch}:10"},
     QStringLiteral("该账户不能记收支，请选择现金、银行、应收款或应付款账户！")},
    {"NegativeLine", {"--account", "{cash}", "--line", "{lunch}:-5"}, QStringLiteral("金额不能是负数！ -5")},
    {"OutOfRangeSays", {"--account", "{cash}", "--line", "{lunch}:999999999999999"},
     QStringLiteral("金额超出范围！金额不能超过9000亿（900000000000）。")},
};

TEST_P(CliPostingRefusal, ExitsTwoAndWritesNothing) {
    QStringList args{QStringLiteral("expense")};
    // a is a copy, so the in-place replace calls leave the parameter unchanged.
    for (QString a : GetParam().args)
        args << a.replace("{cash}", cash).replace("{lunch}", lunch).replace("{salary}", salary).replace("{group}", lunchGroup);
    // Counted before the command so a refusal can be shown to add no batch or detail rows.
    const int batches = rows("tFinaBatch");
    const int details = rows("tFinaDetail");
    const Run r = cli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(rows("tFinaBatch"), batches);
    EXPECT_EQ(rows("tFinaDetail"), details);
}

// Each case is named after its name field in test results.
INSTANTIATE_TEST_SUITE_P(Drafts, CliPostingRefusal, ::testing::ValuesIn(kCliRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavenor::store::test
