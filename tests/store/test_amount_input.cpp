// Typed amounts: exact reading, the forms Chinese input methods type, and a message of its own
// for each way a text fails.
#include "store/AmountInput.h"

#include <gtest/gtest.h>

namespace tavenor::store {
namespace {

// One row of the table. It holds the typed text, the rules it is read under (the number of
// decimals allowed and whether a minus is allowed) and the expected problem. The expected units
// are compared only when the problem is None. A unit is a ten-thousandth, so "12.5" is 125000
// units and "0.005" is 50.
struct AmountCase {
    const char* text; // UTF-8
    int decimals;
    bool allowNegative;
    AmountProblem problem;
    std::int64_t units; // when accepted
};

// Names a failing row by the text that was typed.
std::ostream& operator<<(std::ostream& os, const AmountCase& c) { return os << "'" << c.text << "'"; }

class ParseAmount : public ::testing::TestWithParam<AmountCase> {};

using P = AmountProblem;
// The rows "900000000000" and "-900000000000" must give exactly kMax and -kMax, so kMax is
// 900000000000 × 10000 units.
constexpr std::int64_t kMax = Money::kMaxUnits;

// Several forms are accepted: grouping commas in threes, full-width digits, points, commas and
// minus, ideographic spaces and a sign. Exponents, uneven grouping, a decimal comma and digits of
// other scripts are refused. A run of digits too long for the range is OutOfRange, not NotNumber.
// "-0" passes even where negatives are refused, because it is zero.
const AmountCase kCases[] = {
    {"12.5", 2, true, P::None, 125000},
    {"0.005", 3, true, P::None, 50},
    {"1,234.5", 2, true, P::None, 12345000},
    {"12,345,678", 0, true, P::None, 123456780000},
    {"  8.80  ", 2, true, P::None, 88000},
    {"１２３．５", 2, true, P::None, 1235000},          // full-width digits and point
    {"１，２３４", 2, true, P::None, 12340000},          // full-width comma
    {"\xe3\x80\x80" "66\xe3\x80\x80", 2, true, P::None, 660000}, // ideographic spaces around
    {"－５", 2, true, P::None, -50000},                  // full-width minus
    {"+7", 2, true, P::None, 70000},
    {".5", 2, true, P::None, 5000},
    {"5.", 2, true, P::None, 50000},
    {"5.000", 2, true, P::None, 50000}, // zeros beyond the field's decimals change nothing
    {"900000000000", 2, true, P::None, kMax},
    {"-900000000000", 2, true, P::None, -kMax},
    {"0.1", 3, true, P::None, 1000}, // never 0.1000000000000000055…
    {"", 2, true, P::Empty, 0},
    {"   ", 2, true, P::Empty, 0},
    {"abc", 2, true, P::NotNumber, 0},
    {"12a", 2, true, P::NotNumber, 0},
    {"1e5", 2, true, P::NotNumber, 0},
    {"1.2.3", 2, true, P::NotNumber, 0},
    {"-", 2, true, P::NotNumber, 0},
    {".", 2, true, P::NotNumber, 0},
    {"--1", 2, true, P::NotNumber, 0},
    {"12,5", 2, true, P::NotNumber, 0},    // a decimal comma elsewhere: ambiguous
    {"1,23,456", 2, true, P::NotNumber, 0}, // not grouped in threes
    {",123", 2, true, P::NotNumber, 0},
    {"1.234,5", 2, true, P::NotNumber, 0},
    {"1 234", 2, true, P::NotNumber, 0},
    {"٣", 2, true, P::NotNumber, 0}, // a digit of another script
    {"1.2345", 3, true, P::TooManyDecimals, 0},
    {"0.001", 2, true, P::TooManyDecimals, 0},
    {"-3", 2, false, P::Negative, 0},
    {"-0", 2, false, P::None, 0},
    {"900000000000.01", 2, true, P::OutOfRange, 0},
    {"99999999999999999999", 2, true, P::OutOfRange, 0}, // not "not a number"
    {"-１０００００００００００００", 2, true, P::OutOfRange, 0},
};

TEST_P(ParseAmount, Table) {
    const AmountCase& c = GetParam();
    const AmountRules rules{c.decimals, c.allowNegative};
    // The text arrives as UTF-8 from the table, so the full-width and ideographic characters reach
    // parseAmount as single QChars.
    const ParsedAmount got = parseAmount(QString::fromUtf8(c.text), rules);
    EXPECT_EQ(got.problem, c.problem);
    if (c.problem == P::None)
        EXPECT_EQ(got.value.units(), c.units);
    // Every problem other than None must have a message, and an accepted text must have none. The
    // UI relies on this to tell refusal from success by the message alone.
    EXPECT_EQ(amountProblemText(got.problem, rules).isEmpty(), c.problem == P::None);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseAmount, ::testing::ValuesIn(kCases));

// The decimals in the message come from the rules passed in, so three decimals gives "3位".
// OutOfRange must read differently from NotNumber, even though both can come from a long digit
// string.
TEST(ParseAmountMessages, EachProblemSaysWhatIsWrong) {
    const AmountRules three{3, false};
    EXPECT_EQ(amountProblemText(P::NotNumber, three), QStringLiteral("金额必须是数字！"));
    EXPECT_EQ(amountProblemText(P::TooManyDecimals, three), QStringLiteral("金额最多只能有3位小数！"));
    EXPECT_EQ(amountProblemText(P::OutOfRange, three),
              QStringLiteral("金额超出范围！金额不能超过9000亿（900000000000）。"));
    EXPECT_NE(amountProblemText(P::OutOfRange, three), amountProblemText(P::NotNumber, three));
}

// The checked operations return something that converts to false when the result would leave
// ±kMax. 5 − 7 stays in range and gives −2 units.
TEST(MoneyRange, CheckedSumsRefuseWhatLeavesTheRange) {
    EXPECT_EQ(Money::max().checkedAdd(Money())->units(), kMax);
    EXPECT_FALSE(Money::max().checkedAdd(Money::fromUnits(1)));
    EXPECT_FALSE((-Money::max()).checkedSub(Money::fromUnits(1)));
    // INT64_MAX + INT64_MAX would overflow 64 bits. The checked sum must refuse it and not wrap
    // around.
    EXPECT_FALSE(Money::fromUnits(INT64_MAX).checkedAdd(Money::fromUnits(INT64_MAX)));
    EXPECT_EQ(Money::fromUnits(5).checkedSub(Money::fromUnits(7))->units(), -2);
    EXPECT_FALSE(Money::fromDoubleChecked(1e300L));
    EXPECT_FALSE(Money::fromDoubleChecked(std::numeric_limits<long double>::quiet_NaN()));
    EXPECT_EQ(Money::fromDoubleChecked(12.5L)->units(), 125000);
    // A stored value beyond 64 bits reads as the limit instead of an undefined conversion.
    EXPECT_EQ(Money::fromDouble(1e300).units(), INT64_MAX);
    EXPECT_EQ(Money::fromDouble(-1e300).units(), -INT64_MAX);
}

// ---- One rule per kind of field: field × typed text ----------------------------------------

struct FieldCase {
    const char* field;
    // The rules are got by calling a function, so one table can hold fields whose rules take
    // arguments, such as balance below.
    AmountRules (*rules)();
    const char* text;
    const char* message; // empty: accepted
    std::int64_t units;
};

std::ostream& operator<<(std::ostream& os, const FieldCase& c) { return os << c.field << " '" << c.text << "'"; }

// The balance rules carry the field's label. Their messages then start with "调整后余额" where the
// other fields say "金额".
AmountRules balance() { return balanceRules(QStringLiteral("调整后余额")); }
AmountRules quantity() { return quantityRules(); }

class FieldRules : public ::testing::TestWithParam<FieldCase> {};

// The fields differ in what they refuse. Entry and speci amounts refuse a minus and allow three
// decimals. Balance allows a minus and has labelled messages. Rate refuses zero and anything above
// 100000. Price takes 3.1415. Quantity refuses a fraction.
const FieldCase kFieldCases[] = {
    {"entry", entryAmountRules, "12.345", "", 123450},
    {"entry", entryAmountRules, "-5", "金额不能是负数！", 0},
    {"entry", entryAmountRules, "1.2345", "金额最多只能有3位小数！", 0},
    {"entry", entryAmountRules, "1,2,3.45678", "金额必须是数字！", 0},
    {"entry", entryAmountRules, "999999999999999", "金额超出范围！金额不能超过9000亿（900000000000）。", 0},
    {"entry", entryAmountRules, "0", "", 0}, // a blank line: the posting's concern
    {"speci", speciAmountRules, "-500", "金额不能是负数！", 0},
    {"speci", speciAmountRules, "200", "", 2000000},
    {"speci", speciAmountRules, "10.0001", "金额最多只能有3位小数！", 0},
    {"balance", balance, "-12.5", "", -125000},
    {"balance", balance, "0", "", 0},
    {"balance", balance, "100.0051", "调整后余额最多只能有3位小数！", 0},
    {"balance", balance, "abc", "调整后余额必须是数字！", 0},
    {"balance", balance, "1e15", "调整后余额必须是数字！", 0},
    {"balance", balance, "999999999999999", "调整后余额超出范围，不能超过900000000000！", 0},
    {"rate", ratePer100Rules, "682", "", 6820000},
    {"rate", ratePer100Rules, "0", "汇率必须大于0！", 0},
    {"rate", ratePer100Rules, "-5", "汇率不能是负数！", 0},
    {"rate", ratePer100Rules, "100000", "", 1000000000},
    {"rate", ratePer100Rules, "100000.0001", "汇率超出范围，不能超过100000！", 0},
    {"rate", ratePer100Rules, "10000000000000000000", "汇率超出范围，不能超过100000！", 0},
    {"price", priceRules, "3.1415", "", 31415},
    {"price", priceRules, "-1", "价格不能是负数！", 0},
    {"quantity", quantity, "12", "", 120000},
    {"quantity", quantity, "1.5", "数量必须是整数！", 0},
};

TEST_P(FieldRules, TypedTextIsReadOrRefusedWithTheFieldsMessage) {
    const FieldCase& c = GetParam();
    const AmountRules rules = c.rules();
    const ParsedAmount got = parseAmount(QString::fromUtf8(c.text), rules);
    // The message text itself is compared, so a wording change in any field's rule shows up here.
    EXPECT_EQ(amountProblemText(got.problem, rules), QString::fromUtf8(c.message));
    // A value handed over without text (a caller's draft) meets the same rule.
    if (got.ok()) {
        EXPECT_EQ(got.value.units(), c.units);
        // checkAmount applies the field's rule to a Money that never went through text. An
        // accepted value must pass it as well.
        EXPECT_EQ(checkAmount(got.value, rules), P::None);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldRules, ::testing::ValuesIn(kFieldCases));

TEST(FieldRules, ADraftValueMeetsTheRuleItsFieldWouldHave) {
    EXPECT_EQ(checkAmount(Money::fromUnits(-50000), entryAmountRules()), P::Negative);
    // 12345 units is 1.2345, which is four decimals. The entry rule allows three, so the draft is
    // refused the same way typed text would be.
    EXPECT_EQ(checkAmount(Money::fromUnits(12345), entryAmountRules()), P::TooManyDecimals); // 1.2345
    EXPECT_EQ(checkAmount(Money::fromUnits(Money::kMaxUnits + 1), balanceRules()), P::OutOfRange);
    // A zero Money is refused by the rate rule with its own problem, Zero, not with Negative.
    EXPECT_EQ(checkAmount(Money(), ratePer100Rules()), P::Zero);
}

TEST(ShownAmount, AFieldShowsTheStoredValueExactlyAndLeftAloneGivesItBack) {
    // editableAmount always shows two decimals and adds more only as the value needs them. 1000050
    // units shows as "100.005", 2000000 as "200.00" and 1000051 as "100.0051".
    EXPECT_EQ(editableAmount(Money::fromUnits(1000050)), QStringLiteral("100.005"));
    EXPECT_EQ(editableAmount(Money::fromUnits(2000000)), QStringLiteral("200.00"));
    EXPECT_EQ(editableAmount(Money::fromUnits(-30000)), QStringLiteral("-3.00"));
    EXPECT_EQ(editableAmount(Money::fromUnits(1000051)), QStringLiteral("100.0051"));
    // A stored balance of four decimals, shown and left alone, is the stored value, although
    // three decimals is all the field takes when typed.
    const ShownAmount shown = ShownAmount::of(Money::fromUnits(1000051));
    // ShownAmount keeps the text it showed. Reading that same text back returns the stored value
    // even when it has more decimals than typing allows. A changed text is read under the field's
    // rules, so "100.0052" is refused and "100.01" gives 1000100.
    const ParsedAmount untouched = shown.read(shown.text, balanceRules());
    ASSERT_TRUE(untouched.ok());
    EXPECT_EQ(untouched.value.units(), 1000051);
    EXPECT_EQ(shown.read(u"100.0052", balanceRules()).problem, P::TooManyDecimals);
    EXPECT_EQ(shown.read(u"100.01", balanceRules()).value.units(), 1000100);
}

} // namespace
} // namespace tavenor::store
