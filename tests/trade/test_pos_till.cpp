// The point-of-sale till without windows: lookups by the matching settings, lines, held sales,
// the change, checkout through the bills' posting, the receipt and the "Pos" settings, on data
// files made from the template.
#include "TradeTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/uFunc.h"
#include "trade/PosTill.h"

#include <QSqlQuery>
#include <QStringEncoder>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavenor;
using namespace tavenor::trade;
using store::Moment;

namespace {

// Dereferences the optional from Money::parse, so each literal passed in must be a valid amount.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class PosTest : public trade::test::TradeTest {
protected:
    // Each test gets one food type, a cash account, and four goods with 100 in stock; the last two
    // have a number with LIKE wildcards and a name with a quote, plus a number that a wildcard
    // pattern would also match.
    void SetUp() override {
        TradeTest::SetUp();
        lists.load(db());
        type = addType({}, "食品");
        cash = addAccount(ledger::kFinaTypeMoney, "钱柜", "0");
        milk = addGoodsWith("100001", "牛奶", "6901234567890", "250ml", "12.34");
        bread = addGoodsWith("100002", "面包", "6909876543210", "", "5.5");
        // "A11X" below also matches the pattern A_1 when _ acts as a wildcard, so only a literal
        // comparison finds odd alone.
        odd = addGoodsWith("A_1%", "特价'糖", "", "", "1");
        sugar = addGoodsWith("A11X", "白糖", "", "", "2");
    }
    int addGoodsWith(const char* no, const char* name, const char* barcode, const char* specifi,
                     const char* priceOut) {
        GoodsDraft d = newGoodsDraft(db());
        d.goodsNo = QString::fromUtf8(no);
        d.goodsName = QString::fromUtf8(name);
        d.barcode = QString::fromUtf8(barcode);
        d.specifi = QString::fromUtf8(specifi);
        d.priceOut = QString::fromUtf8(priceOut);
        d.stock = QStringLiteral("100");
        // Files the goods under the fixture's type; r.key is the new GoodsID returned to the test.
        const ActionResult r = addGoods(db(), typeId(type), d, lists);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }
    // Returns a till on the test database with the cash account as its settlement account; the
    // counterpart is left as PosTill sets it.
    PosTill till(PosSettings s = {}) {
        PosTill t(db(), s);
        t.setSettleId(cash);
        return t;
    }
    QString type;
    int cash = 0, milk = 0, bread = 0, odd = 0, sugar = 0;
};

// ---- Lookups -------------------------------------------------------------------------------

struct LookupCase {
    const char* name;
    // Five match modes, in the slot order the cases use: goods number, name, barcode,
    // specification, initials. 0 turns a slot off, 1 is exact, and the higher values are the
    // partial matches shown in the cases.
    std::array<int, 5> match;
    const char* text;
    int expected; // -1 none, -2 several, else the index of the goods in {milk, bread, odd, sugar}
};

class PosLookupTest : public PosTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(PosLookupTest, FindsByTheMatchingSettings) {
    const LookupCase& c = GetParam();
    PosSettings s;
    s.inputMatch = c.match;
    PosTill t = till(s);
    // lookUp returns GoodsIDs; the text is trimmed first, as the padded case shows.
    const QList<int> found = t.lookUp(QString::fromUtf8(c.text));
    const int goods[] = {milk, bread, odd, sugar};
    if (c.expected == -1)
        EXPECT_TRUE(found.isEmpty());
    else if (c.expected == -2)
        EXPECT_EQ(found.size(), 2);
    else
        EXPECT_EQ(found, QList<int>{goods[c.expected]});
}

// Exact goods number, plus barcode mode 2, which takes the whole barcode or its last six digits.
const std::array<int, 5> kDefault{1, 0, 2, 0, 0};
const std::array<int, 5> kNone{0, 0, 0, 0, 0};

