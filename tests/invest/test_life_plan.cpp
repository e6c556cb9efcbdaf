// The life plan: the 100 rows by the age tables, dates without gap or overlap for any birth
// date (29 February included), and generation and clearing as whole units.
#include "../store/TestDataFile.h"

#include "invest/LifePlan.h"

using namespace tavenor;
using namespace tavenor::invest;
using store::test::DataFileTest;

// The second argument true gives 父亲 where false gives 母亲 at age 31 (index 30). The last row ends
// 2080-02-29 because 2080 is a leap year.
TEST(LifePlanRows, BirthOn1March1980) {
    const QList<LifeRow> rows = lifePlanRows(QDate(1980, 3, 1), true);
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows[0].beginDate, QDate(1980, 3, 1));
    EXPECT_EQ(rows[0].endDate, QDate(1981, 2, 28));
    EXPECT_EQ(rows[99].endDate, QDate(2080, 2, 29));
    EXPECT_EQ(rows[30].homePos, QStringLiteral("父亲"));
    EXPECT_EQ(lifePlanRows(QDate(1980, 3, 1), false)[30].homePos, QStringLiteral("母亲"));
}

// One expected row of the age tables. The same mark is checked for home, work and community.
struct AgeCase {
    int age;
    double money;
    const char* homePos;  // of a woman
    const char* workPos;
    const char* workArea;
    const char* commPos;
    const char* homeArea;
    const char* mark;
};

class LifePlanAgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(LifePlanAgeTest, FollowsTheAgeTables) {
    const AgeCase& c = GetParam();
    // The birth is 1990-06-15 with false, the woman's tables, and rows are indexed from age 1, so
    // age c.age is at c.age − 1.
    const LifeRow r = lifePlanRows(QDate(1990, 6, 15), false)[c.age - 1];
    EXPECT_EQ(r.age, c.age);
    EXPECT_EQ(r.myMoney, c.money);
    EXPECT_EQ(r.homePos, QString::fromUtf8(c.homePos));
    EXPECT_EQ(r.workPos, QString::fromUtf8(c.workPos));
    EXPECT_EQ(r.workArea, QString::fromUtf8(c.workArea));
    EXPECT_EQ(r.commPos, QString::fromUtf8(c.commPos));
    EXPECT_EQ(r.homeArea, QString::fromUtf8(c.homeArea));
    EXPECT_EQ(r.homeMark, QString::fromUtf8(c.mark));
    EXPECT_EQ(r.workMark, QString::fromUtf8(c.mark));
    EXPECT_EQ(r.commMark, QString::fromUtf8(c.mark));
}

// Cases sit on each side of a table boundary: school from 6, 北京 and 中 from 31, 祖母 with 世外桃园 and 高
// from 61, 休闲 from 66 and 曾祖母 from 91. From 60 onward the money stays at 1800000.
INSTANTIATE_TEST_SUITE_P(
    Ages, LifePlanAgeTest,
    ::testing::Values(AgeCase{1, 0, "孩子", "玩耍", "家里", "贫寒", "小山村", "低"},
                      AgeCase{5, 0, "孩子", "玩耍", "家里", "贫寒", "小山村", "低"},
                      AgeCase{6, 60, "孩子", "上学", "学校", "贫寒", "小山村", "低"},
                      AgeCase{19, 2660, "成人", "上学", "学校", "贫寒", "小山村", "低"},
                      AgeCase{26, 5460, "成人", "工作", "公司", "温饱", "小山村", "低"},
                      AgeCase{30, 7500, "成人", "工作", "公司", "温饱", "小山村", "低"},
                      AgeCase{31, 31000, "母亲", "工作", "公司", "温饱", "北京", "中"},
                      AgeCase{36, 216000, "母亲", "工作", "公司", "小康", "北京", "中"},
                      AgeCase{60, 1800000, "母亲", "工作", "公司", "富有", "北京", "中"},
                      AgeCase{61, 1800000, "祖母", "工作", "公司", "富有", "世外桃园", "高"},
                      AgeCase{66, 1800000, "祖母", "休闲", "家里", "富有", "世外桃园", "高"},
                      AgeCase{86, 1800000, "祖母", "玩耍", "家里", "富有", "世外桃园", "高"},
                      AgeCase{91, 1800000, "曾祖母", "玩耍", "家里", "富有", "世外桃园", "高"},
                      AgeCase{100, 1800000, "曾祖母", "玩耍", "家里", "富有", "世外桃园", "高"}));

class LifePlanDatesTest : public ::testing::TestWithParam<QDate> {};

