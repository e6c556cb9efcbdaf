// tavenor-cli overview and report in-process on small books: the tables, the summary line,
// the report's lines with the caption and user name from the data file, and refused input.
#include "../reports/OverviewBooks.h"
#include "../store/TestDataFile.h"
#include "CliRun.h"

using namespace tavenor;
using store::test::CliRun;
using store::test::DataFileTest;
using store::test::runCliOn;

namespace {

// Checks the overview and report commands, run in-process through runCliOn, on small books plus
// two batches on one item. Each call to run closes the database first, so the command reads the
// committed file. The success tests compare table lines, the periods text and the report's lines.
// The parameterised refusal cases expect exit status 2, nothing on standard output and an error
// that starts with the given text.
class CliOverviewTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        reports::test::addSmallBooks(db());
        reports::test::addBatch(db(), 1, 1001, 1, "工资", "2026-03-14 09:00:00", "2026-03-14 09:00:00", 100, 0, 2);
        reports::test::addBatch(db(), 2, 1001, 1, "工资", "2026-03-14 09:00:00", "2026-03-15 00:00:00", 7, 0, 2);
        // The user name is stored with spaces around it, while the report's first line expects it
        // without them.
        store::exec(db(), QStringLiteral("UPDATE dSysCfg SET UserName = ' 小王 '"));
    }
    CliRun run(const QStringList& args) {
        closeDb();
        return runCliOn(dataPath(), args);
    }
};

TEST_F(CliOverviewTest, TablesAndSummary) {
    CliRun r = run({QStringLiteral("overview"), QStringLiteral("distribution")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("名称\t金额\t数量\t占比"));
    EXPECT_EQ(lines[2], QStringLiteral("银行\t5682.00\t2\t52%"));
    r = run({QStringLiteral("overview"), QStringLiteral("balances")});
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines[0], QStringLiteral("类型\tFinaID\t账户\t余额\t币种"));
    EXPECT_EQ(lines[5], QStringLiteral("2\t1003\t    美元户\t100.00\t美元"));
    EXPECT_EQ(lines.last(), QStringLiteral("99\t99\t合计\t4982.50\t元"));
    // --today fixes the day the periods are counted from, so the day, month and year rows do not
    // depend on the clock.
    r = run({QStringLiteral("overview"), QStringLiteral("periods"), QStringLiteral("--today"), QStringLiteral("2026-03-14")});
    EXPECT_EQ(r.out, QStringLiteral("序号\t时间段\t收入(元)\t支出(元)\t报表\n"
                                    "1\t2026年03月14日\t100.00\t0.00\t财务日报\n"
                                    "2\t2026年03月合计\t100.00\t0.00\t财务月报\n"
                                    "3\t    2026年累计\t100.00\t0.00\t财务年报\n"));
    r = run({QStringLiteral("overview"), QStringLiteral("summary")});
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("  【快讯】  一、拥有资金:5759.50 元. ")));
}

TEST_F(CliOverviewTest, ReportLinesWithCaptionAndName) {
    const CliRun r = run({QStringLiteral("report"), QStringLiteral("day"), QStringLiteral("--date"),
                          QStringLiteral("2026-03-14"), QStringLiteral("--today"), QStringLiteral("2026-03-20")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("尊贵的[Tavenor-【小王】]小王总设计师，我是您最贴心能干的秘书Tibbe，先向您问好！"));
    EXPECT_TRUE(lines.contains(QStringLiteral("    [1]: 您通过工资获得100.00元收入，存入到钱包账户。 ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("    公元：2026年3月20日于小王总设计师办公室，汇报人：Tibbe。")));
    EXPECT_EQ(lines.size(), 26); // 25 lines, the last one blank, each ended by a line break
}

// One refused command line: a case name, the arguments and the text the error output must begin
// with.
struct BadArgs {
    const char* name;
    QStringList args;
    const char* message; // the start of the error
};

// Makes test output name a case by its name field instead of printing the struct's bytes.
void PrintTo(const BadArgs& b, std::ostream* os) { *os << b.name; }

class CliOverviewRefusal : public CliOverviewTest, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(CliOverviewRefusal, SaysWhyAndExitsTwo) {
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
}

// The last argument names each case after its name field, so a result reads as
// SaysWhyAndExitsTwo/BadDate; MonthWithoutMonth shows that a month report without --month gets the
// usage.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliOverviewRefusal,
    ::testing::Values(BadArgs{"UnknownPart", {"overview", "pie"}, "usage: tavenor-cli overview"},
                      BadArgs{"BadToday", {"overview", "periods", "--today", "2026-02-30"}, "日期不对"},
                      BadArgs{"UnknownKind", {"report", "week", "--date", "2026-03-14"}, "usage: tavenor-cli report"},
                      BadArgs{"BadDate", {"report", "day", "--date", "2026-13-01"}, "日期不对"},
                      BadArgs{"MonthOutside", {"report", "month", "--year", "2026", "--month", "13"}, "月份应为 1 到 12"},
                      BadArgs{"MonthNotANumber", {"report", "month", "--year", "2026", "--month", "三"}, "月份应为 1 到 12"},
                      BadArgs{"YearOutside", {"report", "year", "--year", "1990"}, "年份不对"},
                      BadArgs{"YearNotANumber", {"report", "year", "--year", "abc"}, "年份不对"},
                      BadArgs{"MonthWithoutMonth", {"report", "month", "--year", "2026"}, "usage: tavenor-cli report"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
