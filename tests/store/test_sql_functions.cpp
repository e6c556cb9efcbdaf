// The functions and the collation every connection carries, evaluated by the engine.
#include "TestDataFile.h"
#include "store/SqlFunctions.h"
#include "store/Moment.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// The text placed after SELECT, and the text expected back, or nullptr for NULL.
struct Evaluation {
    const char* expression;
    const char* expected; // nullptr: the result is NULL
};

// Names the expression in failure output.
std::ostream& operator<<(std::ostream& os, const Evaluation& e) { return os << e.expression; }

// Each parameter is evaluated on the data file connection that DataFileTest provides.
class SqlFunctionTest : public DataFileTest, public ::testing::WithParamInterface<Evaluation> {};

// DATEDIFF gives 1 day for two minutes across midnight, and 366 days from the end of 2023 to the
// end of 2024, a leap year. 2024-01-01 is a Monday, so week 1 runs to Saturday the 6th and Sunday
// the 7th starts week 2. Serial 45356 counted from 1899-12-30 is 2024-03-05, and the .75 is
// dropped. Impossible dates such as 2023-02-30 give NULL.
const Evaluation kEvaluations[] = {
    // DATEDIFF counts boundaries crossed, not elapsed time.
    {"DATEDIFF('d', '2024-01-01 23:59:00', '2024-01-02 00:01:00')", "1"},
    {"DATEDIFF('d', '2024-01-02 00:01:00', '2024-01-02 23:59:00')", "0"},
    {"DATEDIFF('d', '2024-01-02', '2024-01-01 23:59:59')", "-1"},
    {"DATEDIFF('d', '2024-03-01', '2024-02-28')", "-2"}, // leap year
    {"DATEDIFF('d', '2023-12-31', '2024-12-31')", "366"},
    {"DATEDIFF('m', '2024-01-31', '2024-02-01')", "1"},
    {"DATEDIFF('yyyy', '2023-12-31 23:59:59', '2024-01-01')", "1"},
    {"DATEDIFF('d', 'abc', '2024-01-01')", nullptr},
    {"DATEDIFF('d', '2024-01-01', NULL)", nullptr},
    // Weeks of the year start on Sunday; week 1 holds 1 January.
    {"datepart('ww', '2024-01-01')", "1"},
    {"datepart('ww', '2024-01-06')", "1"}, // Saturday
    {"datepart('ww', '2024-01-07')", "2"}, // Sunday
    {"datepart('ww', '2023-01-01')", "1"}, // a Sunday
    {"datepart('ww', '2022-12-31')", "53"},
    {"datepart('ww', '2024-12-31')", "53"},
    // Weekdays numbered from the first day of the week: 1 Sunday (default), 2 Monday.
    {"datepart('w', '2024-01-01', 2)", "1"},   // Monday
    {"datepart('w', '2024-01-07')", "1"},      // Sunday
    {"datepart('w', '2024-01-01')", "2"},      // Monday
    {"datepart('w', '2024-01-06')", "7"},      // Saturday
    {"datepart('w', '2024-01-07', 2)", "7"},   // Sunday with weeks from Monday
    {"datepart('yyyy', '2024-03-05 10:20:30')", "2024"},
    {"datepart('m', '2024-03-05 10:20:30')", "3"},
    {"datepart('d', '2024-03-05 10:20:30')", "5"},
    {"datepart('q', '2024-11-05')", "4"},
    {"datepart('yyyy', '2023-02-30')", nullptr},
    {"datepart('m', 'not a date')", nullptr},
    // DateValue: the day at midnight; a number is a day serial counted from 1899-12-30.
    {"DateValue('2024-03-05 10:20:30')", "2024-03-05 00:00:00"},
    {"DateValue('2024-3-5')", "2024-03-05 00:00:00"},
    {"DateValue(45356.75)", "2024-03-05 00:00:00"},
    {"DateValue('2024-02-30')", nullptr},
    {"DateValue(NULL)", nullptr},
    {"Year('2024-03-05 10:20:30')", "2024"},
    {"Month('2024-03-05 10:20:30')", "3"},
    {"Day('2024-03-05 10:20:30')", "5"},
    {"Year('2024-13-01')", nullptr},
    {"Day('2024-04-31')", nullptr},
    {"cstr(42)", "42"},
    {"cstr(-7)", "-7"},
    {"cstr(2.5)", "2.5"},
    {"cstr(0.1)", "0.1"},
    {"cstr('记账')", "记账"},
    {"cstr(NULL)", nullptr},
    {"'[' || space(3) || ']'", "[   ]"},
    {"'[' || space(0) || ']'", "[]"},
    // LEFT, RIGHT and ISNULL are keywords of SQLite's grammar: called with quoted names.
    {"\"right\"('张三丰', 2)", "三丰"},
    {"\"left\"('张三丰', 1)", "张"},
    {"\"right\"('工行信用卡', 10)", "工行信用卡"},
    {"\"right\"('abc', 0)", ""},
    {"\"right\"(NULL, 2)", nullptr},
    {"\"isnull\"(NULL)", "1"},
    {"\"isnull\"(0)", "0"},
    {"\"isnull\"('')", "0"},
};

} // namespace