// Each row ends the day before the next begins, so 100 consecutive rows leave no gap or overlap.
TEST_P(LifePlanDatesTest, EachRowEndsTheDayBeforeTheNextBegins) {
    const QList<LifeRow> rows = lifePlanRows(GetParam(), true);
    EXPECT_EQ(rows[0].beginDate, GetParam());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].endDate, rows[i].beginDate.addYears(1).addDays(-1));
        if (i > 0) {
            // Each begin date is the previous begin plus one year, not the birth date plus the
            // age. A begin date moved to 28 February therefore never returns to the 29th.
            EXPECT_EQ(rows[i].beginDate, rows[i - 1].beginDate.addYears(1));
            EXPECT_EQ(rows[i - 1].endDate.addDays(1), rows[i].beginDate) << i;
        }
    }
}

// The dates include two 29 February births, a year end, and 2024-02-28, which sits right before a
// leap day.
INSTANTIATE_TEST_SUITE_P(Births, LifePlanDatesTest,
                         ::testing::Values(QDate(1980, 3, 1), QDate(1984, 2, 29), QDate(2000, 2, 29),
                                           QDate(1999, 12, 31), QDate(1970, 1, 1), QDate(2024, 2, 28)));

// QDate::addYears takes 1984-02-29 to 1985-02-28, so the first year ends on the 27th.
TEST(LifePlanRows, ALeapDayBirthMovesTo28FebruaryAfterOneYear) {
    const QList<LifeRow> rows = lifePlanRows(QDate(1984, 2, 29), true);
    EXPECT_EQ(rows[0].endDate, QDate(1985, 2, 27));
    EXPECT_EQ(rows[1].beginDate, QDate(1985, 2, 28));
    EXPECT_EQ(rows[5].beginDate, QDate(1989, 2, 28)); // stays on the 28th
}

class LifePlanTest : public DataFileTest {};

TEST_F(LifePlanTest, InitialisingReplacesThePlanAndClearingEmptiesIt) {
    // Initialising on an empty file writes 100 rows. The second init below replaces them, so the
    // count stays 100 and age 31 becomes 父亲.
    initLifePlan(db(), QDate(1980, 3, 1), false);
    EXPECT_EQ(lifePlanCount(db()), 100);
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT HomePos FROM dLifeInfo WHERE Age = 31")).toString(),
              QStringLiteral("母亲"));
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT EndDate FROM dLifeInfo WHERE Age = 100")).toString(),
              QStringLiteral("2080-02-29 00:00:00"));
    // Pairs checked by index: age 5 has 0, 6 has 60, 30 has 7500, 31 has 31000 and 61 has 1800000.
    const QList<double> money = {0, 60, 7500, 31000, 1800000};
    const QList<int> ages = {5, 6, 30, 31, 61};
    for (int i = 0; i < ages.size(); ++i)
        EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT MyMoney FROM dLifeInfo WHERE Age = ?"), {ages[i]})
                      .toDouble(),
                  money[i]);
    initLifePlan(db(), QDate(1990, 1, 1), true);
    EXPECT_EQ(lifePlanCount(db()), 100);
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT HomePos FROM dLifeInfo WHERE Age = 31")).toString(),
              QStringLiteral("父亲"));
    const qint64 id = store::scalar(db(), QStringLiteral("SELECT ID FROM dLifeInfo WHERE Age = 40")).toLongLong();
    // setLifeField returns an empty string on success and the refusal message otherwise.
    EXPECT_EQ(setLifeField(db(), id, QStringLiteral("MyWish"), QStringLiteral("环游世界")), QString());
    // Thousands separators are accepted, so "12,345.5" stores 12345.5, as the check on MyMoney
    // confirms.
    EXPECT_EQ(setLifeField(db(), id, QStringLiteral("MyMoney"), QStringLiteral("12,345.5")), QString());
    EXPECT_EQ(setLifeField(db(), id, QStringLiteral("MyMoney"), QStringLiteral("很多")),
              QStringLiteral("金额必须是数字！"));
    // Age cannot be changed through setLifeField.
    EXPECT_EQ(setLifeField(db(), id, QStringLiteral("Age"), QStringLiteral("3")), QStringLiteral("该列不能修改！"));
    EXPECT_EQ(store::scalar(db(), QStringLiteral("SELECT MyMoney FROM dLifeInfo WHERE ID = ?"), {id}).toDouble(),
              12345.5);
    clearLifePlan(db());
    EXPECT_EQ(lifePlanCount(db()), 0);
}
