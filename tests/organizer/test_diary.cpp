// The diary's logic on a real data file made from the template: week lists, periods and titles
// from a fixed today, saving as an upsert that never writes an empty note, search display
// forms and literal wildcards, and the export text byte for byte.
#include "../store/TestDataFile.h"

#include "organizer/Diary.h"
#include "store/ChangeHub.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace tavenor;
using namespace tavenor::organizer;
using store::test::DataFileTest;
using store::test::fileBytes;

namespace {

// Counts every diary row of any kind, so a test can tell whether a save inserted a row, reused one
// or deleted one.
qint64 rowCount(const QSqlDatabase& db) {
    return store::scalar(db, QStringLiteral("SELECT count(*) FROM tLogInfo")).toLongLong();
}

// Returns the stored LogDate text as written, not a parsed date, so a test can check the exact
// stored format of a period's first day.
QString storedLogDate(const QSqlDatabase& db, qint64 id) {
    return store::scalar(db, QStringLiteral("SELECT LogDate FROM tLogInfo WHERE ID = ?"), {id}).toString();
}

// Titles are computed against this fixed day, so words like 今天 or 上周 do not depend on when the
// suite runs. Its current week is 3.10 to 3.16.
const QDate kToday(2025, 3, 12); // a Wednesday

} // namespace

// ---- week lists --------------------------------------------------------------------------

struct WeekListCase {
    // Number of ISO weeks expected for the year, 52 or 53.
    int year;
    int weeks;
    // Display text of week 1, which may begin in the previous December (for example "12.30-1.5"
    // for 2025).
    const char* first;
    // Display text of the final week, which may end in the following January.
    const char* last;
};

// Runs once for each WeekListCase given to INSTANTIATE_TEST_SUITE_P below.
class WeekListTest : public ::testing::TestWithParam<WeekListCase> {};

TEST_P(WeekListTest, HasTheIsoWeeksOfTheYearFromMondayToSunday) {
    const WeekListCase& c = GetParam();
    // Checking the size first keeps first() and last() from reading an empty list.
    const QList<WeekEntry> list = weekList(c.year);
    ASSERT_EQ(list.size(), c.weeks);
    EXPECT_EQ(list.first().text, QString::fromUtf8(c.first));
    EXPECT_EQ(list.last().text, QString::fromUtf8(c.last));
    // Each entry must be numbered from 1, start on a Monday, fall in the asked ISO year, and sit
    // exactly seven days after the previous one. Together these rule out gaps, overlaps and a
    // shifted start.
    for (int i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].week, i + 1);
        EXPECT_EQ(list[i].monday.dayOfWeek(), 1);
        int weekYear = 0;
        // isoWeekOf returns the week number and writes the week-year through the pointer. The year
        // check catches a list that starts on the wrong Monday: 2024-12-30 is week 1 of 2025, not
        // a week of 2024.
        EXPECT_EQ(isoWeekOf(list[i].monday, &weekYear), i + 1);
        EXPECT_EQ(weekYear, c.year);
        if (i > 0) {
            EXPECT_EQ(list[i - 1].monday.addDays(7), list[i].monday);
        }
    }
}

// The years cover both 53-week (2020, 2026, 2015) and 52-week lists, and a week 1 that starts in
// December or in January (2021 starts on 1.4). A single-digit week number is padded with a space,
// as in "1 周", so it lines up with "53周".
INSTANTIATE_TEST_SUITE_P(Years, WeekListTest,
                         ::testing::Values(WeekListCase{2020, 53, "1 周:12.30-1.5", "53周:12.28-1.3"},
                                           WeekListCase{2025, 52, "1 周:12.30-1.5", "52周:12.22-12.28"},
                                           WeekListCase{2026, 53, "1 周:12.29-1.4", "53周:12.28-1.3"},
                                           WeekListCase{2015, 53, "1 周:12.29-1.4", "53周:12.28-1.3"},
                                           WeekListCase{2021, 52, "1 周:1.4-1.10", "52周:12.27-1.2"}));

