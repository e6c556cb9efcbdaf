// The Chinese calendar of single dates: the known hard cases of the lunar date, the solar terms,
// the festivals, the star signs and the stem and branch of the year; then the whole table of
// 1901-2050, day by day, for its own consistency.
#include "organizer/DateCn.h"

#include <gtest/gtest.h>

namespace tavenor::organizer {
namespace {

struct DayCase {
    const char* date;
    int packed;
    const char16_t* monthName;
    const char16_t* dayName;
    const char16_t* term;
    const char16_t* lunarFestival;
    const char16_t* gregorianFestival;
    const char16_t* starSign;
    const char16_t* stemBranchAnimal;
};

void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.date;
}

class DateCnDay : public ::testing::TestWithParam<DayCase> {};

TEST_P(DateCnDay, GivesTheCalendarOfTheDay) {
    const DayCase& c = GetParam();
    const QDate date = QDate::fromString(QString::fromLatin1(c.date), Qt::ISODate);
    ASSERT_TRUE(date.isValid());
    const auto q = [](const char16_t* s) { return QString::fromUtf16(s).toStdString(); };
    EXPECT_EQ(packedLunarDate(date), c.packed);
    EXPECT_EQ(lunarMonthName(date).toStdString(), q(c.monthName));
    EXPECT_EQ(lunarDayName(date).toStdString(), q(c.dayName));
    EXPECT_EQ(lunarDateText(date).toStdString(), q(c.monthName) + q(c.dayName));
    EXPECT_EQ(solarTerm(date).toStdString(), q(c.term));
    EXPECT_EQ(lunarFestival(date).toStdString(), q(c.lunarFestival));
    EXPECT_EQ(gregorianFestival(date).toStdString(), q(c.gregorianFestival));
    EXPECT_EQ(starSign(date).toStdString(), q(c.starSign));
    EXPECT_EQ(stemBranchAnimal(date).toStdString(), q(c.stemBranchAnimal));
}

INSTANTIATE_TEST_SUITE_P(
    KnownDays, DateCnDay,
    ::testing::Values(
        // A year that opens in a leap month going on from the year before.
        DayCase{"2034-01-01", -1111, u"闰冬", u"十一", u"", u"", u"元旦节", u"摩羯座", u"癸丑牛"},
        DayCase{"2033-12-22", -1101, u"闰冬", u"初一", u"", u"", u"", u"摩羯座", u"癸丑牛"},
        DayCase{"2033-12-21", 1130, u"冬月", u"三十", u"冬至", u"", u"", u"射手座", u"癸丑牛"},
        // New year's eve after a 30-day and after a 29-day 12th month.
        DayCase{"2010-02-13", 1230, u"腊月", u"三十", u"", u"除夕", u"", u"水瓶座", u"己丑牛"},
        DayCase{"2010-02-14", 101, u"正月", u"初一", u"", u"春节", u"情人节", u"水瓶座", u"庚寅虎"},
        DayCase{"2025-01-28", 1229, u"腊月", u"廿九", u"", u"除夕", u"", u"水瓶座", u"甲辰龙"},
        DayCase{"2024-02-10", 101, u"正月", u"初一", u"", u"春节", u"气象节", u"水瓶座", u"甲辰龙"},
        // Leap months: no "月" in the name, and no festival inside them.
        DayCase{"2009-06-23", -501, u"闰五", u"初一", u"", u"", u"体育日", u"巨蟹座", u"己丑牛"},
        DayCase{"2009-06-27", -505, u"闰五", u"初五", u"", u"", u"", u"巨蟹座", u"己丑牛"},
        DayCase{"2020-05-23", -401, u"闰四", u"初一", u"", u"", u"牛奶日", u"双子座", u"庚子鼠"},
        // The first day of the table, still in the lunar year before.
        DayCase{"1901-01-01", 1111, u"冬月", u"十一", u"", u"", u"元旦节", u"摩羯座", u"庚子鼠"},
        DayCase{"2050-12-31", 1118, u"冬月", u"十八", u"", u"", u"", u"摩羯座", u"庚午马"},
        // Solar terms; 立春 of 2021 falls in the 12th month, so the year is still 庚子.
        DayCase{"2020-02-04", 111, u"正月", u"十一", u"立春", u"", u"", u"水瓶座", u"庚子鼠"},
        DayCase{"2021-02-03", 1222, u"腊月", u"廿二", u"立春", u"", u"", u"水瓶座", u"庚子鼠"},
        DayCase{"2020-12-21", 1107, u"冬月", u"初七", u"冬至", u"", u"", u"射手座", u"庚子鼠"},
        DayCase{"2034-02-18", 1230, u"腊月", u"三十", u"雨水", u"除夕", u"", u"水瓶座", u"癸丑牛"},
        // Star signs on both sides of a change.
        DayCase{"2026-08-22", 710, u"七月", u"初十", u"", u"", u"", u"狮子座", u"丙午马"},
        DayCase{"2026-08-23", 711, u"七月", u"十一", u"处暑", u"", u"", u"处女座", u"丙午马"},
        // Lunar festivals.
        DayCase{"2026-09-25", 815, u"八月", u"十五", u"", u"中秋节", u"", u"天秤座", u"丙午马"},
        DayCase{"2025-01-07", 1208, u"腊月", u"初八", u"", u"腊八节", u"", u"摩羯座", u"甲辰龙"},
        // Weekday festivals replace the fixed-day festival of the same day.
        DayCase{"2022-05-08", 408, u"四月", u"初八", u"", u"", u"母亲节", u"金牛座", u"壬寅虎"},
        DayCase{"2024-05-12", 405, u"四月", u"初五", u"", u"", u"母亲节", u"金牛座", u"甲辰龙"},
        DayCase{"2024-05-19", 412, u"四月", u"十二", u"", u"", u"助残日", u"金牛座", u"甲辰龙"},
        DayCase{"2026-06-21", 507, u"五月", u"初七", u"夏至", u"", u"父亲节", u"双子座", u"丙午马"},
        DayCase{"2026-11-26", 1018, u"十月", u"十八", u"", u"", u"感恩节", u"射手座", u"丙午马"},
        // Outside the table: no lunar date and no lunar text; the rest still holds.
        DayCase{"1900-12-31", 0, u"", u"", u"", u"", u"", u"摩羯座", u"庚子鼠"},
        DayCase{"2051-01-01", 0, u"", u"", u"", u"", u"元旦节", u"摩羯座", u"辛未羊"}));

// Chinese new year from the published almanacs, across the range of the table.
TEST(DateCnTable, NewYearFallsOnThePublishedDays) {
    for (const char* day : {"1901-02-19", "1912-02-18", "1949-01-29", "1976-01-31", "1990-01-27",
                            "2000-02-05", "2008-02-07", "2025-01-29", "2033-01-31", "2050-01-23"}) {
        const QDate date = QDate::fromString(QString::fromLatin1(day), Qt::ISODate);
        EXPECT_EQ(packedLunarDate(date), 101) << day;
        EXPECT_EQ(lunarFestival(date), QStringLiteral("春节")) << day;
        EXPECT_EQ(lunarFestival(date.addDays(-1)), QStringLiteral("除夕")) << day;
    }
}

// Every day of 1901-2050 follows from the day before: the next day of the month, or the first
// day of the next month (or of the leap month of the same number) after a 29th or 30th.
TEST(DateCnTable, EveryDayAdvancesTheLunarDateByOne) {
    LunarDay before = lunarDay(QDate(kFirstLunarYear, 1, 1));
    ASSERT_EQ(before, (LunarDay{11, 11, false}));
    int leapMonths = 0;
    for (QDate d(kFirstLunarYear, 1, 2); d.year() <= kLastLunarYear; d = d.addDays(1)) {
        const LunarDay today = lunarDay(d);
        ASSERT_TRUE(today.valid()) << d.toString(Qt::ISODate).toStdString();
        if (today.day != 1) {
            ASSERT_EQ(today, (LunarDay{before.month, before.day + 1, before.leap}))
                << d.toString(Qt::ISODate).toStdString();
        } else {
            ASSERT_TRUE(before.day == 29 || before.day == 30)
                << d.toString(Qt::ISODate).toStdString();
            const bool leapOfSame = today.leap && !before.leap && today.month == before.month;
            const bool next = !today.leap && today.month == before.month % 12 + 1;
            ASSERT_TRUE(leapOfSame || next) << d.toString(Qt::ISODate).toStdString();
            leapMonths += today.leap ? 1 : 0;
        }
        before = today;
    }
    // Seven leap months in nineteen years: 150 years hold 55.
    EXPECT_EQ(leapMonths, 55);
}

// Each Gregorian month holds two solar terms, the (2m-1)-th before the 16th and the 2m-th
// after; each year one new year's day and one new year's eve.
TEST(DateCnTable, EachYearHasTwentyFourTermsAndOneNewYear) {
    const QString first = QStringLiteral("小寒");
    for (int year = kFirstLunarYear; year <= kLastLunarYear; ++year) {
        QStringList terms;
        int newYears = 0;
        int eves = 0;
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
            const QString term = solarTerm(d);
            if (!term.isEmpty()) {
                terms << term;
                EXPECT_EQ(d.day() < 16, terms.size() % 2 == 1) << year << ' ' << d.month();
                EXPECT_EQ((terms.size() + 1) / 2, d.month()) << year;
            }
            newYears += lunarFestival(d) == QStringLiteral("春节") ? 1 : 0;
            eves += lunarFestival(d) == QStringLiteral("除夕") ? 1 : 0;
        }
        ASSERT_EQ(terms.size(), 24) << year;
        EXPECT_EQ(terms.first(), first) << year;
        EXPECT_EQ(terms.last(), QStringLiteral("冬至")) << year;
        EXPECT_EQ(newYears, 1) << year;
        EXPECT_EQ(eves, 1) << year;
    }
}

} // namespace
} // namespace tavenor::organizer
