// tavenor-cli import-template and import on a real data file: the lines printed per row, the
// dry run's work table, refusals with exit status 2 and nothing written.
#include "../store/TestDataFile.h"
#include "CliRun.h"
#include "ledger/Accounts.h"
#include "store/sheets/SheetReader.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::store::test {
namespace {

// Fixture with one money account, 钱包, opened at 100 before each test. Each import then runs
// through the command line on that file.
class CliImportTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ledger::AccountDraft d;
        d.finaTypeId = ledger::kFinaTypeMoney;
        d.name = QStringLiteral("钱包");
        d.balanceText = QStringLiteral("100");
        // saveAccount must succeed or the books below start wrong.
        ASSERT_TRUE(ledger::saveAccount(db(), d).ok());
        closeDb();
    }
    CliRun cli(const QStringList& args) {
        closeDb();
        return runCliOn(dataPath(), args);
    }
    // Writes the text as UTF-8 to in.csv and returns its path. Every call overwrites the same
    // file.
    QString csv(const QString& text) {
        const QString path = pathIn(QStringLiteral("in.csv"));
        EXPECT_TRUE(writeFileBytes(path, text.toUtf8()));
        return path;
    }
    // Takes a snapshot of the ledger and goods tables, plus a marker if tmpImportTable exists, so
    // a leftover work table also counts as a change.
    QString books() {
        QString out;
        for (const char* t : {"tFinaBatch", "tFinaDetail", "dFinaInfo", "dIDInfo", "dGoodsType", "dGoodsInfo"}) {
            QSqlQuery q = exec(db(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
        }
        out += tableExists(db(), QStringLiteral("tmpImportTable")) ? QStringLiteral("work table") : QString();
        closeDb();
        return out;
    }
};

TEST_F(CliImportTest, RecordsArePrintedWithTheirBatchNumbers) {
    // Rows are numbered as in the sheet, so the header is row 1 and the records are rows 2 and 3.
    const CliRun r = cli({"import", "records",
                          csv("日期,账户,类别,科目,金额,备注\n2024-03-05,钱包,支出,午餐,12.5,\n2024-03-06,钱包,收入,工资,100,\n")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const int first = scalar(db(), "SELECT min(BatchNo) FROM tFinaBatch WHERE BatchName = '午餐'").toInt();
    // The two batches get consecutive numbers, starting at the lowest one written for 午餐.
    EXPECT_EQ(r.out, QStringLiteral("行\tBatchNo\n2\t%1\n3\t%2\n导入2行\n").arg(first).arg(first + 1));
    // 100 − 12.5 + 100 = 187.5.
    EXPECT_EQ(scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaName = '钱包'").toDouble(), 187.5);
    closeDb();
    // The verify command finds the imported books consistent.
    EXPECT_EQ(cli({"verify"}).status, 0);
}

TEST_F(CliImportTest, ARefusalListsTheRowsAndWritesNothing) {
    const QString before = books();
    const CliRun r = cli({"import", "records",
                          csv("日期,账户,类别,科目,金额\n2024-03-05,钱箱,支出,午餐,1\n2024-03-05,钱包,支出,午餐,1\n2024-03-05,,支出,午餐,1\n")});
    EXPECT_EQ(r.status, 2);
    // Only the failing rows are listed, each with its row number and the name it gave.
    EXPECT_EQ(r.err, QStringLiteral("账户名称没有找到!\n第2行：钱箱\n第4行：\n"));
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(books(), before);
}

TEST_F(CliImportTest, ADryRunPrintsTheWorkTableAndWritesNothing) {
    const QString before = books();
    // The all-empty row 3 is skipped. The sheet has no 分类 column, so both goods get the type 未定.
    const CliRun r = cli({"import", "goods", csv("品名,编号,产地\n可乐,100001,广州\n,,\n雪碧,,\n"), "--dry-run"});
    EXPECT_EQ(r.status, 0);
    // The work table's full column set is printed, with a 问题 column for each row's problem.
    const QString expected = QString::fromUtf8(
        "行\t编号\t品名\t分类\t数量\t单位\t规格\t产地\t进价\t零售价\t批发价\t会员价\t颜色\t级别\t材质\t条码\t包装单位\t包装数量\t单位重量\t备注\t问题\n"
                                    "2\t100001\t可乐\t未定\t0\t\t\t广州\t0\t0\t0\t0\t\t\t\t\t\t0\t0\t\t\n"
                                    "4\t\t雪碧\t未定\t0\t\t\t\t0\t0\t0\t0\t\t\t\t\t\t0\t0\t\t\n"
                                    "工作表[in]：2行，其中0行不能导入\n");
    EXPECT_EQ(r.out, expected)
        << r.err.toStdString();
    // A dry run leaves the books and the work table untouched.
    EXPECT_EQ(books(), before);
}

TEST_F(CliImportTest, GoodsArePrintedWithTheirTypes) {
    const CliRun r = cli({"import", "goods", csv("品名,分类\n可乐,饮料\n雪碧,饮料\n")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Both rows name 饮料, and it is created once; the count of new types is 1.
    EXPECT_EQ(r.out, QStringLiteral("行\tGoodsID\t分类\n2\t1\t饮料\n3\t2\t饮料\n导入2行，新建分类1个\n"));
}

TEST_F(CliImportTest, TemplatesAreWritten) {
    const QString goods = pathIn(QStringLiteral("商品模板.xls"));
    // Writing a template needs no data file, so runCli is called without --data.
    const CliRun r = runCli({"import-template", "goods", goods});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const SheetRead read = readLastSheet(goods);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.sheet.name, QStringLiteral("商品"));
    // The goods template's header row has 19 columns.
    EXPECT_EQ(read.sheet.rows.value(0).size(), 19);
    // "contacts" is not a template kind, so status 2.
    EXPECT_EQ(runCli({"import-template", "contacts", goods}).status, 2);
}

} // namespace
} // namespace tavenor::store::test
