// Purchase and sale bills: amounts, stock and cost, profit, the finance batches and their
// balances, changes of lines, payments, dates and accounts, deletion through the journal's
// router, refusals that write nothing, an interrupted save, and random books kept consistent.
#include "TradeTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "trade/GoodsBills.h"

#include <QRandomGenerator>
#include <QSqlQuery>

using namespace tavenor;
using namespace tavenor::trade;
using store::Moment;

namespace {

Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class BillTest : public trade::test::TradeTest {
public:
    using TradeTest::db;

protected:
    void SetUp() override {
        TradeTest::SetUp();
        removers.goodsBill = removeGoodsBill;
        lists.load(db());
        type = addType({}, "食品");
        cash = addAccount(ledger::kFinaTypeMoney, "钱包", "1000");
        bank = addAccount(ledger::kFinaTypeBank, "工行", "5000");
        supplier = addAccount(ledger::kFinaTypeCredit, "果园", "0");
        customer = addAccount(ledger::kFinaTypeDebit, "小卖部", "0");
        apple = addGoodsNamed(type, "苹果", {}, "5", "9");
        pear = addGoodsNamed(type, "梨", {}, "3", "4");
        plum = addGoodsNamed(type, "李子", {}, "2", "3");
    }
    // The journal's router as the program builds it: bills go through their remover.
    ledger::BatchRemovers removers;
    static BillLine line(int goods, const char* qty, const char* price, const char* discount = "100") {
        return {goods, m(qty), m(price), m(discount)};
    }
    BillDraft draft(BillKind kind, QList<BillLine> lines, const char* paid = "0",
                    Moment date = Moment::of(QDate(2026, 5, 10), QTime(9, 0))) {
        BillDraft d = newBillDraft(kind, date);
        d.counterpartId = kind == BillKind::Sale ? customer : supplier;
        d.settleId = cash;
        d.lines = std::move(lines);
        d.paidNow = m(paid);
        return d;
    }
    int post(const BillDraft& d) {
        const PostingOutcome r = postBill(db(), d, lists);
        EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
        EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
        return r.key;
    }
    int buy(QList<BillLine> lines, const char* paid = "0") { return post(draft(BillKind::Purchase, lines, paid)); }
    int sell(QList<BillLine> lines, const char* paid = "0") { return post(draft(BillKind::Sale, lines, paid)); }
    // A saved bill as the window reopens it, with nothing paid now.
    BillDraft reopen(int bill) {
        BillDraft d = loadBill(db(), bill)->draft;
        d.paidNow = Money();
        return d;
    }
    GoodsRecord goods(int id) { return *findGoods(db(), id); }
    Money moneyOf(const QString& sql, const QVariantList& binds = {}) {
        return Money::fromVariant(store::scalar(db(), sql, binds));
    }
    Money balanceOf(int finaId) { return moneyOf("SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}); }
    QString dumpBooks() {
        return dumpAll() + dump("tGoodsBatch") + dump("tGoodsDetail") + dump("tFinaBatch") + dump("dFinaInfo") +
               dump("dIDInfo") + dump("dDefInfo");
    }

    QString type;
    int cash = 0, bank = 0, supplier = 0, customer = 0;
    int apple = 0, pear = 0, plum = 0;
};

// ---- Line amounts ---------------------------------------------------------------------------

struct AmountCase {
    const char* name;
    const char* qty;
    const char* price;
    const char* discount;
    const char* amount; // nullptr: out of range
};
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class BillLineAmount : public ::testing::TestWithParam<AmountCase> {};

TEST_P(BillLineAmount, IsPriceTimesQuantityTimesDiscountHalfToEven) {
    const AmountCase& c = GetParam();
    const std::optional<Money> a = lineAmount({1, m(c.qty), m(c.price), m(c.discount)});
    if (!c.amount) {
        EXPECT_FALSE(a.has_value());
        return;
    }
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->units(), m(c.amount).units()) << a->toString(4).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Bills, BillLineAmount,
    ::testing::Values(AmountCase{"ThreeAtTenWithNinetyPercent", "3", "10.00", "90", "27.00"},
                      AmountCase{"HalfDownToEven", "0.5", "0.0001", "100", "0"},
                      AmountCase{"HalfUpToEven", "1.5", "0.0001", "100", "0.0002"},
                      AmountCase{"ThreeDecimalsOfQuantity", "1.234", "3.3333", "100", "4.1133"},
                      AmountCase{"DiscountWithDecimals", "7", "1.99", "33.33", "4.6429"},
                      AmountCase{"ZeroDiscount", "7", "1.99", "0", "0"},
                      AmountCase{"BeyondTheBooks", "900000000", "9000000", "100", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Stock, cost and profit: the worked cases -----------------------------------------------

TEST_F(BillTest, TwoPurchasesAndASaleGiveAverageCostProfitAndStock) {
    buy({line(apple, "10", "5.00")});
    EXPECT_EQ(goods(apple).num, 10);
    EXPECT_EQ(goods(apple).priceCompute, m("5"));
    buy({line(apple, "10", "7.00")});
    EXPECT_EQ(goods(apple).num, 20);
    EXPECT_EQ(goods(apple).priceCompute, m("6"));
    EXPECT_EQ(goods(apple).priceInNew, m("7"));
    EXPECT_EQ(goods(apple).amtInAll, m("120"));
    sell({line(apple, "5", "9.00")});
    const GoodsRecord g = goods(apple);
    EXPECT_EQ(g.num, 15);
    EXPECT_EQ(g.saleProfit, 15);
    EXPECT_EQ(g.numOutAll, 5);
    EXPECT_EQ(g.amtOutAll, m("45"));
    EXPECT_EQ(g.priceOutNew, m("9"));
}

TEST_F(BillTest, APurchaseAfterTheStockReachedZeroTakesItsOwnPriceAsCost) {
    buy({line(apple, "10", "5")});
    sell({line(apple, "10", "8")});
    EXPECT_EQ(goods(apple).num, 0);
    buy({line(apple, "4", "7.50")});
    EXPECT_EQ(goods(apple).priceCompute, m("7.5"));
    EXPECT_EQ(goods(apple).num, 4);
}

TEST_F(BillTest, APurchaseOntoNegativeStockTakesItsOwnPriceNotANegativeCost) {
    const int g = addGoodsNamed(type, "桃", "-3", "10", "12");
    ASSERT_EQ(goods(g).priceCompute, m("10"));
    buy({line(g, "4", "5.00")});
    EXPECT_EQ(goods(g).num, 1);
    EXPECT_EQ(goods(g).priceCompute, m("5"));
}

TEST_F(BillTest, AChangeLeavingNoStockZeroesTheCostAndTheNextPurchaseSetsIt) {
    const int bill = buy({line(apple, "10", "5"), line(pear, "1", "3")});
    BillDraft d = reopen(bill);
    d.lines.removeFirst();
    post(d);
    EXPECT_EQ(goods(apple).num, 0);
    EXPECT_EQ(goods(apple).priceCompute, Money());
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsDetail WHERE GoodsBatchID = ?", {bill}), 1);
    EXPECT_EQ(moneyOf("SELECT GoodsBal FROM tGoodsBatch WHERE GoodsBatchID = ?", {bill}), m("-3"));
    buy({line(apple, "2", "8")});
    EXPECT_EQ(goods(apple).priceCompute, m("8"));
}

TEST_F(BillTest, ALineRemovedFromASaleReturnsItsStockAndTakesItsProfitBack) {
    buy({line(apple, "10", "6")});
    const int bill = sell({line(apple, "5", "9"), line(pear, "1", "4")});
    EXPECT_EQ(goods(apple).num, 5);
    EXPECT_EQ(goods(apple).saleProfit, 15);
    BillDraft d = reopen(bill);
    d.lines.removeFirst();
    post(d);
    EXPECT_EQ(goods(apple).num, 10);
    EXPECT_EQ(goods(apple).saleProfit, 0);
    EXPECT_EQ(goods(apple).numOutAll, 0);
    EXPECT_EQ(goods(apple).amtOutAll, Money());
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsDetail WHERE GoodsBatchID = ? AND GoodsID = ?", {bill, apple}), 0);
}

TEST_F(BillTest, ProfitIgnoresTheDiscountOnlyThroughTheAmount) {
    buy({line(apple, "10", "6")});
    sell({line(apple, "3", "10", "90")}); // 27.00 for a cost of 18
    EXPECT_EQ(goods(apple).saleProfit, 9);
}

TEST_F(BillTest, TheBillNameTakesTwoGoodsAndSaysMore) {
    const int one = buy({line(apple, "1", "5")});
    const int two = buy({line(apple, "1", "5"), line(pear, "1", "3")});
    const int three = buy({line(apple, "1", "5"), line(pear, "1", "3"), line(plum, "1", "2")});
    for (const auto& [bill, name] : {std::pair{one, "苹果"}, {two, "苹果,梨"}, {three, "苹果,梨等等"}}) {
        EXPECT_EQ(text("SELECT BatchName FROM tGoodsBatch WHERE GoodsBatchID = ?", {bill}), QString::fromUtf8(name));
        EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND BatchName <> ?",
                        {bill, QString::fromUtf8(name)}),
                  0);
    }
}

// ---- The finance batches --------------------------------------------------------------------

TEST_F(BillTest, APaidPurchaseWritesTheBillRecordAndBothPayments) {
    const int bill = buy({line(apple, "10", "5")}, "30");
    EXPECT_EQ(moneyOf("SELECT GoodsBal FROM tGoodsBatch WHERE GoodsBatchID = ?", {bill}), m("-50"));
    EXPECT_EQ(moneyOf("SELECT OccurBal FROM tGoodsBatch WHERE GoodsBatchID = ?", {bill}), m("-30"));
    struct Row {
        int speciId, finaId;
        const char* amount;
        int status;
    };
    const Row rows[] = {{0, supplier, "-50", 0}, {1, supplier, "30", 0}, {2, cash, "-30", 0}};
    for (const Row& r : rows) {
        QSqlQuery q = store::exec(db(),
                                  "SELECT FinaID, OccurBal, Status, FinaItemType, BusiDate FROM tFinaBatch "
                                  "WHERE GoodsBatchID = ? AND SpeciID = ?",
                                  {bill, r.speciId});
        ASSERT_TRUE(q.next()) << r.speciId;
        EXPECT_EQ(q.value(0).toInt(), r.finaId);
        EXPECT_EQ(Money::fromVariant(q.value(1)), m(r.amount));
        EXPECT_EQ(q.value(2).toInt(), r.status);
        EXPECT_EQ(q.value(3).toInt(), kPurchaseType);
        EXPECT_EQ(q.value(4).toString(), "2026-05-10 09:00:00");
        EXPECT_FALSE(q.next());
    }
    EXPECT_EQ(balanceOf(supplier), m("-20"));
    EXPECT_EQ(balanceOf(cash), m("970"));
    EXPECT_EQ(lists.finaInfoSlot(kPurchaseCounterpartSlot), QString::number(supplier));
    EXPECT_EQ(lists.finaInfoSlot(kPurchaseSettleSlot), QString::number(cash));
}

TEST_F(BillTest, AReopenedSaleSavedUnchangedMovesNothingAndALaterPaymentSettlesIt) {
    const int bill = sell({line(apple, "10", "10")}, "50");
    const QString before = dumpAll() + dump("tGoodsDetail") + dump("dFinaInfo");
    const int oldBatchNo = count("SELECT BatchNo FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 0", {bill});
    post(reopen(bill));
    EXPECT_EQ(dumpAll() + dump("tGoodsDetail") + dump("dFinaInfo"), before);
    EXPECT_GT(count("SELECT BatchNo FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 0", {bill}), oldBatchNo);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ?", {bill}), 3);

    BillDraft d = reopen(bill);
    d.paidNow = m("50");
    post(d);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 1 AND OccurBal = -50", {bill}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 2 AND OccurBal = 50", {bill}), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID IN (0, 1) AND Status = 1", {bill}), 3);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 2 AND Status = 0", {bill}), 2);
    EXPECT_EQ(balanceOf(customer), Money());
    EXPECT_EQ(balanceOf(cash), m("1100"));
}