// Numbers are padded with leading spaces to a fixed width: month entries to two characters (" 3月"
// but "12月"), day entries to four ("   7日"), and the day chooser's month to three ("  1月", "
// 12月").
TEST(DiaryChooserTexts, AreTheChoosersForms) {
    EXPECT_EQ(yearEntryText(2025), QStringLiteral("2025年"));
    EXPECT_EQ(monthEntryText(3), QStringLiteral(" 3月"));
    EXPECT_EQ(monthEntryText(12), QStringLiteral("12月"));
    EXPECT_EQ(dayEntryText(7), QStringLiteral("   7日"));
    EXPECT_EQ(dayChooserMonthText(1), QStringLiteral("  1月"));
    EXPECT_EQ(dayChooserMonthText(12), QStringLiteral(" 12月"));
    // Weekday numbers follow QDate::dayOfWeek: 1 is Monday and 7 is Sunday.
    EXPECT_EQ(weekdayName(1), QStringLiteral("星期一"));
    EXPECT_EQ(weekdayName(7), QStringLiteral("星期日"));
}

// ---- periods and titles ------------------------------------------------------------------

struct TitleCase {
    LogKind kind;
    QDate day;
    // Expected first day of the period containing `day`. For a week this is its Monday, for a
    // month its 1st and for a year 1 January.
    QDate start;
    // Whether the period lies before, at or after the period of kToday.
    Tense tense;
    const char* title;
};

class PeriodTitleTest : public ::testing::TestWithParam<TitleCase> {};

// periodStart is checked on its own, so a wrong first day and a wrong title word fail as separate
// checks.
TEST_P(PeriodTitleTest, ReadsFromTodaysPeriod) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(periodStart(c.kind, c.day), c.start);
    const PeriodTitle t = periodTitle(c.kind, c.day, kToday);
    EXPECT_EQ(t.text, QString::fromUtf8(c.title));
    EXPECT_EQ(int(t.tense), int(c.tense));
}

// Seen from kToday, distances of 0, 1 and 2 periods each get their own word (今天/昨天/前天, 明天/后天, and
// the week, month and year forms). Anything farther is 历史 in the past or 未来 in the future. Week
// and month numbers are space-padded ("第9 周", " 3月"), so "2024年12月" has no space. 2025-12-29 is in
// ISO week 1 of 2026, so its title names 2026.
INSTANTIATE_TEST_SUITE_P(
    FromWednesday12March2025, PeriodTitleTest,
    ::testing::Values(
        TitleCase{LogKind::Day, QDate(2025, 3, 12), QDate(2025, 3, 12), Tense::Current, "今天日记 2025-03-12 星期三"},
        TitleCase{LogKind::Day, QDate(2025, 3, 11), QDate(2025, 3, 11), Tense::Past, "昨天日记 2025-03-11 星期二"},
        TitleCase{LogKind::Day, QDate(2025, 3, 10), QDate(2025, 3, 10), Tense::Past, "前天日记 2025-03-10 星期一"},
        TitleCase{LogKind::Day, QDate(2025, 3, 1), QDate(2025, 3, 1), Tense::Past, "历史日记 2025-03-01 星期六"},
        TitleCase{LogKind::Day, QDate(2025, 3, 13), QDate(2025, 3, 13), Tense::Future, "明天日记 2025-03-13 星期四"},
        TitleCase{LogKind::Day, QDate(2025, 3, 14), QDate(2025, 3, 14), Tense::Future, "后天日记 2025-03-14 星期五"},
        TitleCase{LogKind::Day, QDate(2025, 4, 6), QDate(2025, 4, 6), Tense::Future, "未来日记 2025-04-06 星期日"},
        TitleCase{LogKind::Week, QDate(2025, 3, 16), QDate(2025, 3, 10), Tense::Current, "本周周记 2025年 第11周:3.10-3.16"},
        TitleCase{LogKind::Week, QDate(2025, 3, 5), QDate(2025, 3, 3), Tense::Past, "上周周记 2025年 第10周:3.3-3.9"},
        TitleCase{LogKind::Week, QDate(2025, 2, 24), QDate(2025, 2, 24), Tense::Past, "上上周周记 2025年 第9 周:2.24-3.2"},
        TitleCase{LogKind::Week, QDate(2025, 1, 1), QDate(2024, 12, 30), Tense::Past, "历史周记 2025年 第1 周:12.30-1.5"},
        TitleCase{LogKind::Week, QDate(2025, 3, 23), QDate(2025, 3, 17), Tense::Future, "下周周记 2025年 第12周:3.17-3.23"},
        TitleCase{LogKind::Week, QDate(2025, 3, 24), QDate(2025, 3, 24), Tense::Future, "下下周周记 2025年 第13周:3.24-3.30"},
        TitleCase{LogKind::Week, QDate(2025, 12, 29), QDate(2025, 12, 29), Tense::Future, "未来周记 2026年 第1 周:12.29-1.4"},
        TitleCase{LogKind::Month, QDate(2025, 3, 31), QDate(2025, 3, 1), Tense::Current, "本月月记 2025年 3月"},
        // February is last month from March, though its 28 days are less than a counted month.
        TitleCase{LogKind::Month, QDate(2025, 2, 10), QDate(2025, 2, 1), Tense::Past, "上月月记 2025年 2月"},
        TitleCase{LogKind::Month, QDate(2025, 1, 31), QDate(2025, 1, 1), Tense::Past, "上上月月记 2025年 1月"},
        TitleCase{LogKind::Month, QDate(2024, 12, 1), QDate(2024, 12, 1), Tense::Past, "历史月记 2024年12月"},
        TitleCase{LogKind::Month, QDate(2025, 4, 30), QDate(2025, 4, 1), Tense::Future, "下月月记 2025年 4月"},
        TitleCase{LogKind::Month, QDate(2025, 5, 1), QDate(2025, 5, 1), Tense::Future, "下下月月记 2025年 5月"},
        TitleCase{LogKind::Month, QDate(2026, 3, 1), QDate(2026, 3, 1), Tense::Future, "未来月记 2026年 3月"},
        TitleCase{LogKind::Year, QDate(2025, 12, 31), QDate(2025, 1, 1), Tense::Current, "今年年记 2025年"},
        TitleCase{LogKind::Year, QDate(2024, 6, 1), QDate(2024, 1, 1), Tense::Past, "去年年记 2024年"},
        TitleCase{LogKind::Year, QDate(2023, 1, 1), QDate(2023, 1, 1), Tense::Past, "前年年记 2023年"},
        TitleCase{LogKind::Year, QDate(2020, 1, 1), QDate(2020, 1, 1), Tense::Past, "历史年记 2020年"},
        TitleCase{LogKind::Year, QDate(2026, 1, 1), QDate(2026, 1, 1), Tense::Future, "明年年记 2026年"},
        TitleCase{LogKind::Year, QDate(2027, 1, 1), QDate(2027, 1, 1), Tense::Future, "后年年记 2027年"},
        TitleCase{LogKind::Year, QDate(2030, 1, 1), QDate(2030, 1, 1), Tense::Future, "未来年记 2030年"}));