// Five trailing digits are not enough for mode 2; specification matching ignores case ("250ML"
// finds "250ml"); and quoted SQL text in every slot matches nothing, so the typed text is compared
// as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosLookupTest,
    ::testing::Values(LookupCase{"goods_number_exact", kDefault, "100001", 0},
                      LookupCase{"goods_number_padded", kDefault, "  100002 ", 1},
                      LookupCase{"barcode_whole", kDefault, "6901234567890", 0},
                      LookupCase{"barcode_last_six", kDefault, "543210", 1},
                      LookupCase{"barcode_last_five_not", kDefault, "43210", -1},
                      LookupCase{"part_of_name_not", kDefault, "牛", -1},
                      LookupCase{"part_of_number_not", kDefault, "10000", -1},
                      LookupCase{"all_none", kNone, "100001", -1},
                      LookupCase{"barcode_exact_only", {0, 0, 1, 0, 0}, "543210", -1},
                      LookupCase{"barcode_fuzzy", {0, 0, 3, 0, 0}, "4567", 0},
                      LookupCase{"name_exact", {0, 1, 0, 0, 0}, "面包", 1},
                      LookupCase{"name_fuzzy", {0, 2, 0, 0, 0}, "奶", 0},
                      LookupCase{"specifi_exact", {0, 0, 0, 1, 0}, "250ML", 0},
                      LookupCase{"initials_exact", {0, 0, 0, 0, 1}, "MB", 1},
                      LookupCase{"initials_fuzzy_several", {0, 0, 0, 0, 2}, "T", -2},
                      // "%" and "_" typed are themselves, not wildcards; a quote is only a quote.
                      LookupCase{"percent_literal", {2, 0, 0, 0, 0}, "_1%", 2},
                      LookupCase{"underscore_literal", {2, 0, 0, 0, 0}, "A_1", 2},
                      LookupCase{"quote_in_name", {0, 1, 0, 0, 0}, "特价'糖", 2},
                      LookupCase{"quote_fuzzy_no_match", {2, 2, 3, 2, 2}, "x' OR '1'='1", -1},
                      LookupCase{"number_fuzzy_several", {2, 0, 0, 0, 0}, "1000", -2}),
    [](const ::testing::TestParamInfo<LookupCase>& i) { return std::string(i.param.name); });

// Scanning the same goods again adds to its line: 3 × 12.34 = 37.02. The barcode's last six digits
// add bread as a second, now current, line, so the due is 37.02 + 5.5 = 42.52.
TEST_F(PosTest, ScansAddLinesAndCountRepeats) {
    PosTill t = till();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.scan(QStringLiteral("100001")).kind, PosScan::Kind::Added);
    ASSERT_EQ(t.lines().size(), 1);
    EXPECT_EQ(t.lines()[0].quantity, m("3"));
    EXPECT_EQ(t.lines()[0].amount, m("37.02"));
    EXPECT_EQ(t.lines()[0].goodsName, QStringLiteral("牛奶"));
    EXPECT_EQ(t.scan(QStringLiteral("543210")).kind, PosScan::Kind::Added);
    EXPECT_EQ(t.lines().size(), 2);
    EXPECT_EQ(t.current(), 1);
    EXPECT_EQ(t.due(), m("42.52"));

    // A miss, a blank entry and an ambiguous match each return their own kind, and none of them
    // adds a line.
    const PosScan none = t.scan(QStringLiteral("牛"));
    EXPECT_EQ(none.kind, PosScan::Kind::NotFound);
    EXPECT_EQ(none.message, QStringLiteral("没有这样的商品:牛"));
    EXPECT_EQ(t.scan(QStringLiteral("   ")).kind, PosScan::Kind::Nothing);
    PosSettings fuzzy;
    fuzzy.inputMatch = {2, 0, 0, 0, 0};
    t.setSettings(fuzzy);
    EXPECT_EQ(t.scan(QStringLiteral("1000")).kind, PosScan::Kind::Several);
    EXPECT_EQ(t.lines().size(), 2);
}

