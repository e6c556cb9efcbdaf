// Exact money: parsing, rounding and text.
#include "store/Money.h"

#include <gtest/gtest.h>

using tavenor::Money;

namespace {

// One parse case: the text and the units expected from it, or nullopt when parse must refuse it.
// From "682" giving 6820000, a unit is one ten-thousandth.
struct ParseCase {
    const char* text;
    std::optional<std::int64_t> units;
};

// Prints the quoted text, so a failing case names its input.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << "'" << c.text << "'"; }

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

// Four decimals are kept, and a fifth is rounded: -1.23456 gives -12346 and 1.23454 gives 12345.
// Commas group thousands, blanks are trimmed, and a bare sign or point is refused. 922337203685477
// is accepted as 9223372036854770000 units. Adding .99 to it goes past what std::int64_t holds, so
// it is refused.
const ParseCase kParseCases[] = {
    {"682", 6820000},
    {"0.5", 5000},
    {"-1.23456", -12346}, // a fifth decimal rounds half away from zero
    {"1.23454", 12345},
    {"-0.00005", -1},
    {"0.00004", 0},
    {"1,234.5", 12345000},
    {" 12.30 ", 123000},
    {"+7", 70000},
    {".5", 5000},
    {"5.", 50000},
    {"0", 0},
    {"-0", 0},
    {"922337203685477", 9223372036854770000},
    {"abc", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"1e5", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"1.2.3", std::nullopt},
    {"12a", std::nullopt},
    {"--1", std::nullopt},
    {"99999999999999999999", std::nullopt}, // beyond what a Currency column holds
    {"922337203685477.99", std::nullopt},
    {"-922337203685477.99", std::nullopt},
};

} // namespace

TEST_P(MoneyParse, Table) {
    const ParseCase& c = GetParam();
    const std::optional<Money> m = Money::parse(QString::fromLatin1(c.text));
    ASSERT_EQ(m.has_value(), c.units.has_value());
    if (m)
        EXPECT_EQ(m->units(), *c.units);
}

INSTANTIATE_TEST_SUITE_P(Texts, MoneyParse, ::testing::ValuesIn(kParseCases));

// toString rounds the units to the given decimals. 12350 units is 1.2350 and gives "1.24" at two
// decimals. -49 units rounds to "0.00" with no minus sign. Nine decimals shows only four.
TEST(MoneyText, RoundsHalfAwayFromZero) {
    const struct {
        std::int64_t units;
        int decimals;
        const char* text;
    } cases[] = {
        {12345, 2, "1.23"},     {12350, 2, "1.24"},  {-12350, 2, "-1.24"}, {0, 2, "0.00"},
        {-49, 2, "0.00"},       {-50, 2, "-0.01"},   {6820000, 0, "682"},  {6825000, 0, "683"},
        {12345, 4, "1.2345"},   {50, 2, "0.01"},     {-12345678, 2, "-1234.57"},
        {10000, 9, "1.0000"}, // at most four decimals
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromUnits(c.units).toString(c.decimals).toStdString(), c.text)
            << c.units << " with " << c.decimals << " decimals";
}

// As a double, 0.1 + 0.2 is not exactly 0.3. fromDouble and roundCurrency must still give 0.3, and
// ten sums of 0.1 must make exactly 1.
TEST(MoneyArithmetic, IsExactWhereDoublesAreNot) {
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), *Money::parse(u"0.3"));
    EXPECT_EQ(tavenor::roundCurrency(0.1 + 0.2), 0.3);
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += *Money::parse(u"0.1");
    EXPECT_EQ(sum, *Money::parse(u"1"));
    EXPECT_EQ(*Money::parse(u"100") - *Money::parse(u"0.01"), *Money::parse(u"99.99"));
    EXPECT_EQ((-*Money::parse(u"5")).units(), -50000);
    // -0.00005 sits exactly halfway and rounds away from zero, to -1 unit.
    EXPECT_EQ(Money::fromDouble(-0.00005).units(), -1);
    EXPECT_EQ(Money::fromDouble(6.82).toStored().toDouble(), 6.82);
}

// fromVariant reads a null or non-numeric value as zero. The double 6.82 gives 68200 units, the
// text "-12.5" gives -125000, and the integer 3 gives 30000.
TEST(MoneyStored, NullAndTextReadAsZero) {
    EXPECT_TRUE(Money::fromVariant(QVariant()).isZero());
    EXPECT_TRUE(Money::fromVariant(QVariant(QStringLiteral("abc"))).isZero());
    EXPECT_EQ(Money::fromVariant(QVariant(6.82)).units(), 68200);
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("-12.5"))).units(), -125000);
    EXPECT_EQ(Money::fromVariant(QVariant(qlonglong(3))).units(), 30000);
}
