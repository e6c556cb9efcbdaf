// Display formats round the exact decimal value half away from zero: a stored 2.675 (whose
// binary neighbour is 2.67499999…) shows "2.68", as the user typed it.
#include "store/GridQuery.h"

#include <gtest/gtest.h>

namespace tavenor::store {
namespace {

struct RoundCase {
    double value;
    const char* format;
    const char* shown;
};

class DisplayRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DisplayRounding, HalfAwayFromZeroOnTheDecimalValue) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
        << c.value << " " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DisplayRounding,
    ::testing::Values(RoundCase{2.675, "0.00", "2.68"}, RoundCase{1.005, "0.00", "1.01"},
                      RoundCase{-2.675, "0.00", "-2.68"}, RoundCase{2.665, "###,0.00##", "2.665"},
                      RoundCase{1234567.125, "#,##0.00", "1,234,567.13"},
                      RoundCase{9.995, "0.00", "10.00"}, RoundCase{999.9995, "###,0.00#", "1,000.00"},
                      RoundCase{0.125, "#.##;#.##", ".13"}, RoundCase{-0.125, "#.##;#.##", ".13"},
                      RoundCase{1.0005, "", "1.0005"}, RoundCase{1.00005, "", "1.0001"},
                      RoundCase{-1.00005, "", "-1.0001"}, RoundCase{2.675, "已收 #.##;已付 #.##", "已收 2.68"}));

} // namespace
} // namespace tavenor::store
