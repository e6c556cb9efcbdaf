// tavenor-cli diary: notes set and shown by any day of their period, deleted when emptied, the
// search with its display forms, the export file and its refusals, and the week list.
#include "../store/TestDataFile.h"
#include "LockHolder.h"
#include "CliRun.h"

namespace tavenor::store::test {
namespace {

// Fixture over DataFileTest; each test writes through the command line into the fixture's data
// file and checks what was printed and stored.
class CliDiaryTest : public DataFileTest {
protected:
    // Puts "diary" before the given arguments, so each test passes only the subcommand and its
    // options.
    CliRun diary(const QStringList& args) { return runCliOn(dataPath(), QStringList{QStringLiteral("diary")} + args); }
};

// 2025-06-05 is a Thursday, so the weekly note is stored under Monday 2025-06-02. Reading it back
// through Sunday 2025-06-08 shows that any day of the week finds the same note.
TEST_F(CliDiaryTest, SetStoresThePeriodsFirstDayAndShowReadsItByAnyDay) {
    // The embedded newline in --facts must come back unchanged as two lines in show's output.
    CliRun r = diary({"set", "--kind", "周记", "--date", "2025-06-05", "--plan", "M1 存钱", "--facts", "存了\n两次"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2025-06-02 00:00:00\n"));
    // The kind given as "2" reads the weekly note written as 周记. A --today in the following week
    // makes the heading 上周周记, and 6.2-6.8 is the Monday-to-Sunday span of week 23.
    r = diary({"show", "--kind", "2", "--date", "2025-06-08", "--today", "2025-06-10"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("上周周记 2025年 第23周:6.2-6.8\n计划, 愿景:\nM1 存钱\n事实, 总结:\n存了\n两次\n"));
    // An option left out keeps its text; emptying both deletes the note.
    r = diary({"set", "--kind", "周记", "--date", "2025-06-02", "--plan", ""});
    // Facts still hold text after the plan is emptied, so the note stays and its first day is
    // printed again.
    EXPECT_EQ(r.out, QStringLiteral("2025-06-02 00:00:00\n"));
    // Emptying the facts through a different day of the same week, 06-03, reaches the same note.
    // With both texts empty, set prints "deleted" instead of a date.
    r = diary({"set", "--kind", "周记", "--date", "2025-06-03", "--facts", ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("deleted\n"));
    // The row itself is gone from tLogInfo, not merely left blank.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM tLogInfo")).toInt(), 0);
}

TEST_F(CliDiaryTest, SearchListsKindAndDateAsTheResultsWindow) {
    diary({"set", "--kind", "日记", "--date", "2025-06-03", "--plan", "100% 完成"});
    diary({"set", "--kind", "月记", "--date", "2025-06-20", "--facts", "100% 完成了"});
    diary({"set", "--kind", "年记", "--date", "2025-06-20", "--facts", "1000 完成"});
    // The yearly note holds "1000 完成", so it must not match. This shows the % in the search text
    // is taken literally, not as a wildcard.
    const CliRun r = diary({"search", "100%"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Each hit shows its date in its kind's form: a day note with the full date, a month note as
    // 年月.
    EXPECT_EQ(r.out, QStringLiteral("类型\t日期\n日记\t2025-06-03\n月记\t2025年06月\n"));
}

TEST_F(CliDiaryTest, ExportWritesTheFileAndRefusesWithoutKindOrContent) {
    diary({"set", "--kind", "日记", "--date", "2025-06-03", "--plan", "计划", "--facts", "事实"});
    const QString path = pathIn(QStringLiteral("记事.txt"));
    // --content 事实总结 exports only the facts text. 周记 is asked for but none exists, so only the day
    // note is written.
    CliRun r = diary({"export", "--from", "2025-06-01", "--to", "2025-06-30", "--kinds", "日记,周记", "--content",
                      "事实总结", "--out", path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The message names only the file, not the full path.
    EXPECT_EQ(r.out, QStringLiteral("文件导出成功：记事.txt\n"));
    // The file starts with the UTF-8 byte order mark and uses CRLF line ends. The plan text "计划"
    // is left out, and each entry ends with a blank line, a dashed rule and another blank line.
    EXPECT_EQ(fileBytes(path), QByteArray("\xEF\xBB\xBF") +
                                   QStringLiteral("日记：2025-06-03\r\n事实\r\n\r\n------------\r\n\r\n").toUtf8());

    // An empty --kinds is a usage refusal with exit status 2, checked before any file is made.
    r = diary({"export", "--from", "2025-06-01", "--to", "2025-06-30", "--kinds", "", "--content", "事实总结",
               "--out", pathIn("a.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("请选择要导出的日记类型！\n"));
    // Leaving out --content is refused the same way.
    r = diary({"export", "--from", "2025-06-01", "--to", "2025-06-30", "--kinds", "日记", "--out", pathIn("a.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("请选择要导出的内容类型！\n"));
    // Neither refusal creates the output file.
    EXPECT_FALSE(QFile::exists(pathIn("a.txt")));
    // The directory does not exist, so writing fails. That gives exit status 1 rather than the
    // argument error's 2; only the message's start is fixed.
    r = diary({"export", "--from", "2025-06-01", "--to", "2025-06-30", "--kinds", "日记", "--content", "计划愿景",
               "--out", pathIn("no/such/a.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("文件不能写入！")));
}

// 2026 has 53 weeks in this listing. Week 1 begins on Monday 2025-12-29 and so is shown as
// 12.29-1.4.
TEST_F(CliDiaryTest, WeeksListsTheYearsWeeks) {
    const CliRun r = diary({"weeks", "--year", "2026"});
    ASSERT_EQ(r.status, 0);
    // SkipEmptyParts drops the empty piece after the final newline, so only week lines are
    // counted.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 53);
    EXPECT_EQ(lines.first(), QStringLiteral("1 周:12.29-1.4"));
    // Single-digit week numbers are padded with a space ("1 周"), so lines[9], week 10, starts
    // "10周" with no space.
    EXPECT_EQ(lines[9], QStringLiteral("10周:3.2-3.8"));
}

// One refusal case. name becomes the test's suffix, and message is a prefix that stderr must start
// with.
struct BadDiaryArgs {
    const char* name;
    QStringList args;
    const char* message;
};

class CliDiaryRefusals : public CliDiaryTest, public ::testing::WithParamInterface<BadDiaryArgs> {};

// Every case must exit 2, print the expected message and leave tLogInfo empty.
TEST_P(CliDiaryRefusals, ExitTwoWithAMessageAndNothingWritten) {
    const CliRun r = diary(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM tLogInfo")).toInt(), 0);
}

// The cases include a nonexistent day (02-30) and an unpadded date (2025-6-1), both refused as bad
// dates, plus a missing option value, an unknown option and an unknown or absent subcommand.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CliDiaryRefusals,
    ::testing::Values(
        BadDiaryArgs{"UnknownKind", {"set", "--kind", "季记", "--date", "2025-06-01", "--plan", "x"}, "记事类型不对"},
        BadDiaryArgs{"InvalidDate", {"set", "--kind", "日记", "--date", "2025-02-30", "--plan", "x"}, "日期不对"},
        BadDiaryArgs{"ShortDate", {"set", "--kind", "日记", "--date", "2025-6-1", "--plan", "x"}, "日期不对"},
        BadDiaryArgs{"UnknownOption", {"set", "--kind", "日记", "--date", "2025-06-01", "--memo", "x"}, "未知的选项"},
        BadDiaryArgs{"MissingValue", {"show", "--kind"}, "缺少参数值"},
        BadDiaryArgs{"BadToday", {"show", "--kind", "日记", "--date", "2025-06-01", "--today", "x"}, "日期不对"},
        BadDiaryArgs{"BadYear", {"weeks", "--year", "abc"}, "年份不对"},
        BadDiaryArgs{"NoSubcommand", {}, "缺少子命令"},
        BadDiaryArgs{"UnknownSubcommand", {"delete"}, "未知的子命令"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDiaryTest, SetIsRefusedWhileTheProgramHasTheFile) {
    // The holder keeps the file locked as the program for the rest of the test.
    tavenor::testing::LockHolder holder(dataPath(), tavenor::testing::LockHolder::Program);
    // If the lock could not be taken the test stops, with the holder's answer as the reason.
    ASSERT_TRUE(holder.held()) << holder.answer().toStdString();
    const CliRun r = diary({"set", "--kind", "日记", "--date", "2025-06-01", "--plan", "x"});
    // Writing while the program holds the file fails with status 1 and some message on stderr.
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // Reading goes on.
    EXPECT_EQ(diary({"search", "x"}).status, 0);
}

} // namespace
} // namespace tavenor::store::test
