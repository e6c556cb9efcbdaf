// tavenor-cli business: the same posting as the dialog, its SpeciID on success, the refusal's
// message and exit 2 with nothing written otherwise.
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "store/PickLists.h"

namespace tavenor::store::test {
namespace {

// One business command: its arguments, the expected status, stdout and stderr, and the two
// accounts' balances afterwards.
struct BusinessCase {
    const char* what;
    QStringList args; // after "business"; {C} the cash account, {B} the bank account
    int status;
    const char* out;
    const char* err;
    const char* cashBalance;
    const char* bankBalance;
};

class CliBusiness : public DataFileTest, public ::testing::WithParamInterface<BusinessCase> {
protected:
    // Saves an account with an opening balance and returns its key, which stands in for {C} or
    // {B}.
    int account(int type, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        return int(ledger::saveAccount(db(), d).key);
    }
};

TEST_P(CliBusiness, PostsOrRefusesAsTheDialogDoes) {
    const BusinessCase& c = GetParam();
    const int cash = account(ledger::kFinaTypeMoney, "钱包", "2000");
    const int bank = account(ledger::kFinaTypeBank, "工商银行", "100");
    // Count and sum of the batch rows before the command. A refusal must leave both unchanged.
    const QString before = scalar(db(), "SELECT count(*) || '/' || sum(OccurBal) FROM tFinaBatch").toString();
    // Closed so the CLI is the only writer. Later checks query through db() again.
    closeDb();

    QStringList args{QStringLiteral("--data"), dataPath(), QStringLiteral("business")};
    // Each argument is taken by value, so the placeholders are replaced in a copy.
    for (QString a : c.args)
        args << a.replace(QStringLiteral("{C}"), QString::number(cash))
                    .replace(QStringLiteral("{B}"), QString::number(bank));
    QString input, out, err;
    QTextStream in(&input, QIODevice::ReadOnly), o(&out), e(&err);
    const int status = cli::runCli(args, QString(), in, o, e);
    // The streams are flushed so their buffered text reaches the strings before comparing.
    o.flush();
    e.flush();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, QString::fromUtf8(c.out));
    EXPECT_EQ(err, QString::fromUtf8(c.err));

    auto bal = [&](int finaId) {
        return Money::fromVariant(scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}));
    };
    // In the deposit, bank 100 + 1000 = 1100 and cash 2000 − 1000 = 1000. In the transfer, bank
    // 100 + 100 = 200 and cash 2000 − 105 = 1895, so the second side pays the larger amount. Every
    // refusal keeps 2000 and 100.
    EXPECT_EQ(bal(cash), *Money::parse(QString::fromLatin1(c.cashBalance)));
    EXPECT_EQ(bal(bank), *Money::parse(QString::fromLatin1(c.bankBalance)));
    // Balances must be consistent whether the command posted or was refused.
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
    PickLists lists;
    lists.load(db());
    if (c.status == 0) {
        // A successful posting adds exactly one business row.
        EXPECT_EQ(scalar(db(), "SELECT count(*) FROM tSpeciBusi").toInt(), 1);
    } else {
        EXPECT_EQ(scalar(db(), "SELECT count(*) || '/' || sum(OccurBal) FROM tFinaBatch").toString(), before);
        EXPECT_EQ(scalar(db(), "SELECT count(*) FROM tSpeciBusi").toInt(), 0);
        // After a refusal, slot 3 of the pick lists still reads "0".
        EXPECT_EQ(lists.finaInfoSlot(3), QStringLiteral("0"));
    }
}

// Splits on single spaces, so no argument in these cases can contain a space.
QStringList words(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

// Cases are named case0, case1 and so on by their index in this list.
INSTANTIATE_TEST_SUITE_P(
    , CliBusiness,
    ::testing::Values(
        BusinessCase{"deposit, second amount defaults to the first",
                     words("1 --first {B} --second {C} --amount 1,000 --date 2024-05-01"), 0, "1\n",
                     "", "1000", "1100"},
        BusinessCase{"transfer with a fee and a memo",
                     words("7 --first {B} --second {C} --amount 100 --amount2 105 --memo 房租"), 0,
                     "1\n", "", "1895", "200"},
        BusinessCase{"same account", words("1 --first {C} --second {C} --amount 5"), 2, "",
                     "存款业务中两个账户不能相同!\n", "2000", "100"},
        BusinessCase{"no second account", words("2 --first {B} --amount 5"), 2, "", "请选择现金\n",
                     "2000", "100"},
        BusinessCase{"zero amount", words("7 --first {B} --second {C} --amount 0"), 2, "",
                     "转账业务中发生金额不能是0!\n", "2000", "100"},
        BusinessCase{"lending into a bank account", words("3 --first {B} --second {C} --amount 5"),
                     2, "", "对方名称只能是应收款账户！\n", "2000", "100"},
        BusinessCase{"amount not a number", words("1 --first {B} --second {C} --amount 12元"), 2,
                     "", "增加金额必须是数字！ 12元\n", "2000", "100"},
        // The sides' amount rule, as the dialog and income have it.
        BusinessCase{"negative deposit", words("1 --first {B} --second {C} --amount -500"), 2, "",
                     "增加金额不能是负数！ -500\n", "2000", "100"},
        BusinessCase{"negative second side", words("8 --first {C} --second {B} --amount 10 --amount2 -5"), 2,
                     "", "增加金额不能是负数！ -5\n", "2000", "100"},
        BusinessCase{"separators not in threes", words("1 --first {B} --second {C} --amount 1,2,3.45678"), 2,
                     "", "增加金额必须是数字！ 1,2,3.45678\n", "2000", "100"},
        BusinessCase{"four decimals", words("1 --first {B} --second {C} --amount 1.2345"), 2, "",
                     "增加金额最多只能有3位小数！ 1.2345\n", "2000", "100"},
        BusinessCase{"out of range", words("1 --first {B} --second {C} --amount 999999999999999"), 2, "",
                     "增加金额超出范围，不能超过900000000000！ 999999999999999\n", "2000", "100"},
        BusinessCase{"unknown kind", words("9 --first {B} --second {C} --amount 1"), 2, "",
                     "业务类型只能是1到8！\n", "2000", "100"},
        BusinessCase{"bad date", words("1 --first {B} --second {C} --amount 1 --date 2024-13-01"), 2,
                     "", "日期格式不对：2024-13-01（应为 YYYY-MM-DD HH:MM:SS）\n", "2000", "100"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace tavenor::store::test
