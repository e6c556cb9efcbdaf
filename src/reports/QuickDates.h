#pragma once
// Periods of the journal and the query pages, as ranges on a date column.
//
// Dates are stored as text "YYYY-MM-DD HH:MM:SS" (Database.h). A day range binds the first day
// and the day after the last one as "YYYY-MM-DD" texts: `col >= from AND col < to`. The texts
// compare as the moments they stand for, a stored day without time included, and the column's
// index serves the range.
//
// The quick views of the journal select exactly what their day-difference forms select:
//   1 今天记录   DATEDIFF('d', now, OccurDate) = 0     → OccurDate in [today, tomorrow)
//   2 今天账目   DATEDIFF('d', BusiDate, now) = 0      → BusiDate in [today, tomorrow)
//   3 最近三天   DATEDIFF('d', BusiDate, now) < 3      → BusiDate >= today − 2 (the future too)
//   4 本周       same year and same week of the year, weeks starting on Sunday and week 1
//                holding 1 January                     → [Sunday, next Sunday) within the year
//   5 本月       same year and month                   → [1st, 1st of next month)
// The date-range filter takes its two days inclusive: [start, end + 1 day).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavenor::reports {

// A half-open range of days; an invalid end is open.
struct DayRange {
    QDate from;        // first day, inclusive
    QDate toExclusive; // day after the last day
    bool contains(const QDate& day) const {
        return (!from.isValid() || day >= from) && (!toExclusive.isValid() || day < toExclusive);
    }
};

// The column a quick view filters: "OccurDate" for view 1, "BusiDate" for the others.
QString quickViewColumn(int view);
// The range of quick view 1..5 on `today`.
DayRange quickViewRange(int view, const QDate& today);
// What the journal's date edits show for quick view 1..5 on `today` (the range itself is
// quickViewRange): from today (1, 2), today − 2 days (3), the Monday of the week (4) or the
// first of the month (5), to today; every view but 2 also resets the account and kind filters.
struct QuickViewDates {
    QDate start;
    QDate end;
    bool resetsFilters = true;
};
QuickViewDates quickViewDates(int view, const QDate& today);
// The date-range filter: both days inclusive; the later moment of `end`'s day is excluded.
DayRange filterRange(const QDate& start, const QDate& end);
// The bound texts of a range ("YYYY-MM-DD"), from then to; an open end gives a null text.
QString dayText(const QDate& day);

// The shared date menu "日期" of the query pages.
enum class DateMenuItem { Today, Yesterday, LastThreeDays, ThisWeek, LastWeek, ThisMonth, LastMonth,
                          ThisYear, LastYear, All };
struct MenuPeriod {
    QDateTime start;
    QDateTime end;
};
// "今天", "昨天", "最近3天", "本周", "上周", "本月", "上月", "今年", "去年", "全部".
const QStringList& dateMenuCaptions();
// The period of an item at `now`; weeks start on Monday; "end of" a day is its last millisecond.
MenuPeriod dateMenuPeriod(DateMenuItem item, const QDateTime& now);

} // namespace tavenor::reports