// Month distance comes from the year and month alone, not from a count of days. 2024-12-31 to
// 2025-01-01 is 1 month although only a day apart, and 2024-11-30 to 2025-01-31 is 2. The week
// case shows that 2024-12-31 lies in ISO 2025 week 1, which is last week as seen from 2025-01-06.
TEST(DiaryPeriods, MonthDistanceCountsCalendarMonthsAcrossAYearEnd) {
    EXPECT_EQ(periodTitle(LogKind::Month, QDate(2024, 12, 31), QDate(2025, 1, 1)).distance, 1);
    EXPECT_EQ(periodTitle(LogKind::Month, QDate(2024, 11, 30), QDate(2025, 1, 31)).distance, 2);
    EXPECT_EQ(periodTitle(LogKind::Week, QDate(2024, 12, 31), QDate(2025, 1, 6)).text,
              QStringLiteral("上周周记 2025年 第1 周:12.30-1.5"));
}

// A kind is accepted either as its word or as a number, where 4 is Year. An unknown word, 5 and 0
// all give an empty optional rather than a default kind.
TEST(DiaryKinds, AreNamedByWordOrNumber) {
    EXPECT_EQ(logKindFromText(QStringLiteral("周记")), LogKind::Week);
    EXPECT_EQ(logKindFromText(QStringLiteral("4")), LogKind::Year);
    EXPECT_FALSE(logKindFromText(QStringLiteral("季记")).has_value());
    EXPECT_FALSE(logKindFromText(QStringLiteral("5")).has_value());
    EXPECT_FALSE(logKindOf(0).has_value());
}

// ---- saving ------------------------------------------------------------------------------

class DiaryNotes : public DataFileTest {};

