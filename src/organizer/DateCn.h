#pragma once
// The Chinese calendar of a Gregorian date: the lunar date, the solar terms, the lunar and
// Gregorian festivals, the star sign and the year's heavenly stem and earthly branch.
//
// The lunar calendar is known for 1901-2050 (China's time, UTC+8). For any other date the lunar
// date is 0 and every lunar text (month, day, date text, solar term, lunar festival) is empty;
// the Gregorian festivals, the star sign and the stem and branch need no table and are given
// for every valid date.

#include <QDate>
#include <QString>

namespace tavenor::organizer {

inline constexpr int kFirstLunarYear = 1901;
inline constexpr int kLastLunarYear = 2050;

struct LunarDay {
    int month = 0; // 1..12; 0 outside the table
    int day = 0;   // 1..30
    bool leap = false;
    bool valid() const { return month != 0; }
    friend bool operator==(const LunarDay&, const LunarDay&) = default;
};

LunarDay lunarDay(const QDate& date);
// month × 100 + day, negated in a leap month; 0 outside 1901-2050.
int packedLunarDate(const QDate& date);

// "正月" … "冬月", "腊月"; in a leap month "闰" and the bare name ("闰四"), so that no lunar
// festival falls in a leap month.
QString lunarMonthName(const QDate& date);
// "初一" … "三十".
QString lunarDayName(const QDate& date);
// The month name followed by the day name ("正月初一", "闰四初一"): the label beside a chosen day.
QString lunarDateText(const QDate& date);

// The name of the solar term that falls on the date, else empty.
QString solarTerm(const QDate& date);
// 春节, 元宵节, 端午节, 七夕节, 中秋节, 重阳节, 腊八节, and 除夕 on the last day before 正月,
// whether the 12th month has 29 or 30 days.
QString lunarFestival(const QDate& date);
// Fixed-day festivals; 母亲节, 父亲节 and 感恩节 replace a fixed-day one on their day.
QString gregorianFestival(const QDate& date);
QString starSign(const QDate& date);

// The year whose stem and branch a date carries: its own, except that a date of January to
// September still in the 11th or 12th lunar month belongs to the year before.
int stemBranchYear(const QDate& date);
QString yearStem(const QDate& date);         // "甲" … "癸"
QString yearBranchAnimal(const QDate& date); // "子鼠" … "亥猪"
QString stemBranchAnimal(const QDate& date); // "甲寅虎"
// The stem and branch characters with "年", the lunar month and the day: "甲寅年正月初一".
QString stemBranchDateText(const QDate& date);

// The lower line of a day in the month grid: the most important of the day's texts, in rising
// precedence the lunar day name, the month name on a lunar first day, a Gregorian festival, a
// solar term, a lunar festival. The kind tells the window its colour.
struct CellText {
    enum Kind { LunarDayName, LunarMonthName, GregorianFestival, SolarTerm, LunarFestival };
    QString text;
    Kind kind = LunarDayName;
};
CellText cellText(const QDate& date);

} // namespace tavenor::organizer
