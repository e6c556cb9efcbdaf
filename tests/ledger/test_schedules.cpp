// Scheduled income and expense: the due dates of each rule, and the start-up run on a real
// data file (batches, details, balances, LastDate), including a run that is killed midway.
#include "../store/TestDataFile.h"
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/Schedules.h"

#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <csignal>

namespace tavenor::ledger {
namespace {

using store::exec;
using store::scalar;
using test::amount;
using test::count;
using test::money;

QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

// One row of the due-date table: the timing, the last run (exclusive) and today (inclusive), plus
// the dates scheduleDueDates must return, in order.
struct DueCase {
    const char* name;
    ScheduleTiming timing;
    const char* lastRun;
    const char* today;
    std::vector<const char*> due;
};

class DueDatesTest : public ::testing::TestWithParam<DueCase> {};

// Compares ISO strings so a failure prints readable dates; order and count must both match.
TEST_P(DueDatesTest, PostsEveryDueDateAfterTheLastRunUpToToday) {
    const DueCase& c = GetParam();
    QStringList got;
    for (const QDate& day : scheduleDueDates(c.timing, d(c.lastRun), d(c.today)))
        got << day.toString(Qt::ISODate);
    QStringList want;
    for (const char* day : c.due)
        want << QString::fromLatin1(day);
    EXPECT_EQ(got, want);
}

// Builders for the due-date table. monthly takes the day of month and weekly the weekday, where 7
// is Sunday (WeeklySundays puts 7 on Sunday 6 December 2026). every takes a rule that needs no
// parameter, and once takes its single date.
ScheduleTiming monthly(int day) { return {kMonthly, day, 1, {}}; }
ScheduleTiming weekly(int weekday) { return {kWeekly, 15, weekday, {}}; }
ScheduleTiming every(int rule) { return {rule, 15, 1, {}}; }
ScheduleTiming once(const char* day) { return {kOnce, 15, 1, d(day)}; }

// Each case is named by its own name field. In MonthlyCatchUpAfterPause the last run is 15
// February and today 10 April, so only 15 March lies between them; 15 April is still ahead.
// DailyEveryDay crosses a year end. WeeklyOnTheLastRunDayWaitsAWeek has its last run on Tuesday 1
// December, so Tuesday 8 December is the first date. ClockSetBack has today before the last run,
// and the list is empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, DueDatesTest,
    ::testing::Values(
        // Created on 20 January: the 15th of January has passed, February's is the first.
        DueCase{"MonthlyFirstDueNextMonth", monthly(15), "2026-01-20", "2026-02-15", {"2026-02-15"}},
        DueCase{"MonthlyCatchUpAfterPause", monthly(15), "2026-02-15", "2026-04-10",
                {"2026-03-15"}},
        DueCase{"MonthlyTwoMissed", monthly(15), "2026-01-20", "2026-04-10",
                {"2026-02-15", "2026-03-15"}},
        // The 31st lands on each month's last day and comes back to the 31st.
        DueCase{"Monthly31stAcrossShortMonths", monthly(31), "2026-01-10", "2026-05-31",
                {"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31"}},
        DueCase{"Monthly31stLeapFebruary", monthly(31), "2028-02-01", "2028-03-01", {"2028-02-29"}},
        // The first candidate in a short month is that month's last day.
        DueCase{"Monthly30thFromFebruary", monthly(30), "2026-02-10", "2026-03-30",
                {"2026-02-28", "2026-03-30"}},
        DueCase{"MonthlySameDayIsNotDue", monthly(15), "2026-03-15", "2026-03-15", {}},
        DueCase{"WeeklySundays", weekly(7), "2026-12-01", "2026-12-20",
                {"2026-12-06", "2026-12-13", "2026-12-20"}},
        DueCase{"WeeklyOnTheLastRunDayWaitsAWeek", weekly(2), "2026-12-01", "2026-12-08",
                {"2026-12-08"}},
        DueCase{"DailyEveryDay", every(kDaily), "2026-12-28", "2027-01-01",
                {"2026-12-29", "2026-12-30", "2026-12-31", "2027-01-01"}},
        // A pause from Friday to the next Wednesday: Monday to Wednesday only.
        DueCase{"WorkingDaysSkipTheWeekend", every(kWorkingDays), "2026-12-11", "2026-12-16",
                {"2026-12-14", "2026-12-15", "2026-12-16"}},
        DueCase{"OnceOnItsDay", once("2026-12-13"), "2026-12-10", "2026-12-13", {"2026-12-13"}},
        DueCase{"OnceNotAgain", once("2026-12-13"), "2026-12-13", "2026-12-20", {}},
        DueCase{"OnceCreatedForToday", once("2026-12-13"), "2026-12-13", "2026-12-13", {}},
        // A clock set back posts nothing.
        DueCase{"ClockSetBack", every(kDaily), "2026-12-13", "2026-12-01", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs on a fresh data file with one bank account opened at 100, plus one income item and one
// expense item for the schedules to post to.
class ScheduleRunTest : public store::test::DataFileTest {
public:
    using DataFileTest::db;

    void SetUp() override {
        DataFileTest::SetUp();
        AccountDraft a;
        a.finaTypeId = kFinaTypeBank;
        a.name = QStringLiteral("工资卡");
        a.balanceText = QStringLiteral("100");
        const ActionResult r = saveAccount(db(), a);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        bank = int(r.key);
        // Takes the first level-2 item of item type 1, which kind-1 schedules post as income with
        // FinaItemType 1. The first of type 2 serves the kind-2 expenses.
        salaryItem = scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemType = 1 AND "
                                  "FinaItemLevel = 2 ORDER BY ID LIMIT 1")
                         .toInt();
        fareItem = scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemType = 2 AND "
                                "FinaItemLevel = 2 ORDER BY ID LIMIT 1")
                       .toInt();
    }

    // Saves a schedule on the fixture's bank account, using created both as the draft's creation
    // moment and as the save moment. AClockSetBack shows that moment becomes the schedule's first
    // LastDate. A refused save fails the test but still returns r.key.
    qint64 addSchedule(int kind, int item, const char* value, ScheduleTiming timing,
                       store::Moment created) {
        ScheduleDraft s = newScheduleDraft(kind, bank, item, created);
        s.amount = amount(value);
        s.timing = timing;
        s.memo = QStringLiteral("自动");
        const PostingOutcome r = saveSchedule(db(), s, created);
        EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
        return r.key;
    }

    // Checks every running balance against the running sum of its account and reports the batch
    // number of the first mismatch.
    void expectBalancesHold() {
        const QList<BalanceViolation> v = findBalanceViolations(db());
        EXPECT_TRUE(v.isEmpty()) << "first violation at batch " << (v.isEmpty() ? 0 : v[0].batchNo);
    }

    int bank = 0, salaryItem = 0, fareItem = 0;
};

TEST_F(ScheduleRunTest, CatchUpPostsEachDueDateOnItsOwnDayWithOneDetail) {
    // Monthly on the 15th from 20 January 2026: a run on 10 April owes 15 February and 15 March.
    const qint64 salary = addSchedule(1, salaryItem, "5000", monthly(15),
                                      store::Moment::of(d("2026-01-20"), QTime(9, 0)));
    // Working days from Thursday 9 April: only Friday 10 April falls after creation and on or
    // before the run. The amount is typed negative and is stored as -2.00.
    addSchedule(2, fareItem, "-2", every(kWorkingDays), store::Moment::of(d("2026-04-09"), QTime(9, 0)));
    // A batch dated after the due dates: its running balance must follow.
    exec(db(), "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
               "OccurBal, CurBal, SpeciID, CurType) VALUES(90001, '2026-04-10 08:00:00', "
               "'2026-04-10 08:00:00', ?, 2, '餐饮', -10, 0, 0, 0)",
         {bank});
    // Gives the hand-inserted batch 90001 (-10 at 10 April 08:00) a correct running CurBal before
    // the run, so the later check only measures what the run changed.
    RecalcAllBal(db());

    const store::Moment run = store::Moment::of(d("2026-04-10"), QTime(7, 30));
    int notices = 0;
    // Counts the notice callback calls: one for the whole run, although it posts three times.
    const ScheduleRunResult r = runDueSchedules(db(), run, [&] { ++notices; });
    EXPECT_EQ(r.schedules, 2);
    EXPECT_EQ(notices, 1);
    // The salary on 15 February and 15 March; the fare, created on Thursday 9 April, on
    // Friday 10 April only.
    EXPECT_EQ(r.postings, 3);
    // The run's own batches, found by their 定期 name prefix with the hand-made batch excluded,
    // ordered by business date.
    QSqlQuery q = exec(db(), "SELECT BusiDate, OccurDate, BatchName, OccurBal, MyMemo, SpeciID, "
                             "FinaItemType FROM tFinaBatch WHERE FinaID = ? AND BatchNo <> 90001 "
                             "AND BatchName LIKE '定期%' ORDER BY BusiDate, ID",
                       {bank});
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         Money::fromVariant(q.value(3)).toString(2), q.value(4).toString(),
                         q.value(5).toString(), q.value(6).toString());
    // Each posting is stamped at midnight of its due day in both BusiDate and OccurDate, not at
    // the 07:30 run time. Its SpeciID is 0 and its type follows the schedule's kind.
    EXPECT_EQ(rows, (QStringList{
                        "2026-02-15 00:00:00|2026-02-15 00:00:00|定期收入|5000.00|自动|0|1",
                        "2026-03-15 00:00:00|2026-03-15 00:00:00|定期收入|5000.00|自动|0|1",
                        "2026-04-10 00:00:00|2026-04-10 00:00:00|定期支出|-2.00|自动|0|2"}));
    // One detail each, its amount positive.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaDetail d JOIN tFinaBatch b ON "
                          "d.BatchNo = b.BatchNo WHERE b.BatchName LIKE '定期%' AND d.RecNo = 1 "
                          "AND d.OccurBal > 0"),
              3);
    // 100 opening + 5000 + 5000 - 2 - 10 = 10088. The fare sits at midnight on 10 April, before
    // batch 90001 at 08:00, so that batch's running CurBal must equal the account balance.
    EXPECT_EQ(money(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {bank}),
              amount("10088"));
    EXPECT_EQ(money(db(), "SELECT CurBal FROM tFinaBatch WHERE BatchNo = 90001"), amount("10088"));
    expectBalancesHold();
    // LastDate moves to the run moment itself, not to the last due date.
    EXPECT_EQ(scalar(db(), "SELECT LastDate FROM dFinaTimer WHERE ID = ?", {salary}).toString(),
              QStringLiteral("2026-04-10 07:30:00"));

    // A second start the same day posts nothing.
    const ScheduleRunResult again = runDueSchedules(db(), run.addSecs(3600));
    EXPECT_EQ(again.postings, 0);
    expectBalancesHold();
}