// A missing note loads with empty texts. Saving those empty texts back must report Unchanged with
// id 0 and insert no row, so only browsing a date never leaves an empty row behind.
TEST_F(DiaryNotes, AFutureDayOpenedAndLeftWritesNothing) {
    const DiaryNote note = loadNote(db(), LogKind::Day, QDate(2030, 5, 5));
    EXPECT_FALSE(note.exists());
    const SaveResult r = saveNote(db(), LogKind::Day, QDate(2030, 5, 5), note.plan, note.facts);
    EXPECT_EQ(r.outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(rowCount(db()), 0);
}

// A note is stored on its period's first day, here Monday 2025-03-10, as "yyyy-MM-dd 00:00:00"
// text. The result's logDate reports that day, not the day passed in.
TEST_F(DiaryNotes, ASaveIsOneRowPerPeriodStoredOnItsFirstDay) {
    SaveResult r = saveNote(db(), LogKind::Week, QDate(2025, 3, 12), QStringLiteral("M1 交房租"), QString());
    EXPECT_EQ(r.outcome, SaveOutcome::Written);
    EXPECT_EQ(r.logDate, QDate(2025, 3, 10));
    EXPECT_EQ(storedLogDate(db(), r.id), QStringLiteral("2025-03-10 00:00:00"));
    // Any day of the same week is the same note.
    const SaveResult again = saveNote(db(), LogKind::Week, QDate(2025, 3, 16), QStringLiteral("M1 交房租"),
                                      QStringLiteral("交了"));
    EXPECT_EQ(again.outcome, SaveOutcome::Written);
    EXPECT_EQ(again.id, r.id);
    EXPECT_EQ(rowCount(db()), 1);
    // Another kind of the same day is another note.
    saveNote(db(), LogKind::Day, QDate(2025, 3, 10), QStringLiteral("周一"), QString());
    EXPECT_EQ(rowCount(db()), 2);
    const DiaryNote week = loadNote(db(), LogKind::Week, QDate(2025, 3, 11));
    EXPECT_EQ(week.id, r.id);
    EXPECT_EQ(week.plan, QStringLiteral("M1 交房租"));
    EXPECT_EQ(week.facts, QStringLiteral("交了"));
}

// A note with only facts is kept. The empty plan is stored as NULL in LogText rather than as an
// empty string.
TEST_F(DiaryNotes, ANoteWithOnlyFactsSurvives) {
    const SaveResult r = saveNote(db(), LogKind::Month, QDate(2025, 2, 14), QString(), QStringLiteral("花多了"));
    EXPECT_EQ(r.outcome, SaveOutcome::Written);
    const DiaryNote n = loadNote(db(), LogKind::Month, QDate(2025, 2, 1));
    EXPECT_TRUE(n.exists());
    EXPECT_TRUE(n.plan.isEmpty());
    EXPECT_EQ(n.facts, QStringLiteral("花多了"));
    EXPECT_TRUE(store::scalar(db(), QStringLiteral("SELECT LogText FROM tLogInfo")).isNull());
}

// 2025-01-01 and 2025-07-01 fall in the same year period, so the empty save reaches the row
// written just before and deletes it. The result is Deleted with id 0.
TEST_F(DiaryNotes, BothTextsEmptiedDeletesTheRow) {
    saveNote(db(), LogKind::Year, QDate(2025, 7, 1), QStringLiteral("买房"), QStringLiteral("没买"));
    const SaveResult r = saveNote(db(), LogKind::Year, QDate(2025, 1, 1), QString(), QString());
    EXPECT_EQ(r.outcome, SaveOutcome::Deleted);
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(rowCount(db()), 0);
}

// savePlan replaces only the plan and keeps the stored facts. If clearing the plan leaves both
// texts empty, the row is deleted, just as with saveNote.
TEST_F(DiaryNotes, APlanSaveKeepsTheFactsAndAClearedPlanDropsAnEmptyNote) {
    saveNote(db(), LogKind::Day, QDate(2025, 3, 1), QStringLiteral("计划"), QStringLiteral("事实"));
    savePlan(db(), LogKind::Day, QDate(2025, 3, 1), QString());
    DiaryNote n = loadNote(db(), LogKind::Day, QDate(2025, 3, 1));
    EXPECT_TRUE(n.exists());
    EXPECT_TRUE(n.plan.isEmpty());
    EXPECT_EQ(n.facts, QStringLiteral("事实"));
    saveNote(db(), LogKind::Day, QDate(2025, 3, 2), QStringLiteral("只有计划"), QString());
    EXPECT_EQ(savePlan(db(), LogKind::Day, QDate(2025, 3, 2), QString()).outcome, SaveOutcome::Deleted);
    EXPECT_FALSE(loadNote(db(), LogKind::Day, QDate(2025, 3, 2)).exists());
}

// An identical save must not write anything. The hub would otherwise report a change that
// listeners react to.
TEST_F(DiaryNotes, ASaveThatChangesNothingWritesNothing) {
    saveNote(db(), LogKind::Day, QDate(2025, 3, 1), QStringLiteral("a"), QStringLiteral("b"));
    store::ChangeHub hub;
    hub.attach(db());
    QSignalSpy heard(&hub, &store::ChangeHub::changed);
    EXPECT_EQ(saveNote(db(), LogKind::Day, QDate(2025, 3, 1), QStringLiteral("a"), QStringLiteral("b")).outcome,
              SaveOutcome::Unchanged);
    // processEvents lets any queued change notice arrive before the spy's count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.count(), 0);
    saveNote(db(), LogKind::Day, QDate(2025, 3, 1), QStringLiteral("a"), QStringLiteral("c"));
    QCoreApplication::processEvents();
    ASSERT_EQ(heard.count(), 1);
    // The single notice from the real edit must say that diary data changed.
    EXPECT_TRUE(heard.first().first().value<store::DataChange>().touches(store::DataKind::Diary));
    // The hub is detached before it is destroyed at the end of the test.
    hub.detach();
}

TEST_F(DiaryNotes, RowsOfAnOlderFileAreComparedByDayAndNoneIsDropped) {
    // A day stored without a time, and a second row of the same day stored with one.
    store::exec(db(), QStringLiteral("INSERT INTO tLogInfo(LogType, LogDate, LogText) VALUES (1, '2025-03-05', '旧的')"));
    store::exec(db(), QStringLiteral("INSERT INTO tLogInfo(LogType, LogDate, LogText) VALUES (1, '2025-03-05 09:30:00', '重复')"));
    // A lookup by kind and day matches both the time-less row and the one with 09:30:00. With two
    // matches, the load returns the row inserted first ('旧的').
    DiaryNote n = loadNote(db(), LogKind::Day, QDate(2025, 3, 5));
    EXPECT_EQ(n.plan, QStringLiteral("旧的"));
    // The second row, shown from the search, is edited as itself.
    const qint64 second = store::scalar(db(), QStringLiteral("SELECT max(ID) FROM tLogInfo")).toLongLong();
    const std::optional<DiaryNote> shown = loadNoteById(db(), second);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->date, QDate(2025, 3, 5));
    // With a row id as the last argument, the save updates that exact row rather than the one
    // found by date. The first row's plan therefore still reads '旧的' afterwards.
    EXPECT_EQ(saveNote(db(), LogKind::Day, shown->date, QStringLiteral("重复"), QStringLiteral("补"), second).id, second);
    EXPECT_EQ(loadNote(db(), LogKind::Day, QDate(2025, 3, 5)).plan, QStringLiteral("旧的"));
    // Clearing by date deletes only the row the date lookup finds. The duplicate survives and
    // becomes the day's note.
    saveNote(db(), LogKind::Day, QDate(2025, 3, 5), QString(), QString());
    EXPECT_EQ(rowCount(db()), 1);
    EXPECT_EQ(loadNote(db(), LogKind::Day, QDate(2025, 3, 5)).plan, QStringLiteral("重复"));
    // The neighbouring days still have no note, so comparing by day never reaches across a day
    // boundary.
    EXPECT_FALSE(loadNote(db(), LogKind::Day, QDate(2025, 3, 4)).exists());
    EXPECT_FALSE(loadNote(db(), LogKind::Day, QDate(2025, 3, 6)).exists());
}

