// Reminders on a fake clock: when each kind of reminder acts (fire moments, the start and
// sleep rules, midnight, month ends, 29 February, summer-time steps of the wall clock under
// Asia/Shanghai and America/New_York), the 60-second check's state, and the stored side on a
// real data file made from the template: drafts checked and saved, the grid statements, the
// record of run tasks and the data search.
#include "../store/TestDataFile.h"

#include "organizer/Reminders.h"
#include "store/ConfigStore.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <ctime>
#include <functional>

using namespace tavenor;
using namespace tavenor::organizer;
using store::test::DataFileTest;

namespace {

// Parses a literal moment, with or without seconds ("09:00" and "09:00:30" both appear). Only
// texts that parse are passed in.
Moment at(const char* text) { return *Moment::parse(QString::fromUtf8(text)); }

// An action as one comparable text: "when 提醒|任务 due".
QString actionText(const Action& a) {
    // `at` is when the action happens and `due` is the occurrence it belongs to. With a 15-minute
    // advance before 09:00, the text reads "08:45:00 提醒 09:00:00".
    return a.at.toString() + (a.task ? QStringLiteral(" 任务 ") : QStringLiteral(" 提醒 ")) + a.due.toString();
}
QStringList texts(const QList<Action>& actions) {
    QStringList out;
    for (const Action& a : actions)
        out << actionText(a);
    return out;
}

// In these tests, a tens digit of 1 in warnType is a message and 2 is a task. The units digit 1, 2
// or 3 goes with once, interval and periodic. A task has its message switched off unless advance()
// turns it back on.
Reminder once(const char* when, int warnType = 11) {
    Reminder r = newReminder(at(when));
    r.id = 1;
    r.warnType = warnType;
    r.warnDate = at(when);
    // Gives task drafts a program, so they have something to launch.
    r.taskName = QStringLiteral("/bin/true");
    if (warnType / 10 == 2)
        r.isWarn = false;
    return r;
}
// Repeats every `every` units from `from` up to `to`, both given as wall-clock moments.
Reminder interval(const char* from, const char* to, int every, TimeUnit unit, int warnType = 12) {
    Reminder r = once(from, warnType);
    r.warnEndDate = at(to);
    r.interTime = every;
    r.interUnit = int(unit);
    return r;
}
// Only the time of day of `when` matters for daily reminders, which is why a 2026-01-01 date can
// serve a June check.
Reminder periodic(Frequency f, const char* when, int warnType = 13) {
    Reminder r = once(when, warnType);
    r.freqType = int(f);
    return r;
}
// Turns the message on and sets how long before each due moment it shows.
Reminder advance(Reminder r, int n, TimeUnit unit) {
    r.isWarn = true;
    r.preTime = n;
    r.preUnit = int(unit);
    return r;
}

// `since` is where checking starts and `now` where it ends. `lastRun` is a task run recorded
// before a restart, or none.
struct RuleCase {
    const char* name;
    std::function<Reminder()> make;
    const char* since;
    const char* now;
    QStringList expected;
    const char* lastRun = nullptr;
};

class ReminderRule : public ::testing::TestWithParam<RuleCase> {};

// The start rules follow from the cases below. A message whose show moment passed before the start
// is shown at the start only if its due moment is still ahead. A task due earlier the same day
// runs at the first check. Earlier days are never caught up.
TEST_P(ReminderRule, ActsOnceAtTheFirstCheckAfterItsFireMoment) {
    const RuleCase& c = GetParam();
    const Moment since = at(c.since);
    // Besides the start, the call gets a moment one second before it, plus the end and the last
    // run. An empty Moment stands for no recorded run.
    const QList<Action> actions =
        actionsOf(c.make(), since, since.addSecs(-1), at(c.now), c.lastRun ? at(c.lastRun) : Moment());
    EXPECT_EQ(texts(actions), c.expected);
}

// Turns UTF-8 literals into a QStringList that can be compared with texts().
QStringList L(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// 2026-06-15 is a Monday.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderRule,
    ::testing::Values(
        RuleCase{"OnceFifteenMinutesAhead", [] { return advance(once("2026-06-15 09:00"), 15, TimeUnit::Minutes); },
                 "2026-06-15 00:00", "2026-06-15 23:59",
                 L({"2026-06-15 08:45:00 提醒 2026-06-15 09:00:00"})},
        RuleCase{"OnceMessageCreatedAfterItsTimeIsNotShown",
                 [] { return once("2026-06-15 09:00"); }, "2026-06-15 10:00", "2026-06-15 23:59", {}},
        RuleCase{"OnceTaskCreatedAfterItsTimeRunsAtTheFirstCheck", [] { return once("2026-06-15 09:00", 21); },
                 "2026-06-15 10:00", "2026-06-15 23:59", L({"2026-06-15 10:00:00 任务 2026-06-15 09:00:00"})},
        RuleCase{"OnceTaskWithMessageRunsButItsPassedMessageIsNot",
                 [] { return advance(once("2026-06-15 09:00", 21), 15, TimeUnit::Minutes); }, "2026-06-15 10:00",
                 "2026-06-15 23:59", L({"2026-06-15 10:00:00 任务 2026-06-15 09:00:00"})},
        RuleCase{"OnceTaskOfYesterdayIsNotCaughtUp", [] { return once("2026-06-14 09:00", 21); },
                 "2026-06-15 08:00", "2026-06-15 23:59", {}},
        RuleCase{"MessageWhoseAdvanceBeganBeforeTheStartShowsAtOnce",
                 [] { return advance(once("2026-06-15 09:00"), 15, TimeUnit::Minutes); }, "2026-06-15 08:50",
                 "2026-06-15 23:59", L({"2026-06-15 08:50:00 提醒 2026-06-15 09:00:00"})},
        RuleCase{"TaskAndMessageOfOneReminderAtTheirOwnMoments",
                 [] { return advance(once("2026-06-15 09:00", 21), 2, TimeUnit::Hours); }, "2026-06-15 00:00",
                 "2026-06-15 23:59",
                 L({"2026-06-15 07:00:00 提醒 2026-06-15 09:00:00", "2026-06-15 09:00:00 任务 2026-06-15 09:00:00"})},
        RuleCase{"TwoHourlyFrom8To18SeenAt0930",
                 [] { return advance(interval("2026-06-15 08:00", "2026-06-15 18:00", 2, TimeUnit::Hours), 0,
                                     TimeUnit::Minutes); },
                 "2026-06-15 09:30", "2026-06-15 23:59",
                 L({"2026-06-15 10:00:00 提醒 2026-06-15 10:00:00", "2026-06-15 12:00:00 提醒 2026-06-15 12:00:00",
                    "2026-06-15 14:00:00 提醒 2026-06-15 14:00:00", "2026-06-15 16:00:00 提醒 2026-06-15 16:00:00",
                    "2026-06-15 18:00:00 提醒 2026-06-15 18:00:00"})},
        RuleCase{"IntervalTaskMissedWhileOffIsNotCaughtUp",
                 [] { return interval("2026-06-15 08:00", "2026-06-15 12:00", 2, TimeUnit::Hours, 22); },
                 "2026-06-15 09:30", "2026-06-15 23:59",
                 L({"2026-06-15 10:00:00 任务 2026-06-15 10:00:00", "2026-06-15 12:00:00 任务 2026-06-15 12:00:00"})},
        RuleCase{"EveryTwoDaysCountsFromTheStartNotFromToday",
                 [] { return advance(interval("2026-06-13 10:00", "2026-06-30 00:00", 2, TimeUnit::Days), 0,
                                     TimeUnit::Minutes); },
                 "2026-06-15 00:00", "2026-06-18 23:59",
                 L({"2026-06-15 10:00:00 提醒 2026-06-15 10:00:00", "2026-06-17 10:00:00 提醒 2026-06-17 10:00:00"})},
        RuleCase{"EveryFiveHoursDoesNotDriftAtMidnight",
                 [] { return advance(interval("2026-06-14 22:00", "2026-06-16 00:00", 5, TimeUnit::Hours), 0,
                                     TimeUnit::Minutes); },
                 "2026-06-15 00:00", "2026-06-15 23:59",
                 L({"2026-06-15 03:00:00 提醒 2026-06-15 03:00:00", "2026-06-15 08:00:00 提醒 2026-06-15 08:00:00",
                    "2026-06-15 13:00:00 提醒 2026-06-15 13:00:00", "2026-06-15 18:00:00 提醒 2026-06-15 18:00:00",
                    "2026-06-15 23:00:00 提醒 2026-06-15 23:00:00"})},
        RuleCase{"DailyAcrossMidnight", [] { return periodic(Frequency::Daily, "2026-01-01 21:00"); },
                 "2026-06-15 20:00", "2026-06-16 22:00",
                 L({"2026-06-15 20:45:00 提醒 2026-06-15 21:00:00", "2026-06-16 20:45:00 提醒 2026-06-16 21:00:00"})},
        RuleCase{"DailyJustAfterMidnightIsTheNewDays",
                 [] { return advance(periodic(Frequency::Daily, "2026-01-01 00:05"), 10, TimeUnit::Minutes); },
                 "2026-06-15 23:50", "2026-06-16 00:10",
                 L({"2026-06-15 23:55:00 提醒 2026-06-16 00:05:00"})},
        RuleCase{"WeeklyOnWednesday",
                 [] { Reminder r = periodic(Frequency::Weekly, "2026-01-01 09:00"); r.freqWeekTime = 3; return r; },
                 "2026-06-15 00:00", "2026-06-24 23:59",
                 L({"2026-06-17 08:45:00 提醒 2026-06-17 09:00:00", "2026-06-24 08:45:00 提醒 2026-06-24 09:00:00"})},
        RuleCase{"MonthlyDay31OnTheLastDayOfShorterMonths",
                 [] { Reminder r = periodic(Frequency::Monthly, "2026-01-01 09:00"); r.freqMonthTime = 31; return r; },
                 "2026-02-01 00:00", "2026-07-01 00:00",
                 L({"2026-02-28 00:00:00 提醒 2026-02-28 00:00:00", "2026-03-31 00:00:00 提醒 2026-03-31 00:00:00",
                    "2026-04-30 00:00:00 提醒 2026-04-30 00:00:00", "2026-05-31 00:00:00 提醒 2026-05-31 00:00:00",
                    "2026-06-30 00:00:00 提醒 2026-06-30 00:00:00"})},
        RuleCase{"MonthlyMessageActsOnItsDayWhenStartedLater",
                 [] { Reminder r = periodic(Frequency::Monthly, "2026-01-01 09:00"); r.freqMonthTime = 15; return r; },
                 "2026-06-15 08:00", "2026-06-15 23:59", L({"2026-06-15 08:00:00 提醒 2026-06-15 00:00:00"})},
        RuleCase{"MonthlyAdvanceCountsOnlyDays",
                 [] { Reminder r = advance(periodic(Frequency::Monthly, "2026-01-01 09:00"), 50, TimeUnit::Hours);
                      // The 50-hour advance counts only whole days, 2, so the 06-15 due moment
                      // shows at 06-13 00:00. Monthly due moments fall at 00:00 of their day, not
                      // at the reminder's time of day.
                      r.freqMonthTime = 15; return r; },
                 "2026-06-01 00:00", "2026-06-30 23:59", L({"2026-06-13 00:00:00 提醒 2026-06-15 00:00:00"})},
        RuleCase{"MonthlyMessageWithDueAheadShowsAtTheStart",
                 [] { Reminder r = advance(periodic(Frequency::Monthly, "2026-01-01 09:00"), 3, TimeUnit::Days);
                      // Three days before 06-15 00:00 is 06-12, which is before the start. The due
                      // moment is still ahead, though, so the message shows at the start, 06-13
                      // 09:00.
                      r.freqMonthTime = 15; return r; },
                 "2026-06-13 09:00", "2026-06-13 23:59", L({"2026-06-13 09:00:00 提醒 2026-06-15 00:00:00"})},
        RuleCase{"MonthlyTaskDueEarlierThatDayRuns",
                 [] { Reminder r = periodic(Frequency::Monthly, "2026-01-01 09:00", 23); r.freqMonthTime = 15; return r; },
                 "2026-06-15 10:00", "2026-06-15 23:59", L({"2026-06-15 10:00:00 任务 2026-06-15 00:00:00"})},
        RuleCase{"YearlyLeapDayOn28FebruaryInCommonYears",
                 [] { return periodic(Frequency::Yearly, "2024-02-29 09:00"); }, "2026-01-01 00:00",
                 "2028-12-31 00:00",
                 L({"2026-02-28 00:00:00 提醒 2026-02-28 00:00:00", "2027-02-28 00:00:00 提醒 2027-02-28 00:00:00",
                    "2028-02-29 00:00:00 提醒 2028-02-29 00:00:00"})},
        RuleCase{"DailyTaskThatRanBeforeARestartDoesNotRunAgain",
                 [] { return periodic(Frequency::Daily, "2026-01-01 09:00", 23); }, "2026-06-15 10:00",
                 "2026-06-16 10:00", L({"2026-06-16 09:00:00 任务 2026-06-16 09:00:00"}), "2026-06-15 09:00"},
        RuleCase{"DailyTaskDueEarlierThatDayRunsOnceAtTheStart",
                 [] { return periodic(Frequency::Daily, "2026-01-01 09:00", 23); }, "2026-06-15 10:00",
                 "2026-06-15 23:00", L({"2026-06-15 10:00:00 任务 2026-06-15 09:00:00"})},
        RuleCase{"PausedActsNever",
                 [] { Reminder r = periodic(Frequency::Daily, "2026-01-01 09:00", 23); r.state = 1; return r; },
                 "2026-06-15 00:00", "2026-06-16 00:00", {}},
        RuleCase{"IntervalZeroMakesNothing",
                 [] { return interval("2026-06-15 08:00", "2026-06-15 18:00", 0, TimeUnit::Minutes); },
                 "2026-06-15 00:00", "2026-06-16 00:00", {}},
        RuleCase{"EndBeforeStartMakesNothing",
                 [] { return interval("2026-06-15 18:00", "2026-06-15 08:00", 1, TimeUnit::Hours); },
                 "2026-06-15 00:00", "2026-06-16 00:00", {}},
        RuleCase{"WeekdayOutOfRangeMakesNothing",
                 [] { Reminder r = periodic(Frequency::Weekly, "2026-01-01 09:00"); r.freqWeekTime = 9; return r; },
                 "2026-06-01 00:00", "2026-06-30 00:00", {}},
        RuleCase{"MonthDayOutOfRangeMakesNothing",
                 [] { Reminder r = periodic(Frequency::Monthly, "2026-01-01 09:00"); r.freqMonthTime = 0; return r; },
                 "2026-01-01 00:00", "2026-12-31 00:00", {}},
        RuleCase{"NegativeAdvanceMakesNothing",
                 [] { return advance(once("2026-06-15 09:00"), -5, TimeUnit::Minutes); }, "2026-06-15 00:00",
                 "2026-06-16 00:00", {}},
        RuleCase{"UnknownKindMakesNothing", [] { return once("2026-06-15 09:00", 14); }, "2026-06-15 00:00",
                 "2026-06-16 00:00", {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// dueOn follows the occurrences, not just the date range. Counting every two days from 06-13 gives
// 06-15 but not 06-16. Monthly day 30 falls on 28 February and 30 April, but not on 31 May,
// because May has its own 30th.
TEST(ReminderRuleDays, TodayFollowsTheOccurrencesNotTheDateRange) {
    const Reminder everyTwoDays = interval("2026-06-13 10:00", "2026-06-30 00:00", 2, TimeUnit::Days);
    EXPECT_TRUE(dueOn(everyTwoDays, QDate(2026, 6, 15)));
    EXPECT_FALSE(dueOn(everyTwoDays, QDate(2026, 6, 16)));
    Reminder monthly = periodic(Frequency::Monthly, "2026-01-01 09:00");
    monthly.freqMonthTime = 30;
    EXPECT_TRUE(dueOn(monthly, QDate(2026, 2, 28)));
    EXPECT_FALSE(dueOn(monthly, QDate(2026, 2, 27)));
    EXPECT_TRUE(dueOn(monthly, QDate(2026, 4, 30)));
    EXPECT_FALSE(dueOn(monthly, QDate(2026, 5, 31)));
    // A one-minute interval over years is counted from the start, not stepped through.
    QElapsedTimer clock;
    clock.start();
    const Reminder minutely = interval("2000-01-01 00:00", "2099-12-31 00:00", 1, TimeUnit::Minutes);
    // Both ends count: 10:00, 10:01, 10:02 and 10:03. The one-second limit shows the occurrences
    // are computed from the start, not stepped through a minute at a time since 2000.
    EXPECT_EQ(dueMoments(minutely, at("2090-05-05 10:00"), at("2090-05-05 10:03")).size(), 4);
    EXPECT_LT(clock.elapsed(), 1000);
}

// ---- the 60-second check, with summer-time steps of the wall clock ----------------------

struct Zone {
    // Zone name put into TZ for the whole test.
    const char* tz;
};

class ReminderCheckIn : public ::testing::TestWithParam<Zone> {
protected:
    // Saves the caller's TZ, sets the zone, and calls tzset so the C library's local time uses it.
    void SetUp() override {
        saved_ = qgetenv("TZ");
        qputenv("TZ", GetParam().tz);
        tzset();
    }
    // Puts the previous TZ back, or removes it if none was set, so later tests run in the original
    // zone.
    void TearDown() override {
        if (saved_.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved_);
        tzset();
    }
    // Checks at each of `moments`; the texts of everything that acted.
    static QStringList run(ReminderCheck& check, std::initializer_list<const char*> moments) {
        QStringList all;
        for (const char* m : moments)
            all += texts(check.check(at(m)));
        return all;
    }
    QByteArray saved_;
};

// Checks every 60 seconds from 23:50:01. A reminder acts at the first check after its moment, so
// 23:58 acts at 23:58:01. Both days' occurrences come from one setReminders call.
TEST_P(ReminderCheckIn, FiresAcrossMidnightWithoutARebuild) {
    ReminderCheck check(at("2026-06-15 23:50"));
    Reminder late = periodic(Frequency::Daily, "2026-01-01 23:58");
    late.preTime = 0;
    Reminder early = periodic(Frequency::Daily, "2026-01-01 00:05");
    early.id = 2;
    early.preTime = 0;
    check.setReminders({late, early}, at("2026-06-15 23:50"));
    QStringList acted;
    for (Moment m = at("2026-06-15 23:50:01"); m < at("2026-06-16 00:10"); m = m.addSecs(60))
        acted += texts(check.check(m));
    EXPECT_EQ(acted, L({"2026-06-15 23:58:01 提醒 2026-06-15 23:58:00", "2026-06-16 00:05:01 提醒 2026-06-16 00:05:00"}));
}

// The gap from 08:00 to 10:00:30 stands for a sleep. The 09:00 message acts once at the first
// check after it, and the 10:01:30 check adds nothing.
TEST_P(ReminderCheckIn, ASleepOfTwoHoursShowsWhatFellDueAtTheFirstCheck) {
    ReminderCheck check(at("2026-06-15 07:00"));
    check.setReminders({advance(once("2026-06-15 09:00"), 0, TimeUnit::Minutes)}, at("2026-06-15 07:00"));
    EXPECT_EQ(run(check, {"2026-06-15 07:00:01", "2026-06-15 08:00:00", "2026-06-15 10:00:30", "2026-06-15 10:01:30"}),
              L({"2026-06-15 10:00:30 提醒 2026-06-15 09:00:00"}));
}

// After a gap of two days, the start rules apply again. The message due on 06-16 is not shown
// late, and the 06-16 run of the daily task is not caught up. Only 06-17's 09:00 run happens, at
// 10:00, because it was due earlier that same day.
TEST_P(ReminderCheckIn, ASleepOfTwoDaysStartsAgainWithTheStartRules) {
    ReminderCheck check(at("2026-06-15 07:00"));
    Reminder message = advance(once("2026-06-16 09:00"), 0, TimeUnit::Minutes);
    Reminder task = periodic(Frequency::Daily, "2026-01-01 09:00", 23);
    task.id = 2;
    check.setReminders({message, task}, at("2026-06-15 07:00"));
    EXPECT_EQ(run(check, {"2026-06-15 07:00:01", "2026-06-15 08:00:00", "2026-06-17 10:00:00", "2026-06-17 10:01:00"}),
              L({"2026-06-17 10:00:00 任务 2026-06-17 09:00:00"}));
}

// The checks compare wall-clock text. The jump from 01:59:30 to 03:00:30 passes 02:30, so the
// reminder acts at 03:00:30 whether or not the zone really skipped that hour.
TEST_P(ReminderCheckIn, TheSkippedHourOfSpringActsAtTheFirstCheckAfterIt) {
    // New York 2026-03-08 and Shanghai 1988-04-10 went from 02:00 straight to 03:00.
    for (const char* day : {"2026-03-08", "1988-04-10"}) {
        const QString d = QString::fromLatin1(day);
        ReminderCheck check(*Moment::parse(d + QStringLiteral(" 01:00")));
        Reminder r = advance(periodic(Frequency::Daily, "2026-01-01 02:30"), 0, TimeUnit::Minutes);
        check.setReminders({r}, *Moment::parse(d + QStringLiteral(" 01:00")));
        QStringList acted;
        for (const char* t : {" 01:00:01", " 01:58:30", " 01:59:30", " 03:00:30", " 03:01:30"})
            acted += texts(check.check(*Moment::parse(d + QString::fromLatin1(t))));
        EXPECT_EQ(acted, QStringList{d + QStringLiteral(" 03:00:30 提醒 ") + d + QStringLiteral(" 02:30:00")}) << day;
    }
}

// The clock steps back from 01:59 to 01:00. The second pass through 01:20 and 01:40 must not act
// again.
TEST_P(ReminderCheckIn, TheRepeatedHourOfAutumnActsOnce) {
    // New York 2026-11-01: 01:00–01:59 twice.
    ReminderCheck check(at("2026-11-01 00:30"));
    check.setReminders({advance(periodic(Frequency::Daily, "2026-01-01 01:30"), 0, TimeUnit::Minutes)},
                       at("2026-11-01 00:30"));
    EXPECT_EQ(run(check, {"2026-11-01 00:30:01", "2026-11-01 01:20:00", "2026-11-01 01:40:00", "2026-11-01 01:59:00",
                          "2026-11-01 01:00:00", "2026-11-01 01:20:00", "2026-11-01 01:40:00", "2026-11-01 02:01:00"}),
              L({"2026-11-01 01:40:00 提醒 2026-11-01 01:30:00"}));
}

// A check with no reminders returns nothing. The moment given to setReminders becomes the start
// for the rules: the 09:00 message set at 10:00:20 has passed and is not shown, while the task
// runs at the next check.
TEST_P(ReminderCheckIn, AnEditedReminderFollowsTheStartRulesFromItsChange) {
    ReminderCheck check(at("2026-06-15 08:00"));
    check.setReminders({}, at("2026-06-15 08:00"));
    EXPECT_TRUE(check.check(at("2026-06-15 08:00")).isEmpty());
    EXPECT_TRUE(check.check(at("2026-06-15 10:00")).isEmpty());
    // Created at 10:00:20 for 09:00: the message is not shown, the task runs at the next check.
    Reminder message = once("2026-06-15 09:00");
    Reminder task = once("2026-06-15 09:00", 21);
    task.id = 2;
    check.setReminders({message, task}, at("2026-06-15 10:00:20"));
    EXPECT_EQ(run(check, {"2026-06-15 10:01:00", "2026-06-15 10:02:00"}),
              L({"2026-06-15 10:01:00 任务 2026-06-15 09:00:00"}));
    // The same rows again change nothing; pausing (the row leaves the active list) drops the rest.
    Reminder daily = periodic(Frequency::Daily, "2026-01-01 11:00");
    daily.id = 3;
    // Setting the same rows again must not run the task a second time. Removing the daily row
    // before 11:00 stops its occurrence.
    check.setReminders({message, task, daily}, at("2026-06-15 10:03:00"));
    check.setReminders({message, task}, at("2026-06-15 10:04:00"));
    EXPECT_TRUE(run(check, {"2026-06-15 10:05:00", "2026-06-15 11:00:00"}).isEmpty());
}

// Moment::now must match the local wall-clock fields in either zone. Two seconds are allowed for
// the time between the two reads.
TEST_P(ReminderCheckIn, TheClockOfTheMachineIsWallClockText) {
    // Whatever the zone, now() is what the clock shows: the same fields as the local time.
    const Moment now = Moment::now();
    const QDateTime local = QDateTime::currentDateTime();
    EXPECT_LE(std::abs(now.secsTo(Moment::fromStored(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))), 2);
}

INSTANTIATE_TEST_SUITE_P(Zones, ReminderCheckIn,
                         ::testing::Values(Zone{"Asia/Shanghai"}, Zone{"America/New_York"}),
                         [](const ::testing::TestParamInfo<Zone>& info) {
                             // Names each instance by its zone, telling them apart by the first
                             // two letters of the TZ value.
                             return info.param.tz[0] == 'A' && info.param.tz[1] == 's' ? std::string("Shanghai")
                                                                                        : std::string("NewYork");
                         });

TEST(ReminderTip, TwoInOneMinuteAreOneTipOfTwoNumberedLines) {
    Reminder a = advance(once("2026-06-15 09:00"), 0, TimeUnit::Minutes);
    a.id = 7;
    a.title = QStringLiteral("交电费");
    Reminder b = advance(once("2026-06-15 09:00:30"), 0, TimeUnit::Minutes);
    b.id = 3;
    b.title = QStringLiteral("接孩子");
    ReminderCheck check(at("2026-06-15 08:00"));
    check.setReminders({a, b}, at("2026-06-15 08:00"));
    check.check(at("2026-06-15 08:59:10"));
    const QList<Action> acted = check.check(at("2026-06-15 09:00:40"));
    EXPECT_EQ(tipLines(acted), L({"1 :[执行时间:09:00:30] 接孩子", "2 :[执行时间:09:00:00] 交电费"}));
    EXPECT_EQ(taskFailedLine(QStringLiteral("/no/such")), QStringLiteral("任务无法启动：/no/such"));
}

// Parameters are split into arguments. Double quotes group words, while ;, $() and backticks stay
// as plain text. Single quotes do not group, so 'c d' becomes "'c" and "d'". A program path is not
// treated as a document.
TEST(ReminderTask, ParametersBecomeArgumentsNeverAShellLine) {
    Reminder r = once("2026-06-15 09:00", 21);
    r.taskName = QStringLiteral("/bin/echo");
    r.taskPara = QStringLiteral("a;b \"$(touch x)\" 'c d' `id`");
    const TaskLaunch l = taskLaunch(r);
    EXPECT_EQ(l.program, QStringLiteral("/bin/echo"));
    EXPECT_FALSE(l.document);
    EXPECT_EQ(l.arguments, L({"a;b", "$(touch x)", "'c", "d'", "`id`"}));
}

// ---- stored reminders ---------------------------------------------------------------------

class ReminderStore : public DataFileTest {
protected:
    // Counts every stored reminder row, paused ones included.
    qint64 rows() { return store::scalar(db(), QStringLiteral("SELECT count(*) FROM dWarnInfo")).toLongLong(); }
};

// The new reminder's time is cut to the minute (10:37:42 becomes 10:37). The ID comes from the
// counter, but it is pushed past a row the counter did not know, so 4 leads to 5.
TEST_F(ReminderStore, ANewReminderHasTheDefaultsAndTakesItsIdFromTheCounter) {
    const Reminder r = newReminder(at("2026-06-15 10:37:42"));
    EXPECT_EQ(r.warnDate, at("2026-06-15 10:37"));
    EXPECT_EQ(r.warnType, 11);
    EXPECT_EQ(r.interTime, 1);
    EXPECT_EQ(r.interUnit, 2);
    EXPECT_EQ(r.freqType, 1);
    EXPECT_EQ(r.freqMonthTime, 1);
    EXPECT_EQ(r.freqWeekTime, 1);
    EXPECT_EQ(r.preTime, 15);
    EXPECT_EQ(r.preUnit, 1);
    EXPECT_TRUE(r.isWarn);
    EXPECT_EQ(r.state, 0);
    // An older program left a row its counter missed: the next ID is past it.
    store::exec(db(), QStringLiteral("INSERT INTO dWarnInfo(ID, WarnTitle, WarnType, State) VALUES(4, '旧', 11, 0)"));
    Reminder draft = r;
    draft.title = QStringLiteral("交电费");
    const ReminderSave saved = saveReminder(db(), draft);
    ASSERT_FALSE(saved.refusal);
    EXPECT_EQ(saved.id, 5);
    // Checks the stored forms: the time with seconds, the unit columns as text ("1" with typeof
    // text), and IsWarn as 1.
    QSqlQuery q = store::exec(db(), QStringLiteral("SELECT WarnDate, PreUnit, InterUnit, typeof(PreUnit), IsWarn, "
                                                   "WarnTitle FROM dWarnInfo WHERE ID = 5"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-06-15 10:37:00"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("1"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("text"));
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(loadReminder(db(), 5)->title, QStringLiteral("交电费"));
    draft.id = 5;
    draft.state = 1;
    EXPECT_FALSE(saveReminder(db(), draft).refusal);
    EXPECT_EQ(loadReminder(db(), 5)->state, 1);
    // Row 5 is now paused, so only the old row 4 (state 0) is still active.
    EXPECT_EQ(loadActiveReminders(db()).size(), 1); // the old row only
    EXPECT_TRUE(deleteReminder(db(), 5));
    // Deleting a row that is already gone reports false.
    EXPECT_FALSE(deleteReminder(db(), 5));
    draft.title = QStringLiteral("再存");
    // Saving under the ID of a deleted row is refused with kMsgReminderGone, not inserted again.
    EXPECT_EQ(saveReminder(db(), draft).refusal, kMsgReminderGone);
}

struct BadDraft {
    const char* name;
    // Changes a fresh draft so that exactly one rule is broken.
    std::function<void(Reminder&)> change;
    QString message;
};

class ReminderRefusal : public DataFileTest, public ::testing::WithParamInterface<BadDraft> {};

// A refused draft writes neither a reminder row nor a WarnInfo counter entry, so a refusal uses up
// no ID.
TEST_P(ReminderRefusal, IsRefusedWithItsMessageAndNothingWritten) {
    Reminder r = newReminder(at("2026-06-15 10:00"));
    GetParam().change(r);
    const ReminderSave saved = saveReminder(db(), r);
    EXPECT_EQ(saved.refusal, GetParam().message);
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dWarnInfo")).toInt(), 0);
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dIDInfo WHERE IDType = 'WarnInfo'")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderRefusal,
    ::testing::Values(
        BadDraft{"IntervalZero", [](Reminder& r) { r.warnType = 12; r.interTime = 0; }, kMsgIntervalNotPositive},
        BadDraft{"IntervalNegative", [](Reminder& r) { r.warnType = 22; r.interTime = -3; r.taskName = "x"; },
                 kMsgIntervalNotPositive},
        BadDraft{"EndBeforeStart", [](Reminder& r) { r.warnType = 12; r.warnEndDate = r.warnDate.addSecs(-60); },
                 kMsgEndBeforeStart},
        BadDraft{"TaskWithoutProgram", [](Reminder& r) { r.warnType = 21; r.taskName = "  "; }, kMsgNoTaskProgram},
        BadDraft{"WeekdayEight", [](Reminder& r) { r.warnType = 13; r.freqType = 2; r.freqWeekTime = 8; },
                 kMsgBadWeekday},
        BadDraft{"MonthDay32", [](Reminder& r) { r.warnType = 13; r.freqType = 3; r.freqMonthTime = 32; },
                 kMsgBadMonthDay},
        BadDraft{"NegativeAdvance", [](Reminder& r) { r.preTime = -1; }, kMsgNegativeAdvance},
        BadDraft{"UnknownKind", [](Reminder& r) { r.warnType = 31; }, kMsgBadWarnType},
        BadDraft{"NoDate", [](Reminder& r) { r.warnDate = Moment(); }, kMsgNoWarnDate}),
    [](const ::testing::TestParamInfo<BadDraft>& info) { return std::string(info.param.name); });

TEST_F(ReminderStore, TheGridListsAllOrTodaysByTheRuleInItsOrder) {
    // Resets the id to 0 so that each save inserts a new row, and returns the assigned ID.
    auto add = [&](Reminder r, const char* title) {
        r.id = 0;
        r.title = QString::fromUtf8(title);
        const ReminderSave s = saveReminder(db(), r);
        EXPECT_FALSE(s.refusal) << s.refusal->toStdString();
        return s.id;
    };
    Reminder monthly = periodic(Frequency::Monthly, "2026-01-01 09:00");
    monthly.freqMonthTime = 31;
    add(monthly, "月末");                                   // 1: due 2026-06-30
    add(once("2026-06-30 08:00"), "一次");                  // 2
    add(once("2026-07-01 08:00"), "明天");                  // 3: not today
    Reminder paused = periodic(Frequency::Daily, "2026-01-01 07:00");
    paused.state = 1;
    add(paused, "暂停");                                    // 4: 全部 only
    add(interval("2026-06-28 10:00", "2026-07-05 00:00", 2, TimeUnit::Days), "隔天"); // 5: 28, 30
    add(interval("2026-06-29 10:00", "2026-07-05 00:00", 2, TimeUnit::Days), "不是今天"); // 6: 29, 1
    // Runs the grid statement's select with its own bound values and returns the ID column in row
    // order.
    auto ids = [&](const store::GridStatement& s) {
        QList<qint64> out;
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        while (q.next())
            out << q.value(QStringLiteral("ID")).toLongLong();
        return out;
    };
    EXPECT_EQ(ids(allRemindersStatement()), (QList<qint64>{2, 3, 5, 6, 4, 1}));
    // On 06-30 the day-31 monthly reminder falls on the 30th, the every-two-days reminder from
    // 06-28 falls on the 30th, and the one from 06-29 falls on 06-29 and 07-01. The paused
    // reminder is left out, and the order is the statement's own.
    EXPECT_EQ(ids(todayRemindersStatement(db(), QDate(2026, 6, 30))), (QList<qint64>{2, 5, 1}));
    // On 28 February only the monthly reminder is due, on its day 31 moved to the month's last
    // day.
    EXPECT_EQ(ids(todayRemindersStatement(db(), QDate(2026, 2, 28))), (QList<qint64>{1}));
    EXPECT_EQ(reminderColumns().first().title, QStringLiteral("时间"));
}

// The daily task due at 09:00 is offered at the 10:00 start. Once its 09:00 run is recorded, a
// later window does not offer it again, and deleting the reminder also removes its run record.
TEST_F(ReminderStore, ARunTaskIsRecordedInTheDataFileAndForgottenWithItsRow) {
    Reminder task = periodic(Frequency::Daily, "2026-01-01 09:00", 23);
    task.id = 0;
    const qint64 id = saveReminder(db(), task).id;
    EXPECT_EQ(texts(dueActions(db(), at("2026-06-15 10:00"), at("2026-06-15 10:01"))),
              L({"2026-06-15 10:00:00 任务 2026-06-15 09:00:00"}));
    recordTaskRun(db(), id, at("2026-06-15 09:00"));
    EXPECT_TRUE(dueActions(db(), at("2026-06-15 10:30"), at("2026-06-15 11:00")).isEmpty());
    EXPECT_EQ(taskRuns(db()).value(id), at("2026-06-15 09:00"));
    deleteReminder(db(), id);
    EXPECT_TRUE(taskRuns(db()).isEmpty());
}

TEST_F(ReminderStore, DataSearchBindsTheTextFindsItLiterallyAndKeepsRowsWithNullParts) {
    store::exec(db(), QStringLiteral("INSERT INTO dCustInfo(CustName, Tel, EMAIL) VALUES('张三', NULL, 'zs@100%.cn')"));
    store::exec(db(), QStringLiteral("INSERT INTO dCustInfo(CustName, Tel) VALUES('李四', '1005')"));
    store::exec(db(), QStringLiteral("INSERT INTO tLogInfo(LogType, LogDate, LogText) VALUES(1, '2026-06-15', '涨了100%')"));
    // The outer spaces are ignored, and % is matched as a plain character. 李四's '1005' does not
    // match, and the NULL Tel does not hide 张三's row.
    const QList<SearchHit> hits = searchData(db(), QStringLiteral(" 100% "));
    QStringList shown;
    for (const SearchHit& h : hits)
        shown << QStringLiteral("%1|%2").arg(h.result).arg(h.type);
    // Each result joins the row's fields with commas, and an empty field still leaves its comma
    // ("涨了100%,"). The type number tells customer rows (1) from diary rows (5).
    EXPECT_EQ(shown, L({"张三,zs@100%.cn|1", "涨了100%,|5"}));
    // The quote-laden term only matches as text: it finds nothing and drops nothing, as the count
    // of 2 afterwards shows.
    EXPECT_TRUE(searchData(db(), QStringLiteral("'; DROP TABLE dCustInfo; --")).isEmpty());
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT count(*) FROM dCustInfo")).toInt(), 2);
}

// A new term is put first. A known term trades places with the current first one ("c" gives c, b,
// a), and a term that is already first leaves the list as it was.
TEST(ReminderSearchTerms, ANewTermGoesOnTopAKnownOneSwapsWithTheFirst) {
    EXPECT_EQ(rememberTerm({}, QStringLiteral("a")), L({"a"}));
    EXPECT_EQ(rememberTerm(L({"a", "b", "c"}), QStringLiteral("d")), L({"d", "a", "b", "c"}));
    EXPECT_EQ(rememberTerm(L({"a", "b", "c"}), QStringLiteral("c")), L({"c", "b", "a"}));
    EXPECT_EQ(rememberTerm(L({"a", "b", "c"}), QStringLiteral("a")), L({"a", "b", "c"}));
}

} // namespace