TEST_F(BillTest, ASettledBillThatOwesAgainComesBackToTheJournal) {
    const int bill = sell({line(apple, "10", "10")}, "100");
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND Status = 1", {bill}), 2);
    BillDraft d = reopen(bill);
    d.lines[0].quantity = m("12");
    post(d);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND Status = 1", {bill}), 0);
    EXPECT_EQ(balanceOf(customer), m("20"));
}

TEST_F(BillTest, ANewDateAndAccountsMoveEveryBatchOfTheBillEarlierPaymentsToo) {
    // A later batch on each account proves the running balances follow.
    const int bill = buy({line(apple, "10", "10")}, "40");
    post(draft(BillKind::Purchase, {line(pear, "1", "3")}, "3", Moment::of(QDate(2026, 6, 1))));
    const int supplier2 = addAccount(ledger::kFinaTypeCredit, "批发市场", "0");
    BillDraft d = reopen(bill);
    d.busiDate = Moment::of(QDate(2026, 4, 1), QTime(8, 0));
    d.settleId = bank;
    d.counterpartId = supplier2;
    d.paidNow = m("10");
    post(d);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND BusiDate <> '2026-04-01 08:00:00'", {bill}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 2 AND FinaID <> ?", {bill, bank}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID IN (0, 1) AND FinaID <> ?", {bill, supplier2}), 0);
    EXPECT_EQ(moneyOf("SELECT sum(OccurBal) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 2", {bill}), m("-50"));
    EXPECT_EQ(balanceOf(cash), m("997"));
    EXPECT_EQ(balanceOf(bank), m("4950"));
    EXPECT_EQ(balanceOf(supplier), Money());
    EXPECT_EQ(balanceOf(supplier2), m("-50"));
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
}