TEST_F(ScheduleRunTest, AGoneAccountPostsNothingAndLeavesTheList) {
    // Daily from 1 December, so 2 to 10 December would be due by the run.
    addSchedule(2, fareItem, "3", every(kDaily), store::Moment::of(d("2026-12-01"), QTime(9, 0)));
    ASSERT_EQ(listSchedules(db()).size(), 1);
    // Deletes the account row directly, bypassing the ledger API.
    exec(db(), "DELETE FROM dFinaInfo WHERE FinaID = ?", {bank});
    const ScheduleRunResult r = runDueSchedules(db(), store::Moment::of(d("2026-12-10"), QTime(8, 0)));
    EXPECT_EQ(r.postings, 0);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaBatch WHERE BatchName LIKE '定期%'"), 0);
    // The schedule of the missing account no longer appears in the list.
    EXPECT_TRUE(listSchedules(db()).isEmpty());
}

TEST_F(ScheduleRunTest, AClockSetBackKeepsLastDate) {
    // Created 10 December 09:00 and then run with a clock reading 1 December.
    const qint64 id =
        addSchedule(2, fareItem, "3", every(kDaily), store::Moment::of(d("2026-12-10"), QTime(9, 0)));
    const ScheduleRunResult r = runDueSchedules(db(), store::Moment::of(d("2026-12-01"), QTime(8, 0)));
    EXPECT_EQ(r.postings, 0);
    // LastDate is not moved back to the earlier run moment; it keeps the creation moment.
    EXPECT_EQ(scalar(db(), "SELECT LastDate FROM dFinaTimer WHERE ID = ?", {id}).toString(),
              QStringLiteral("2026-12-10 09:00:00"));
}

