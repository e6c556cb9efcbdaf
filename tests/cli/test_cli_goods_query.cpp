// tavenor-cli goods-query on the books of the goods query tests (StockQueryFixture.h): the rows of
// 库存变动查询 and 商品销售分析 with the totals line, the filters, --sort, --out through the tab's
// export read back, and refusals with exit 2.
#include "../export/ExportReaders.h"
#include "../store/TestDataFile.h"
#include "../trade/StockQueryFixture.h"
#include "CliRun.h"

namespace tavenor::store::test {
namespace {

// Fixture that builds the stock query books into the data file once in SetUp, then runs
// goods-query on it.
class CliGoodsQueryTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // f keeps the ids the fixture created, which the filter cases pass on the command line.
        f = trade::test::makeStockFixture(db(), lists);
        // The fixture's connection is closed so that the command line opens the file.
        closeDb();
    }
    CliRun query(const QStringList& args) { return runCliOn(dataPath(), QStringList{"goods-query"} + args); }
    // Runs a query that must succeed and returns its non-empty output lines.
    QStringList lines(const QStringList& args) {
        const CliRun r = query(args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    trade::test::StockFixture f;
    PickLists lists;
};

// The May period that holds every fixture line used here.
const QStringList kMay{"--from", "2026-05-01", "--to", "2026-05-31"};
const QString kMovesHeader = QStringLiteral("日期\t业务\t单位\t编号\t品名\t数量\t单价\t金额\t类型");

TEST_F(CliGoodsQueryTest, MovesListEveryLineThenTheTotals) {
    // Lines come in date order. The totals line sums per business: purchases 10 + 20 + 4 = 34 for
    // 50 + 50 + 13.3332, printed as 113.33; sales 3 + 2.5 = 5.5 for 27 + 10 = 37.00.
    EXPECT_EQ(lines(QStringList{"moves"} + kMay),
              (QStringList{kMovesHeader, "2026-05-02\t采购\t普通供应商\t100001\t苹果\t10\t5\t50\t水果",
                           "2026-05-02\t采购\t普通供应商\t100002\t大米\t20\t2.5\t50\t食品",
                           "2026-05-03\t采购\t老王\t100003\t肥皂\t4\t3.3333\t13.3332\t日用",
                           "2026-05-10\t销售\t大众客户\t100001\t苹果\t3\t9\t27\t水果",
                           "2026-05-31\t销售\t老王\t100002\t大米\t2.5\t4\t10\t食品",
                           "采购: 数量 34 金额 113.33  销售: 数量 5.5 金额 37.00"}));
}

// Each filter or sort is checked through the 品名 column of the lines it leaves.
TEST_F(CliGoodsQueryTest, FiltersAndSortAsTheTabs) {
    const QString wang = QString::number(f.wang);
    const struct {
        QStringList options;
        QStringList goods; // 品名 column in order
    } cases[] = {
        {{"--suppliers"}, {"苹果", "大米", "肥皂"}},
        {{"--customers"}, {"苹果", "大米"}},
        {{"--counterpart-type", "31"}, {"肥皂", "苹果", "大米"}},
        {{"--counterpart-type", "0"}, {"苹果", "大米", "肥皂", "苹果", "大米"}},
        {{"--counterpart", wang}, {"肥皂", "大米"}},
        {{"--goods-type", QString::number(f.type01)}, {"苹果", "大米", "苹果", "大米"}},
        {{"--goods-type", QString::number(f.root)}, {"苹果", "大米", "肥皂", "苹果", "大米"}},
        {{"--goods", QString::number(f.apple)}, {"苹果", "苹果"}},
        {{"--sort", "金额:desc"}, {"大米", "苹果", "苹果", "肥皂", "大米"}}, // 50s by line, newest first
        {{"--sort", "GoodsName"}, {"大米", "大米", "肥皂", "苹果", "苹果"}},
    };
    for (const auto& c : cases) {
        const QStringList out = lines(QStringList{"moves"} + kMay + c.options);
        QStringList goods;
        // Starting at 1 skips the header, and i + 1 < size skips the totals line. 品名 is tab field
        // 4.
        for (qsizetype i = 1; i + 1 < out.size(); ++i)
            goods << out[i].section(QLatin1Char('\t'), 4, 4);
        EXPECT_EQ(goods, c.goods) << c.options.join(' ').toStdString();
    }
}

TEST_F(CliGoodsQueryTest, SalesAnalysisWithCumulativeFiguresAndProfitToFourDecimals) {
    // With the goods type given, only 苹果 and 大米 remain, each with a sales line before its purchase
    // line. The cumulative columns repeat on both lines, and 总利润 has four decimals.
    EXPECT_EQ(lines(QStringList{"sales"} + kMay + QStringList{"--goods-type", QString::number(f.type01)}),
              (QStringList{"业务\t类型\t品名\t规格\t单位\t数量\t金额\t总库存\t总采购\t总销售\t总购金额\t总售金额\t总利润",
                           "销售\t水果\t苹果\t\t只\t3\t27\t6\t10\t4\t50\t36\t16.0000",
                           "采购\t水果\t苹果\t\t只\t10\t50\t6\t10\t4\t50\t36\t16.0000",
                           "销售\t食品\t大米\t\t只\t2.5\t10\t17.5\t20\t2.5\t50\t10\t3.7500",
                           "采购\t食品\t大米\t\t只\t20\t50\t17.5\t20\t2.5\t50\t10\t3.7500",
                           "采购: 数量 30 金额 100.00  销售: 数量 5.5 金额 37.00"}));
}

TEST_F(CliGoodsQueryTest, AnEmptyPeriodGivesTheHeaderAndZeroTotals) {
    // Totals for no lines at all.
    const QString zero = QStringLiteral("采购: 数量 0 金额 0.00  销售: 数量 0 金额 0.00");
    // A --from later than --to is not refused: like a period with no business, it gives just the
    // header and zero totals.
    EXPECT_EQ(lines({"moves", "--from", "2026-05-31", "--to", "2026-05-01"}), (QStringList{kMovesHeader, zero}));
    EXPECT_EQ(lines({"moves", "--from", "2020-01-01", "--to", "2020-01-31"}), (QStringList{kMovesHeader, zero}));
}

TEST_F(CliGoodsQueryTest, OutWritesTheWorkbookTheTabExports) {
    const QString xlsx = pathIn(QStringLiteral("analysis.xlsx"));
    // With --out the only stdout line is the count, and the lines go to the workbook.
    const QStringList out = lines(QStringList{"sales"} + kMay + QStringList{"--out", xlsx});
    EXPECT_EQ(out, QStringList{QStringLiteral("5 rows written to %1").arg(xlsx)});
    const ReadSheet sheet = readXlsxSheet(xlsx, 1);
    // Header plus 5 data rows; the totals line is not written to the sheet.
    ASSERT_EQ(sheet.rows.size(), size_t(6));
    EXPECT_EQ(sheet.rows[0].first(), QStringLiteral("业务"));
    // The last row is 肥皂's purchase, 4 at 3.3333 each giving 13.3332.
    EXPECT_EQ(sheet.rows[5].mid(0, 7), (QStringList{"采购", "日用", "肥皂", "", "只", "4", "13.3332"}));
}

TEST_F(CliGoodsQueryTest, RefusalsExitTwoWithAMessage) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"moves", "--goods-type", "2", "--goods", "1"}, "--goods-type 与 --goods 只能选一种"},
        {{"moves", "--counterpart-type", "31", "--counterpart", "101"},
         "--suppliers、--customers、--counterpart-type、--counterpart 只能选一种"},
        {{"moves", "--suppliers", "--customers"}, "--suppliers、--customers、--counterpart-type、--counterpart 只能选一种"},
        {{"moves", "--counterpart-type", "1"}, "往来单位类型应为 0、31 或 32"},
        {{"sales", "--goods-type", "9999"}, "没有行号为 9999 的商品分类"},
        {{"sales", "--goods", "424242"}, "没有商品编号（GoodsID）为 424242 的商品"},
        {{"moves", "--counterpart", "777"}, "没有账户编号（FinaID）为 777 的账户"},
        {{"moves", "--from", "2026-02-30"}, "日期格式不对：2026-02-30（应为 YYYY-MM-DD）"},
        {{"moves", "--sort", "类型"}, "不能按此列排序：类型"},
        {{"moves", "--colour", "red"}, "未知的选项：--colour"},
    };
    // Each refusal exits 2 with exactly the message and prints nothing on stdout.
    for (const auto& c : cases) {
        const CliRun r = query(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err.trimmed(), QString::fromUtf8(c.message)) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // stock-moves is not a goods-query subcommand.
    EXPECT_EQ(query({"stock-moves"}).status, 2);
}

} // namespace
} // namespace tavenor::store::test
