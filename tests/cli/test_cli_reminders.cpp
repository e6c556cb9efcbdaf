// tavenor-cli reminders and search: reminders added, listed (all and a day's) and switched,
// what a program started at a moment acts on, tasks run without a shell and only once, the
// refusals that write nothing, and the data search with its bound text.
#include "../store/TestDataFile.h"
#include "CliRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace tavenor::store::test {
namespace {

class CliRemindersTest : public DataFileTest {
protected:
    CliRun reminders(const QStringList& args) {
        return runCliOn(dataPath(), QStringList{QStringLiteral("reminders")} + args);
    }
    // Runs `reminders add` and expects exit 0. The trimmed stdout is returned so tests can compare
    // it with the new reminder's ID, which is "1", "2", … in the order of adding. A failed add is
    // reported but still returns its output.
    QString add(const QStringList& args) {
        const CliRun r = reminders(QStringList{QStringLiteral("add")} + args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out.trimmed();
    }
    // Waits a moment for a detached program's file.
    static bool appears(const QString& path) {
        // Polls every 20 ms for up to 5000 ms. The final `exists` check is the result, so a file
        // that appears during the last sleep still counts. Polling is needed because started
        // programs are detached and `run` returns without waiting for them.
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(path) && t.elapsed() < 5000)
            QThread::msleep(20);
        return QFile::exists(path);
    }
};

// Four adds give IDs 1 to 4 in order, covering a dated one (11), a monthly one on day 31 (13), a
// two-hour interval (12) and a paused weekly one (13).
TEST_F(CliRemindersTest, AddListAndSwitchInTheOrderOfTheList) {
    EXPECT_EQ(add({"--title", "交电费", "--kind", "11", "--date", "2026-06-15 09:00"}), QStringLiteral("1"));
    EXPECT_EQ(add({"--title", "月末对账", "--kind", "13", "--freq", "每月", "--monthday", "31"}), QStringLiteral("2"));
    EXPECT_EQ(add({"--title", "两小时", "--kind", "12", "--date", "2026-06-15 08:00", "--end", "2026-06-15 18:00",
                   "--every", "2", "--unit", "小时"}),
              QStringLiteral("3"));
    EXPECT_EQ(add({"--title", "周三", "--kind", "13", "--freq", "每周", "--weekday", "3", "--date", "2026-06-01 07:30",
                   "--paused"}),
              QStringLiteral("4"));
    CliRun r = reminders({"list"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("ID\t日期\t时间\t标题\t状态"));
    // The header plus four rows gives five newlines. Reminders 1 and 3, both on 2026-06-15, must
    // appear next to each other in that order.
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 5);
    EXPECT_TRUE(r.out.contains(QStringLiteral("1\t2026-06-15\t09:00\t交电费\t开始\n3\t2026-06-15\t08:00\t两小时\t开始\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("4\t2026-06-01\t07:30\t周三\t暂停\n")));
    // On 2026-06-30 the output is the header plus exactly one row, and that row is reminder 2, the
    // one set for month day 31.
    r = reminders({"list", "--today", "2026-06-30"});
    EXPECT_EQ(r.out, QStringLiteral("ID\t日期\t时间\t标题\t状态\n") + r.out.section(QLatin1Char('\n'), 1, 1) + '\n');
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("ID\t日期\t时间\t标题\t状态\n2\t")));
    // After switching reminder 4 to 开始, 2026-06-17 (a Wednesday, weekday 3) lists only that
    // reminder, now shown as 开始.
    EXPECT_EQ(reminders({"state", "4", "开始"}).status, 0);
    EXPECT_EQ(reminders({"list", "--today", "2026-06-17"}).out,
              QStringLiteral("ID\t日期\t时间\t标题\t状态\n4\t2026-06-01\t07:30\t周三\t开始\n"));
    EXPECT_EQ(reminders({"delete", "4"}).status, 0);
    // A second delete of the same ID exits with 1, not 2, and gives the already-deleted message.
    r = reminders({"delete", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("该提醒已被删除!")));
    // Reads the stored unit columns of reminder 3 joined as text, to check what the interval add
    // wrote.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT PreUnit || '/' || InterUnit FROM dWarnInfo WHERE ID = 3")).toString(),
              QStringLiteral("1/2"));
}

TEST_F(CliRemindersTest, DueListsWhatAProgramStartedThenActsOn) {
    // With a 15-minute advance, the 09:00 reminder is listed at 08:45 while keeping 09:00 as its
    // execution time.
    add({"--title", "交电费", "--kind", "11", "--date", "2026-06-15 09:00", "--advance", "15", "--advance-unit", "分钟"});
    // Every 2 hours from 08:00 with no advance gives occurrences at 08:00, 10:00 and 12:00 before
    // 12:30; 14:00 is still ahead.
    add({"--title", "两小时", "--kind", "12", "--date", "2026-06-15 08:00", "--end", "2026-06-15 18:00", "--every", "2",
         "--unit", "小时", "--advance", "0"});
    // `--no-warn` with a program makes this row a task (任务) instead of a reminder (提醒).
    add({"--title", "备份", "--kind", "21", "--date", "2026-06-15 09:00", "--no-warn", "--program", "/bin/true"});
    // Without `--since`, every occurrence up to `--now` is listed, sorted by the first (time)
    // column.
    CliRun r = reminders({"due", "--now", "2026-06-15 12:30"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("时间\t类型\tID\t执行时间\t标题\n"
                                    "2026-06-15 08:00:00\t提醒\t2\t2026-06-15 08:00:00\t两小时\n"
                                    "2026-06-15 08:45:00\t提醒\t1\t2026-06-15 09:00:00\t交电费\n"
                                    "2026-06-15 09:00:00\t任务\t3\t2026-06-15 09:00:00\t备份\n"
                                    "2026-06-15 10:00:00\t提醒\t2\t2026-06-15 10:00:00\t两小时\n"
                                    "2026-06-15 12:00:00\t提醒\t2\t2026-06-15 12:00:00\t两小时\n"));
    // Started at 10:00: the passed message is not shown, the task created so runs at once, the
    // interval due at that very moment acts.
    r = reminders({"due", "--now", "2026-06-15 10:30", "--since", "2026-06-15 10:00"});
    // `--since` is inclusive: the 10:00 interval is listed. The 09:00 task is moved to the start
    // moment but keeps 09:00 as its execution time.
    EXPECT_EQ(r.out, QStringLiteral("时间\t类型\tID\t执行时间\t标题\n"
                                    "2026-06-15 10:00:00\t提醒\t2\t2026-06-15 10:00:00\t两小时\n"
                                    "2026-06-15 10:00:00\t任务\t3\t2026-06-15 09:00:00\t备份\n"));
}

TEST_F(CliRemindersTest, RunStartsTasksWithoutAShellOnceAndPrintsTheTip) {
    QDir here(folder());
    // "pwned" would only exist if a shell evaluated the `$(…)` or backtick text; "x;y" checks that
    // a semicolon stays part of a file name.
    const QString made = pathIn(QStringLiteral("made")), semicolon = pathIn(QStringLiteral("x;y")),
                  injected = pathIn(QStringLiteral("pwned"));
    // Each word is an argument of touch; nothing reaches a shell: no directory is made.
    add({"--title", "建文件", "--kind", "23", "--freq", "每天", "--date", "2026-01-01 09:00", "--no-warn", "--program",
         "/usr/bin/touch", "--params",
         QStringLiteral("\"%1\" \"%2\" \"$(mkdir %3)\" \"%4/z`mkdir %3`\"").arg(made, semicolon, injected, folder())});
    add({"--title", "不存在", "--kind", "21", "--date", "2026-06-15 09:30", "--no-warn", "--program", "/no/such/program"});
    add({"--title", "交电费", "--kind", "11", "--date", "2026-06-15 09:40", "--advance", "0"});
    // The output holds one line for the reminder and one tip for the program that cannot start;
    // the touch task prints nothing.
    CliRun r = reminders({"run", "--now", "2026-06-15 10:00"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1 :[执行时间:09:40:00] 交电费\n任务无法启动：/no/such/program\n"));
    // The detached touch must create both the plain name and the name with a semicolon.
    EXPECT_TRUE(appears(made));
    EXPECT_TRUE(appears(semicolon));
    EXPECT_FALSE(QFileInfo::exists(injected));
    // Recorded: a second run (a restart that day) starts nothing again.
    QFile::remove(made);
    // Starting again later the same day with `--since` prints nothing, because both the task and
    // the reminder were recorded as done.
    r = reminders({"run", "--now", "2026-06-15 10:05", "--since", "2026-06-15 10:01"});
    EXPECT_EQ(r.out, QString());
    // `due` only lists: the daily task shows up for the next day, and `made` stays absent because
    // nothing was started.
    r = reminders({"due", "--now", "2026-06-16 09:00"});
    EXPECT_EQ(r.out, QStringLiteral("时间\t类型\tID\t执行时间\t标题\n2026-06-16 09:00:00\t任务\t1\t2026-06-16 09:00:00\t建文件\n"));
    EXPECT_FALSE(QFile::exists(made));
}

// One refusal case: `name` becomes the test name, `args` follow "reminders", and `message` must
// begin stderr.
struct BadReminderArgs {
    const char* name;
    QStringList args;
    const char* message;
};

class CliReminderRefusals : public CliRemindersTest, public ::testing::WithParamInterface<BadReminderArgs> {};

// Each bad input exits with 2, gives its message, and leaves dWarnInfo with no rows, so validation
// happens before any write.
TEST_P(CliReminderRefusals, ExitTwoWithAMessageAndNothingWritten) {
    const CliRun r = reminders(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM dWarnInfo")).toInt(), 0);
}

// The cases cover add's range checks plus `due`, `run`, `state`, `list` and subcommand parsing.
// Test names come from each case's `name`.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CliReminderRefusals,
    ::testing::Values(
        BadReminderArgs{"IntervalZero", {"add", "--title", "x", "--kind", "12", "--every", "0"}, "间隔时间必须大于0!"},
        BadReminderArgs{"EndBeforeStart",
                        {"add", "--title", "x", "--kind", "12", "--date", "2026-06-15 10:00", "--end", "2026-06-15 09:00"},
                        "结束时间不能早于开始时间!"},
        BadReminderArgs{"TaskWithoutProgram", {"add", "--title", "x", "--kind", "21"}, "请选择任务程序!"},
        BadReminderArgs{"Weekday8", {"add", "--title", "x", "--kind", "13", "--freq", "每周", "--weekday", "8"},
                        "星期必须在1到7之间!"},
        BadReminderArgs{"MonthDay0", {"add", "--title", "x", "--kind", "13", "--freq", "每月", "--monthday", "0"},
                        "每月的日期必须在1到31之间!"},
        BadReminderArgs{"NegativeAdvance", {"add", "--title", "x", "--kind", "11", "--advance", "-1"}, "提前时间不能小于0!"},
        BadReminderArgs{"BadKind", {"add", "--title", "x", "--kind", "14"}, "提醒方式不对!"},
        BadReminderArgs{"BadUnit", {"add", "--title", "x", "--kind", "12", "--unit", "周"}, "时间单位不对"},
        BadReminderArgs{"BadDate", {"add", "--title", "x", "--kind", "11", "--date", "2026-02-30 09:00"}, "日期格式不对"},
        BadReminderArgs{"MalformedNow", {"due", "--now", "tomorrow"}, "日期格式不对"},
        BadReminderArgs{"NoNow", {"run"}, "缺少 --now"},
        BadReminderArgs{"BadState", {"state", "1", "停止"}, "状态不对"},
        BadReminderArgs{"UnknownOption", {"list", "--all", "1"}, "未知的选项"},
        BadReminderArgs{"UnknownSubcommand", {"show"}, "未知的子命令"}),
    [](const auto& info) { return std::string(info.param.name); });

// "139_0" must match literally: if `_` were a LIKE wildcard, 赵六's "1390X0001" would also be
// listed.
TEST_F(CliRemindersTest, SearchFindsTheTextLiterallyInEveryKindOfData) {
    exec(db(), QStringLiteral("INSERT INTO dCustInfo(CustName, Tel) VALUES('王五', '139_0001')"));
    exec(db(), QStringLiteral("INSERT INTO dCustInfo(CustName, Tel) VALUES('赵六', '1390X0001')"));
    exec(db(), QStringLiteral("INSERT INTO dWebInfo(WebName, WebUrl, MyMemo) VALUES('银行', NULL, '号 139_0')"));
    CliRun r = runCliOn(dataPath(), {"search", "139_0"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The NULL WebUrl shows as an empty text after the comma.
    EXPECT_EQ(r.out, QStringLiteral("结果\tID\tType\n王五,139_0001\t1\t1\n银行,\t1\t3\n"));
    // Text of spaces only counts as empty: exit 2 with exactly that one line on stderr.
    r = runCliOn(dataPath(), {"search", "  "});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("请先输入查询内容!\n"));
}

} // namespace
} // namespace tavenor::store::test