TEST_F(ScheduleRunTest, TheDialogChecksAndSignsTheAmount) {
    // Defaults of a new draft: amount 1000, p1 15 and p3 the day after creation (13 → 14
    // December).
    ScheduleDraft s = newScheduleDraft(2, bank, fareItem, store::Moment::of(d("2026-12-13"), QTime(9, 0)));
    EXPECT_EQ(s.amount, amount("1000"));
    EXPECT_EQ(s.timing.p1, 15);
    EXPECT_EQ(s.timing.p3, d("2026-12-14"));
    struct Refusal {
        std::function<void(ScheduleDraft&)> change;
        QString message;
    };
    // Each entry spoils one field of the valid default draft. p1 32 is beyond any month, weekday 0
    // is outside the weekdays, and a once timing has no valid date.
    const QList<Refusal> refusals{
        {[](ScheduleDraft& x) { x.finaId = 0; }, kMsgScheduleNoAccount},
        {[](ScheduleDraft& x) { x.finaItemId = 987654321; }, kMsgScheduleNoItem},
        {[](ScheduleDraft& x) { x.amount = Money(); }, kMsgScheduleNoAmount},
        {[](ScheduleDraft& x) { x.timing.p1 = 32; }, kMsgScheduleBadDay},
        {[](ScheduleDraft& x) { x.timing = {kWeekly, 15, 0, {}}; }, kMsgScheduleBadWeekday},
        {[](ScheduleDraft& x) { x.timing = {kOnce, 15, 1, {}}; }, kMsgScheduleBadDate}};
    // Every refusal starts from a fresh copy, so its message can only come from the one field it
    // changed.
    for (const Refusal& r : refusals) {
        ScheduleDraft x = s;
        r.change(x);
        EXPECT_EQ(saveSchedule(db(), x).refusal, r.message);
    }
    // None of the refused saves wrote a schedule row.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM dFinaTimer"), 0);

    // An expense typed positive is stored negative; an income typed negative positive.
    s.amount = amount("12.5");
    // A positive 12.5 on an expense (kind 2) is stored as -12.5.
    const PostingOutcome saved = saveSchedule(db(), s);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(money(db(), "SELECT OccurBal FROM dFinaTimer WHERE ID = ?", {saved.key}), amount("-12.5"));
    // Setting id turns the next save into an edit of that row instead of a new schedule.
    s.id = saved.key;
    s.finaItemType = 1;
    s.finaItemId = salaryItem;
    s.amount = amount("-7");
    // Switching to an income type and item, a typed -7 is stored as 7.
    ASSERT_TRUE(saveSchedule(db(), s).ok());
    EXPECT_EQ(money(db(), "SELECT OccurBal FROM dFinaTimer WHERE ID = ?", {saved.key}), amount("7"));
    const ScheduleRow row = listSchedules(db()).value(0);
    EXPECT_EQ(row.typeText(), QStringLiteral("收入"));
    EXPECT_EQ(row.paramText(), QStringLiteral("15日"));
    // The first delete finds the row and the second finds nothing.
    EXPECT_TRUE(deleteSchedule(db(), saved.key));
    EXPECT_FALSE(deleteSchedule(db(), saved.key));
    s.amount = amount("1");
    // Saving an edit whose row was deleted is refused with the gone message.
    EXPECT_EQ(saveSchedule(db(), s).refusal, kMsgScheduleGone);
}

