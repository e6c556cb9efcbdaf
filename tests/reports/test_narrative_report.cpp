// The narrative report as whole texts (tests/reports/golden/report_*.txt) on small books: a
// batch recorded today with last month's business date in today's counts but not in today's
// details, an opening left out of the first count only, a US-dollar line, the numbering going
// on over an opening's line that prints nothing, an empty month, books without debt accounts,
// and the years offered.
#include "OverviewBooks.h"
#include "reports/NarrativeReport.h"
#include "../store/TestDataFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavenor;
using namespace tavenor::reports;
using reports::test::addBatch;

namespace {

// Reads a golden file into lines. If the file cannot be opened, the single line naming it makes
// the comparison fail with a readable message.
QStringList golden(const char* name) {
    QFile f(QStringLiteral(REPORTS_GOLDEN_DIR "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("missing golden file ") + f.fileName()};
    QString text = QString::fromUtf8(f.readAll());
    // A file ending in a newline would otherwise split into an extra empty last line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Every test starts from the small books plus seven batches on and around 2026-03-14, and the
// golden texts hold the lines expected from exactly this data.
class NarrativeReportTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        reports::test::addSmallBooks(db());
        // Batch 1 uses the same moment for both of its times.
        const char* now = "2026-03-14 09:00:00";
        addBatch(db(), 1, 1001, 1, "工资", now, now, 100, 0, 2);
        addBatch(db(), 2, 1003, 2, "午餐", "2026-03-14 12:00:00", "2026-03-14 12:00:00", -10, 2, 24);
        addBatch(db(), 3, 1001, 2, "晚餐", "2026-03-14 13:00:00", "2026-02-20 18:00:00", -30, 0, 25);
        addBatch(db(), 4, 1001, 0, "开户", "2026-03-14 08:00:00", "2026-03-14 08:00:00", 50, 0, 999999);
        addBatch(db(), 5, 1002, 3, "存款业务", "2026-03-14 15:00:00", "2026-03-14 15:00:00", 500);
        addBatch(db(), 6, 1002, 1, "奖金", "2026-03-02 10:00:00", "2026-03-02 10:00:00", 50, 0, 3);
        addBatch(db(), 7, 1001, 2, "早餐", "2026-03-14 20:00:00", "2026-03-14 20:00:00", -5, 0, 23);
    }
    // The report's today is fixed at 2026-03-14, so no text depends on the clock.
    // StepsSpeakAtTheirTicks shows the greeting reading the name without its surrounding spaces.
    ReportRequest request(ReportKind kind, QDate period) {
        return {kind, period, QDate(2026, 3, 14), QStringLiteral("Tavenor-【小王】"), QStringLiteral(" 小王 ")};
    }
};

struct GoldenCase {
    const char* name;
    ReportKind kind;
    QDate period;
    bool withoutDebt;
    const char* file;
};
// Lets gtest print a failing case by its name.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class NarrativeGolden : public NarrativeReportTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(NarrativeGolden, ReadsAsWritten) {
    const GoldenCase& c = GetParam();
    // Status 1 is set on every account of types 31 and 32, the receivable and payable types of
    // these books, so the report reads them as books without debt accounts.
    if (c.withoutDebt)
        store::exec(db(), QStringLiteral("UPDATE dFinaInfo SET Status = 1 WHERE FinaTypeID IN (31, 32)"));
    // Whole line lists are compared, so a failure shows which lines differ.
    EXPECT_EQ(reportLines(db(), request(c.kind, c.period)), golden(c.file));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, NarrativeGolden,
    ::testing::Values(GoldenCase{"Day", ReportKind::Day, QDate(2026, 3, 14), false, "report_day.txt"},
                      GoldenCase{"Month", ReportKind::Month, QDate(2026, 3, 1), false, "report_month.txt"},
                      GoldenCase{"LastMonth", ReportKind::Month, QDate(2026, 2, 1), false, "report_month_february.txt"},
                      GoldenCase{"EmptyMonth", ReportKind::Month, QDate(2025, 7, 1), true, "report_month_empty.txt"},
                      GoldenCase{"Year", ReportKind::Year, QDate(2026, 1, 1), false, "report_year.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NarrativeReportTest, StepsSpeakAtTheirTicks) {
    const ReportRequest r = request(ReportKind::Day, QDate(2026, 3, 14));
    EXPECT_EQ(reportGreeting(r), QStringLiteral("尊贵的[Tavenor-【小王】]小王总设计师，我是您最贴心能干的秘书Tibbe，先向您问好！"));
    // On these books and this day, each of these steps yields no line.
    for (int step : {3, 5, 8, 10, 12, 14, 19})
        EXPECT_TRUE(reportStepLines(db(), r, step).isEmpty()) << step;
    EXPECT_EQ(reportStepLines(db(), r, 1), QStringList{QStringLiteral("很幸运能为您汇报Tavenor-【小王】。这天是2026年3月14日.")});
    // The farewell also trims the name's leading space and ends with a second, fixed line.
    const QStringList farewell = reportFarewell(QStringLiteral(" 小王"), QStringLiteral("a@b.example"), QStringLiteral("https://b.example/"));
    ASSERT_EQ(farewell.size(), 2);
    EXPECT_EQ(farewell[0], QStringLiteral("小王总设计师您慢慢审阅，Tibbe先告辞了。您对此有什么指示请给我发邮件：a@b.example 或者访问"
                                          "https://b.example/告诉我哦。"));
    EXPECT_EQ(farewell[1], QStringLiteral("总设计师，bye-bye！"));
}

TEST_F(NarrativeReportTest, YearsReachBackToTheFirstBatchAndOnToThisYear) {
    QList<int> years = reportYears(db(), 2026);
    // The small books reach back to 2009, and with 2026 as this year the list runs on to 2038.
    EXPECT_EQ(years.first(), 2009);
    EXPECT_EQ(years.last(), 2038);
    addBatch(db(), 8, 1001, 1, "工资", "2005-06-01 10:00:00", "2005-06-01 10:00:00", 1, 0, 2);
    // A batch of 2005 moves the start back, and with 2040 as this year the list ends at 2040, so
    // 2005 to 2040 gives 36 years with none skipped.
    years = reportYears(db(), 2040);
    EXPECT_EQ(years.first(), 2005);
    EXPECT_EQ(years.last(), 2040);
    EXPECT_EQ(years.size(), 36);
}

} // namespace
