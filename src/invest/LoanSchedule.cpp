/*
 * Builds a loan repayment table month by month. The yearly rate is first rounded to
 * hundred-millionths, and every interest amount and the equal-payment amount are rounded to whole
 * cents, half away from zero. Each month's principal is capped by the remaining balance, and the
 * last month takes whatever is left, so the principals add up to the loan and the final balance is
 * zero. The totals are accumulated from the lines as they are made.
 */
#include "LoanSchedule.h"

#include <cmath>

namespace tavenor::invest {

namespace {

constexpr std::int64_t kRateScale = 100'000'000; // hundred-millionths of the yearly fraction
// Money units in one cent; every result below is a whole number of these.
constexpr std::int64_t kCent = Money::kScale / 100;

// n / d rounded half away from zero (d > 0).
std::int64_t divRound(__int128 n, __int128 d) {
    // Example: 7 / 2 gives 4 and −7 / 2 gives −4. The 128-bit arguments keep balance units × rate
    // from overflowing.
    return std::int64_t((n >= 0 ? n + d / 2 : n - d / 2) / d);
}

// round2(balance × r / 12) in ten-thousandths, r in hundred-millionths.
Money monthInterest(Money balance, std::int64_t rate) {
    // Example: a balance of 10,000.00 at 5% gives 10,000 × 0.05 / 12 = 41.666…, which rounds to
    // 41.67.
    const std::int64_t cents = divRound(__int128(balance.units()) * rate, __int128(kRateScale) * 12 * kCent);
    return Money::fromUnits(cents * kCent);
}

Money round2(long double value) {
    // llround rounds the cent count half away from zero, the same rule as divRound.
    return Money::fromUnits(std::llround(value * 100.0L) * kCent);
}

} // namespace

std::optional<RepayMethod> repayMethodOf(const QString& text) {
    if (text.trimmed() == kEqualPayment)
        return RepayMethod::EqualPayment;
    if (text.trimmed() == kEqualPrincipal)
        return RepayMethod::EqualPrincipal;
    return std::nullopt;
}

QString repayMethodText(RepayMethod method) {
    return method == RepayMethod::EqualPayment ? kEqualPayment : kEqualPrincipal;
}

RepaySchedule loanSchedule(Money principal, double rateFraction, int months, RepayMethod method,
                           const QDate& start) {
    RepaySchedule s;
    // A refused schedule has no lines and zero totals, only the message.
    if (months < 1 || months > kMaxLoanMonths) {
        s.message = kMsgLoanMonths;
        return s;
    }
    if (principal <= Money()) {
        s.message = kMsgLoanAmount;
        return s;
    }
    // The rate is rounded once, and the same rounded value feeds both the payment formula and
    // every month's interest.
    const std::int64_t rate = std::llround(rateFraction * double(kRateScale));
    const long double i = (long double)rate / kRateScale / 12.0L;
    Money payment; // 等额本息
    if (method == RepayMethod::EqualPayment) {
        if (rate == 0) {
            // With no interest the payment is the principal split evenly, rounded to the cent.
            // Example: 1,200 over 12 months gives 100.00.
            payment = Money::fromUnits(divRound(principal.units(), __int128(months) * kCent) * kCent);
        } else {
            const long double grow = std::pow(1.0L + i, (long double)months);
            payment = round2(principal.toDouble() * i * grow / (grow - 1.0L));
        }
    }
    // Used only by equal principal. Rounding may leave a few cents more or less, which the last
    // month absorbs.
    const Money equalPart = Money::fromUnits(divRound(principal.units(), __int128(months) * kCent) * kCent);
    Money balance = principal;
    for (int k = 1; k <= months; ++k) {
        RepayLine line;
        line.period = k;
        line.date = start.addMonths(k);
        line.interest = monthInterest(balance, rate);
        // The last month repays the remaining balance whatever the rounding left. The min on the
        // other months keeps the balance from going below zero.
        if (k == months)
            line.principal = balance;
        else if (method == RepayMethod::EqualPayment)
            line.principal = std::min(payment - line.interest, balance);
        else
            line.principal = std::min(equalPart, balance);
        line.payment = line.principal + line.interest;
        balance -= line.principal;
        line.balance = balance;
        s.payment += line.payment;
        s.principal += line.principal;
        s.interest += line.interest;
        s.lines << line;
    }
    return s;
}

} // namespace tavenor::invest
