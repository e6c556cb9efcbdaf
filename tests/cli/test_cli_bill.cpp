// tavenor-cli bill buy|sale|edit|show and delete --bill on a real data file: the numbers printed,
// the confirmation of a dry run, lines replaced by an edit, refusals with exit status 2 and
// nothing written, and the books still verifying after a deletion.
#include "../store/TestDataFile.h"
#include "CliRun.h"
#include "ledger/Accounts.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::store::test {
namespace {

// Fixture for bills. It creates a money account and a credit account, each with a balance of 100,
// and keeps their keys as strings. It then adds one goods type and two goods through the CLI,
// which become goods IDs 1 and 2 with their buying and selling prices.
class CliBillTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (const auto& [type, name] : {std::pair{ledger::kFinaTypeMoney, "钱包"}, {ledger::kFinaTypeCredit, "果园"}}) {
            ledger::AccountDraft d;
            d.finaTypeId = type;
            d.name = QString::fromUtf8(name);
            d.balanceText = QStringLiteral("100");
            const ledger::ActionResult r = ledger::saveAccount(db(), d);
            ASSERT_TRUE(r.ok());
            (type == ledger::kFinaTypeMoney ? cash : supplier) = QString::number(r.key);
        }
        // The new type answers to code "01" in the goods-add calls below.
        ok({"goods-type", "add", "--name", "水果"});
        ok({"goods-add", "--type", "01", "--name", "苹果", "--price-in", "5", "--price-out", "9"});
        ok({"goods-add", "--type", "01", "--name", "梨", "--price-in", "3", "--price-out", "4"});
    }
    // The fixture's connection is closed before each command, so the CLI is the only writer.
    CliRun cli(const QStringList& args) {
        closeDb();
        return runCliOn(dataPath(), args);
    }
    // Runs a command that must succeed and returns what it printed.
    QString ok(const QStringList& args) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // One string holding every row of the goods, bill, batch, account and ID tables, sorted by
    // their first two columns. Equal strings before and after a command show it wrote nothing.
    QString books() {
        QString out;
        for (const char* t : {"dGoodsStock", "tGoodsBatch", "tGoodsDetail", "tFinaBatch", "dFinaInfo", "dIDInfo"}) {
            QSqlQuery q = exec(db(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
        }
        closeDb();
        return out;
    }
    QString cash, supplier;
};

TEST_F(CliBillTest, ABillIsPostedShownChangedAndDeleted) {
    const QStringList buy{"bill", "buy", "--counterpart", supplier, "--settle", cash, "--line", "1:10",
                          "--line", "2:4:2.5:90", "--paid", "20", "--date", "2026-05-10 09:00:00"};
    const QString before = books();
    EXPECT_EQ(ok(buy + QStringList{"--dry-run"}), "总货款:59.00\n本次结算款:20.00\n未结款:39.00\n");
    // A dry run only prints the totals, and the books stay the same.
    EXPECT_EQ(books(), before);
    EXPECT_EQ(ok(buy), "1\n");
    // In a purchase, the header shows the amount, paid and owing as negatives. One detail row
    // follows each line.
    EXPECT_EQ(ok({"bill", "show", "1"}),
              "1\t采购\t2026-05-10 09:00:00\t对方单位:果园(" + supplier + ")\t结算账户:钱包(" + cash +
                  ")\t金额:-59.00\t实收付:-20.00\t待收付:-39.00\t苹果,梨\t\n"
                  "序号\tGoodsID\t编号\t品名\t数量\t价格\t折扣%\t金额\n"
                  "1\t1\t100001\t苹果\t10\t5.00\t100\t50.00\n"
                  "2\t2\t100002\t梨\t4\t2.50\t90\t9.00\n");
    const QString txt = dataPath() + QStringLiteral(".bill.txt");
    EXPECT_EQ(ok({"bill-print", "1", "--out", txt}), "");
    // The printed bill is a UTF-8 file that starts with a byte order mark. The rest is compared as
    // text.
    EXPECT_TRUE(fileBytes(txt).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(fileBytes(txt).mid(3)),
              QStringLiteral("商品采购单\n单号: 1    日期: 2026-05-10 09:00:00\n对方单位: 果园    结算账户: 钱包\n"
                             "金额: 59.00（伍拾玖元整）    实收付: 20.00    待收付: 39.00\n"
                             "序号\t编号\t品名\t数量\t价格\t折扣%\t金额\n1\t100001\t苹果\t10\t5.00\t100\t50.00\n"
                             "2\t100002\t梨\t4\t2.50\t90\t9.00\n合计\t\t\t\t\t\t59.00\n"));
    // Printing a bill that does not exist ends with status 2.
    EXPECT_EQ(cli({"bill-print", "7", "--out", txt}).status, 2);
    // The edit replaces all lines. What remains is goods 2 with quantity 1.5 at the buying price
    // of 3, so 1.5 × 3.00 = 4.50. The apple line is gone.
    EXPECT_EQ(ok({"bill", "edit", "1", "--line", "2:1.5", "--paid", "0"}), "1\n");
    // Skips the header and column lines and leaves only the remaining bill line.
    EXPECT_EQ(ok({"bill", "show", "1"}).section('\n', 2),
              "1\t2\t100002\t梨\t1.5\t3.00\t100\t4.50\n");
    // The fifth column of the first result row. After the edit the apple stock is back to 0.
    EXPECT_EQ(ok({"stock", "--search", "苹果"}).section('\n', 1, 1).section('\t', 4, 4), "0");
    EXPECT_EQ(ok({"verify"}).isEmpty(), false);
    // Deleting the bill prints a completion message. The books then verify with status 0, and a
    // second delete of the same bill is refused with status 2.
    EXPECT_EQ(ok({"delete", "--bill", "1"}), "删除完毕!\n");
    EXPECT_EQ(cli({"verify"}).status, 0);
    EXPECT_EQ(cli({"delete", "--bill", "1"}).status, 2);
}

struct CliRefusal {
    const char* name;
    QStringList extra;
    QString message;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const CliRefusal& c, std::ostream* os) { *os << c.name; }

class CliBillRefusal : public CliBillTest, public ::testing::WithParamInterface<CliRefusal> {};

TEST_P(CliBillRefusal, SaysWhyAndWritesNothing) {
    const QString before = books();
    // The same sale header for every case, with the case's lines and options added at the end.
    const CliRun r = cli(QStringList{"bill", "sale", "--counterpart", "101", "--settle", cash} + GetParam().extra);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.trimmed(), GetParam().message);
    EXPECT_EQ(books(), before);
}

// Every refusal ends with status 2, prints only the message and writes nothing. UnknownGoods pays
// 2 against 2 × 1, so only the missing goods can cause its refusal.
INSTANTIATE_TEST_SUITE_P(
    Bills, CliBillRefusal,
    ::testing::Values(
        CliRefusal{"NoLines", {}, QStringLiteral("没有记账的数据! 请先录入!!")},
        CliRefusal{"QuantityNotANumber", {"--line", "1:abc"}, QStringLiteral("tavenor-cli: 数量必须是数字！ abc")},
        CliRefusal{"DiscountTooLarge", {"--line", "1:1:9:120"},
                   QStringLiteral("tavenor-cli: 折扣超出范围，不能超过100！ 120")},
        CliRefusal{"GeneralCustomerOwing", {"--line", "1:2", "--paid", "5"},
                   QStringLiteral("大众客户不能欠款, 只有实名供应商或客户才能欠款!")},
        CliRefusal{"UnknownGoods", {"--line", "9:2:1", "--paid", "2"}, QStringLiteral("第1行的商品已不存在，可能已被删除！")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavenor::store::test
