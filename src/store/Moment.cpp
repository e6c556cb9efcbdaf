/*
 * Moment holds a wall time without a time zone, as whole seconds from the start of Julian day 0:
 * Julian day × 86400 + seconds of the day. Milliseconds are dropped. parse accepts "yyyy-MM-dd",
 * optionally followed by ' ' or 'T' and then "HH:mm" or "HH:mm:ss"; toString writes "yyyy-MM-dd
 * HH:mm:ss", which is the stored form. Every accessor and each arithmetic method here gives a
 * default Moment, empty text or an invalid date when isNull().
 */
#include "Moment.h"

namespace tavenor::store {

namespace {

constexpr std::int64_t kDay = 86400;

// Reads n digits at pos; -1 when any is not an ASCII digit.
int digits(QStringView t, qsizetype pos, int n) {
    if (pos + n > t.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = t[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// Zero-pads on the left: 7 at width 2 gives "07", and year 987 at width 4 gives "0987".
void append(QString& out, int value, int width) {
    QString s = QString::number(value);
    if (s.size() < width)
        out += QString(width - s.size(), QLatin1Char('0'));
    out += s;
}

} // namespace

// Integer division drops milliseconds, so 00:00:01.999 counts as 1 second into the day.
Moment Moment::of(QDate day, QTime time) {
    if (!day.isValid() || !time.isValid())
        return {};
    return Moment(day.toJulianDay() * kDay + time.msecsSinceStartOfDay() / 1000);
}

std::optional<Moment> Moment::parse(QStringView text) {
    const QStringView t = text.trimmed();
    // The year is at positions 0 to 3, with '-' at 4 and 7.
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return std::nullopt;
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d))
        return std::nullopt;
    int h = 0, mi = 0, s = 0;
    if (t.size() > 10) {
        const QChar sep = t[10];
        if (sep != QLatin1Char(' ') && sep != QLatin1Char('T'))
            return std::nullopt;
        // The text must be exactly 16 characters ("yyyy-MM-dd HH:mm", seconds taken as 0) or 19;
        // fractions and zone suffixes are rejected.
        if (t.size() != 16 && t.size() != 19)
            return std::nullopt;
        if (t[13] != QLatin1Char(':'))
            return std::nullopt;
        h = digits(t, 11, 2);
        mi = digits(t, 14, 2);
        if (t.size() == 19) {
            if (t[16] != QLatin1Char(':'))
                return std::nullopt;
            s = digits(t, 17, 2);
        }
        if (h < 0 || mi < 0 || s < 0 || !QTime::isValid(h, mi, s))
            return std::nullopt;
    }
    return of(QDate(y, mo, d), QTime(h, mi, s));
}

Moment Moment::fromStored(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return of(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime m = value.toDateTime();
        return of(m.date(), m.time());
    }
    default:
        // Any other type is parsed as text, and text that does not parse gives a default Moment.
        return parse(value.toString()).value_or(Moment());
    }
}

Moment Moment::now() {
    const QDateTime n = QDateTime::currentDateTime();
    const QTime t = n.time();
    // Milliseconds are cut off here too, so the current moment compares equal with one stored to
    // the second.
    return of(n.date(), QTime(t.hour(), t.minute(), t.second()));
}

Moment Moment::fromEditable(const QDateTime& shown) {
    const QTime t = shown.time();
    return of(shown.date(), QTime(t.hour(), t.minute(), t.second()));
}

QDate Moment::date() const {
    if (isNull())
        return {};
    // C++ division truncates toward zero, so before Julian day 0 the day steps down by one. With
    // secs_ = -1, the day is -1 and the time is 23:59:59.
    std::int64_t day = secs_ / kDay;
    if (secs_ % kDay < 0)
        --day;
    return QDate::fromJulianDay(day);
}

QTime Moment::time() const {
    if (isNull())
        return {};
    std::int64_t r = secs_ % kDay;
    if (r < 0)
        r += kDay;
    return QTime::fromMSecsSinceStartOfDay(int(r * 1000));
}

QString Moment::dateText() const {
    if (isNull())
        return {};
    const QDate d = date();
    QString out;
    out.reserve(10);
    append(out, d.year(), 4);
    out += QLatin1Char('-');
    append(out, d.month(), 2);
    out += QLatin1Char('-');
    append(out, d.day(), 2);
    return out;
}

QString Moment::toString() const {
    if (isNull())
        return {};
    const QTime t = time();
    QString out = dateText();
    out.reserve(19);
    out += QLatin1Char(' ');
    append(out, t.hour(), 2);
    out += QLatin1Char(':');
    append(out, t.minute(), 2);
    out += QLatin1Char(':');
    append(out, t.second(), 2);
    return out;
}

// Null is stored as a null QString variant, so the column receives NULL.
QVariant Moment::toStored() const {
    return isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(toString());
}

QDateTime Moment::toEditable() const {
    if (isNull())
        return {};
    // UTC has no daylight-saving gaps, so every stored wall time can be shown as it is.
    return QDateTime(date(), time(), Qt::UTC);
}

Moment Moment::addSecs(std::int64_t seconds) const {
    return isNull() ? Moment() : Moment(secs_ + seconds);
}

Moment Moment::addDays(std::int64_t days) const {
    // A day is always 86400 seconds, since no time zone applies.
    return isNull() ? Moment() : Moment(secs_ + days * kDay);
}

Moment Moment::startOfDay() const {
    return isNull() ? Moment() : of(date());
}

std::int64_t Moment::secsTo(Moment other) const {
    // Gives 0 when either moment is null, the same as for two equal moments.
    if (isNull() || other.isNull())
        return 0;
    return other.secs_ - secs_;
}

} // namespace tavenor::store