TEST_F(PosTest, QuantityPriceAndMovesWorkOnTheCurrentLine) {
    PosTill t = till();
    EXPECT_EQ(t.setQuantity(QStringLiteral("5")), QString()); // no lines: nothing to do
    t.scan(QStringLiteral("100001"));
    t.scan(QStringLiteral("100002"));
    t.scan(QStringLiteral("A11X"));
    EXPECT_EQ(t.current(), 2);
    t.up();
    EXPECT_EQ(t.setQuantity(QStringLiteral("1.25")), QString());
    // 1.25 × 5.5 = 6.875: the line amount keeps three decimals unrounded; the full-width "６" then
    // parses as 6, giving 7.5.
    EXPECT_EQ(t.lines()[1].amount, m("6.875"));
    EXPECT_EQ(t.setPrice(QStringLiteral("６")), QString()); // full-width digits are digits
    EXPECT_EQ(t.lines()[1].amount, m("7.5"));
    EXPECT_EQ(t.setQuantity(QStringLiteral("abc")), QStringLiteral("数量必须是数字！"));
    EXPECT_EQ(t.setPrice(QStringLiteral("-1")), QStringLiteral("价格不能是负数！"));
    // Refused input leaves the price as it was.
    EXPECT_EQ(t.lines()[1].price, m("6"));
    t.up();
    t.up();
    EXPECT_EQ(t.current(), 0);
    t.down();
    t.down();
    t.down();
    EXPECT_EQ(t.current(), 2);
    EXPECT_TRUE(t.locate(QStringLiteral("0")));
    EXPECT_EQ(t.current(), 0);
    EXPECT_TRUE(t.locate(QStringLiteral("1")));
    EXPECT_EQ(t.current(), 1);
    EXPECT_TRUE(t.locate(QStringLiteral("9")));
    EXPECT_EQ(t.current(), 2);
    EXPECT_FALSE(t.locate(QStringLiteral("1.5")));
    EXPECT_FALSE(t.locate(QStringLiteral("x")));
    t.locate(QStringLiteral("1"));
    t.deleteCurrent();
    ASSERT_EQ(t.lines().size(), 2);
    EXPECT_EQ(t.lines()[1].goodsId, sugar);
    t.clear();
    EXPECT_TRUE(t.lines().isEmpty());
    EXPECT_EQ(t.current(), -1);
}

// ---- Held sales and the work table --------------------------------------------------------

TEST_F(PosTest, HoldAndTakeBackKeepTheirOrder) {
    PosTill t = till();
    // Holding or taking back with nothing to work on returns false.
    EXPECT_FALSE(t.hold());
    QString dropped;
    EXPECT_FALSE(t.takeBack(&dropped));
    t.scan(QStringLiteral("100001")); // sale A
    EXPECT_TRUE(t.hold(Moment::of(QDate(2026, 12, 13), QTime(10, 0, 1))));
    EXPECT_TRUE(t.lines().isEmpty());
    EXPECT_EQ(t.heldCount(), 1);
    t.scan(QStringLiteral("100002")); // sale B
    t.scan(QStringLiteral("100002"));
    // Taking back while sale B is in progress swaps them: A returns, and B (bread × 2 = 11) is
    // held, stamped with the takeBack moment, so heldCount stays 1.
    EXPECT_TRUE(t.takeBack(&dropped, Moment::of(QDate(2026, 12, 13), QTime(10, 0, 2))));
    EXPECT_EQ(dropped, QString());
    ASSERT_EQ(t.lines().size(), 1);
    EXPECT_EQ(t.lines()[0].goodsId, milk);
    EXPECT_EQ(t.heldCount(), 1);
    const QList<PosHeldSale> held = t.heldSales();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].lines.size(), 1);
    EXPECT_EQ(held[0].lines[0].quantity, m("2"));
    EXPECT_EQ(held[0].amount(), m("11"));
    EXPECT_EQ(held[0].heldAt.toString(), QStringLiteral("2026-12-13 10:00:02"));
}

