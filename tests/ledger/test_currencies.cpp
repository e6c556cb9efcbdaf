// Currencies: the cache and its lookups, the conversion to 元, and the currency dialog's rules.
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/Currencies.h"
#include "../store/TestDataFile.h"

#include <cmath>

using namespace tavenor;
using namespace tavenor::ledger;
using namespace tavenor::ledger::test;

namespace {

// Each test works on the data file from DataFileTest through db(). The tests below rely on its
// seeded currency rows: four in all, with code 0 as the base unit 元 and code 2 as 美元 at 6.82.
class CurrencyTest : public store::test::DataFileTest {};

// Searches foreignCurrencies, so code 0 is never found. A code with no row, such as a deleted one,
// yields a default-constructed CurrencyRow instead of failing; callers then read its empty name,
// id and rate.
CurrencyRow rowWithCode(const QSqlDatabase& db, int code) {
    for (const CurrencyRow& r : foreignCurrencies(db))
        if (r.curType == code)
            return r;
    return {};
}

} // namespace

// Code 77 has no row, so the cache falls back to 元 at rate 1.0 and such a code converts one to
// one. withName joins the amount text and the currency name with one space and keeps a minus sign.
TEST_F(CurrencyTest, CacheKnowsTheSeedCurrenciesAndReadsUnknownCodesAsYuan) {
    CurrencyCache cache;
    cache.load(db());
    ASSERT_EQ(cache.entries().size(), 4);
    EXPECT_EQ(cache.name(2), QStringLiteral("美元"));
    EXPECT_DOUBLE_EQ(cache.rate(2), 6.82);
    EXPECT_EQ(cache.name(77), QStringLiteral("元"));
    EXPECT_DOUBLE_EQ(cache.rate(77), 1.0);
    EXPECT_EQ(cache.withName(amount("120.5"), 2), QStringLiteral("120.5 美元"));
    EXPECT_EQ(cache.withName(amount("-20"), 0), QStringLiteral("-20 元"));
}

// Account 101 exists in the seeded file and is given currency 3 here. An account number with no
// row reads as code 0, which is the base unit.
TEST_F(CurrencyTest, CurrencyOfAnAccountIsZeroWhenTheAccountIsMissing) {
    store::exec(db(), QStringLiteral("UPDATE dFinaInfo SET CurType = 3 WHERE FinaID = 101"));
    EXPECT_EQ(accountCurType(db(), 101), 3);
    EXPECT_EQ(accountCurType(db(), 4242), 0);
}

// balance and expected are decimal text parsed by amount(); rate is the plain per-unit rate.
struct TranCase {
    const char* balance;
    double rate;
    const char* expected;
};

class CurBalTranTest : public ::testing::TestWithParam<TranCase> {};

// The cases show a tie at half a fen going to the even fen: 0.125 gives 0.12 and 0.135 gives 0.14.
// Negative values mirror this. Anything past the tie, such as 0.1251, rounds away from it to 0.13.
TEST_P(CurBalTranTest, RoundsToFenWithHalvesToTheEvenNeighbour) {
    const TranCase c = GetParam();
    EXPECT_EQ(curBalTran(amount(c.balance), c.rate), amount(c.expected))
        << c.balance << " x " << c.rate;
}

// Worked products: 100 × 6.82 = 682 exactly. 0.0625 × 2 = 0.125 and 1.25 × 0.5 = 0.625 are ties,
// so they round to the even 0.12 and 0.62. 1000 × 0.072 = 72. 3.3333 × 0.88 = 2.933304, which
// rounds down to 2.93.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurBalTranTest,
    ::testing::Values(TranCase{"0.125", 1, "0.12"}, TranCase{"0.135", 1, "0.14"},
                      TranCase{"-0.125", 1, "-0.12"}, TranCase{"-0.135", 1, "-0.14"},
                      TranCase{"0.1251", 1, "0.13"}, TranCase{"100", 6.82, "682"},
                      TranCase{"0.0625", 2, "0.12"}, TranCase{"1.25", 0.5, "0.62"},
                      TranCase{"1000", 0.072, "72"}, TranCase{"3.3333", 0.88, "2.93"}));

