/*
 * Turns the journal's numbered quick views, its date-range filter and the query pages' date menu
 * into concrete bounds. quickViewRange returns half-open day ranges on the column named by
 * quickViewColumn, and quickViewDates returns what the date edits show. dayText turns range bounds
 * into the texts bound to SQL. dateMenuPeriod works on moments instead, giving each menu item a
 * start and an end QDateTime. Apart from the fixed caption list, no function keeps state.
 */
#include "QuickDates.h"

#include <algorithm>

namespace tavenor::reports {

QString quickViewColumn(int view) {
    return view == 1 ? QStringLiteral("OccurDate") : QStringLiteral("BusiDate");
}

DayRange quickViewRange(int view, const QDate& today) {
    switch (view) {
    case 1:
    case 2:
        return {today, today.addDays(1)};
    case 3:
        // The invalid end leaves the range open, so dates after today match too; dayText gives a
        // null text for it.
        return {today.addDays(-2), QDate()};
    case 4: {
        // Qt numbers Monday 1 … Sunday 7; the week of the year starts on Sunday.
        const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
        const QDate yearStart(today.year(), 1, 1);
        const QDate nextYear(today.year() + 1, 1, 1);
        // Clamping keeps a week that spans New Year inside today's year: if the week's Sunday
        // falls in the previous December, the range starts on 1 January.
        return {std::max(sunday, yearStart), std::min(sunday.addDays(7), nextYear)};
    }
    case 5: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1)};
    }
    default:
        return {today, today.addDays(1)};
    }
}

QuickViewDates quickViewDates(int view, const QDate& today) {
    QuickViewDates d;
    d.end = today;
    switch (view) {
    case 3: d.start = today.addDays(-2); break;
    // Monday (1) gives an offset of 0 and Sunday (7) gives −6, so the shown start is the Monday of
    // the week.
    case 4: d.start = today.addDays(1 - today.dayOfWeek()); break;
    case 5: d.start = QDate(today.year(), today.month(), 1); break;
    default: d.start = today; break;
    }
    d.resetsFilters = view != 2;
    return d;
}

// Adding a day makes the last day inclusive whatever time its stored rows carry; an invalid end
// stays invalid, so the range stays open.
DayRange filterRange(const QDate& start, const QDate& end) { return {start, end.addDays(1)}; }

QString dayText(const QDate& day) {
    // An open bound yields a null text instead of a formatted date.
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

const QStringList& dateMenuCaptions() {
    // Ten captions in the same order as the DateMenuItem enumerators, so an item's index is its
    // enum value.
    static const QStringList captions{
        QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("最近3天"),
        QStringLiteral("本周"), QStringLiteral("上周"), QStringLiteral("本月"),
        QStringLiteral("上月"), QStringLiteral("今年"), QStringLiteral("去年"),
        QStringLiteral("全部")};
    return captions;
}

namespace {
QDateTime startOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }
// 23:59:59.999 is the last millisecond, so a period ending here covers the whole day.
QDateTime endOf(const QDate& day) { return QDateTime(day, QTime(23, 59, 59, 999)); }
} // namespace

MenuPeriod dateMenuPeriod(DateMenuItem item, const QDateTime& now) {
    const QDate today = now.date();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate monthStart(today.year(), today.month(), 1);
    switch (item) {
    case DateMenuItem::Today:
        return {now, now};
    case DateMenuItem::Yesterday:
        // Yesterday keeps now's time of day on both ends.
        return {now.addDays(-1), now.addDays(-1)};
    case DateMenuItem::LastThreeDays:
        return {now.addDays(-2), now};
    case DateMenuItem::ThisWeek:
        return {startOf(monday), now};
    case DateMenuItem::LastWeek:
        return {startOf(monday.addDays(-7)), endOf(monday.addDays(-1))};
    case DateMenuItem::ThisMonth:
        return {startOf(monthStart), now};
    case DateMenuItem::LastMonth:
        // The day before monthStart is the last day of the previous month, whatever its length.
        return {startOf(monthStart.addMonths(-1)), endOf(monthStart.addDays(-1))};
    case DateMenuItem::ThisYear:
        return {startOf(QDate(today.year(), 1, 1)), now};
    case DateMenuItem::LastYear:
        return {startOf(QDate(today.year() - 1, 1, 1)), endOf(QDate(today.year() - 1, 12, 31))};
    case DateMenuItem::All:
        // All reaches back to 1 January of the year ten years before today's.
        return {startOf(QDate(today.year() - 10, 1, 1)), now};
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return {now, now};
}

} // namespace tavenor::reports