// The sale in progress and the held sales live in the database, so a new till on the reopened file
// finds them: 2.5 × 5.5 = 13.75, and the held price keeps its three decimals.
TEST_F(PosTest, SaleInProgressAndHeldSalesSurviveReopening) {
    {
        PosTill t = till();
        t.scan(QStringLiteral("100001"));
        t.setPrice(QStringLiteral("10.125"));
        t.hold();
        t.scan(QStringLiteral("100002"));
        t.setQuantity(QStringLiteral("2.5"));
    }
    closeDb();
    PosTill again = till();
    ASSERT_EQ(again.lines().size(), 1);
    EXPECT_EQ(again.lines()[0].goodsId, bread);
    EXPECT_EQ(again.lines()[0].quantity, m("2.5"));
    EXPECT_EQ(again.lines()[0].amount, m("13.75"));
    EXPECT_EQ(again.heldCount(), 1);
    EXPECT_EQ(again.heldSales()[0].lines[0].price, m("10.125"));
}

TEST_F(PosTest, AKilledTillLosesNeitherTheHeldSaleNorTheSaleInProgress) {
    closeDb();
    // The parent closes its connection before forking, and the child opens its own; SIGKILL runs
    // no destructors, so whatever the parent reads back must already have been written by each
    // scan and hold. _exit stops the child from returning into the test if kill returns.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The cashier's process: a sale held, another half rung up, then killed outright.
        QSqlDatabase own = store::openDatabase(dataPath(), store::OpenMode::ReadWrite);
        PosTill t(own, PosSettings{});
        t.scan(QStringLiteral("100001"));
        t.hold();
        t.scan(QStringLiteral("100002"));
        t.scan(QStringLiteral("100002"));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFSIGNALED confirms that the child died by the signal rather than exiting.
    ASSERT_TRUE(WIFSIGNALED(status));
    PosTill again = till();
    ASSERT_EQ(again.lines().size(), 1);
    EXPECT_EQ(again.lines()[0].goodsId, bread);
    EXPECT_EQ(again.lines()[0].quantity, m("2"));
    EXPECT_EQ(again.heldCount(), 1);
    ASSERT_TRUE(again.takeBack());
    EXPECT_EQ(again.lines()[0].goodsId, milk);
}

// takeBack still succeeds when a held goods has been deleted: it drops that line, names the goods
// in dropped, and keeps the rest.
TEST_F(PosTest, HeldGoodsGoneFromTheCatalogueIsDroppedOnTakeBack) {
    PosTill t = till();
    t.scan(QStringLiteral("100001"));
    t.scan(QStringLiteral("A11X"));
    t.hold();
    ASSERT_TRUE(deleteGoods(db(), milk).ok());
    QString dropped;
    ASSERT_TRUE(t.takeBack(&dropped));
    EXPECT_EQ(dropped, QStringLiteral("商品[牛奶]已不存在，已从挂单中去掉！"));
    ASSERT_EQ(t.lines().size(), 1);
    EXPECT_EQ(t.lines()[0].goodsId, sugar);
}

// ---- The change ----------------------------------------------------------------------------

struct ChangeCase {
    // due, received and step are amount texts; change is the expected rounded change.
    const char *due, *received, *step, *change;
    // Whether checkout would take this amount received.
    bool accepted;
};
class PosChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PosChangeTest, RoundsHalfToEvenToTheStep) {
    const ChangeCase& c = GetParam();
    const PosChange r = posChange(m(c.due), m(c.received), m(c.step));
    EXPECT_EQ(r.rounded, m(c.change)) << c.due << " " << c.received;
    EXPECT_EQ(r.accepted, c.accepted);
}