// notedPeriods returns the first days of the noted periods of one kind between both bounds,
// inclusive. Here 3.1 and 3.31 are in and 4.1 is out. The week note is reported by its Monday
// 3.10, not by the saved 3.12, and the day query does not include it even though 3.10 lies in that
// range.
TEST_F(DiaryNotes, NotedPeriodsAreTheFirstDaysHoldingANote) {
    saveNote(db(), LogKind::Day, QDate(2025, 3, 1), QStringLiteral("x"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 3, 31), QStringLiteral("x"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 4, 1), QStringLiteral("x"), QString());
    saveNote(db(), LogKind::Week, QDate(2025, 3, 12), QStringLiteral("x"), QString());
    EXPECT_EQ(notedPeriods(db(), LogKind::Day, QDate(2025, 3, 1), QDate(2025, 3, 31)),
              (QSet<QDate>{QDate(2025, 3, 1), QDate(2025, 3, 31)}));
    EXPECT_EQ(notedPeriods(db(), LogKind::Week, QDate(2025, 1, 1), QDate(2025, 12, 31)),
              (QSet<QDate>{QDate(2025, 3, 10)}));
}

// ---- search ------------------------------------------------------------------------------

TEST_F(DiaryNotes, SearchShowsEachKindInItsDisplayFormOrderedByKindAndDate) {
    // Five notes contain 存钱 in the plan or in the facts; the sixth (花钱) must not match.
    saveNote(db(), LogKind::Year, QDate(2025, 1, 1), QStringLiteral("存钱"), QString());
    saveNote(db(), LogKind::Month, QDate(2025, 6, 1), QString(), QStringLiteral("存钱了"));
    saveNote(db(), LogKind::Week, QDate(2025, 6, 2), QStringLiteral("去存钱"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 6, 3), QStringLiteral("存钱 500"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 6, 1), QStringLiteral("存钱 100"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 6, 2), QStringLiteral("花钱"), QString());
    // The surrounding spaces of the term are ignored. Hits come ordered by kind (day, week, month,
    // year), then by date. Each kind has its own date form: the ISO week number with a zero-padded
    // range for weeks, and a zero-padded month for months.
    const QList<DiaryHit> hits = searchNotes(db(), QStringLiteral("  存钱 "));
    QStringList shown;
    for (const DiaryHit& h : hits)
        shown << h.kindText + QLatin1Char(' ') + h.dateText;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("日记 2025-06-01"), QStringLiteral("日记 2025-06-03"),
                                  QStringLiteral("周记 23周:06.02-06.08"), QStringLiteral("月记 2025年06月"),
                                  QStringLiteral("年记 2025年")}));
    // The month note matched through its facts, and the hit carries those facts.
    EXPECT_EQ(hits[3].facts, QStringLiteral("存钱了"));
}

