#pragma once
// Exact money. A Currency value is a whole number of ten-thousandths of a unit; every sum the
// ledger keeps is added up in this type so that an incremental posting and a full
// recomputation give equal stored values, not merely close ones. In the data file a Currency
// column holds the canonical REAL of the four-decimal value (see toStored()).

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace tavenor {

class Money {
public:
    static constexpr std::int64_t kScale = 10000;
    // The range of an amount the books accept: 900,000,000,000 either way. Within it every
    // four-decimal value survives the round trip through the stored REAL (doubles are exact up
    // to 2^53 ten-thousandths), and sums of a few such amounts stay far inside 64 bits.
    static constexpr std::int64_t kMaxUnits = 9'000'000'000'000'000;
    static constexpr Money max() { return Money(kMaxUnits); }

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    // Rounds half away from zero to four decimals.
    static Money fromDouble(double value);
    // A stored value: null and non-numbers read as zero.
    static Money fromVariant(const QVariant& value);
    // Decimal text such as "123.45", "-0.5", "1,234.5"; more than four decimals are rounded.
    // Returns nothing for text that is not a number.
    static std::optional<Money> parse(QStringView text);

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return double(units_) / double(kScale); }
    // The value written into a Currency column.
    QVariant toStored() const { return QVariant(toDouble()); }
    // Fixed-point text with the given number of decimals (rounded half away from zero).
    QString toString(int decimals = 2) const;

    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool inRange() const { return units_ >= -kMaxUnits && units_ <= kMaxUnits; }
    // The sum when it stays in range; nothing otherwise. Postings add with these so an
    // amount that would overflow is refused instead of wrapping.
    std::optional<Money> checkedAdd(Money o) const;
    std::optional<Money> checkedSub(Money o) const;
    // A value computed in floating point (a rate conversion), rounded half away from zero;
    // nothing when it is not finite or falls outside the range.
    static std::optional<Money> fromDoubleChecked(long double value);
    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money operator+(Money o) const { return Money(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return Money(units_ - o.units_); }
    constexpr Money& operator+=(Money o) { units_ += o.units_; return *this; }
    constexpr Money& operator-=(Money o) { units_ -= o.units_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

// The canonical stored form of a Currency amount given as a double.
double roundCurrency(double value);

} // namespace tavenor