// The last case covers the due many times over, yet it is not accepted.
INSTANTIATE_TEST_SUITE_P(Cases, PosChangeTest,
                         ::testing::Values(ChangeCase{"12.34", "20", "0.1", "7.7", true},
                                           ChangeCase{"12.34", "12.30", "0.1", "0", true},
                                           ChangeCase{"12.34", "12.20", "0.1", "-0.1", false},
                                           ChangeCase{"12.35", "12.30", "0.1", "0", true}, // −0.05 → 0.0
                                           ChangeCase{"12.25", "12.40", "0.1", "0.2", true}, // 0.15 → 0.2
                                           ChangeCase{"12.25", "12.50", "0.1", "0.2", true}, // 0.25 → 0.2
                                           ChangeCase{"12.34", "20", "0.01", "7.66", true},
                                           ChangeCase{"12.34", "12.30", "0.01", "-0.04", false},
                                           ChangeCase{"12.34", "20", "1", "8", true},
                                           ChangeCase{"12.5", "12", "1", "0", true},
                                           ChangeCase{"1", "1000000000", "0.1", "999999999", false}));

// ---- Checkout ------------------------------------------------------------------------------

TEST_F(PosTest, CheckoutPostsAPaidSaleInOneUnit) {
    PosTill t = till();
    t.scan(QStringLiteral("100001"));
    t.scan(QStringLiteral("100002"));
    t.scan(QStringLiteral("100002"));
    // 12.34 + 2 × 5.5 = 23.34. Receiving 23.20 leaves −0.14, which rounds to −0.1, so the checkout
    // is refused and no bill is written.
    ASSERT_EQ(t.due(), m("23.34"));
    EXPECT_EQ(t.checkout(m("23.20"), lists).refusal, kMsgReceivedTip); // −0.14 → −0.1
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsBatch"), 0);
    const Moment at = Moment::of(QDate(2026, 12, 13), QTime(9, 30, 5));
    const PosCheckout r = t.checkout(m("50"), lists, PickListWrite::InMemory, at);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    // 50 − 23.34 = 26.66, rounded to the 0.1 step.
    EXPECT_EQ(r.change, m("26.7"));
    EXPECT_TRUE(t.lines().isEmpty());
    // A paid sale empties both the till's lines and its tmpPosSale work table.
    EXPECT_EQ(count("SELECT count(*) FROM tmpPosSale"), 0);
    EXPECT_EQ(t.lastReceived(), m("50"));
    const std::optional<SavedBill> bill = loadBill(db(), r.goodsBatchId);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->draft.kind, BillKind::Sale);
    EXPECT_EQ(bill->draft.counterpartId, kGeneralCustomer);
    EXPECT_EQ(bill->draft.settleId, cash);
    EXPECT_EQ(bill->goodsBal, m("23.34"));
    EXPECT_EQ(bill->occurBal, m("23.34"));
    EXPECT_EQ(bill->batchName, QStringLiteral("牛奶,面包"));
    EXPECT_EQ(bill->draft.busiDate, at);
    // The bill writes three tFinaBatch rows; the cash balance rises by the due and the balance
    // checks find no violation.
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ?", {r.goodsBatchId}), 3);
    EXPECT_EQ(Money::fromVariant(store::scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {cash})),
              m("23.34"));
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
    // Bread was scanned twice, so its stock goes from 100 to 98.
    EXPECT_EQ(store::scalar(db(), "SELECT Num FROM dGoodsStock WHERE GoodsID = ?", {bread}).toDouble(), 98.0);
    // The sale counterpart and settlement slots in lists now hold this sale's customer and
    // account.
    EXPECT_EQ(lists.finaInfoSlot(kSaleCounterpartSlot), QString::number(kGeneralCustomer));
    EXPECT_EQ(lists.finaInfoSlot(kSaleSettleSlot), QString::number(cash));
}