// A run killed at any moment posts each date once: a schedule's postings and its LastDate
// land together, so the next run takes up exactly the schedules that were not finished.
TEST_F(ScheduleRunTest, ARunKilledMidwayPostsEachDateExactlyOnceAfterTheNextRun) {
    // 24 daily expenses created 13 December 2023. A run dated 13 December 2026 owes each 366 + 365
    // + 365 = 1096 dates (2024 has 29 February), which is 26304 postings in all.
    for (int i = 0; i < 24; ++i)
        addSchedule(2, fareItem, "1.25", every(kDaily), store::Moment::of(d("2023-12-13"), QTime(9, 0)));
    const QString file = dataPath();
    // The test's own connection is closed before the child process opens the same file.
    closeDb();

    QProcess child;
    // TAVENOR_CLI is the command-line program, and --today pins the run date to match the 1096-day
    // count.
    child.start(QStringLiteral(TAVENOR_CLI), {QStringLiteral("--data"), file,
                                              QStringLiteral("run-schedules"),
                                              QStringLiteral("--today"),
                                              QStringLiteral("2026-12-13")});
    ASSERT_TRUE(child.waitForStarted());
    // After 700 ms the child gets SIGKILL. The signal cannot be caught, so the child cannot finish
    // a schedule it has begun.
    QThread::msleep(700);
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();

    const int partly = count(db(), "SELECT count(*) FROM tFinaBatch WHERE BatchName = '定期支出'");
    // Each schedule contributes either 0 or 1096 batches, so any other remainder means a
    // schedule's postings landed without the rest.
    EXPECT_EQ(partly % 1096, 0) << "a schedule was half posted";
    // The second run must post exactly the schedules the killed run did not finish.
    const ScheduleRunResult r = runDueSchedules(db(), store::Moment::of(d("2026-12-13"), QTime(10, 0)));
    // Both runs together give 24 × 1096 = 26304 postings.
    EXPECT_EQ(r.postings + partly, 24 * 1096);
    // Every due date has exactly one batch per schedule (24), so no date is doubled or skipped.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM (SELECT BusiDate FROM tFinaBatch WHERE BatchName = "
                          "'定期支出' GROUP BY BusiDate HAVING count(*) <> 24)"),
              0);
    expectBalancesHold();
}

} // namespace
} // namespace tavenor::ledger