// ---- Deletion through the journal's router -------------------------------------------------

TEST_F(BillTest, DeletingAOnceBoughtPurchaseLeavesNoCostAndRestoresEveryBalance) {
    const QString accountsBefore = dump("dFinaInfo");
    const int bill = buy({line(apple, "10", "5"), line(pear, "2", "3")}, "20");
    const PostingOutcome r = ledger::BatchDeletion(removers).byType(db(), kPurchaseType, bill);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(goods(apple).priceCompute, Money());
    EXPECT_EQ(goods(apple).num, 0);
    EXPECT_EQ(goods(apple).amtInAll, Money());
    EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ?", {bill}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsDetail WHERE GoodsBatchID = ?", {bill}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsBatch WHERE GoodsBatchID = ?", {bill}), 0);
    EXPECT_EQ(balanceOf(cash), m("1000"));
    EXPECT_EQ(balanceOf(supplier), Money());
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
    EXPECT_FALSE(ledger::BatchDeletion(removers).byType(db(), kPurchaseType, bill).ok());
}

TEST_F(BillTest, DeletingASaleGivesItsStockAndItsProfitBack) {
    buy({line(apple, "10", "6")});
    const int bill = sell({line(apple, "4", "9")}, "36");
    EXPECT_EQ(goods(apple).saleProfit, 12);
    ASSERT_TRUE(ledger::BatchDeletion(removers).byType(db(), kSaleType, bill).ok());
    EXPECT_EQ(goods(apple).num, 10);
    EXPECT_EQ(goods(apple).saleProfit, 0);
    EXPECT_EQ(goods(apple).numOutAll, 0);
    EXPECT_EQ(balanceOf(cash), m("1000"));
}