// Refusals are tried one cause at a time: no customer, no settlement account, an absurd amount
// received, a closed account, and goods gone. Afterwards no bill exists and the work table is byte
// for byte as before.
TEST_F(PosTest, CheckoutRefusalsWriteNothing) {
    PosTill t = till();
    t.scan(QStringLiteral("100001"));
    const QString held = dump("tmpPosSale");
    t.setCounterpartId(0);
    EXPECT_EQ(t.checkout(m("20"), lists).refusal, QStringLiteral("请先选择客户!"));
    t.setCounterpartId(kGeneralCustomer);
    t.setSettleId(0);
    EXPECT_EQ(t.checkout(m("20"), lists).refusal, QStringLiteral("请先选择结算账户!"));
    t.setSettleId(cash);
    EXPECT_EQ(t.checkout(m("1000000000"), lists).refusal, kMsgReceivedTip); // a barcode in the money field
    // A settlement account closed meanwhile.
    store::exec(db(), "UPDATE dFinaInfo SET Status = 1 WHERE FinaID = ?", {cash});
    EXPECT_EQ(t.checkout(m("20"), lists).refusal, kMsgSettleClosed);
    store::exec(db(), "UPDATE dFinaInfo SET Status = 0 WHERE FinaID = ?", {cash});
    // A goods gone from the catalogue since it was scanned.
    store::exec(db(), "DELETE FROM dGoodsStock WHERE GoodsID = ?", {milk});
    EXPECT_EQ(t.checkout(m("20"), lists).refusal, kMsgBillGoodsGone.arg(1));
    store::exec(db(), "INSERT INTO dGoodsStock(GoodsID, Num) VALUES(?, 100)", {milk});
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsBatch"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID > 0"), 0);
    EXPECT_EQ(t.lines().size(), 1);
    EXPECT_EQ(dump("tmpPosSale"), held);
}

TEST_F(PosTest, ADueOfAtMostATenthDoesNothing) {
    PosTill t = till();
    t.scan(QStringLiteral("100001"));
    t.setPrice(QStringLiteral("0.05"));
    // A due of 0.05 is at most 0.1, so checkout refuses with kMsgDueTooSmall and writes nothing.
    EXPECT_TRUE(t.dueTooSmall());
    EXPECT_EQ(t.checkout(m("1"), lists).refusal, kMsgDueTooSmall);
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsBatch"), 0);
}

// ---- The receipt ---------------------------------------------------------------------------

TEST(PosReceipt, PadsByGbkBytes) {
    // padGbk needs the GBK codec: it pads to a width counted in GBK bytes, two per CJK character.
    // 牛奶 is 4 bytes plus 8 spaces makes 12; right alignment puts the spaces first; text already
    // past the width comes back unchanged.
    ASSERT_TRUE(QStringEncoder("GBK").isValid());
    EXPECT_EQ(padGbk(QStringLiteral("牛奶"), 12, false), QStringLiteral("牛奶        "));
    EXPECT_EQ(padGbk(QStringLiteral("12.34 "), 6, true), QStringLiteral("12.34 "));
    EXPECT_EQ(padGbk(QStringLiteral("3 "), 3, true), QStringLiteral(" 3 "));
    EXPECT_EQ(padGbk(QStringLiteral("一二三四五六七"), 12, false), QStringLiteral("一二三四五六七"));
    // quantityText drops trailing zeros and a bare decimal point.
    EXPECT_EQ(quantityText(m("1.25")), QStringLiteral("1.25"));
    EXPECT_EQ(quantityText(m("0")), QStringLiteral("0"));
    EXPECT_EQ(quantityText(m("3")), QStringLiteral("3"));
    EXPECT_EQ(quantityText(m("2.5")), QStringLiteral("2.5"));
}