TEST_P(SqlFunctionTest, Evaluates) {
    const Evaluation& e = GetParam();
    // scalar reads the first column of the single row.
    const QVariant result = scalar(db(), QStringLiteral("SELECT ") + QString::fromUtf8(e.expression));
    // An expected NULL is checked with isNull. Any other result is compared as text, so the number
    // 42 must print as "42".
    if (!e.expected)
        EXPECT_TRUE(result.isNull()) << "got " << result.toString().toStdString();
    else {
        EXPECT_FALSE(result.isNull());
        EXPECT_EQ(result.toString().toStdString(), e.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SqlFunctionTest, ::testing::ValuesIn(kEvaluations));

class SqlFunctionsOnConnections : public DataFileTest {};

// now() must be local time as "yyyy-MM-dd HH:mm:ss" text, and read as a Moment it must be within
// 300 seconds either way of Moment::now.
TEST_F(SqlFunctionsOnConnections, NowIsTheLocalMomentAsStoredText) {
    const QString now = scalar(db(), QStringLiteral("SELECT now()")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(now)
                    .hasMatch())
        << now.toStdString();
    const Moment moment = Moment::fromStored(now);
    ASSERT_FALSE(moment.isNull());
    EXPECT_LE(std::abs(moment.secsTo(Moment::now())), 300);
    // DateValue(Now()) is today at midnight.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT DateValue(now())")).toString(),
              dayStartText(moment.date()));
}

// A connection opened ReadOnly on the same file must give the same results for datepart and
// "right" as the default connection.
TEST_F(SqlFunctionsOnConnections, ReadOnlyConnectionCarriesThemToo) {
    db();
    QSqlDatabase readOnly = openDatabase(dataPath(), OpenMode::ReadOnly);
    EXPECT_EQ(scalar(readOnly, QStringLiteral("SELECT datepart('ww', '2024-01-07')")).toInt(), 2);
    EXPECT_EQ(scalar(readOnly, QStringLiteral("SELECT \"right\"('张三丰', 2)")).toString(),
              QStringLiteral("三丰"));
    closeDatabase(readOnly);
}

// COLLATE PINYIN must order the names by reading, a, li, wang, zhang, and not by code point.
TEST_F(SqlFunctionsOnConnections, PinyinCollationOrdersChineseNamesByReading) {
    exec(db(), QStringLiteral("CREATE TEMP TABLE names(n TEXT)"));
    for (const QString& n : {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                             QStringLiteral("阿明")})
        exec(db(), QStringLiteral("INSERT INTO names VALUES(?)"), {n});
    QSqlQuery q = exec(db(), QStringLiteral("SELECT n FROM names ORDER BY n COLLATE PINYIN"));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("阿明"), QStringLiteral("李四"),
                                  QStringLiteral("王五"), QStringLiteral("张三")}));
}
