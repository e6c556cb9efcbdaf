// Deposits, loans and property on a real data file: typed rates and amounts, interest in
// decimals, the currency that follows the account, totals in 元, and "增加"'s starting values.
#include "../store/TestDataFile.h"

#include "invest/Savings.h"
#include "ledger/Accounts.h"
#include "store/ChangeHub.h"

#include <QCoreApplication>

using namespace tavenor;
using namespace tavenor::invest;
using store::test::DataFileTest;

namespace {

// Dereferences the parse result without checking it, so it may only be given text that parses.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Makes a bank account with a zero balance in the given currency type and returns its key. The
// savings register takes a saving's currency from this.
int makeAccount(const QSqlDatabase& db, const QString& name, int curType) {
    ledger::AccountDraft d;
    d.finaTypeId = ledger::kFinaTypeBank;
    d.name = name;
    d.curType = curType;
    d.balanceText = QStringLiteral("0");
    return int(ledger::saveAccount(db, d).key);
}

// A fixed day, so a saving added without a date has a begin date the tests can compare.
const QDate kToday(2025, 3, 12);

} // namespace

// ---- typed values ---------------------------------------------------------------------------

struct RateCase {
    const char* typed;
    double stored;
    // An empty message means the text is accepted; stored is then the fraction, i.e. the percent /
    // 100.
    const char* message; // empty: accepted
};

class RateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTest, IsTypedInPercentAndStoredAsAFraction) {
    const RateCase& c = GetParam();
    const ParsedRate r = parseRatePercent(QString::fromUtf8(c.typed));
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    if (r.ok()) {
        EXPECT_EQ(r.fraction, c.stored);
        // Showing the stored fraction and parsing it back must give the same fraction.
        EXPECT_EQ(parseRatePercent(ratePercentText(r.fraction)).fraction, r.fraction);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, RateTest,
    ::testing::Values(RateCase{"1.71", 0.0171, ""}, RateCase{"4.9", 0.049, ""}, RateCase{"0", 0.0, ""},
                      RateCase{"99.9999", 0.999999, ""}, RateCase{"１．７１", 0.0171, ""},
                      RateCase{"100", 0, "年利率必须小于100%！"}, RateCase{"-1", 0, "年利率不能是负数！"},
                      RateCase{"abc", 0, "年利率必须是数字！"}, RateCase{"", 0, "年利率必须是数字！"},
                      RateCase{"1.23456", 0, "年利率最多只能有4位小数！"}));

TEST(RateText, ShowsTheStoredFractionAsItsPercent) {
    EXPECT_EQ(ratePercentText(0.0171), QStringLiteral("1.71"));
    EXPECT_EQ(ratePercentText(0.049), QStringLiteral("4.9"));
    EXPECT_EQ(ratePercentText(0.0), QStringLiteral("0"));
}

struct CutCase {
    const char* typed;
    const char* value;
    const char* message;
};

class CutAmountTest : public ::testing::TestWithParam<CutCase> {};

// Leading spaces are skipped before the cut, so "  1,234.5 元" reads as 1234.5 with its comma. "美元
// 5000" keeps only "美元" and is refused.
TEST_P(CutAmountTest, DropsEverythingFromTheFirstSpaceAndReadsExactly) {
    const CutCase& c = GetParam();
    const ParsedCutAmount a = parseCutAmount(QString::fromUtf8(c.typed));
    EXPECT_EQ(a.message, QString::fromUtf8(c.message));
    if (a.ok())
        EXPECT_EQ(a.value, yuan(c.value));
}

INSTANTIATE_TEST_SUITE_P(Amounts, CutAmountTest,
                         ::testing::Values(CutCase{"5000 美元", "5000", ""}, CutCase{"5000", "5000", ""},
                                           CutCase{"  1,234.5 元", "1234.5", ""},
                                           CutCase{"0.1234", "0.1234", ""},
                                           CutCase{"美元 5000", "0", "金额必须是数字！"},
                                           CutCase{"-5", "0", "金额不能是负数！"},
                                           CutCase{"", "0", "请输入金额！"}));

struct InterestCase {
    const char* amount;
    double rate;
    const char* interest;
};

class InterestTest : public ::testing::TestWithParam<InterestCase> {};

TEST_P(InterestTest, IsRoundedToFourDecimalsInDecimals) {
    const InterestCase& c = GetParam();
    EXPECT_EQ(saveInterest(yuan(c.amount), c.rate), yuan(c.interest));
}

// Each case is rounded to four decimals: 33.33 × 0.0333 = 1.109889 becomes 1.1099, and 0.01 ×
// 0.0001 = 0.000001 becomes 0. 123456789.1234 × 0.049 = 6049382.6670466 becomes 6049382.6670.
INSTANTIATE_TEST_SUITE_P(Interest, InterestTest,
                         ::testing::Values(InterestCase{"10000", 0.0171, "171"}, // not 171.00000000000003
                                           InterestCase{"5000", 0.0171, "85.5"},
                                           InterestCase{"0.01", 0.0001, "0"},
                                           InterestCase{"33.33", 0.0333, "1.1099"},
                                           InterestCase{"123456789.1234", 0.049, "6049382.6670"}));

// ---- the register ---------------------------------------------------------------------------

class SavingsTest : public DataFileTest {};

TEST_F(SavingsTest, AddWithoutRowsTakesTheDefaultsAndTheAccountsCurrency) {
    const int dollars = makeAccount(db(), QStringLiteral("美元户"), 2);
    // With no current row, the start takes the default deposit and rate but the given account and
    // that account's currency.
    const SaveStart s = saveStart(db(), std::nullopt, dollars);
    EXPECT_EQ(s.finaId, dollars);
    EXPECT_EQ(s.curType, 2); // the account's currency, not 0
    EXPECT_EQ(s.saveType, kDeposit);
    EXPECT_EQ(s.saveName, QStringLiteral("三个月整存整取"));
    EXPECT_EQ(s.saveRate, 0.0171);
    // Empty typed values keep the start's values: amount 0 and begin date kToday.
    const ActionResult r = addSaving(db(), s, {}, kToday);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const SaveRow row = *findSaving(db(), r.key);
    EXPECT_EQ(row.curType, 2);
    EXPECT_EQ(row.saveAmt, Money());
    EXPECT_EQ(row.beginDate, kToday);
}

TEST_F(SavingsTest, AddWithRowsCopiesTheCurrentRowsFiveFields) {
    const int dollars = makeAccount(db(), QStringLiteral("美元户"), 2);
    SaveTyped typed;
    typed.finaId = dollars;
    typed.saveType = kLoan;
    typed.saveName = QStringLiteral("商业贷款");
    typed.rate = QStringLiteral("4.9");
    typed.amount = QStringLiteral("2000 美元");
    typed.memo = QStringLiteral("房贷");
    // The first row is typed in full. Starting from it copies account, currency, type, name and
    // rate; the 0 account passed is not used.
    const qint64 first = addSaving(db(), saveStart(db(), std::nullopt, 0), typed, kToday).key;
    const SaveStart s = saveStart(db(), first, 0);
    EXPECT_EQ(s.finaId, dollars);
    EXPECT_EQ(s.curType, 2);
    EXPECT_EQ(s.saveType, kLoan);
    EXPECT_EQ(s.saveName, QStringLiteral("商业贷款"));
    EXPECT_EQ(s.saveRate, 0.049);
    const SaveRow second = *findSaving(db(), addSaving(db(), s, {}, kToday).key);
    EXPECT_EQ(second.saveAmt, Money()); // the amount and memo are not copied
    EXPECT_EQ(second.memo, QString());
}

TEST_F(SavingsTest, BadInputIsRefusedWithItsMessageAndWritesNothing) {
    const struct {
        SaveField field;
        const char* text;
        QString message;
    } cases[] = {{SaveField::Amount, "abc 元", QStringLiteral("金额必须是数字！")},
                 {SaveField::Amount, "-3", QStringLiteral("金额不能是负数！")},
                 {SaveField::Rate, "100", kMsgRateTooHigh},
                 {SaveField::Rate, "-0.5", kMsgRateNegative},
                 {SaveField::Rate, "x", kMsgRateNotNumber},
                 {SaveField::Account, "999", kMsgUnknownAccount},
                 {SaveField::Date, "2025-02-30", kMsgBadDate},
                 {SaveField::Type, "理财", kMsgBadSaveType},
                 {SaveField::Name, "一二三四五六七八九十一二三四五六七八九十一", QStringLiteral("名称不能超过20个字！")}};
    const qint64 id = addSaving(db(), saveStart(db(), std::nullopt, 0), {}, kToday).key;
    const SaveRow before = *findSaving(db(), id);
    for (const auto& c : cases) {
        // Each refused change must leave amount, rate, account and date as they were before.
        EXPECT_EQ(setSavingField(db(), id, c.field, QString::fromUtf8(c.text)).message, c.message) << c.text;
        const SaveRow after = *findSaving(db(), id);
        EXPECT_EQ(after.saveAmt, before.saveAmt);
        EXPECT_EQ(after.saveRate, before.saveRate);
        EXPECT_EQ(after.finaId, before.finaId);
        EXPECT_EQ(after.beginDate, before.beginDate);
    }
    SaveTyped typed;
    typed.amount = QStringLiteral("x");
    // A refused add writes no row, so only the first saving remains. An unknown ID is refused with
    // the row-gone message.
    EXPECT_EQ(addSaving(db(), saveStart(db(), std::nullopt, 0), typed, kToday).message,
              QStringLiteral("金额必须是数字！"));
    EXPECT_EQ(savingRows(db()).size(), 1);
    EXPECT_EQ(setSavingField(db(), 4242, SaveField::Memo, QStringLiteral("x")).message, kMsgRowGone);
}

TEST_F(SavingsTest, ChangingTheAccountChangesTheCurrencyWithIt) {
    const int dollars = makeAccount(db(), QStringLiteral("美元户"), 2);
    const int yen = makeAccount(db(), QStringLiteral("日元户"), 3);
    const qint64 id = addSaving(db(), saveStart(db(), std::nullopt, dollars), {}, kToday).key;
    // Moving the saving to the currency-3 account sets its currency to 3 as well.
    ASSERT_TRUE(setSavingField(db(), id, SaveField::Account, QString::number(yen)).ok());
    EXPECT_EQ(findSaving(db(), id)->curType, 3);
    // The unit after the space is dropped, not checked against the account's currency, so "5000
    // 美元" stores 5000 in a 日元 account.
    ASSERT_TRUE(setSavingField(db(), id, SaveField::Amount, QStringLiteral("5000 美元")).ok());
    EXPECT_EQ(findSaving(db(), id)->saveAmt, yuan("5000"));
    ASSERT_TRUE(setSavingField(db(), id, SaveField::Rate, QStringLiteral("1.71")).ok());
    EXPECT_EQ(findSaving(db(), id)->saveRate, 0.0171);
}

TEST_F(SavingsTest, AForeignLoanCountsOnlyInTheLoanTotalAtItsRate) {
    const int dollars = makeAccount(db(), QStringLiteral("美元户"), 2);
    SaveTyped loan;
    loan.finaId = dollars;
    loan.saveType = kLoan;
    loan.amount = QStringLiteral("2000");
    ASSERT_TRUE(addSaving(db(), saveStart(db(), std::nullopt, 0), loan, kToday).ok());
    ledger::CurrencyCache currencies;
    currencies.load(db());
    SaveTotals t = savingTotals(db(), currencies);
    // The loan of 2000 counts as 2000 × 6.82 = 13640 元 in the loan total and adds nothing to
    // deposits.
    EXPECT_EQ(t.loans, yuan("13640"));
    EXPECT_EQ(t.deposits, Money());
    SaveTyped deposit;
    deposit.saveType = kDeposit;
    deposit.amount = QStringLiteral("10000");
    // The deposit has no account, so it totals 10000 元 unconverted and leaves the loan total
    // alone.
    ASSERT_TRUE(addSaving(db(), saveStart(db(), std::nullopt, 0), deposit, kToday).ok());
    t = savingTotals(db(), currencies);
    EXPECT_EQ(t.deposits, yuan("10000"));
    EXPECT_EQ(savingTotalsText(t),
              QStringLiteral("  【合计】 折合人民币存款金额： 10000.00 元   贷款金额： 13640.00 元  "));
}

TEST_F(SavingsTest, EveryWriteIsHeardOnceAsSavings) {
    store::ChangeHub hub;
    hub.attach(db());
    int heard = 0;
    QObject view;
    // Subscribes only to savings changes and counts each delivery.
    hub.subscribe(&view, store::DataKind::Savings, [&](const store::DataChange&) { ++heard; });
    const qint64 id = addSaving(db(), saveStart(db(), std::nullopt, 0), {}, kToday).key;
    // processEvents lets any queued notification be delivered before counting. One add must be
    // heard exactly once, and the delete once more.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
    deleteSaving(db(), id);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(savingRows(db()).isEmpty());
}

// ---- property -------------------------------------------------------------------------------

TEST_F(SavingsTest, PropertyStartsFromHouseholdGoodsInUseOrCopiesTheCurrentRow) {
    PropTyped typed;
    typed.propName = QStringLiteral("冰箱");
    typed.buyAmt = QStringLiteral("3000 元");
    typed.nowAmt = QStringLiteral("1500.5");
    typed.buyDate = QStringLiteral("2020-05-01");
    // Without a current row and with no type or status typed, the property gets 家电 and 必用. The
    // "3000 元" is cut at the space.
    const qint64 first = addProperty(db(), std::nullopt, typed).key;
    QList<PropRow> rows = propertyRows(db());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].propType, QStringLiteral("家电"));
    EXPECT_EQ(rows[0].status, QStringLiteral("必用"));
    EXPECT_EQ(rows[0].buyDate, QDate(2020, 5, 1));
    ASSERT_TRUE(setPropertyField(db(), first, PropField::Type, QStringLiteral("车辆")).ok());
    ASSERT_TRUE(setPropertyField(db(), first, PropField::Status, QStringLiteral("闲置")).ok());
    // Starting from the first row copies its type and status but not its amounts. The totals
    // therefore stay at 3000 and 1500.50 with two rows.
    const qint64 second = addProperty(db(), first, {}).key;
    rows = propertyRows(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].id, second);
    EXPECT_EQ(rows[1].propType, QStringLiteral("车辆"));
    EXPECT_EQ(rows[1].status, QStringLiteral("闲置"));
    EXPECT_EQ(propertyTotalsText(propertyTotals(db())),
              QStringLiteral("  【合计】 购买金额: 3000.00 元  当前总价值: 1500.50 元"));
    EXPECT_EQ(setPropertyField(db(), first, PropField::NowAmt, QStringLiteral("一千")).message,
              QStringLiteral("金额必须是数字！"));
    EXPECT_EQ(setPropertyField(db(), first, PropField::BuyDate, QStringLiteral("昨天")).message, kMsgBadDate);
    // Deleting the first row leaves only the copy.
    deleteProperty(db(), first);
    EXPECT_EQ(propertyRows(db()).size(), 1);
}