// Each receipt entry is placed by xChars and yRows. 5.5 × 1.25 = 6.875 prints as 6.88, the total
// 19.215 prints as 19.22, and the change 0.785 rounds to 0.8 at the 0.1 step. The count line shows
// 2, the number of lines, not the quantity 2.25.
TEST_F(PosTest, ReceiptHasThePrintedLayout) {
    PosTill t = till();
    t.scan(QStringLiteral("100001"));
    t.scan(QStringLiteral("100002"));
    t.setQuantity(QStringLiteral("1.25"));
    const PosCheckout r =
        t.checkout(m("20"), lists, PickListWrite::InMemory, Moment::of(QDate(2026, 12, 13), QTime(9, 30, 5)));
    ASSERT_TRUE(r.ok());
    QStringList got;
    for (const ReceiptEntry& e : r.receipt)
        got << QStringLiteral("%1,%2|%3").arg(e.xChars).arg(e.yRows).arg(e.text);
    const QStringList golden{
        "2,3|欢迎光临蓝天超市",
        "0,6|　　天天平价，欢迎惠顾",
        "0,7|名称　　　　单价　数量　金额",
        "0,8|============================",
        "0,10|牛奶        ",
        "0,11|  100001      12.34  1  12.34",
        "0,12|面包        ",
        "0,13|  100002       5.50 1.25   6.88",
        "0,14|============================",
        "0,15|***以上合计2件***",
        "0,16|以上合计19.22元",
        "0,17|实收：20.00元  找零：0.80",
        "0,18|日期：2026-12-13 09:30:05",
        "0,19|保留此据做换货凭证（7天内有效）",
        "0,20|   谢谢惠顾!",
        "0,21|　　　　　　",
        "0,22|　　　　　　",
        "0,23|　　　　　　",
        "0,24|　　　　　　",
    };
    EXPECT_EQ(got, golden);
    // lastReceipt keeps the same entries after checkout has emptied the till.
    EXPECT_EQ(t.lastReceipt().size(), golden.size());
}

// ---- Settings ------------------------------------------------------------------------------

TEST_F(PosTest, SettingsHaveTheirDefaultsAndSaveOnlyThePageShown) {
    // A fresh file reads as the defaults; its stored rows hold HotKey8 as 16507 and printCheck as
    // the text False.
    const PosSettings defaults = readPosSettings(db());
    EXPECT_EQ(defaults, PosSettings{});
    EXPECT_EQ(text("SELECT CfgText FROM dUserCfg WHERE CfgGroup = 'Pos' AND CfgItem = 'HotKey8'"),
              QStringLiteral("16507"));
    EXPECT_EQ(text("SELECT CfgText FROM dUserCfg WHERE CfgGroup = 'Pos' AND CfgItem = 'printCheck'"),
              QStringLiteral("False"));
    PosSettings s = defaults;
    // Binds Ctrl+A, Ctrl+B and so on, one letter per action.
    for (int i = 0; i < kPosActionCount; ++i)
        s.hotKeys[i] = kHotKeyCtrl + 0x41 + i; // Ctrl+A …
    s.printTitle = QStringLiteral("小店");
    // Saving with the Receipt page shown writes only that page's settings, so the changed hot keys
    // stay at their defaults.
    EXPECT_EQ(savePosSettings(db(), s, PosPage::Receipt), QString());
    PosSettings read = readPosSettings(db());
    EXPECT_EQ(read.printTitle, QStringLiteral("小店"));
    EXPECT_EQ(read.hotKeys, PosSettings{}.hotKeys); // the 热键 page was not shown
    EXPECT_EQ(savePosSettings(db(), s, PosPage::HotKeys), QString());
    read = readPosSettings(db());
    EXPECT_EQ(read.hotKeys, s.hotKeys);
    // An old "0" for printCheck reads as false.
    store::writeSetting(db(), kPosGroup, QStringLiteral("printCheck"), QStringLiteral("0"));
    EXPECT_FALSE(readPosSettings(db()).printCheck);
    store::writeSetting(db(), kPosGroup, QStringLiteral("printCheck"), QStringLiteral("True"));
    EXPECT_TRUE(readPosSettings(db()).printCheck);
}

struct HotKeyCase {
    const char* name;
    int action;
    int code;
    const char* message; // empty: accepted
};
class PosHotKeyTest : public PosTest, public ::testing::WithParamInterface<HotKeyCase> {};