// A balance at the top of the range times an absurd rate stops at the limit instead of
// wrapping into a negative number; a rate that is no number gives no amount.
TEST(CurBalTranRange, NeverWraps) {
    // The product is far beyond int64. The clamp lands on the largest multiple of 100 units that
    // int64 holds, and the sign is kept for the negative case.
    EXPECT_EQ(curBalTran(Money::max(), 1e12).units(), INT64_MAX / 100 * 100);
    EXPECT_EQ(curBalTran(-Money::max(), 1e12).units(), -(INT64_MAX / 100 * 100));
    // With a NaN rate the result is the default Money. With rate 1.0 the result is max itself, so
    // the clamp applies only once the product actually exceeds the range.
    EXPECT_EQ(curBalTran(Money::max(), std::nan("")), Money());
    EXPECT_EQ(curBalTran(Money::max(), 1.0), Money::max());
}

// The base unit with code 0 is left out of the dialog list. That leaves three of the cache's four
// entries, and each listed code is positive.
TEST_F(CurrencyTest, DialogListsEveryCurrencyButTheBaseUnit) {
    const QList<CurrencyRow> rows = foreignCurrencies(db());
    ASSERT_EQ(rows.size(), 3);
    for (const CurrencyRow& r : rows)
        EXPECT_GT(r.curType, 0);
}

// addCurrency returns the dCurInfo row ID, not the currency code. The code is read back through
// that ID. Codes continue after the seed's highest code, 3, so they run 4 and then 5. A new row
// starts as 新币种 at rate 1.0.
TEST_F(CurrencyTest, FirstAddedCurrencyGetsCodeFourThenFive) {
    const qint64 first = addCurrency(db());
    const qint64 second = addCurrency(db());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT CurType FROM dCurInfo WHERE ID = ?"), {first}), 4);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT CurType FROM dCurInfo WHERE ID = ?"), {second}), 5);
    const CurrencyRow row = rowWithCode(db(), 4);
    EXPECT_EQ(row.name, QStringLiteral("新币种"));
    EXPECT_DOUBLE_EQ(row.rate, 1.0);
}

// typed is what the user enters for 100 units; stored is the per-unit rate, that is typed / 100.
struct RateCase {
    const char* typed;
    bool accepted;
    double stored;
};

class RatePer100Test : public ::testing::TestWithParam<RateCase> {};

// For a refused input only the refusal is checked, and stored is ignored.
TEST_P(RatePer100Test, TypedForHundredUnits) {
    const RateCase c = GetParam();
    const std::optional<double> rate = parseRatePer100(QString::fromUtf8(c.typed));
    ASSERT_EQ(rate.has_value(), c.accepted) << c.typed;
    if (c.accepted) {
        EXPECT_DOUBLE_EQ(*rate, c.stored);
    }
}

// Full-width digits are accepted, and surrounding spaces are trimmed, so " 7.2 " is stored as
// 0.072. Chinese numerals, a trailing unit, zero, negatives, nan and inf are refused. The upper
// bound 100000 is inclusive: it is stored as 1000, while 100000.01 is refused.
INSTANTIATE_TEST_SUITE_P(Cases, RatePer100Test,
                         ::testing::Values(RateCase{"682", true, 6.82}, RateCase{"50", true, 0.5},
                                           RateCase{"６８２", true, 6.82},
                                           RateCase{" 7.2 ", true, 0.072},
                                           RateCase{"六八二", false, 0}, RateCase{"", false, 0},
                                           RateCase{"682元", false, 0}, RateCase{"0", false, 0},
                                           RateCase{"-5", false, 0}, RateCase{"nan", false, 0},
                                           RateCase{"inf", false, 0},
                                           // At most 1000 元 a unit: converted sums stay addable.
                                           RateCase{"100000", true, 1000}, RateCase{"100000.01", false, 0},
                                           RateCase{"1e17", false, 0},
                                           RateCase{"10000000000000000000", false, 0}));

// setCurrencyRate adds a rule beyond parseRatePer100: at most four decimals. Each input gets its
// own message, and neither refusal changes the stored rate.
TEST_F(CurrencyTest, ARateBeyondTheBoundSaysSoAndKeepsTheOldRate) {
    const CurrencyRow dollar = rowWithCode(db(), 2);
    const double before = dollar.rate;
    EXPECT_EQ(setCurrencyRate(db(), dollar.id, QStringLiteral("10000000000000000000")).message,
              QStringLiteral("汇率超出范围，不能超过100000！"));
    EXPECT_EQ(setCurrencyRate(db(), dollar.id, QStringLiteral("682.12345")).message,
              QStringLiteral("汇率最多只能有4位小数！"));
    EXPECT_DOUBLE_EQ(rowWithCode(db(), 2).rate, before);
}