// %, _ and backslash are matched as plain characters. "5%" finds only "5%", not "50", and "a_b"
// does not find "axb".
TEST_F(DiaryNotes, SearchFindsWildcardsAsTyped) {
    saveNote(db(), LogKind::Day, QDate(2025, 6, 1), QStringLiteral("涨了 5%"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 6, 2), QStringLiteral("涨了 50"), QString());
    saveNote(db(), LogKind::Day, QDate(2025, 6, 3), QString(), QStringLiteral("a_b"));
    saveNote(db(), LogKind::Day, QDate(2025, 6, 4), QString(), QStringLiteral("axb"));
    saveNote(db(), LogKind::Day, QDate(2025, 6, 5), QString(), QStringLiteral("c:\\d"));
    EXPECT_EQ(searchNotes(db(), QStringLiteral("5%")).size(), 1);
    EXPECT_EQ(searchNotes(db(), QStringLiteral("a_b")).size(), 1);
    // The C++ literal is one backslash, which matches only "c:\d".
    EXPECT_EQ(searchNotes(db(), QStringLiteral("\\")).size(), 1);
    // Quote-laden text is only searched for as text, so it matches nothing.
    EXPECT_EQ(searchNotes(db(), QStringLiteral("' OR 1=1 --")).size(), 0);
    // An empty term matches all five notes.
    EXPECT_EQ(searchNotes(db(), QString()).size(), 5);
}

// ---- export ------------------------------------------------------------------------------

class DiaryExportTest : public DataFileTest {
protected:
    // Fixture notes: a day note with a two-line plan, a facts-only day, a week note saved on 6.4
    // (its Monday is 6.2), a year note, and a 7.1 note that lies past the request's 6.30 end.
    void SetUp() override {
        DataFileTest::SetUp();
        saveNote(db(), LogKind::Day, QDate(2025, 6, 3), QStringLiteral("买菜\n做饭"), QStringLiteral("做了"));
        saveNote(db(), LogKind::Day, QDate(2025, 6, 1), QString(), QStringLiteral("休息"));
        saveNote(db(), LogKind::Week, QDate(2025, 6, 4), QStringLiteral("周计划"), QString());
        saveNote(db(), LogKind::Year, QDate(2025, 1, 1), QStringLiteral("年计划"), QStringLiteral("年总结"));
        saveNote(db(), LogKind::Day, QDate(2025, 7, 1), QStringLiteral("七月"), QString());
    }
    // Builds a request for the first half of 2025 with all four kinds. The flags choose whether
    // plans, facts or both are written.
    DiaryExport request(bool plan, bool facts) {
        DiaryExport r;
        r.from = QDate(2025, 1, 1);
        r.to = QDate(2025, 6, 30);
        r.kinds = {LogKind::Day, LogKind::Week, LogKind::Month, LogKind::Year};
        r.plan = plan;
        r.facts = facts;
        return r;
    }
};