// Only one action's key differs from the defaults; a refused save returns its message and leaves
// dUserCfg unchanged.
TEST_P(PosHotKeyTest, RefusesKeysThatCollideOrFireWhileTyping) {
    const HotKeyCase& c = GetParam();
    PosSettings s;
    s.hotKeys[c.action] = c.code;
    const QString before = dump("dUserCfg");
    EXPECT_EQ(savePosSettings(db(), s, PosPage::HotKeys), QString::fromUtf8(c.message));
    if (*c.message) {
        EXPECT_EQ(dump("dUserCfg"), before);
    }
}

// 123 is already the checkout key (F12), so binding it to a second action is refused. Letters,
// Shift+digits, Space and keypad digits need Ctrl or Alt, checkout may not be Enter, and a bare
// function key or 0 (no key) is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosHotKeyTest,
    ::testing::Values(HotKeyCase{"twice", 1, 123, "热键F12已用于“收银”，不能再用于“修改数量”！"},
                      HotKeyCase{"bare_letter", 3, 0x41, "“挂单”的热键A必须同时按Ctrl或Alt键！"},
                      HotKeyCase{"shift_digit", 3, kHotKeyShift + 0x35, "“挂单”的热键Shift+5必须同时按Ctrl或Alt键！"},
                      HotKeyCase{"bare_space", 5, 0x20, "“删除”的热键Space必须同时按Ctrl或Alt键！"},
                      HotKeyCase{"keypad_digit", 5, 0x61, "“删除”的热键Num 1必须同时按Ctrl或Alt键！"},
                      HotKeyCase{"enter", 0, 0x0D, "“收银”的热键不能是Enter！"},
                      HotKeyCase{"ctrl_letter", 3, kHotKeyCtrl + 0x41, ""},
                      HotKeyCase{"bare_function_key", 3, 0x75, ""},
                      HotKeyCase{"none", 3, 0, ""}),
    [](const ::testing::TestParamInfo<HotKeyCase>& i) { return std::string(i.param.name); });

TEST(PosHotKeys, MapQtKeysToStoredCodes) {
    // Function keys map to their stored codes and Ctrl+F12 to 16507; the keypad modifier turns 5
    // into 0x65, Shift adds kHotKeyShift, and a modifier key pressed alone gives 0.
    EXPECT_EQ(posHotKeyOf(Qt::Key_F12, 0), 123);
    EXPECT_EQ(posHotKeyOf(Qt::Key_F2, 0), 113);
    EXPECT_EQ(posHotKeyOf(Qt::Key_A, Qt::AltModifier), 32833);
    EXPECT_EQ(posHotKeyOf(Qt::Key_F12, Qt::ControlModifier), 16507);
    EXPECT_EQ(posHotKeyOf(Qt::Key_5, Qt::KeypadModifier), 0x65);
    EXPECT_EQ(posHotKeyOf(Qt::Key_5, 0), 0x35);
    EXPECT_EQ(posHotKeyOf(Qt::Key_PageDown, Qt::ShiftModifier), kHotKeyShift + 0x22);
    EXPECT_EQ(posHotKeyOf(Qt::Key_Delete, 0), 0x2E);
    EXPECT_EQ(posHotKeyOf(Qt::Key_Control, Qt::ControlModifier), 0);
    EXPECT_EQ(posHotKeyText(16507), QStringLiteral("Ctrl+F12"));
    EXPECT_EQ(posHotKeyText(32833), QStringLiteral("Alt+A"));
    const PosSettings s;
    // With default settings, 16507 opens the settings and 123 checks out; an unbound code gives
    // -1.
    EXPECT_EQ(posActionOfHotKey(s, 16507), int(PosAction::Settings));
    EXPECT_EQ(posActionOfHotKey(s, 123), int(PosAction::Checkout));
    EXPECT_EQ(posActionOfHotKey(s, 0x41), -1);
}

} // namespace