// ---- Refusals write nothing ----------------------------------------------------------------

struct RefusalCase {
    const char* name;
    void (*change)(BillTest&, BillDraft&);
    QString message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class BillRefusal : public BillTest, public ::testing::WithParamInterface<RefusalCase> {};

const RefusalCase kRefusals[] = {
    {"NoCounterpart", [](BillTest&, BillDraft& d) { d.counterpartId = 0; }, kMsgNoCounterpart},
    {"NoSettlementAccount", [](BillTest&, BillDraft& d) { d.settleId = 0; }, kMsgNoSettleAccount},
    {"NoLines", [](BillTest&, BillDraft& d) { d.lines.clear(); }, kMsgBillNoLines},
    {"OnlyLineWithoutGoods", [](BillTest&, BillDraft& d) { d.lines = {BillLine{}}; }, kMsgBillNoLines},
    {"ALineWithoutGoods", [](BillTest&, BillDraft& d) { d.lines << BillLine{}; }, kMsgBillBlankLine},
    {"QuantityWithFourDecimals", [](BillTest&, BillDraft& d) { d.lines[0].quantity = m("1.0001"); },
     QStringLiteral("第1行：数量最多只能有3位小数！")},
    {"NegativePrice", [](BillTest&, BillDraft& d) { d.lines[0].price = m("-1"); },
     QStringLiteral("第1行：价格不能是负数！")},
    {"DiscountAboveHundred", [](BillTest&, BillDraft& d) { d.lines[0].discount = m("100.5"); },
     QStringLiteral("第1行：折扣超出范围，不能超过100！")},
    {"PaymentWithFourDecimals", [](BillTest&, BillDraft& d) { d.paidNow = m("1.0005"); },
     QStringLiteral("本次收取最多只能有3位小数！")},
    {"SameGoodsTwice", [](BillTest& t, BillDraft& d) { d.lines << d.lines[0]; Q_UNUSED(t); },
     kMsgBillDuplicateGoods.arg(QStringLiteral("苹果"))},
    {"ZeroTotal", [](BillTest&, BillDraft& d) { d.lines[0].price = m("0.0009"); }, kMsgBillZeroTotal},
    {"GeneralCustomerOwing", [](BillTest&, BillDraft& d) { d.counterpartId = kGeneralCustomer; d.paidNow = m("50"); },
     QStringLiteral("大众客户") + kMsgNoDebt},
    {"CounterpartGone", [](BillTest& t, BillDraft& d) { ledger::deleteAccount(t.db(), d.counterpartId); },
     kMsgCounterpartGone},
    {"CounterpartIsCash", [](BillTest&, BillDraft& d) { d.counterpartId = d.settleId; }, kMsgCounterpartType},
    {"SettlementIsReceivable", [](BillTest&, BillDraft& d) { d.settleId = d.counterpartId; }, kMsgSettleType},
    {"SettlementClosed",
     [](BillTest& t, BillDraft& d) { store::exec(t.db(), "UPDATE dFinaInfo SET Status = 1 WHERE FinaID = ?", {d.settleId}); },
     kMsgSettleClosed},
    {"GoodsGone", [](BillTest& t, BillDraft& d) { deleteGoods(t.db(), d.lines[0].goodsId); },
     kMsgBillGoodsGone.arg(1)},
    {"BillGone", [](BillTest&, BillDraft& d) { d.goodsBatchId = 999; }, kMsgBillGone},
};

TEST_P(BillRefusal, SaysWhyAndWritesNothing) {
    BillDraft d = draft(BillKind::Sale, {line(apple, "10", "10")}, "100");
    GetParam().change(*this, d);
    const QString before = dumpBooks();
    EXPECT_EQ(planBill(db(), d).refusal, GetParam().message);
    const PostingOutcome r = postBill(db(), d, lists);
    EXPECT_EQ(r.refusal, GetParam().message);
    EXPECT_EQ(dumpBooks(), before);
    EXPECT_EQ(lists.finaInfoSlot(kSaleCounterpartSlot), "0");
}

INSTANTIATE_TEST_SUITE_P(Bills, BillRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BillTest, TheGeneralCustomerMayLeaveAtMostOneTenthUnpaid) {
    for (const char* paid : {"100", "99.95"}) {
        BillDraft d = draft(BillKind::Sale, {line(apple, "10", "10")}, paid);
        d.counterpartId = kGeneralCustomer;
        const BillPlan plan = planBill(db(), d);
        EXPECT_TRUE(plan.ok()) << paid << plan.refusal.toStdString();
        EXPECT_TRUE(postBill(db(), d, lists).ok());
    }
}

TEST_F(BillTest, TheConfirmationShowsTotalSettledAndOpen) {
    const int bill = buy({line(apple, "20", "5")}, "0");
    BillDraft d = reopen(bill);
    d.lines[0].quantity = m("24");
    d.paidNow = m("20");
    // The total of a changed purchase is its saved total plus the change, whatever the sign.
    EXPECT_EQ(confirmationText(planBill(db(), d)), "总货款:120.00\n本次结算款:20.00\n未结款:100.00\n");
}

TEST_F(BillTest, AnInterruptedSaveLeavesNothing) {
    buy({line(apple, "10", "5")});
    store::exec(db(), "CREATE TEMP TRIGGER boom BEFORE INSERT ON tFinaBatch WHEN NEW.SpeciID = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QString before = dumpBooks();
    EXPECT_THROW(postBill(db(), draft(BillKind::Sale, {line(apple, "2", "9"), line(pear, "1", "4")}, "5"), lists),
                 store::DbError);
    EXPECT_EQ(dumpBooks(), before);
    EXPECT_EQ(lists.finaInfoSlot(kSaleCounterpartSlot), "0");
}

// ---- Random books stay consistent ----------------------------------------------------------

TEST_F(BillTest, RandomBillsChangesAndDeletionsKeepGoodsAndBatchesConsistent) {
    QRandomGenerator rng(20261213);
    const int supplier2 = addAccount(ledger::kFinaTypeCredit, "批发市场", "0");
    const int customer2 = addAccount(ledger::kFinaTypeDebit, "饭店", "0");
    const QList<int> goodsIds{apple, pear, plum};
    QList<int> bills;
    auto randomLines = [&] {
        QList<BillLine> out;
        QList<int> pool = goodsIds;
        const int n = 1 + rng.bounded(3);
        for (int i = 0; i < n; ++i) {
            const int g = pool.takeAt(rng.bounded(int(pool.size())));
            out << BillLine{g, Money::fromUnits(10 * (1 + rng.bounded(20000))),
                            Money::fromUnits(1 + rng.bounded(200000)),
                            Money::fromUnits(Money::kScale * (50 + rng.bounded(51)))};
        }
        return out;
    };
    auto randomDate = [&] { return Moment::of(QDate(2026, 1, 1).addDays(rng.bounded(200)), QTime(rng.bounded(24), 0)); };
    for (int step = 0; step < 120; ++step) {
        const int action = bills.isEmpty() ? 0 : rng.bounded(10);
        if (action < 5) {
            const BillKind kind = rng.bounded(2) ? BillKind::Sale : BillKind::Purchase;
            BillDraft d = draft(kind, randomLines(), "0", randomDate());
            if (kind == BillKind::Sale)
                d.counterpartId = rng.bounded(2) ? customer : customer2;
            else
                d.counterpartId = rng.bounded(2) ? supplier : supplier2;
            d.settleId = rng.bounded(2) ? cash : bank;
            d.paidNow = Money::fromUnits(10 * rng.bounded(100000));
            const PostingOutcome r = postBill(db(), d, lists);
            ASSERT_TRUE(r.ok() || r.refusal == kMsgBillZeroTotal) << r.refusal.toStdString();
            if (r.ok())
                bills << r.key;
        } else if (action < 8) {
            const int bill = bills[rng.bounded(int(bills.size()))];
            BillDraft d = reopen(bill);
            if (rng.bounded(2))
                d.lines = randomLines();
            if (rng.bounded(2))
                d.busiDate = randomDate();
            if (rng.bounded(3) == 0)
                d.settleId = d.settleId == cash ? bank : cash;
            if (rng.bounded(3) == 0)
                d.counterpartId = d.kind == BillKind::Sale ? (d.counterpartId == customer ? customer2 : customer)
                                                           : (d.counterpartId == supplier ? supplier2 : supplier);
            d.paidNow = Money::fromUnits(10 * rng.bounded(50000));
            const PostingOutcome r = postBill(db(), d, lists);
            ASSERT_TRUE(r.ok() || r.refusal == kMsgBillZeroTotal) << r.refusal.toStdString();
        } else {
            const int bill = bills.takeAt(rng.bounded(int(bills.size())));
            const int t = count("SELECT FinaItemType FROM tGoodsBatch WHERE GoodsBatchID = ?", {bill});
            ASSERT_TRUE(ledger::BatchDeletion(removers).byType(db(), t, bill).ok());
        }
    }
    ASSERT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
    // Goods figures are the sums of their lines (no opening stock).
    for (int g : goodsIds) {
        const GoodsRecord r = goods(g);
        auto sumOf = [&](const char* column, int t) {
            return Money::fromVariant(store::scalar(
                db(),
                QStringLiteral("SELECT coalesce(sum(b.%1), 0) FROM tGoodsDetail b INNER JOIN tGoodsBatch a ON "
                               "a.GoodsBatchID = b.GoodsBatchID WHERE b.GoodsID = ? AND a.FinaItemType = ?")
                    .arg(QLatin1String(column)),
                {g, t}));
        };
        EXPECT_EQ(Money::fromDouble(r.numInAll), sumOf("OccurNum", kPurchaseType));
        EXPECT_EQ(Money::fromDouble(r.numOutAll), sumOf("OccurNum", kSaleType));
        EXPECT_EQ(Money::fromDouble(r.num), sumOf("OccurNum", kPurchaseType) - sumOf("OccurNum", kSaleType));
        EXPECT_EQ(r.amtInAll, sumOf("Amt", kPurchaseType));
        EXPECT_EQ(r.amtOutAll, sumOf("Amt", kSaleType));
    }
    // Each bill's batches sit on its accounts and date and add up to its figures.
    QSqlQuery q = store::exec(db(), "SELECT GoodsBatchID, FinaItemType, FinaID, CorpFinaID, BusiDate, GoodsBal, "
                                    "OccurBal FROM tGoodsBatch");
    int seen = 0;
    while (q.next()) {
        ++seen;
        const int bill = q.value(0).toInt();
        const int s = q.value(1).toInt() == kSaleType ? 1 : -1;
        const Money goodsBal = Money::fromVariant(q.value(5)), occurBal = Money::fromVariant(q.value(6));
        const Money lines = moneyOf("SELECT sum(Amt) FROM tGoodsDetail WHERE GoodsBatchID = ?", {bill});
        EXPECT_EQ(goodsBal, s > 0 ? lines : -lines);
        EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND BusiDate <> ?",
                        {bill, q.value(4)}),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID IN (0, 1) AND FinaID <> ?",
                        {bill, q.value(3)}),
                  0);
        EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 2 AND FinaID <> ?",
                        {bill, q.value(2)}),
                  0);
        EXPECT_EQ(moneyOf("SELECT OccurBal FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 0", {bill}), goodsBal);
        EXPECT_EQ(moneyOf("SELECT coalesce(sum(OccurBal), 0) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 2", {bill}),
                  occurBal);
        EXPECT_EQ(moneyOf("SELECT coalesce(sum(OccurBal), 0) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID = 1", {bill}),
                  -occurBal);
        const int settled = (goodsBal < Money() ? -goodsBal : goodsBal) == (occurBal < Money() ? -occurBal : occurBal);
        EXPECT_EQ(count("SELECT count(*) FROM tFinaBatch WHERE GoodsBatchID = ? AND SpeciID IN (0, 1) AND Status <> ?",
                        {bill, settled}),
                  0);
    }
    EXPECT_EQ(seen, bills.size());
}

} // namespace
