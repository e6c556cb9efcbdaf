// tavenor-cli sale, hold, held and pos-settings on a real data file: a till sale posted with its
// change and receipt, repeated codes and *QTY/@PRICE, held sales taken back, refusals with exit
// status 2 and nothing written, settings checked as the window checks them.
#include "../store/TestDataFile.h"
#include "CliRun.h"
#include "ledger/Accounts.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::store::test {
namespace {

// Drives the sale, hold, held and pos-settings commands through runCliOn on a data file with one
// cash account and two goods, each with a number, a barcode, a price and a stock of 50. Every call
// to cli closes the database first; ok also expects exit status 0 and returns standard output.
// books dumps the rows of the tables a sale or setting touches, plus the held-sale table when it
// exists, as one string. Comparing two dumps shows that a refused command left those tables
// unchanged.
class CliPosTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ledger::AccountDraft d;
        d.finaTypeId = ledger::kFinaTypeMoney;
        d.name = QStringLiteral("钱柜");
        d.balanceText = QStringLiteral("0");
        const ledger::ActionResult r = ledger::saveAccount(db(), d);
        ASSERT_TRUE(r.ok());
        // The new account's key as text, used as a command argument and compared with stored
        // FinaID values.
        cash = QString::number(r.key);
        // The goods type comes first because both goods are added with --type 01.
        ok({"goods-type", "add", "--name", "食品"});
        ok({"goods-add", "--type", "01", "--name", "牛奶", "--no", "100001", "--barcode", "6901234567890",
            "--price-out", "12.34", "--stock", "50"});
        ok({"goods-add", "--type", "01", "--name", "面包", "--no", "100002", "--barcode", "6909876543210",
            "--price-out", "5.5", "--stock", "50"});
    }
    CliRun cli(const QStringList& args) {
        closeDb();
        return runCliOn(dataPath(), args);
    }
    QString ok(const QStringList& args) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    QString books() {
        QString out;
        for (const char* t : {"dGoodsStock", "tGoodsBatch", "tGoodsDetail", "tFinaBatch", "dFinaInfo", "dIDInfo",
                              "dUserCfg", "dDefInfo"}) {
            // Sorting by the first two columns keeps the dump independent of the order rows sit in
            // the file.
            QSqlQuery q = exec(db(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
        }
        // The held-sale table may not exist yet, so it is read only when present; slot, goods and
        // quantity go into the dump.
        if (tableExists(db(), QStringLiteral("tmpPosSale"))) {
            QSqlQuery q = exec(db(), QStringLiteral("SELECT Slot, RecNo, GoodsID, OccurNum FROM tmpPosSale ORDER BY ID"));
            while (q.next())
                out += q.value(0).toString() + q.value(2).toString() + q.value(3).toString() + QLatin1Char('|');
        }
        // Closed so the next command opens the file itself.
        closeDb();
        return out;
    }
    QString cash;
};

TEST_F(CliPosTest, ASaleIsPostedWithItsChangeAndReceipt) {
    const QString receipt = pathIn(QStringLiteral("r.txt"));
    // 100001 twice gives 2 milk at 12.34 = 24.68, and 543210*3 selects the bread, whose barcode
    // ends in those digits, with quantity 3 = 16.50. The due is 41.18; 50 received leaves 8.82,
    // printed as 8.80 under the default change step of 0.1.
    EXPECT_EQ(ok({"sale", "--received", "50", "--date", "2026-12-13 09:30:05", "--receipt", receipt, "100001",
                  "543210*3", "100001"}),
              "1\t41.18\t50.00\t8.80\n");
    QFile f(receipt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The receipt may begin with a byte-order mark, which is removed before splitting.
    const QStringList lines = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(0, 9), (QStringList{"欢迎光临蓝天超市", "　　天天平价，欢迎惠顾", "名称　　　　单价　数量　金额",
                                            "============================", "牛奶        ",
                                            "  100001      12.34  2  24.68", "面包        ",
                                            "  100002       5.50  3  16.50", "============================"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("实收：50.00元  找零：8.80")));
    EXPECT_EQ(store::scalar(db(), "SELECT CorpFinaID FROM tGoodsBatch WHERE GoodsBatchID = 1").toInt(), 101);
    EXPECT_EQ(store::scalar(db(), "SELECT FinaID FROM tGoodsBatch WHERE GoodsBatchID = 1").toString(), cash);
    // Closed so the second sale opens the file itself.
    closeDb();
    // 收到 defaults to the due; @PRICE sets the price.
    EXPECT_EQ(ok({"sale", "100002@4.25", "--settle", cash}), "2\t4.25\t4.25\t0.00\n");
}

TEST_F(CliPosTest, RefusalsExitTwoAndWriteNothing) {
    // Run once first so that storing the default settings is not counted as a write by any refused
    // case.
    ok({"pos-settings"}); // the settings' defaults stored once
    const QString before = books();
    struct Case {
        QStringList args;
        QString message;
    };
    const QList<Case> cases{
        {{"sale", "999"}, "没有这样的商品:999\n"},
        {{"sale", "100001", "x'1"}, "没有这样的商品:x'1\n"},
        {{"sale", "100001", "--received", "12.20"}, "提示:请输入实收金额(大于等于应收金额)\n"},
        {{"sale", "100001", "--received", "6901234567890"}, "提示:请输入实收金额(大于等于应收金额)\n"},
        {{"sale", "100001@0.05"}, "应收金额太小，不用收银!\n"},
        {{"sale", "--take"}, "没有挂单!\n"},
        {{"sale", "100001*abc"}, "数量必须是数字！ 100001*abc\n"},
        {{"hold", "100003"}, "没有这样的商品:100003\n"},
        {{"pos-settings", "HotKey2=123"}, "热键F12已用于“收银”，不能再用于“修改数量”！\n"},
        {{"pos-settings", "HotKey4=65"}, "“挂单”的热键A必须同时按Ctrl或Alt键！\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.message) << c.args.join(' ').toStdString();
        // Each refusal must leave the dumped tables as they were before it.
        EXPECT_EQ(books(), before) << c.args.join(' ').toStdString();
    }
    // With InputMatch1=2, 10000 fits both 100001 and 100002 and is refused as ambiguous.
    ok({"pos-settings", "InputMatch1=2"});
    const CliRun several = cli({"sale", "10000"});
    EXPECT_EQ(several.status, 2);
    EXPECT_EQ(several.err, "有多个商品符合:10000\n");
}

TEST_F(CliPosTest, HeldSalesAreTakenBackOldestFirst) {
    EXPECT_EQ(ok({"hold", "100001"}), "挂单数：1单\n");
    // The second held sale has 2 lines: 2 bread at 5.50 plus one milk, 11.00 + 12.34 = 23.34.
    EXPECT_EQ(ok({"hold", "100002*2", "100001"}), "挂单数：2单\n");
    const QStringList held = ok({"held"}).split(QLatin1Char('\n'));
    // The header, two held sales and the empty string after the last line break.
    ASSERT_EQ(held.size(), 4);
    EXPECT_EQ(held[0], "序号\t挂单时间\t行数\t金额");
    EXPECT_TRUE(held[1].startsWith("1\t")) << held[1].toStdString();
    EXPECT_TRUE(held[1].endsWith("\t1\t12.34")) << held[1].toStdString();
    EXPECT_TRUE(held[2].endsWith("\t2\t23.34")) << held[2].toStdString();
    // The codes given are held first; the oldest held sale is posted.
    EXPECT_EQ(ok({"sale", "--take", "100002"}), "1\t12.34\t12.34\t0.00\n");
    const QStringList after = ok({"held"}).split(QLatin1Char('\n'));
    ASSERT_EQ(after.size(), 4);
    EXPECT_TRUE(after[1].endsWith("\t2\t23.34"));
    EXPECT_TRUE(after[2].endsWith("\t1\t5.50"));
}

TEST_F(CliPosTest, SettingsAreListedWithTheirDefaults) {
    // Setting values prints every setting as name, current value and default.
    const QStringList lines = ok({"pos-settings", "printTitle=小店", "changeStep=0.01"}).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("InputMatch1\t1\t1"));
    EXPECT_TRUE(lines.contains("HotKey8\t16507\t16507"));
    EXPECT_TRUE(lines.contains("printTitle\t小店\t欢迎光临蓝天超市"));
    EXPECT_TRUE(lines.contains("printFooter\t保留此据做换货凭证（7天内有效）\\r\\n   谢谢惠顾!\t保留此据做换货凭证（7天内有效）\\r\\n   谢谢惠顾!"));
    EXPECT_TRUE(lines.contains("changeStep\t0.01\t0.1"));
    // With changeStep 0.01 the change is exact, 20 - 12.34 = 7.66, where the default step turned
    // 8.82 into 8.80.
    EXPECT_EQ(ok({"sale", "100001", "--received", "20"}), "1\t12.34\t20.00\t7.66\n");
}

} // namespace
} // namespace tavenor::store::test
