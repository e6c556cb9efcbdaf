/*
 * Turns Gregorian dates into the Chinese lunar calendar and names the day. lunarDay walks the
 * per-year month table from the month holding 1 January, and every lunar name, the festivals and
 * the stem-branch year are built on it; solarTerm reads its own per-month table. Dates outside the
 * table's years give an invalid lunar day and empty lunar texts, while the Gregorian festivals and
 * star signs work for any valid date. cellText picks one text for a calendar cell by a fixed order
 * of precedence.
 */
#include "DateCn.h"

#include "DateCnTables.h"

#include <array>

namespace tavenor::organizer {

namespace {

const std::array<const char16_t*, 12> kMonthNames = {u"正", u"二", u"三", u"四", u"五", u"六",
                                                     u"七", u"八", u"九", u"十", u"冬", u"腊"};

const std::array<const char16_t*, 30> kDayNames = {
    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
    u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
    u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};

const std::array<const char16_t*, 24> kTermNames = {
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
    u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
    u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};

const std::array<const char16_t*, 10> kStems = {u"甲", u"乙", u"丙", u"丁", u"戊",
                                                u"己", u"庚", u"辛", u"壬", u"癸"};

const std::array<const char16_t*, 12> kBranchAnimals = {u"子鼠", u"丑牛", u"寅虎", u"卯兔",
                                                        u"辰龙", u"巳蛇", u"午马", u"未羊",
                                                        u"申猴", u"酉鸡", u"戌狗", u"亥猪"};

struct DayFestival {
    int month;
    int day;
    const char16_t* name;
};

const DayFestival kLunarFestivals[] = {
    {1, 1, u"春节"},   {5, 5, u"端午节"},  {7, 7, u"七夕节"},  {12, 8, u"腊八节"},
    {9, 9, u"重阳节"}, {8, 15, u"中秋节"}, {1, 15, u"元宵节"},
};

const DayFestival kGregorianFestivals[] = {
    {1, 1, u"元旦节"},   {2, 2, u"湿地日"},   {2, 10, u"气象节"},  {2, 14, u"情人节"},
    {3, 3, u"爱耳日"},   {3, 8, u"妇女节"},   {3, 12, u"植树节"},  {3, 14, u"警察日"},
    {3, 15, u"消费节"},  {3, 21, u"森林日"},  {3, 22, u"水日"},    {3, 23, u"气象日"},
    {4, 1, u"愚人节"},   {4, 7, u"卫生日"},   {4, 22, u"地球日"},  {5, 1, u"劳动节"},
    {5, 4, u"青年节"},   {5, 8, u"红十字"},   {5, 12, u"护士节"},  {5, 15, u"家庭日"},
    {5, 17, u"电信日"},  {5, 18, u"博物馆"},  {5, 19, u"助残日"},  {5, 23, u"牛奶日"},
    {5, 31, u"无烟日"},  {6, 1, u"儿童节"},   {6, 5, u"环境日"},   {6, 6, u"爱眼日"},
    {6, 23, u"体育日"},  {6, 25, u"土地日"},  {6, 26, u"反毒品"},  {7, 1, u"建党节"},
    {7, 11, u"人口日"},  {8, 1, u"建军节"},   {9, 8, u"扫盲日"},   {9, 10, u"教师节"},
    {9, 17, u"和平日"},  {9, 20, u"爱牙日"},  {9, 22, u"聋人节"},  {9, 27, u"旅游日"},
    {10, 1, u"国庆节"},  {10, 4, u"动物日"},  {10, 6, u"老人节"},  {10, 7, u"住房日"},
    {10, 9, u"邮政日"},  {10, 15, u"盲人节"}, {10, 16, u"粮食日"}, {10, 31, u"万圣节"},
    {11, 8, u"记者日"},  {11, 9, u"消防日"},  {11, 17, u"大学生"}, {12, 9, u"足球日"},
    {12, 24, u"平安夜"}, {12, 25, u"圣诞节"},
};

// The n-th given weekday of a month: days 7n-6 to 7n.
struct WeekdayFestival {
    int month;
    int nth;
    int weekday; // Qt: Monday 1 … Sunday 7
    const char16_t* name;
};

const WeekdayFestival kWeekdayFestivals[] = {
    {5, 2, Qt::Sunday, u"母亲节"},
    {6, 3, Qt::Sunday, u"父亲节"},
    {11, 4, Qt::Thursday, u"感恩节"},
};

struct SignChange {
    // Indexed by month - 1: 19 January gives 摩羯座 and 20 January 水瓶座.
    int lastDay; // the first sign holds up to and including this day
    const char16_t* before;
    const char16_t* after;
};

const std::array<SignChange, 12> kStarSigns = {{
    {19, u"摩羯座", u"水瓶座"},
    {18, u"水瓶座", u"双鱼座"},
    {20, u"双鱼座", u"白羊座"},
    {19, u"白羊座", u"金牛座"},
    {20, u"金牛座", u"双子座"},
    {21, u"双子座", u"巨蟹座"},
    {22, u"巨蟹座", u"狮子座"},
    {22, u"狮子座", u"处女座"},
    {22, u"处女座", u"天秤座"},
    {23, u"天秤座", u"天蝎座"},
    {21, u"天蝎座", u"射手座"},
    {21, u"射手座", u"摩羯座"},
}};

QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Every table lookup is guarded by this range check, since entryOf and solarTerm index their
// tables by year without one.
bool inTable(const QDate& date) {
    return date.isValid() && date.year() >= kFirstLunarYear && date.year() <= kLastLunarYear;
}

// Keeps the result in 0 .. modulus - 1 for negative values too: floorMod(-3, 10) is 7.
int floorMod(int value, int modulus) {
    return ((value % modulus) + modulus) % modulus;
}

// The year's entry: the months from the one that contains 1 January, in order.
struct YearEntry {
    int firstMonth;  // 11 or 12
    int januaryDay;  // lunar day of 1 January
    unsigned mask;   // bit 15 - k: month k has 30 days
    int leapFollows; // 0: no leap month in the sequence
    // Bit 15 belongs to month 0, so the mask describes up to 16 months in a row.
    int length(int k) const { return (mask & (1u << (15 - k))) ? 30 : 29; }
};

YearEntry entryOf(int year) {
    // Four bytes per year: bit 7 of the first byte chooses 12 or 11 for the first month, its low
    // seven bits give the day, the next two bytes form the length mask, and the fourth gives
    // leapFollows.
    const auto* e = tables::kLunarYears.data() + (year - kFirstLunarYear) * 4;
    return {(e[0] & 0x80) ? 12 : 11, e[0] & 0x7F, unsigned(e[1]) << 8 | e[2], e[3]};
}

} // namespace

LunarDay lunarDay(const QDate& date) {
    if (!inTable(date))
        return {};
    const YearEntry entry = entryOf(date.year());
    const int n = date.dayOfYear() - 1;
    // Example: januaryDay 10 in a 30-day first month gives total 20; 1 January (n 0) is day 10, 21
    // January (n 20) day 30, and 22 January (n 21) is day 1 of the next month.
    int total = entry.length(0) - entry.januaryDay; // days of the first month after 1 January
    if (n <= total) {
        // The first month is a leap month when it goes on from one of the year before.
        bool leap = false;
        if (date.year() > kFirstLunarYear) {
            const LunarDay lastOfYearBefore = lunarDay(QDate(date.year() - 1, 12, 31));
            leap = lastOfYearBefore.leap && lastOfYearBefore.month == entry.firstMonth;
        }
        return {entry.firstMonth, n + entry.januaryDay, leap};
    }
    int month = entry.firstMonth;
    bool leap = false;
    for (int k = 1; k < 16; ++k) {
        // After the month named by leapFollows, the following month repeats its number as a leap
        // month; after that, numbering goes on. With leapFollows 4 the order is 4, leap 4, 5.
        if (!leap && month == entry.leapFollows) {
            leap = true;
        } else {
            month = month % 12 + 1;
            leap = false;
        }
        if (n <= total + entry.length(k))
            return {month, n - total, leap};
        total += entry.length(k);
    }
    return {}; // unreachable with a consistent table
}

int packedLunarDate(const QDate& date) {
    const LunarDay d = lunarDay(date);
    // A leap month gives a negative number: the 15th of leap month 4 packs to -415.
    const int packed = d.month * 100 + d.day;
    return d.leap ? -packed : packed;
}

QString lunarMonthName(const QDate& date) {
    const LunarDay d = lunarDay(date);
    if (!d.valid())
        return {};
    const QString name = text(kMonthNames[d.month - 1]);
    // A leap month reads "闰" plus the name without "月" (闰四), a plain month the name plus "月" (四月).
    return d.leap ? QStringLiteral("闰") + name : name + QStringLiteral("月");
}

QString lunarDayName(const QDate& date) {
    const LunarDay d = lunarDay(date);
    return d.valid() ? text(kDayNames[d.day - 1]) : QString();
}

QString lunarDateText(const QDate& date) {
    return lunarMonthName(date) + lunarDayName(date);
}

QString solarTerm(const QDate& date) {
    if (!inTable(date))
        return {};
    const int m = date.month();
    const int day = date.day();
    const std::uint8_t b = tables::kSolarTerms[(date.year() - kFirstLunarYear) * 12 + m - 1];
    // Each month's byte gives two offsets from the 15th: the high nibble counts back for the first
    // term, the low nibble forward for the second. If the low nibble is 5, only day 20 can hold
    // the second term.
    const int candidate = day > 14 ? 15 + (b & 0x0F) : 15 - (b >> 4);
    if (day != candidate)
        return {};
    // January's first term is index 0 (小寒) and its second index 1 (大寒); each month adds two.
    return text(kTermNames[day < 16 ? 2 * m - 2 : 2 * m - 1]);
}

QString lunarFestival(const QDate& date) {
    const LunarDay d = lunarDay(date);
    if (!d.valid())
        return {};
    // Lunar festivals fall only in non-leap months.
    if (!d.leap) {
        for (const DayFestival& f : kLunarFestivals)
            if (f.month == d.month && f.day == d.day)
                return text(f.name);
    }
    const LunarDay next = lunarDay(date.addDays(1));
    const bool firstMonth = d.month == 1 && !d.leap;
    // 除夕 is the last day before a non-leap first month begins.
    if (!firstMonth && next.month == 1 && !next.leap)
        return QStringLiteral("除夕");
    return {};
}

QString gregorianFestival(const QDate& date) {
    if (!date.isValid())
        return {};
    for (const WeekdayFestival& f : kWeekdayFestivals)
        if (f.month == date.month() && date.dayOfWeek() == f.weekday &&
            (date.day() - 1) / 7 + 1 == f.nth)
            return text(f.name);
    for (const DayFestival& f : kGregorianFestivals)
        if (f.month == date.month() && f.day == date.day())
            return text(f.name);
    return {};
}

QString starSign(const QDate& date) {
    if (!date.isValid())
        return {};
    const SignChange& s = kStarSigns[date.month() - 1];
    return text(date.day() <= s.lastDay ? s.before : s.after);
}

int stemBranchYear(const QDate& date) {
    const LunarDay d = lunarDay(date);
    // A leap 冬 or 腊 month (闰冬, 闰腊) is before the new year too.
    const bool beforeNewYear = d.valid() && (d.month == 11 || d.month == 12);
    // Only January to September can still be in the year before: a day there in lunar month 11 or
    // 12 counts for the previous year, while November and December keep their own year.
    return date.month() <= 9 && beforeNewYear ? date.year() - 1 : date.year();
}

QString yearStem(const QDate& date) {
    // 1974 gives index 0 (甲) and 1975 index 1 (乙); floorMod keeps years before 1974 in range.
    return date.isValid() ? text(kStems[floorMod(stemBranchYear(date) - 1974, 10)]) : QString();
}

QString yearBranchAnimal(const QDate& date) {
    // 1972 gives index 0 (子鼠), and every twelfth year after or before it does too.
    return date.isValid() ? text(kBranchAnimals[floorMod(stemBranchYear(date) - 1972, 12)])
                          : QString();
}

QString stemBranchAnimal(const QDate& date) {
    return yearStem(date) + yearBranchAnimal(date);
}

QString stemBranchDateText(const QDate& date) {
    if (!date.isValid())
        return {};
    // left(1) keeps only the branch character, so the text has the shape 甲子年正月初一.
    return yearStem(date) + yearBranchAnimal(date).left(1) + QStringLiteral("年") +
           lunarMonthName(date) + lunarDayName(date);
}

CellText cellText(const QDate& date) {
    CellText cell{lunarDayName(date), CellText::LunarDayName};
    // Each later match replaces the earlier one, so the precedence rises from day name to month
    // name, Gregorian festival, solar term and lunar festival.
    if (lunarDay(date).day == 1)
        cell = {lunarMonthName(date), CellText::LunarMonthName};
    // An empty result has size 0 and is skipped by this size check.
    if (const QString f = gregorianFestival(date); f.size() >= 2)
        cell = {f, CellText::GregorianFestival};
    if (const QString t = solarTerm(date); !t.isEmpty())
        cell = {t, CellText::SolarTerm};
    if (const QString f = lunarFestival(date); !f.isEmpty())
        cell = {f, CellText::LunarFestival};
    return cell;
}

} // namespace tavenor::organizer
