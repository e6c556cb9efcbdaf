// Amounts in Chinese capital numerals, as printed on bills and shown by the converter.
#include "TestDataFile.h"
#include "store/uFunc.h"

#include <limits>

namespace tavenor::store::test {
namespace {

struct CapitalsCase {
    double amount;
    const char* capitals;
};

class CapitalsTest : public ::testing::TestWithParam<CapitalsCase> {};

TEST_P(CapitalsTest, WritesTheAmountInCapitals) {
    EXPECT_EQ(amountInCapitals(GetParam().amount), QString::fromUtf8(GetParam().capitals))
        << GetParam().amount;
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, CapitalsTest,
    ::testing::Values(
        // Outside the range: nothing.
        CapitalsCase{0, ""}, CapitalsCase{-5, ""}, CapitalsCase{-0.5, ""}, CapitalsCase{0.004, ""},
        CapitalsCase{1000000000000.0, ""},
        CapitalsCase{std::numeric_limits<double>::quiet_NaN(), ""},
        CapitalsCase{std::numeric_limits<double>::infinity(), ""},
        // Whole yuan, zeros inside and at the end.
        CapitalsCase{1, "壹元整"}, CapitalsCase{10.00, "壹拾元整"},
        CapitalsCase{100.00, "壹佰元整"}, CapitalsCase{100000.00, "壹拾万元整"},
        CapitalsCase{100010000, "壹亿零壹万元整"},
        // Jiao and fen.
        CapitalsCase{1234.50, "壹仟贰佰叁拾肆元伍角"}, CapitalsCase{1005.20, "壹仟零伍元贰角"},
        CapitalsCase{20.5, "贰拾元伍角"}, CapitalsCase{10000.05, "壹万元零伍分"},
        CapitalsCase{999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // Below one yuan: the text starts with the jiao or the fen.
        CapitalsCase{0.01, "壹分"}, CapitalsCase{0.05, "伍分"}, CapitalsCase{0.10, "壹角"},
        CapitalsCase{0.50, "伍角"}, CapitalsCase{0.55, "伍角伍分"},
        // An empty wan group under a non-zero yi group.
        CapitalsCase{1000000000.00, "壹拾亿元整"}, CapitalsCase{110000000000.0, "壹仟壹佰亿元整"},
        CapitalsCase{100005000.00, "壹亿零伍仟元整"}, CapitalsCase{100000005.00, "壹亿零伍元整"},
        CapitalsCase{100000000.50, "壹亿元伍角"}));

// From the exact money type: a half fen typed as such is never blurred by a binary double
// (1.005 as a double is 1.00499999…), and the largest amount keeps every digit.
TEST(CapitalsFromMoney, UseTheExactDigits) {
    const struct {
        const char* text;
        const char* capitals;
    } cases[] = {
        {"1.005", "壹元零壹分"},
        {"0.125", "壹角叁分"},
        {"0.0049", ""},
        {"0.005", "壹分"},
        {"999999999999.99", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"999999999999.995", ""},
        {"-3", ""},
        {"1000000000000", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountInCapitals(*Money::parse(QString::fromLatin1(c.text))), QString::fromUtf8(c.capitals))
            << c.text;
}

} // namespace
} // namespace tavenor::store::test
