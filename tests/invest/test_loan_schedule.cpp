// The repayment table of a loan: the worked example in both methods, and the invariants
// (principals add up to the loan, the last balance is 0) over a table of loans.
#include "invest/LoanSchedule.h"

#include <gtest/gtest.h>

using namespace tavenor;
using namespace tavenor::invest;

namespace {
// Dereferences the parse result without checking it, so it may only be given text that parses.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
} // namespace

TEST(LoanSchedule, EqualPaymentsOf120000At4Point9PercentOver12Months) {
    // 2025-01-31 plus one month is clamped to 2025-02-28. The twelfth date is back on the 31st, so
    // each date is counted from the start rather than from the previous due date.
    const RepaySchedule s =
        loanSchedule(yuan("120000"), 0.049, 12, RepayMethod::EqualPayment, QDate(2025, 1, 31));
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.lines.size(), 12);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(s.lines[k].payment, yuan("10267.40")) << k;
    EXPECT_EQ(s.lines[0].interest, yuan("490.00"));
    // The last principal, 10225.65, takes up the rounding so the balance ends at 0. The total
    // interest is 11 × 10267.40 + 10267.40 − 120000 = 3208.80.
    EXPECT_EQ(s.lines[11].principal, yuan("10225.65"));
    EXPECT_EQ(s.lines[11].interest, yuan("41.75"));
    EXPECT_EQ(s.lines[11].balance, Money());
    EXPECT_EQ(s.interest, yuan("3208.80"));
    EXPECT_EQ(s.principal, yuan("120000"));
    EXPECT_EQ(s.lines[0].date, QDate(2025, 2, 28)); // start plus one month
    EXPECT_EQ(s.lines[11].date, QDate(2026, 1, 31));
}

TEST(LoanSchedule, EqualPrincipalOf120000At4Point9PercentOver12Months) {
    const RepaySchedule s =
        loanSchedule(yuan("120000"), 0.049, 12, RepayMethod::EqualPrincipal, QDate(2025, 1, 15));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.lines[0].payment, yuan("10490.00"));
    EXPECT_EQ(s.lines[0].principal, yuan("10000"));
    EXPECT_EQ(s.lines[11].payment, yuan("10040.83"));
    EXPECT_EQ(s.interest, yuan("3185.00"));
    EXPECT_EQ(s.lines[11].balance, Money());
}

struct LoanCase {
    const char* amount;
    double rate;
    int months;
};

class LoanInvariantTest : public ::testing::TestWithParam<LoanCase> {};

TEST_P(LoanInvariantTest, PrincipalsAddUpToTheLoanAndTheLastBalanceIsZero) {
    const LoanCase& c = GetParam();
    // Both methods run on each loan, started on 1 January.
    for (RepayMethod m : {RepayMethod::EqualPayment, RepayMethod::EqualPrincipal}) {
        const RepaySchedule s = loanSchedule(yuan(c.amount), c.rate, c.months, m, QDate(2025, 1, 1));
        ASSERT_TRUE(s.ok());
        ASSERT_EQ(s.lines.size(), c.months);
        Money sum;
        for (const RepayLine& l : s.lines) {
            EXPECT_EQ(l.payment, l.principal + l.interest);
            EXPECT_GE(l.principal, Money());
            EXPECT_EQ(l.principal.units() % 100, 0); // whole fen
            sum += l.principal;
        }
        EXPECT_EQ(sum, yuan(c.amount));
        EXPECT_EQ(s.lines.last().balance, Money());
    }
}

INSTANTIATE_TEST_SUITE_P(Loans, LoanInvariantTest,
                         ::testing::Values(LoanCase{"120000", 0.049, 12}, LoanCase{"1000000", 0.0325, 360},
                                           LoanCase{"100", 0.0, 7}, LoanCase{"0.01", 0.05, 3},
                                           LoanCase{"999999.99", 0.2399, 600}, LoanCase{"5000", 0.0435, 1}));

TEST(LoanSchedule, RefusesATermOutsideOneTo600MonthsAndNoAmount) {
    EXPECT_EQ(loanSchedule(yuan("1000"), 0.05, 0, RepayMethod::EqualPayment, QDate(2025, 1, 1)).message,
              kMsgLoanMonths);
    EXPECT_EQ(loanSchedule(yuan("1000"), 0.05, 601, RepayMethod::EqualPayment, QDate(2025, 1, 1)).message,
              kMsgLoanMonths);
    // A zero amount is refused with its own message, checked with the months valid.
    EXPECT_EQ(loanSchedule(Money(), 0.05, 12, RepayMethod::EqualPrincipal, QDate(2025, 1, 1)).message,
              kMsgLoanAmount);
}
