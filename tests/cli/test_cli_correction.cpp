// tavenor-cli delete, adjust and detail: the same logic as the journal's windows, the message
// and exit 2 with nothing written on bad input.
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/SpeciBusiPosting.h"

namespace tavenor::store::test {
namespace {

// One correction command: its arguments with placeholders, its expected output and error, and the
// two balances afterwards.
struct CorrectionCliCase {
    const char* what;
    QStringList args; // {C} cash account, {B} bank, {S} a deposit's SpeciID, {O} the cash opening's BatchNo
    int status;
    const char* out; // exact, or the start of it when it ends in "…"
    const char* err;
    const char* cashBalance;
    const char* bankBalance;
};

class CliCorrection : public DataFileTest, public ::testing::WithParamInterface<CorrectionCliCase> {
protected:
    // Saves an account with an opening balance and returns its key.
    int account(int type, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        return int(ledger::saveAccount(db(), d).key);
    }
};

TEST_P(CliCorrection, RunsTheSameLogicAsTheWindows) {
    const CorrectionCliCase& c = GetParam();
    const int cash = account(ledger::kFinaTypeMoney, "钱包", "2000");
    const int bank = account(ledger::kFinaTypeBank, "工商银行", "100");
    // A deposit of 500 from cash into the bank on 2024-05-03 leaves cash at 1500 and the bank at
    // 600. These are the balances every refusal must keep.
    ledger::SpeciBusiDraft d;
    d.busiProp = ledger::kSpeciSave;
    d.finaId = bank;
    d.finaId2 = cash;
    d.occurBal = d.occurBal2 = *Money::parse(u"500");
    d.busiDate = store::Moment::fromStored(QStringLiteral("2024-05-03 10:00:00"));
    const int speciId = ledger::postSpeciBusi(db(), d).key;
    // The BatchNo of the cash account's row with FinaItemType 0. {O} in the arguments stands for
    // it.
    const int opening = scalar(db(), "SELECT BatchNo FROM tFinaBatch WHERE FinaID = ? AND FinaItemType = 0", {cash}).toInt();
    closeDb();

    QStringList args{QStringLiteral("--data"), dataPath()};
    // Each argument is taken by value, and every placeholder is replaced in that copy.
    for (QString a : c.args)
        args << a.replace(QStringLiteral("{C}"), QString::number(cash))
                    .replace(QStringLiteral("{B}"), QString::number(bank))
                    .replace(QStringLiteral("{S}"), QString::number(speciId))
                    .replace(QStringLiteral("{O}"), QString::number(opening));
    QString input, out, err;
    QTextStream in(&input, QIODevice::ReadOnly), o(&out), e(&err);
    const int status = cli::runCli(args, QString(), in, o, e);
    o.flush();
    e.flush();
    EXPECT_EQ(status, c.status);
    const QString expectedOut = QString::fromUtf8(c.out);
    // An expected output ending in "…" is checked only up to that mark.
    if (expectedOut.endsWith(QStringLiteral("…")))
        EXPECT_TRUE(out.startsWith(expectedOut.chopped(1))) << out.toStdString();
    else
        EXPECT_EQ(out, expectedOut);
    EXPECT_EQ(err, QString::fromUtf8(c.err));
    auto bal = [&](int finaId) {
        return Money::fromVariant(scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}));
    };
    // Deleting the business gives back 2000 and 100. Deleting the cash opening takes away its
    // 2000, so 1500 − 2000 = −500. Setting the balance on 2024-05-01 to 1900, 100 below 2000,
    // carries forward to 1400. Editing the opening to 2100 adds 100, making 1600.
    EXPECT_EQ(bal(cash), *Money::parse(QString::fromLatin1(c.cashBalance)));
    EXPECT_EQ(bal(bank), *Money::parse(QString::fromLatin1(c.bankBalance)));
    // Balances must be consistent after every case, refused or not.
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
}

// Splits on single spaces, so no argument in these cases can contain a space.
QStringList words(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

// An adjustment that changes nothing prints "0". Commands that succeed print a completion message
// or details, and each refusal prints only its message and ends with status 2.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliCorrection,
    ::testing::Values(
        CorrectionCliCase{"delete a business", words("delete --business {S}"), 0, "删除完毕!\n", "", "2000", "100"},
        CorrectionCliCase{"delete the opening", words("delete --batch {O}"), 0, "删除完毕!\n", "", "-500", "600"},
        CorrectionCliCase{"delete a missing batch", words("delete --batch 99999"), 2, "",
                          "这笔账务已不存在，可能已被删除！\n", "1500", "600"},
        CorrectionCliCase{"delete by a word", words("delete --business abc"), 2, "", "编号必须是正整数：abc\n",
                          "1500", "600"},
        CorrectionCliCase{"delete with both keys", words("delete --batch 1 --business 1"), 2, "",
                          "usage: tavenor-cli delete --batch BATCHNO | --business SPECIID | --bill GOODSBATCHID\n", "1500", "600"},
        CorrectionCliCase{"adjust the day's close", words("adjust --account {C} --date 2024-05-03 --balance 1600"), 0,
                          "…", "", "1600", "600"},
        CorrectionCliCase{"adjust before the deposit", words("adjust --account {C} --date 2024-05-01 --balance 1900"),
                          0, "…", "", "1400", "600"},
        CorrectionCliCase{"adjust unchanged", words("adjust --account {C} --date 2024-05-03 --balance 1500"), 0,
                          "0\n", "", "1500", "600"},
        CorrectionCliCase{"adjust to a word", words("adjust --account {C} --date 2024-05-03 --balance abc"), 2, "",
                          "调整后余额必须是数字！\n", "1500", "600"},
        CorrectionCliCase{"adjust a bad date", words("adjust --account {C} --date 2024-13-03 --balance 1"), 2, "",
                          "日期格式不对：2024-13-03（应为 YYYY-MM-DD）\n", "1500", "600"},
        CorrectionCliCase{"adjust out of range", words("adjust --account {C} --date 2024-05-03 --balance 999999999999999"),
                          2, "", "调整后余额超出范围，不能超过900000000000！\n", "1500", "600"},
        CorrectionCliCase{"adjust with four decimals", words("adjust --account {C} --date 2024-05-03 --balance 1.2345"),
                          2, "", "调整后余额最多只能有3位小数！\n", "1500", "600"},
        CorrectionCliCase{"adjust a missing batch", words("adjust --batch 999999 --balance 1"), 2, "",
                          "这笔账务已不存在，可能已被删除！\n", "1500", "600"},
        CorrectionCliCase{"adjust a missing account", words("adjust --account 4242 --date 2024-05-03 --balance 1"), 2,
                          "", "账户已不存在，可能已被删除！\n", "1500", "600"},
        CorrectionCliCase{"edit the opening", words("adjust --batch {O} --balance 2100"), 0, "…", "", "1600", "600"},
        CorrectionCliCase{"detail of a business", words("detail --business {S}"), 0,
                          "2024年05月03日 转入500.00到工商银行账户，工商银行账户当时余额是600.00\n"
                          "2024年05月03日 从钱包账户转出500.00，钱包账户当时余额是1500.00\n…",
                          "", "1500", "600"},
        CorrectionCliCase{"detail of the opening", words("detail --batch {O}"), 0,
                          "2009年01月01日 在钱包账户管理开户2000.00，钱包账户当时余额是2000.00\n…", "", "1500",
                          "600"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace tavenor::store::test
