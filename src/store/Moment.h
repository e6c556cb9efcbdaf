#pragma once
// Stored times. Every date and moment in the data file is a wall-clock text
// "YYYY-MM-DD HH:MM:SS" without a zone: what the user saw on the clock when it happened. A
// Moment reads, writes, compares and adds to such texts without ever passing through the
// machine's time zone, so an hour that summer time skipped (Shanghai 1986–91, New York every
// March) or repeated stays a valid, distinct moment. QDateTime in local time is never used for
// a stored time; where a widget needs a QDateTime, toEditable()/fromEditable() hand it one in
// UTC, which has no gaps.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace tavenor::store {

class Moment {
public:
    // The null moment: a NULL column, an unparsable text. Sorts before every real moment.
    constexpr Moment() = default;

    static Moment of(QDate day, QTime time = QTime(0, 0));
    static Moment startOf(QDate day) { return of(day); }
    // Accepts "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm" and "yyyy-MM-dd"
    // (blanks around it ignored); nothing for anything else or an impossible date or time.
    static std::optional<Moment> parse(QStringView text);
    // A stored value: a text as parse() takes it, a QDate or a QDateTime (its own fields, no
    // zone conversion); null for NULL or anything unreadable.
    static Moment fromStored(const QVariant& value);
    // The wall clock now, to the second.
    static Moment now();
    // A widget's QDateTime: its date and time as shown, whatever its Qt::TimeSpec.
    static Moment fromEditable(const QDateTime& shown);

    constexpr bool isNull() const { return secs_ == kNull; }
    QDate date() const;
    QTime time() const;
    // "yyyy-MM-dd HH:mm:ss"; empty for null.
    QString toString() const;
    // The date part only: "yyyy-MM-dd"; empty for null.
    QString dateText() const;
    // What a column stores: the text, or NULL for the null moment.
    QVariant toStored() const;
    // For QDateTimeEdit and friends: the same fields in UTC (no gaps, no repeats).
    QDateTime toEditable() const;

    Moment addSecs(std::int64_t seconds) const;
    Moment addDays(std::int64_t days) const;
    Moment startOfDay() const;
    Moment nextDay() const { return startOfDay().addDays(1); }
    // Seconds from this moment to other (negative when other is earlier); 0 when either is null.
    std::int64_t secsTo(Moment other) const;

    constexpr auto operator<=>(const Moment&) const = default;

private:
    static constexpr std::int64_t kNull = std::numeric_limits<std::int64_t>::min();
    constexpr explicit Moment(std::int64_t secs) : secs_(secs) {}
    // Seconds since the start of Julian day 0: a plain count, so adding and comparing are exact.
    std::int64_t secs_ = kNull;
};

// Stored-text helpers for a day: "yyyy-MM-dd 00:00:00" of the day, and of the day after (the
// exclusive end of a range on an indexed date column).
inline QString dayStartText(QDate day) { return Moment::startOf(day).toString(); }
inline QString dayEndText(QDate day) { return Moment::startOf(day).nextDay().toString(); }

} // namespace tavenor::store
