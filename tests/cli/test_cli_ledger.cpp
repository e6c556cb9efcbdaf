// tavenor-cli accounts and items on a data file with accounts and a deleted item.
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"
#include "ledger/Accounts.h"
#include "ledger/FinaItems.h"

namespace tavenor::store::test {
namespace {

// Runs the command-line entry point in-process against a test data file and checks what it prints
// for the accounts listing and the items tree. Each test first writes through the ledger layer,
// then closes the database so the command opens the file itself, then runs one command through run
// and compares the printed lines. The accounts test adds a second-currency account and a closed
// one; the items test soft-deletes one item and expects it listed but marked.
class CliLedgerTest : public DataFileTest {
protected:
    // Passes --data with the test file and an empty standard input; error text is captured and
    // dropped, and only standard output comes back, with the exit code written to status when
    // given.
    QString run(const char* command, int* status = nullptr) {
        QString input, out, err;
        QTextStream in(&input, QIODevice::ReadOnly), o(&out), e(&err);
        const int s = cli::runCli({QStringLiteral("--data"), dataPath(), QString::fromLatin1(command)},
                                  QString(), in, o, e);
        o.flush();
        if (status)
            *status = s;
        return out;
    }
};

TEST_F(CliLedgerTest, AccountsListTypeNameCurrencyBalanceInYuanAndStatus) {
    ledger::AccountDraft d;
    d.finaTypeId = ledger::kFinaTypeBank;
    d.name = QStringLiteral("美元户");
    d.curType = 2;
    d.balanceText = QStringLiteral("100.5");
    ASSERT_TRUE(ledger::saveAccount(db(), d).ok());
    d.finaTypeId = ledger::kFinaTypeMoney;
    d.name = QStringLiteral("旧钱包");
    d.curType = 0;
    d.balanceText = QStringLiteral("3");
    d.closed = true;
    ASSERT_TRUE(ledger::saveAccount(db(), d).ok());
    // Closed first so the command opens the file on its own and sees the saved accounts.
    closeDb();
    int status = -1;
    const QStringList lines = run("accounts", &status).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("type\tname\tcurrency\tbalance\tbalance in 元\tstatus"),
                                  QStringLiteral("银行\t美元户\t美元\t100.50\t685.41\t正常"),
                                  QStringLiteral("应收款\t大众客户\t元\t0.00\t0.00\t内置"),
                                  QStringLiteral("应付款\t普通供应商\t元\t0.00\t0.00\t内置"),
                                  QStringLiteral("现金\t旧钱包\t元\t3.00\t3.00\t销户")}));
}

TEST_F(CliLedgerTest, ItemsShowTheTreeIndentedWithDeletedRowsMarked) {
    const qint64 bonus =
        scalar(db(), QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE FinaItemName = '奖金'")).toLongLong();
    ledger::softDeleteItem(db(), bonus);
    closeDb();
    // Split without skipping empties; indentation grows by two spaces per level.
    const QStringList lines = run("items").split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("收入"), QStringLiteral("  工资收入"),
                                            QStringLiteral("    工资"), QStringLiteral("    奖金 [已删除]")}));
    EXPECT_TRUE(lines.contains(QStringLiteral("支出")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  餐饮")));
    EXPECT_FALSE(lines.contains(QStringLiteral("余额调整")));
}

} // namespace
} // namespace tavenor::store::test
