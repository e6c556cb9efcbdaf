// Securities trades on a real data file: holdings (quantity, average cost, gain) to the fen and
// beyond, the batch amount and the balances, edits and deletions through the journal's router,
// refusals that write nothing, an interrupted save, and random books kept consistent.
#include "../store/TestDataFile.h"

#include "invest/Securities.h"
#include "invest/StockCalc.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "store/Database.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace tavenor;
using namespace tavenor::invest;
using store::Moment;

namespace {

// Dereferences the parse result without a check, so every literal passed here must be a
// well-formed amount.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Builds a TradeLine in the order code, name, quantity, price, fee; code and name are decoded as
// UTF-8 so Chinese names survive, and a line with no fee or name gets zero and empty.
TradeLine line(const char* code, const char* qty, const char* price, const char* fee = "0", const char* name = "") {
    return {QString::fromUtf8(code), QString::fromUtf8(name), m(qty), m(price), m(fee)};
}

// Each test starts with the pick lists loaded from the data file and two accounts opened: a bank
// account with 10000, which every draft uses unless changed, and a cash account with 500.
class SecuritiesTest : public store::test::DataFileTest {
public:
    using DataFileTest::db;

protected:
    void SetUp() override {
        DataFileTest::SetUp();
        lists.load(db());
        // remove() builds its BatchDeletion from these removers, so the securities entry must be
        // set before any test deletes or edits through the router.
        removers.securities = removeTrade;
        bank = addAccount(ledger::kFinaTypeBank, "证券户", "10000");
        cash = addAccount(ledger::kFinaTypeMoney, "钱包", "500");
    }
    // Saves an account from a draft with its opening balance given as text and returns the new
    // key; a failed save is reported, but the key is still returned so the test goes on.
    int addAccount(int type, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        const ledger::ActionResult r = ledger::saveAccount(db(), d);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }
    // Every trade defaults to 2026-05-10 09:00 in the bank account; newTradeDraft fills in the
    // rest for the kind, and callers change fields afterwards.
    TradeDraft draft(TradeKind kind, QList<TradeLine> lines, Moment date = Moment::of(QDate(2026, 5, 10), QTime(9, 0))) {
        TradeDraft d = newTradeDraft(kind, date);
        d.finaId = bank;
        d.lines = std::move(lines);
        return d;
    }
    // Used for both new and edited drafts: a draft loaded with loadTrade keeps its batch number,
    // so posting it rewrites that batch and returns the same key. After every post it checks that
    // no account balance disagrees with its batches.
    int post(const TradeDraft& d) {
        const PostingOutcome r = postTrade(db(), d, lists);
        EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
        EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
        return r.key;
    }
    int buy(QList<TradeLine> lines) { return post(draft(TradeKind::Buy, std::move(lines))); }
    int sell(QList<TradeLine> lines) { return post(draft(TradeKind::Sell, std::move(lines))); }
    // A missing holding fails the expectation and yields a default Holding, so the assertions that
    // follow still run.
    Holding holding(const char* code) {
        const std::optional<Holding> h = findHolding(db(), QString::fromLatin1(code));
        EXPECT_TRUE(h.has_value()) << code;
        return h.value_or(Holding{});
    }
    Money moneyOf(const QString& sql, const QVariantList& binds = {}) {
        return Money::fromVariant(store::scalar(db(), sql, binds));
    }
    Money balanceOf(int finaId) { return moneyOf("SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}); }
    Money occurBal(int batchNo) { return moneyOf("SELECT OccurBal FROM tFinaBatch WHERE BatchNo = ?", {batchNo}); }
    // Writes every row of a table as pipe-separated values, ordered by the first two columns so
    // that two dumps of the same content compare equal; dumpBooks joins the six tables a trade can
    // touch, so a test can show that nothing was written.
    QString dump(const char* table) {
        QString out;
        QSqlQuery q = store::exec(db(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }
    QString dumpBooks() {
        return dump("dStockInfo") + dump("tStockDetail") + dump("tFinaBatch") + dump("dFinaInfo") +
               dump("dIDInfo") + dump("dDefInfo");
    }
    // Passes type 10 for every batch, sales included, as the sale-deletion tests show.
    PostingOutcome remove(int batchNo) { return ledger::BatchDeletion(removers).byType(db(), 10, batchNo); }

    // Passed to every postTrade; a successful buy or sale remembers its account here in the buy or
    // sell slot.
    store::PickLists lists;
    ledger::BatchRemovers removers;
    int bank = 0, cash = 0;
};

// ---- The edge cases of a purchase and a sale ---------------------------------------------

TEST_F(SecuritiesTest, APurchaseIntoAnEmptyHoldingSetsQuantityCostAndTheBatch) {
    // 100 shares at 10.00 with a fee of 5: the amount is 1000 and the fee adds to what leaves the
    // account, so the batch shows −1005 while the cost per share stays 10.
    const Money before = balanceOf(bank);
    const int no = buy({line("600000", "100", "10.00", "5", "浦发银行")});
    const Holding h = holding("600000");
    EXPECT_EQ(h.curNum, m("100"));
    EXPECT_EQ(h.cost, m("10"));
    EXPECT_EQ(h.gain, Money());
    EXPECT_EQ(h.stockName, "浦发银行");
    EXPECT_EQ(h.stockType, "股票");
    EXPECT_EQ(h.profit, "高");
    EXPECT_EQ(h.safe, "高");
    EXPECT_EQ(h.stockDate, Moment::of(QDate(2026, 5, 10), QTime(9, 0)));
    EXPECT_EQ(occurBal(no), m("-1005"));
    EXPECT_EQ(balanceOf(bank), before - m("1005"));
    // Joins the batch to its detail row: a buy carries item type 10, the batch is named after the
    // kind, the first line is RecNo 1, and Amt holds the amount without the fee, which is kept
    // apart in Fare.
    QSqlQuery q = store::exec(db(), "SELECT FinaItemType, BatchName, RecNo, Amt, Fare FROM tFinaBatch a JOIN "
                                    "tStockDetail b ON a.BatchNo = b.BatchNo WHERE a.BatchNo = ?",
                              {no});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_EQ(q.value(1).toString(), "股票");
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(Money::fromVariant(q.value(3)), m("1000"));
    EXPECT_EQ(Money::fromVariant(q.value(4)), m("5"));
    EXPECT_EQ(lists.finaInfoSlot(kStockBuyAccountSlot), QString::number(bank));
}

// Sells 40 of 100 at 12.00 with a fee of 3. The amount is 480, and the gain is 480 − 40 × 10 = 80
// with the fee left out. The account gets 480 − 3 = 477, the cost stays 10, and the batch carries
// item type 9.
TEST_F(SecuritiesTest, ASaleTakesItsGainWithoutTheFeesAndKeepsTheCost) {
    buy({line("600000", "100", "10.00", "5")});
    const Money before = balanceOf(bank);
    const int no = sell({line("600000", "40", "12.00", "3")});
    const Holding h = holding("600000");
    EXPECT_EQ(h.curNum, m("60"));
    EXPECT_EQ(h.cost, m("10"));
    EXPECT_EQ(h.gain, m("80"));
    EXPECT_EQ(occurBal(no), m("477"));
    EXPECT_EQ(balanceOf(bank), before + m("477"));
    EXPECT_EQ(store::scalar(db(), "SELECT FinaItemType FROM tFinaBatch WHERE BatchNo = ?", {no}).toInt(), 9);
    EXPECT_EQ(lists.finaInfoSlot(kStockSellAccountSlot), QString::number(bank));
}

// heldOfKind lists only codes of that kind with a quantity left. After all 100 of 600000 are sold,
// only 000001 is offered, though findHolding still returns 600000 at quantity 0.
TEST_F(SecuritiesTest, SellingTheWholeHoldingTakesItOffThePicker) {
    buy({line("600000", "100", "10.00"), line("000001", "10", "5.00")});
    EXPECT_EQ(heldOfKind(db(), "股票").size(), 2);
    sell({line("600000", "100", "11.00")});
    const QList<Holding> held = heldOfKind(db(), "股票");
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].stockNo, "000001");
    EXPECT_EQ(holding("600000").curNum, Money());
    EXPECT_TRUE(heldOfKind(db(), "基金").isEmpty());
}

// Editing the purchase from 100 to 50 turns the batch from −1005 into −505 = −(50 × 10 + 5), so
// the account gets back the 500 difference. The edit still leaves one detail row, so the line is
// rewritten and not added.
TEST_F(SecuritiesTest, ChangingAPurchaseFrom100To50KeepsTheCostAndMovesTheAccountByTheChange) {
    const int no = buy({line("600000", "100", "10.00", "5")});
    const Money before = balanceOf(bank);
    TradeDraft d = *loadTrade(db(), no);
    d.lines[0].quantity = m("50");
    EXPECT_EQ(post(d), no);
    const Holding h = holding("600000");
    EXPECT_EQ(h.curNum, m("50"));
    EXPECT_EQ(h.cost, m("10"));
    EXPECT_EQ(occurBal(no), m("-505"));
    EXPECT_EQ(balanceOf(bank), before + m("500"));
    EXPECT_EQ(store::scalar(db(), "SELECT count(*) FROM tStockDetail WHERE BatchNo = ?", {no}).toInt(), 1);
}

// The listing is stored with type 'A股' and is found under the kind '股票' only. An unlisted code
// keeps an empty name even after it is bought.
TEST_F(SecuritiesTest, AnUnknownCodeKeepsAnEmptyNameAndAListedOneTakesItsName) {
    store::exec(db(), "INSERT INTO dStock(StockMarket, StockType, StockNo, StockName) VALUES('sh', 'A股', '600036', '招商银行')");
    EXPECT_EQ(proposedLine(db(), "股票", "600036").name, "招商银行");
    EXPECT_EQ(proposedLine(db(), "基金", "600036").name, ""); // another kind looks for no type
    EXPECT_EQ(proposedLine(db(), "股票", "123456").name, "");
    buy({line("123456", "1", "1")});
    EXPECT_EQ(holding("123456").stockName, "");
    // A holding of the kind proposes itself: its name, its cost as the price, its quantity.
    buy({line("600036", "10", "30", "0", "招商银行")});
    // The code is given with spaces around it and still matches the holding.
    const ProposedLine p = proposedLine(db(), "股票", " 600036 ");
    EXPECT_TRUE(p.fromHolding);
    EXPECT_EQ(p.name, "招商银行");
    EXPECT_EQ(p.price, m("30"));
    EXPECT_EQ(p.quantity, m("10"));
}

// ---- Exactness -------------------------------------------------------------------------------

TEST_F(SecuritiesTest, TheAverageCostIsRoundedAtEveryWriteAndTheNextStepUsesTheStoredValue) {
    // Two purchases: 3 × 1.00 + 4 × 1.01 = 7.04 for 7 shares.
    buy({line("600000", "3", "1.00")});
    buy({line("600000", "4", "1.01")});
    // 7.04 / 7 = 1.005714…: stored 1.0057.
    EXPECT_EQ(holding("600000").cost, m("1.0057"));
    // Seven shares at 1.10 give an amount of 7.70; the 0.05 fee only affects the account.
    sell({line("600000", "7", "1.10", "0.05")});
    // 7.70 − 1.0057 × 7 (= 7.0399), not 7.70 − 7.04; the fee stays out.
    EXPECT_EQ(holding("600000").gain, m("0.6601"));
    EXPECT_EQ(holding("600000").curNum, Money());
    // Reads the stored gain column directly to show that the rounded value, not an exact quotient,
    // is what was written.
    EXPECT_EQ(store::scalar(db(), "SELECT StockGetMoney FROM dStockInfo").toDouble(), 0.6601);
}

TEST_F(SecuritiesTest, AHalfGoesAwayFromZero) {
    buy({line("000001", "1", "0.005")});
    // The 0.00125 quotient falls exactly halfway at four decimals and rounds up to 0.0013.
    buy({line("000001", "3", "0")}); // bonus shares lower the cost: 0.005 / 4 = 0.00125
    EXPECT_EQ(holding("000001").cost, m("0.0013"));
    // Works on raw units: −5/10 is −0.5 of a unit and rounds away from zero to −1, while 4/10 is
    // 0.4 and rounds to 0. 1.0057 × 7 is exactly 7.0399, so nothing is rounded.
    EXPECT_EQ(divideHalfAway(-5, 10), Money::fromUnits(-1));
    EXPECT_EQ(divideHalfAway(4, 10), Money());
    EXPECT_EQ(multiplyHalfAway(m("1.0057"), m("7")), m("7.0399"));
}

// Sells 5 of the 7 at 1.20 with a fee of 1, then deletes that sale. The quantity goes back to 7
// and the gain to 0. The cost stays 1.0057 because a sale never changed it. Only the bank account
// is reported as touched.
TEST_F(SecuritiesTest, DeletingTheSaleRestoresQuantityGainAndBalances) {
    buy({line("600000", "3", "1.00")});
    buy({line("600000", "4", "1.01")});
    const Money before = balanceOf(bank);
    const int sale = sell({line("600000", "5", "1.20", "1")});
    ASSERT_NE(holding("600000").gain, Money());
    const PostingOutcome r = remove(sale);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(r.accountsTouched, QList<int>{bank});
    EXPECT_EQ(holding("600000").curNum, m("7"));
    EXPECT_EQ(holding("600000").gain, Money());
    EXPECT_EQ(holding("600000").cost, m("1.0057"));
    EXPECT_EQ(balanceOf(bank), before);
    EXPECT_EQ(store::scalar(db(), "SELECT count(*) FROM tStockDetail WHERE BatchNo = ?", {sale}).toInt(), 0);
    EXPECT_EQ(store::scalar(db(), "SELECT count(*) FROM tFinaBatch WHERE BatchNo = ?", {sale}).toInt(), 0);
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
}

// 10 at 10 plus 10 at 20 averages to 15. Deleting the second purchase recomputes the cost from
// what is left, giving 10 and not an unwound 15.
TEST_F(SecuritiesTest, DeletingAPurchaseGivesTheCostOfWhatIsLeft) {
    buy({line("600000", "10", "10")});
    const int second = buy({line("600000", "10", "20")});
    EXPECT_EQ(holding("600000").cost, m("15"));
    ASSERT_TRUE(remove(second).ok());
    EXPECT_EQ(holding("600000").curNum, m("10"));
    EXPECT_EQ(holding("600000").cost, m("10"));
    // Deleting the last purchase leaves nothing and a cost of 0.
    const int first = store::scalar(db(), "SELECT BatchNo FROM tFinaBatch WHERE FinaItemType = 10").toInt();
    ASSERT_TRUE(ledger::BatchDeletion(removers).batch(db(), first).ok());
    EXPECT_EQ(holding("600000").curNum, Money());
    EXPECT_EQ(holding("600000").cost, Money());
}

// A sale changed after a later purchase is taken back at the cost of now (then sold again at
// it), not at the cost it was sold at: 10 @ 10, sell 5 @ 12 (gain 10), buy 5 @ 20 (cost 15),
// change the sale to 4 @ 12: back at 15 (gain 25, 15 held), sold at 15 (gain 13, 11 held).
TEST_F(SecuritiesTest, ASaleChangedAfterALaterPurchaseIsReversedAtTheCurrentCost) {
    buy({line("600000", "10", "10")});
    const int sale = sell({line("600000", "5", "12")});
    buy({line("600000", "5", "20")});
    EXPECT_EQ(holding("600000").cost, m("15"));
    // Loading the sale gives a draft that keeps its batch number, so posting it below edits the
    // sale in place.
    TradeDraft d = *loadTrade(db(), sale);
    d.lines[0].quantity = m("4");
    post(d);
    const Holding h = holding("600000");
    EXPECT_EQ(h.curNum, m("11"));
    EXPECT_EQ(h.cost, m("15"));
    EXPECT_EQ(h.gain, m("13"));
}

// Selling 3 at 12 and 2 at 13 from a cost of 10 gains 6 + 6 = 12, and the lines are stored as
// RecNo 1 and 2. Dropping the second line leaves a sale of 3: 7 held with a gain of 6. Deleting
// the sale gives all 10 back with no gain.
TEST_F(SecuritiesTest, TwoLinesOfOneCodeAreTakenBackTogether) {
    buy({line("600000", "10", "10")});
    const int sale = sell({line("600000", "3", "12"), line("600000", "2", "13")});
    EXPECT_EQ(holding("600000").gain, m("12"));
    EXPECT_EQ(holding("600000").curNum, m("5"));
    TradeDraft d = *loadTrade(db(), sale);
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_EQ(store::scalar(db(), "SELECT group_concat(RecNo) FROM tStockDetail WHERE BatchNo = ?", {sale}).toString(),
              "1,2");
    d.lines.removeLast();
    post(d);
    EXPECT_EQ(holding("600000").curNum, m("7"));
    EXPECT_EQ(holding("600000").gain, m("6"));
    ASSERT_TRUE(remove(sale).ok());
    EXPECT_EQ(holding("600000").curNum, m("10"));
    EXPECT_EQ(holding("600000").gain, Money());
}

// The edited purchase costs 10 × 10 + 1 = 101, so the bank gets 101 back and the cash account pays
// it. The edit moves money between both accounts, and both are reported, bank first.
TEST_F(SecuritiesTest, AnEditedTradeMovesToAnotherAccountAndDate) {
    const int no = buy({line("600000", "10", "10", "1")});
    const Money bankBefore = balanceOf(bank), cashBefore = balanceOf(cash);
    TradeDraft d = *loadTrade(db(), no);
    d.finaId = cash;
    d.busiDate = Moment::of(QDate(2026, 1, 2), QTime(8, 0));
    d.memo = QStringLiteral("改到钱包");
    const PostingOutcome r = postTrade(db(), d, lists);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(r.accountsTouched, (QList<int>{bank, cash}));
    EXPECT_EQ(balanceOf(bank), bankBefore + m("101"));
    EXPECT_EQ(balanceOf(cash), cashBefore - m("101"));
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
    EXPECT_EQ(loadTrade(db(), no)->memo, "改到钱包");
}

// ---- Refusals: a clear message and nothing written -----------------------------------------

struct RefusalCase {
    const char* what;
    std::function<void(TradeDraft&, int sale)> change;
    const char* message;
};

TEST_F(SecuritiesTest, EachRefusalHasItsMessageAndWritesNothing) {
    buy({line("600000", "100", "10")});
    const int sale = sell({line("600000", "10", "12")});
    // 100 were bought and 10 sold, so 90 are held. Two lines of one code are summed against that,
    // and an edited sale adds back its own 10, allowing up to 100. A buy draft carrying the sale's
    // batch number gets the same message as a batch that no longer exists.
    const QList<RefusalCase> cases{
        {"no account", [](TradeDraft& d, int) { d.finaId = 0; d.lines.clear(); }, "没有选择账户！"},
        {"no lines", [](TradeDraft& d, int) { d.lines.clear(); }, "没有记账的数据! 请先录入!!"},
        {"only a blank line", [](TradeDraft& d, int) { d.lines = {line(" ", "1", "1")}; }, "没有记账的数据! 请先录入!!"},
        {"the current line is blank",
         [](TradeDraft& d, int) { d.lines << line("", "0", "0"); d.currentLine = 1; }, "没有记账的数据! 请先录入!!"},
        {"quantity 0", [](TradeDraft& d, int) { d.lines[0].quantity = Money(); }, "第1行：数量必须大于0！"},
        {"negative quantity", [](TradeDraft& d, int) { d.lines[0].quantity = m("-1"); }, "第1行：数量不能是负数！"},
        {"three decimals of quantity", [](TradeDraft& d, int) { d.lines[0].quantity = m("1.001"); },
         "第1行：数量最多只能有2位小数！"},
        {"negative price", [](TradeDraft& d, int) { d.lines[0].price = m("-1"); }, "第1行：价格不能是负数！"},
        {"negative fee on line 2", [](TradeDraft& d, int) { d.lines << line("600000", "1", "1", "-1"); },
         "第2行：费用不能是负数！"},
        {"code of 7", [](TradeDraft& d, int) { d.lines[0].code = "6000001"; }, "第1行：代码不能超过6个字符！"},
        {"name of 11", [](TradeDraft& d, int) { d.lines[0].name = "一二三四五六七八九十一"; }, "第1行：名称不能超过10个字符！"},
        {"unknown kind", [](TradeDraft& d, int) { d.stockKind = "邮票"; }, "投资理财种类不正确！"},
        {"account gone", [](TradeDraft& d, int) { d.finaId = 9999; }, "该账户已不存在，可能已被删除！"},
        {"sale of a code not held",
         [](TradeDraft& d, int) { d.kind = TradeKind::Sell; d.lines = {line("600001", "1", "1")}; },
         "没有持有代码为[600001]的理财产品，不能卖出！"},
        {"sale of more than held",
         [](TradeDraft& d, int) { d.kind = TradeKind::Sell; d.lines = {line("600000", "91", "1")}; },
         "[600000]只持有90，不能卖出91！"},
        {"two lines of one code summed",
         [](TradeDraft& d, int) { d.kind = TradeKind::Sell; d.lines = {line("600000", "50", "1"), line("600000", "41", "1")}; },
         "[600000]只持有90，不能卖出91！"},
        {"an edited sale counts what it sold",
         [this](TradeDraft& d, int s) { d = *loadTrade(db(), s); d.lines[0].quantity = m("101"); },
         "[600000]只持有100，不能卖出101！"},
        {"a trade deleted meanwhile",
         [](TradeDraft& d, int) { d.batchNo = 99999; }, "这笔账务已不存在，可能已被删除！"},
        {"a sale edited as a purchase", [](TradeDraft& d, int s) { d.batchNo = s; }, "这笔账务已不存在，可能已被删除！"},
        {"no date", [](TradeDraft& d, int) { d.busiDate = Moment(); }, "发生日期不正确！"},
    };
    // Each case starts from a fresh draft for 10 at 10. postTrade and tradeRefusal must give the
    // same message. Neither the books nor the remembered buy account may change, even with
    // pick-list writing requested.
    for (const RefusalCase& c : cases) {
        TradeDraft d = draft(TradeKind::Buy, {line("600000", "10", "10")});
        c.change(d, sale);
        const QString before = dumpBooks();
        const store::PickLists listsBefore = lists;
        const PostingOutcome r = postTrade(db(), d, lists, PickListWrite::WithPosting);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(tradeRefusal(db(), d), QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(dumpBooks(), before) << c.what;
        EXPECT_EQ(lists.finaInfoSlot(kStockBuyAccountSlot), listsBefore.finaInfoSlot(kStockBuyAccountSlot)) << c.what;
    }
    // Deleting a trade that is gone says so.
    EXPECT_EQ(remove(99999).refusal, ledger::kMsgBatchGone);
}

// The temporary trigger aborts the batch's OccurBal update partway through an edit that shrinks
// one line and adds another. The post throws DbError, and the books must match the earlier dump:
// detail and holding changes are undone along with it.
TEST_F(SecuritiesTest, AnInterruptedSaveLeavesNothing) {
    const int no = buy({line("600000", "100", "10")});
    store::exec(db(), "CREATE TEMP TRIGGER boom BEFORE UPDATE OF OccurBal ON tFinaBatch "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QString before = dumpBooks();
    TradeDraft d = *loadTrade(db(), no);
    d.lines[0].quantity = m("30");
    d.lines << line("000001", "5", "2");
    EXPECT_THROW(postTrade(db(), d, lists), store::DbError);
    EXPECT_EQ(dumpBooks(), before);
    store::exec(db(), "DROP TRIGGER boom");
    // A new trade stopped at its batch row leaves no holding behind either.
    store::exec(db(), "CREATE TEMP TRIGGER boom2 BEFORE INSERT ON tFinaBatch "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(postTrade(db(), draft(TradeKind::Buy, {line("000002", "1", "1")}), lists), store::DbError);
    EXPECT_EQ(dumpBooks(), before);
    EXPECT_EQ(lists.finaInfoSlot(kStockBuyAccountSlot), QString::number(bank)); // from the first save only
}

// A title spaces out each character of the kind and the action and ends with a space.
TEST_F(SecuritiesTest, TheTitleAndTheKinds) {
    EXPECT_EQ(stockKinds().size(), 14);
    EXPECT_EQ(tradeTitle("股票", TradeKind::Buy), "股 票 买 入 ");
    EXPECT_EQ(tradeTitle("纪念品", TradeKind::Sell), "纪 念 品 卖 出 ");
}

// Cash is offered first, but a buy still gets the bank account. Remembering cash in the sell slot
// changes only sales, and with no bank offered the buy answer is 0.
TEST_F(SecuritiesTest, TheDefaultAccountIsTheRememberedOneElseTheFirstBank) {
    const QList<ledger::AccountChoice> offered{{cash, ledger::kFinaTypeMoney}, {bank, ledger::kFinaTypeBank}};
    EXPECT_EQ(defaultTradeAccount(TradeKind::Buy, lists, offered), bank);
    lists.setFinaInfoSlot(kStockSellAccountSlot, QString::number(cash));
    EXPECT_EQ(defaultTradeAccount(TradeKind::Sell, lists, offered), cash);
    EXPECT_EQ(defaultTradeAccount(TradeKind::Buy, lists, offered), bank);
    EXPECT_EQ(defaultTradeAccount(TradeKind::Buy, lists, {{cash, ledger::kFinaTypeMoney}}), 0);
}

// 7 held at 1.0057, then 2 sold at 2, leaves 5. The cost is 5 × 1.0057 = 5.0285, shown as 5.03,
// and the gain is 4 − 2.0114 = 1.9886, shown as 1.99.
TEST_F(SecuritiesTest, TheTotalsConvertByTheCurrencyRate) {
    buy({line("600000", "3", "1.00")});
    buy({line("600000", "4", "1.01")});
    sell({line("600000", "2", "2")});
    const HoldingTotals t = holdingTotals(db());
    EXPECT_EQ(t.cost, multiplyHalfAway(m("5"), m("1.0057")));
    EXPECT_EQ(holdingTotalsText(t), "  【合计】 持仓总成本: 5.03 元 当前总收益:1.99 元");
}

// ---- Random books stay consistent ----------------------------------------------------------

// A replay of trades in entry order by the holding rules, to compare with the stored holdings.
struct Replay {
    // Quantity, average cost and total gain kept for one code.
    struct H {
        Money num, cost, gain;
    };
    QHash<QString, H> h;
    // A sale adds its amount minus the rounded cost of the quantity sold and leaves the cost
    // unchanged. A buy sets the cost to (old cost × old quantity + amount) / new quantity, and
    // sets it to 0 when the new quantity is zero. The amount excludes fees, as the first purchase
    // shows with a cost of 10 despite a fee of 5.
    void apply(TradeKind kind, const TradeLine& l) {
        H& x = h[l.code];
        const Money amt = *tradeLineAmount(l);
        if (kind == TradeKind::Sell) {
            x.gain += amt - multiplyHalfAway(x.cost, l.quantity);
            x.num -= l.quantity;
        } else {
            // Both products are in units squared (amount units times kScale matches cost units
            // times quantity units). Dividing by the quantity's units gives cost units, and
            // __int128 keeps the products from overflowing 64 bits.
            const Money q = x.num + l.quantity;
            x.cost = q.isZero() ? Money()
                                : divideHalfAway(__int128(x.cost.units()) * x.num.units() +
                                                     __int128(amt.units()) * Money::kScale,
                                                 q.units());
            x.num = q;
        }
    }
};

TEST_F(SecuritiesTest, RandomTradesKeepHoldingsBalancesAndAReplayInStep) {
    // A fixed seed makes every run replay the same trades.
    QRandomGenerator rng(20261213);
    const QStringList codes{"600000", "000001", "510300"};
    // The quantity is a multiple of 100 units and never above maxQty, and the max with 1 keeps the
    // bound positive for tiny holdings. Prices are multiples of 10 units and fees of 100 units.
    auto randomLine = [&](const QString& code, Money maxQty) {
        const qint64 units = 1 + rng.bounded(qint64(std::max<qint64>(1, maxQty.units() / 100)));
        return TradeLine{code, {}, Money::fromUnits(std::min<qint64>(units * 100, maxQty.units())),
                         Money::fromUnits(rng.bounded(200000) * 10), Money::fromUnits(rng.bounded(1000) * 100)};
    };
    // Append-only first: the holdings equal a replay in entry order.
    Replay replay;
    QList<int> trades;
    for (int i = 0; i < 40; ++i) {
        const QString code = codes[rng.bounded(int(codes.size()))];
        const Money held = replay.h.value(code).num;
        // A sale is drawn only when something is held, about one time in three, and its quantity
        // is capped at the holding so it is never refused.
        const bool sale = held > Money() && rng.bounded(3) == 0;
        const TradeLine l = randomLine(code, sale ? held : m("1000"));
        TradeDraft d = draft(sale ? TradeKind::Sell : TradeKind::Buy, {l},
                             Moment::of(QDate(2026, 1, 1).addDays(rng.bounded(200)), QTime(10, 0)));
        // Dates are random but trades are applied in entry order; the comparison below requires
        // the stored holdings to follow entry order, not date order.
        trades << post(d);
        replay.apply(d.kind, l);
    }
    for (const QString& code : codes) {
        const Holding h = *findHolding(db(), code);
        EXPECT_EQ(h.curNum, replay.h[code].num) << code.toStdString();
        EXPECT_EQ(h.cost, replay.h[code].cost) << code.toStdString();
        EXPECT_EQ(h.gain, replay.h[code].gain) << code.toStdString();
    }
    // Then edits and deletions: each holding's quantity is bought minus sold over the lines left.
    for (int i = 0; i < 30; ++i) {
        // About one time in three the trade is deleted and dropped from the list so it is not
        // picked again. Otherwise a purchase gains a line of a random code, or a sale shrinks by 1
        // with a floor of 0.01.
        const int no = trades[rng.bounded(int(trades.size()))];
        if (rng.bounded(3) == 0) {
            ASSERT_TRUE(remove(no).ok());
            trades.removeOne(no);
            continue;
        }
        TradeDraft d = *loadTrade(db(), no);
        const QString code = codes[rng.bounded(int(codes.size()))];
        if (d.kind == TradeKind::Buy) {
            d.lines << randomLine(code, m("500"));
            post(d);
        } else {
            // Selling less is always possible, unless a deleted purchase left too little.
            d.lines[0].quantity = std::max(m("0.01"), d.lines[0].quantity - m("1"));
            // Posts the smaller sale only when it would be accepted.
            if (tradeRefusal(db(), d).isEmpty())
                post(d);
        }
    }
    for (const QString& code : codes) {
        // Expected quantity from the remaining detail rows: purchases (type 10) add and every
        // other type subtracts.
        const Money expected = moneyOf("SELECT sum(CASE b.FinaItemType WHEN 10 THEN a.OccurNum ELSE -a.OccurNum END) "
                                       "FROM tStockDetail a JOIN tFinaBatch b ON a.BatchNo = b.BatchNo "
                                       "WHERE a.StockNo = ?",
                                       {code});
        EXPECT_EQ(findHolding(db(), code)->curNum, expected) << code.toStdString();
    }
    EXPECT_TRUE(ledger::findBalanceViolations(db()).isEmpty());
    // A full recalculation changes no batch, so the stored balances already match it.
    EXPECT_EQ(ledger::RecalcAllBal(db()).batchesChanged, 0);
}

} // namespace

// ---- The fee calculator ----------------------------------------------------------------------

namespace {

// Inputs are the buy price, the lots and the sell price, with the market type; expected are the
// nine result texts and the two explanation lines.
struct CalcCase {
    const char* what;
    const char* buy;
    const char* lots;
    const char* sell;
    StockCalcType type;
    QStringList values;
    const char* buyExplain;
    const char* sellExplain;
};

class StockCalcTest : public ::testing::TestWithParam<CalcCase> {};

// All nine values are compared as texts, so the formatting and the blank cases are checked as well
// as the arithmetic.
TEST_P(StockCalcTest, ShowsTheNineResults) {
    const CalcCase& c = GetParam();
    StockCalcInput in;
    in.buy = m(c.buy);
    in.lots = m(c.lots);
    in.sell = m(c.sell);
    in.type = c.type;
    const StockCalcResult r = computeStockCalc(in);
    EXPECT_EQ(r.values, c.values) << c.what;
    EXPECT_EQ(r.buyExplain, QString::fromUtf8(c.buyExplain)) << c.what;
    EXPECT_EQ(r.sellExplain, QString::fromUtf8(c.sellExplain)) << c.what;
}

// In the first case 10 lots at 10 come to 10000 plus 41 in fees, which is 10041. The sale brings
// 11000 − 41 = 10959, and 10959 − 10041 leaves the 918 shown. Case names use the index because the
// descriptions contain spaces and Chinese.
INSTANTIATE_TEST_SUITE_P(
    Calculator, StockCalcTest,
    ::testing::Values(
        // K = 30, F = 1, M = 10: C = 10.041, E = 10.082, 净利润 918.
        CalcCase{"the example", "10", "10", "11", StockCalcType::ShanghaiA,
                 {"10.041", "10.082", "10.918", "9.541", "10.541", "918", "8.345", "10041", "10959"},
                 "10000 + 41", "11000 - 41"},
        // Shenzhen: no transfer fee in the cost price; the break-even counts it still.
        CalcCase{"深圳A股", "10", "10", "11", StockCalcType::ShenzhenA,
                 {"10.04", "10.082", "10.918", "9.541", "10.541", "918", "8.345", "10040", "10960"},
                 "10000 + 40", "11000 - 40"},
        // One lot: the minimum commission of 5; the stamp is per share (0.1 here), not 1 × Pb.
        CalcCase{"minimum fees", "1", "1", "1.2", StockCalcType::WarrantA,
                 {"1.051", "1.122", "1.078", "1.011", "1.111", "7.8", "6.5", "105.1", "114.9"},
                 "100 + 5.1", "120 - 5.1"},
        CalcCase{"no price", "0", "10", "11", StockCalcType::ShanghaiA,
                 {"", "", "", "", "", "", "", "0", "0"}, "买入市值 + 税费合计", "卖出市值 - 税费合计"}),
    [](const ::testing::TestParamInfo<CalcCase>& info) { return "case" + std::to_string(info.index); });

} // namespace

TEST(StockCalcText, RoundsHalfAwayToThreeDecimals) {
    EXPECT_EQ(calcNumberText(10.0415L), "10.042");
    EXPECT_EQ(calcNumberText(-0.0004L), "0");
    EXPECT_EQ(calcNumberText(918.0L), "918");
    EXPECT_EQ(stockCalcTypes().first(), "  上海A股");
}
