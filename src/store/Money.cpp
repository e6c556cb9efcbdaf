/*
 * Converts between exact counts of ten-thousandths and doubles, stored variants and decimal text,
 * and adds or subtracts with range checks. Reading a double or a variant never fails: a non-number
 * becomes zero and a huge value clamps. parse(), fromDoubleChecked() and the checked sums instead
 * return nothing on bad or out-of-range input. toString() rounds the integer count itself, so no
 * floating point enters the text.
 */
#include "Money.h"

#include <cmath>

namespace tavenor {

Money Money::fromDouble(double value) {
    if (!std::isfinite(value))
        return Money();
    // llround of a value beyond 64 bits is undefined; such a stored value reads as the limit.
    const double scaled = value * double(kScale);
    // 9.2e18 lies just under INT64_MAX (about 9.223e18), so the llround below always gets a value
    // that fits in 64 bits.
    if (scaled >= 9.2e18)
        return Money(INT64_MAX);
    if (scaled <= -9.2e18)
        return Money(-INT64_MAX);
    // llround rounds halves away from zero; for example -1.23456 scales to -12345.6 and becomes
    // -12346 units.
    return Money(std::llround(scaled));
}

std::optional<Money> Money::fromDoubleChecked(long double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // The range test is made on the rounded count and against kMaxUnits, not against the 64-bit
    // limit.
    const long double scaled = std::round(value * (long double)(kScale));
    if (scaled > (long double)(kMaxUnits) || scaled < -(long double)(kMaxUnits))
        return std::nullopt;
    return Money(std::int64_t(scaled));
}

std::optional<Money> Money::checkedAdd(Money o) const {
    std::int64_t sum = 0;
    // The builtin catches a 64-bit wrap; inRange() then also refuses a sum that fits in 64 bits
    // but passes kMaxUnits.
    if (__builtin_add_overflow(units_, o.units_, &sum))
        return std::nullopt;
    const Money m(sum);
    return m.inRange() ? std::optional<Money>(m) : std::nullopt;
}

std::optional<Money> Money::checkedSub(Money o) const {
    std::int64_t diff = 0;
    if (__builtin_sub_overflow(units_, o.units_, &diff))
        return std::nullopt;
    const Money m(diff);
    return m.inRange() ? std::optional<Money>(m) : std::nullopt;
}

Money Money::fromVariant(const QVariant& value) {
    if (value.isNull())
        return Money();
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? fromDouble(d) : Money();
}

std::optional<Money> Money::parse(QStringView text) {
    QString s = text.trimmed().toString();
    // Commas are dropped wherever they stand, so "1,234.5" and "12,34.5" both read as 1234.5.
    s.remove(QLatin1Char(','));
    if (s.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < s.size() && s[i].isDigit(); ++i, ++wholeDigits) {
        // Stops before whole * 10 could overflow; the final check below settles the exact limit.
        if (whole > (INT64_MAX / kScale) / 10)
            return std::nullopt; // beyond what a Currency column holds
        whole = whole * 10 + s[i].digitValue();
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < s.size() && s[i].isDigit(); ++i, ++fractionDigits) {
            // Only four decimals are kept, the fifth decides rounding and later ones are ignored:
            // "0.12345" keeps 1234 and rounds up to 1235 units.
            if (fractionDigits < 4)
                fraction = fraction * 10 + s[i].digitValue();
            else if (fractionDigits == 4)
                roundUp = s[i].digitValue() >= 5;
        }
    }
    // Rejects trailing text and a bare sign or point; "5." and ".5" are both accepted.
    if (i != s.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Pads the kept decimals to four places: "1.5" has fraction 5, which becomes 5000.
    for (int d = std::min(fractionDigits, 4); d < 4; ++d)
        fraction *= 10;
    const std::int64_t below = fraction + (roundUp ? 1 : 0);
    if (whole > (INT64_MAX - below) / kScale)
        return std::nullopt; // "922337203685477.99" would overflow
    std::int64_t units = whole * kScale + below;
    return Money(negative ? -units : units);
}

QString Money::toString(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t div = 1;
    for (int d = decimals; d < 4; ++d)
        div *= 10;
    const bool negative = units_ < 0;
    // Takes the magnitude as -(units + 1) + 1 in unsigned form, so even INT64_MIN has one without
    // overflow.
    std::uint64_t magnitude = negative ? std::uint64_t(-(units_ + 1)) + 1 : std::uint64_t(units_);
    // Rounding the magnitude sends halves away from zero: -12345 units at two decimals gives
    // (12345 + 50) / 100 = 123, printed "-1.23".
    magnitude = (magnitude + std::uint64_t(div / 2)) / std::uint64_t(div);
    std::uint64_t scale = 1;
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    QString out = QString::number(magnitude / scale);
    if (decimals > 0)
        out += QLatin1Char('.') +
               QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));
    // A negative amount that rounds to zero, such as -49 units at two decimals, prints "0.00"
    // without a sign.
    if (negative && magnitude != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// Passes through the four-decimal count, so 1.23456 comes back as 1.2346.
double roundCurrency(double value) { return Money::fromDouble(value).toDouble(); }

} // namespace tavenor