// ratePer100Text undoes the storage division: 6.82 × 100 shows as 682, 0.072 as 7.2 and 0.88 as
// 88. Whole results show no decimal part.
TEST_F(CurrencyTest, RateIsShownForHundredUnits) {
    EXPECT_EQ(ratePer100Text(6.82), QStringLiteral("682"));
    EXPECT_EQ(ratePer100Text(0.072), QStringLiteral("7.2"));
    EXPECT_EQ(ratePer100Text(0.88), QStringLiteral("88"));
}

// "50" is stored as 0.5. "abc" is refused with the positive-number message, and the 0.5 stays.
TEST_F(CurrencyTest, TypedRateIsStoredDividedByHundredAndTextIsRefused) {
    const CurrencyRow dollar = rowWithCode(db(), 2);
    EXPECT_TRUE(setCurrencyRate(db(), dollar.id, QStringLiteral("50")).ok());
    EXPECT_DOUBLE_EQ(rowWithCode(db(), 2).rate, 0.5);
    const ActionResult refused = setCurrencyRate(db(), dollar.id, QStringLiteral("abc"));
    EXPECT_EQ(refused.message, QStringLiteral("汇率请输入大于0的数字！"));
    EXPECT_DOUBLE_EQ(rowWithCode(db(), 2).rate, 0.5);
}

// Names are trimmed before they are checked. A name that is blank after trimming, or longer than
// ten characters, is refused and leaves 美元 in place.
TEST_F(CurrencyTest, NamesAreCheckedAgainstTheColumnWidth) {
    const CurrencyRow dollar = rowWithCode(db(), 2);
    EXPECT_EQ(renameCurrency(db(), dollar.id, QStringLiteral("   ")).message,
              QStringLiteral("币种名称不能为空！"));
    EXPECT_EQ(renameCurrency(db(), dollar.id, QStringLiteral("一二三四五六七八九十一")).message,
              QStringLiteral("币种名称不能超过10个字！"));
    EXPECT_EQ(rowWithCode(db(), 2).name, QStringLiteral("美元"));
    // Ten characters fit, three of them outside the basic plane (thirteen UTF-16 units).
    const QString odd = QStringLiteral(" '%\"_😀💶🇨 xy ");
    // Quotes, %, _ and the inner space are stored as typed. Only the outer spaces go.
    EXPECT_TRUE(renameCurrency(db(), dollar.id, odd).ok());
    EXPECT_EQ(rowWithCode(db(), 2).name, odd.trimmed());
}

// The base row is found by CurType = 0. The results of the three calls are ignored; only the cache
// read afterwards matters, and it must still show 元 at rate 1.0.
TEST_F(CurrencyTest, BaseUnitIsNeitherChangedNorDeleted) {
    const qint64 base = store::scalar(db(), QStringLiteral("SELECT ID FROM dCurInfo WHERE CurType = 0")).toLongLong();
    renameCurrency(db(), base, QStringLiteral("人民币"));
    setCurrencyRate(db(), base, QStringLiteral("200"));
    deleteCurrency(db(), base);
    CurrencyCache cache;
    cache.load(db());
    EXPECT_EQ(cache.name(0), QStringLiteral("元"));
    EXPECT_DOUBLE_EQ(cache.rate(0), 1.0);
}

// An account in currency 3 with balance 1000 is saved before code 3 is deleted. The cache then
// treats code 3 as unknown: the name 元 and rate 1.0 make the converted balance equal the booked
// 1000.
TEST_F(CurrencyTest, DeletedCurrencyReadsAsYuanForItsAccounts) {
    AccountDraft draft;
    draft.finaTypeId = kFinaTypeBank;
    draft.name = QStringLiteral("日元户");
    draft.curType = 3;
    draft.balanceText = QStringLiteral("1000");
    ASSERT_TRUE(saveAccount(db(), draft).ok());
    deleteCurrency(db(), rowWithCode(db(), 3).id);
    CurrencyCache cache;
    cache.load(db());
    EXPECT_EQ(cache.withName(amount("1000"), 3), QStringLiteral("1000 元"));
    EXPECT_EQ(curBalTran(amount("1000"), cache.rate(3)), amount("1000"));
}
