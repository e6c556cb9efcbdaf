// Initials of names for quick search (goods codes), read from the GBK bytes of the name.
#include "TestDataFile.h"
#include "store/uFunc.h"

#include <QStringEncoder>

namespace tavenor::store::test {
namespace {

TEST(Initials, TheGbkCodecIsAvailable) {
    // Without it every Chinese character would give "_".
    EXPECT_TRUE(QStringEncoder("GBK").isValid());
}

struct InitialsCase {
    const char* text;
    const char* initials;
};

class InitialsTest : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(InitialsTest, GivesTheInitials) {
    EXPECT_EQ(nameInitials(QString::fromUtf8(GetParam().text)),
              QString::fromLatin1(GetParam().initials))
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, InitialsTest,
    ::testing::Values(InitialsCase{"", ""}, InitialsCase{"abc", "ABC"}, InitialsCase{"ABC", "ABC"},
                      InitialsCase{"a b", "A_B"}, InitialsCase{"ab-1", "AB_1"},
                      InitialsCase{"x\ty", "X_Y"}, InitialsCase{"苹果汁500ml", "PGZ500ML"},
                      InitialsCase{"中国", "ZG"}, InitialsCase{"阿", "A"}, InitialsCase{"座", "Z"},
                      // Full-width punctuation and symbols.
                      InitialsCase{"，", "_"}, InitialsCase{"。", "_"},
                      InitialsCase{"（茶）", "_C_"},
                      // A level-2 character (亍) and characters of the GBK extension (丂, 乛) are
                      // one "_" each; their second byte never starts a character of its own.
                      InitialsCase{"亍", "_"}, InitialsCase{"亍a", "_A"}, InitialsCase{"丂x", "_X"},
                      InitialsCase{"乛1", "_1"}));

} // namespace
} // namespace tavenor::store::test