// The file starts with the three UTF-8 byte order mark bytes. Each note is a "kind：first day"
// heading, then its plan line and its facts, then the separator, all with CRLF line ends. An empty
// plan or empty facts still leaves its empty line, and newlines inside a text become CRLF. Notes
// come day, week, year, and by date within each kind, and the 7.1 note is left out, so the count
// is 4.
TEST_F(DiaryExportTest, BothContentsAreWrittenByteForByte) {
    const QString path = pathIn(QStringLiteral("记事.txt"));
    const ExportResult r = exportNotes(db(), request(true, true), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The message names the file by its name only, not by its full path.
    EXPECT_EQ(r.message, QStringLiteral("文件导出成功：记事.txt"));
    EXPECT_EQ(r.notes, 4);
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                QStringLiteral("日记：2025-06-01\r\n\r\n休息\r\n\r\n------------\r\n\r\n"
                                               "日记：2025-06-03\r\n买菜\r\n做饭\r\n做了\r\n\r\n------------\r\n\r\n"
                                               "周记：2025-06-02\r\n周计划\r\n\r\n\r\n------------\r\n\r\n"
                                               "年记：2025-01-01\r\n年计划\r\n年总结\r\n\r\n------------\r\n\r\n")
                                    .toUtf8();
    EXPECT_EQ(fileBytes(path), expected);
}

// With facts only, each heading is followed directly by the facts, with no empty plan line. The
// kinds are requested as Year then Day, yet day notes still come first.
TEST_F(DiaryExportTest, FactsOnlyWritesTheFactsUnderEachHeading) {
    const QString path = pathIn(QStringLiteral("facts.txt"));
    DiaryExport req = request(false, true);
    req.kinds = {LogKind::Year, LogKind::Day};
    ASSERT_TRUE(exportNotes(db(), req, path).ok);
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                QStringLiteral("日记：2025-06-01\r\n休息\r\n\r\n------------\r\n\r\n"
                                               "日记：2025-06-03\r\n做了\r\n\r\n------------\r\n\r\n"
                                               "年记：2025-01-01\r\n年总结\r\n\r\n------------\r\n\r\n")
                                    .toUtf8();
    EXPECT_EQ(fileBytes(path), expected);
}

// Each refusal has its own message: no kind chosen, or neither plan nor facts chosen. In both
// cases no file is created.
TEST_F(DiaryExportTest, RefusesWithoutKindOrContentAndWritesNothing) {
    const QString path = pathIn(QStringLiteral("none.txt"));
    DiaryExport req = request(true, false);
    req.kinds.clear();
    ExportResult r = exportNotes(db(), req, path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("请选择要导出的日记类型！"));
    r = exportNotes(db(), request(false, false), path);
    EXPECT_EQ(r.message, QStringLiteral("请选择要导出的内容类型！"));
    EXPECT_FALSE(QFile::exists(path));
}

// A range that holds no days is not an error. The file is written with only the byte order mark,
// and the normal success message is shown.
TEST_F(DiaryExportTest, AStartAfterTheEndGivesAnEmptyFileAndSuccess) {
    const QString path = pathIn(QStringLiteral("empty.txt"));
    DiaryExport req = request(true, true);
    req.from = QDate(2025, 12, 31);
    const ExportResult r = exportNotes(db(), req, path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("文件导出成功：empty.txt"));
    EXPECT_EQ(fileBytes(path), QByteArray("\xEF\xBB\xBF"));
}

// The folder is made read-only, so the export must fail with kMsgExportFailed. The older file must
// keep its bytes, and the folder must hold no other file, hidden ones included. When the process
// can write anyway, these checks are skipped.
TEST_F(DiaryExportTest, AnUnwritablePathFailsClearlyAndLeavesTheOlderFile) {
    const QString folder = pathIn(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.txt");
    ASSERT_TRUE(store::test::writeFileBytes(path, "older"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const ExportResult r = exportNotes(db(), request(true, true), path);
    const bool canWriteAnyway = QFileInfo(folder).isWritable() && r.ok; // root ignores modes
    // Write permission is restored right after the export, before any check, so the folder stays
    // usable whatever the outcome.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!canWriteAnyway) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, kMsgExportFailed);
        EXPECT_EQ(fileBytes(path), QByteArray("older"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.txt")});
    }
    // A folder that does not exist fails whoever runs the test.
    const ExportResult missing = exportNotes(db(), request(true, true), pathIn(QStringLiteral("no/such/x.txt")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, kMsgExportFailed);
    // The failed export must not have created any of the missing folders.
    EXPECT_FALSE(QFile::exists(pathIn(QStringLiteral("no"))));
}

// Random notes set through the logic, exported with both contents and read back.
TEST_F(DataFileTest, DiaryRoundTripThroughTheExport) {
    // The fixed seed makes the 300 random notes the same on every run, so a failure can be
    // repeated.
    QRandomGenerator rng(20250612);
    // The letters include %, _ and both quote marks, so saving and exporting must carry characters
    // that matter in SQL text and patterns.
    const QString letters = QStringLiteral("记事计划愿景事实总结abcXYZ0123 ，。%_'\"");
    // Makes 0 to 39 letters. A multi-line text may be doubled around a newline. The result is
    // trimmed of outer whitespace.
    auto randomText = [&](bool multiLine) {
        QString t;
        const int n = rng.bounded(0, 40);
        for (int i = 0; i < n; ++i)
            t += letters[rng.bounded(int(letters.size()))];
        if (multiLine && rng.bounded(2))
            t += QLatin1Char('\n') + t;
        return t.trimmed();
    };
    struct Note {
        LogKind kind;
        QDate date;
        QString plan, facts;
    };
    // The key is the kind number and the period's first day. QMap sorts by kind, then date, which
    // is the export's order, so the records below can be walked in step with the map.
    QMap<QPair<int, QDate>, Note> expected;
    for (int i = 0; i < 300; ++i) {
        const LogKind kind = kLogKinds[rng.bounded(4)];
        const QDate day = QDate(2016, 1, 1).addDays(rng.bounded(3650));
        const QString plan = randomText(false); // one line: the plan ends where its line ends
        const QString facts = randomText(true);
        const SaveResult r = saveNote(db(), kind, day, plan, facts);
        // A later save to the same period replaces the earlier one, and an all-empty save deletes
        // it. The map mirrors both, so it holds exactly the rows that remain.
        const auto key = qMakePair(int(kind), periodStart(kind, day));
        if (plan.isEmpty() && facts.isEmpty())
            expected.remove(key);
        else
            expected.insert(key, {kind, r.logDate, plan, facts});
    }
    DiaryExport req;
    // The range is wide enough to hold every generated day (2016 to about 2025).
    req.from = QDate(2000, 1, 1);
    req.to = QDate(2030, 12, 31);
    req.kinds = {LogKind::Day, LogKind::Week, LogKind::Month, LogKind::Year};
    req.plan = req.facts = true;
    const QString path = pathIn(QStringLiteral("all.txt"));
    ASSERT_TRUE(exportNotes(db(), req, path).ok);
    QByteArray bytes = fileBytes(path);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Every record ends with the separator, so splitting leaves one empty piece after the last
    // record. That is why one extra piece is expected.
    const QStringList records = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n\r\n------------\r\n\r\n"));
    ASSERT_EQ(records.size(), expected.size() + 1);
    EXPECT_TRUE(records.last().isEmpty());
    auto it = expected.cbegin();
    for (int i = 0; i < records.size() - 1; ++i, ++it) {
        const QString& rec = records[i];
        // The heading ends at the first CRLF and the plan at the second. Plans are single-line, so
        // this split is exact. The facts are everything after, with CRLF turned back into the \n
        // they were saved with.
        const qsizetype headEnd = rec.indexOf(QStringLiteral("\r\n"));
        const qsizetype planEnd = rec.indexOf(QStringLiteral("\r\n"), headEnd + 2);
        ASSERT_GT(planEnd, headEnd);
        const QString head = rec.left(headEnd);
        EXPECT_EQ(head, logKindText(it->kind) + QStringLiteral("：") + it->date.toString(Qt::ISODate));
        EXPECT_EQ(rec.mid(headEnd + 2, planEnd - headEnd - 2), it->plan);
        QString facts = rec.mid(planEnd + 2);
        facts.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(facts, it->facts);
    }
}
