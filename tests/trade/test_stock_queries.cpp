// 库存变动查询 and 商品销售分析 on the small books of StockQueryFixture.h: each filter as a table
// of expected rows and totals to the fen, the cumulative figures, goods and types that went
// away, the root known by its code, bound values, and a property over random books.
#include "StockQueryFixture.h"
#include "TradeTestSupport.h"
#include "ledger/LedgerText.h"
#include "store/GridModel.h"
#include "trade/StockQueries.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <map>

using namespace tavenor;
using namespace tavenor::trade;
using trade::test::StockFixture;

namespace {

enum class Goods { None, Root, Type01, Type0101, Type02, Apple, Salt };

struct FilterCase {
    const char* name;
    CounterpartScope scope;
    int counterpartKind; // 1 a type, 2 an account
    int counterpart;     // the type, or -1 老王, or a FinaID
    Goods goods;
    QDate from, to;
    // Movement rows in order: "业务|品名|数量|金额".
    std::vector<const char*> moves;
    const char* totals;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

const QDate kMay1(2026, 5, 1), kMay31(2026, 5, 31), kJun1(2026, 6, 1), kApr30(2026, 4, 30);

const char* const kP1Apple = "12|苹果|10|50";
const char* const kP1Rice = "12|大米|20|50";
const char* const kP2Soap = "12|肥皂|4|13.3332";
const char* const kS1Apple = "11|苹果|3|27";
const char* const kS2Rice = "11|大米|2.5|10";
const char* const kAllTotals = "采购: 数量 34 金额 113.33  销售: 数量 5.5 金额 37.00";

class StockQueryTest : public trade::test::TradeTest {
protected:
    // Calls the base SetUp first so that db() and lists are ready before the small books are made;
    // f then holds the ids that filterOf and the expected keys use.
    void SetUp() override {
        TradeTest::SetUp();
        f = trade::test::makeStockFixture(db(), lists);
    }
    // Turns one table row into a GoodsQueryFilter. A counterpart of -1 becomes f.wang, because
    // that account's id only exists once the fixture is built. Goods::None leaves q.goods at its
    // default, which the cases expect to mean no goods condition. For example, OneAccount {Chosen,
    // 2, -1} becomes counterpart {2, f.wang}.
    GoodsQueryFilter filterOf(const FilterCase& c) const {
        GoodsQueryFilter q;
        q.from = c.from;
        q.to = c.to;
        q.scope = c.scope;
        q.counterpart = {c.counterpartKind, c.counterpart == -1 ? f.wang : c.counterpart};
        switch (c.goods) {
        case Goods::None: break;
        case Goods::Root: q.goods = {GoodsChoice::Kind::Type, f.root}; break;
        case Goods::Type01: q.goods = {GoodsChoice::Kind::Type, f.type01}; break;
        case Goods::Type0101: q.goods = {GoodsChoice::Kind::Type, f.type0101}; break;
        case Goods::Type02: q.goods = {GoodsChoice::Kind::Type, f.type02}; break;
        case Goods::Apple: q.goods = {GoodsChoice::Kind::Goods, f.apple}; break;
        case Goods::Salt: q.goods = {GoodsChoice::Kind::Goods, f.salt}; break;
        }
        return q;
    }
    // Goes through Money and plainAmount so an amount prints with all its digits: the soap
    // purchase shows 13.3332 here, while the totals label rounds it.
    static QString amount(const QVariant& v) { return ledger::plainAmount(Money::fromVariant(v)); }
    // Every row of a statement as "field|field|…", amounts exact.
    QStringList rows(const store::GridStatement& s, const QStringList& fields, const QStringList& amounts = {}) {
        QStringList out;
        // Runs the statement's full select with its bound values, so the rows are exactly what the
        // list would load.
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        while (q.next()) {
            QStringList cells;
            for (const QString& field : fields)
                cells << (amounts.contains(field) ? amount(q.value(field)) : numberOrText(q.value(field)));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Doubles print through numberText, so quantities such as 2.5 or 10 compare as plain numbers;
    // any other type prints with toString.
    static QString numberOrText(const QVariant& v) {
        return v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString();
    }
    // Reads the four columns in the "业务|品名|数量|金额" order of FilterCase::moves, and only Amt is
    // printed exactly.
    QStringList moveRows(const GoodsQueryFilter& q) {
        return rows(stockMovesStatement(db(), q), {"FinaItemType", "GoodsName", "OccurNum", "Amt"}, {"Amt"});
    }
    // The label under the grid, from the list's own aggregate.
    QString totalsOf(const store::GridStatement& s, const QList<store::GridColumn>& columns) {
        // A fresh model is built on each call with the goods query totals rule. The label
        // therefore comes from model.totalsGroups, not from the test adding up rows, so it checks
        // the figure the list itself would show.
        store::GridModel model;
        model.setDatabase(db());
        model.setColumns(columns);
        model.setTotalsRule(goodsQueryTotalsRule());
        model.setStatement(s);
        return goodsQueryTotalsText(goodsQueryTotals(model.totalsGroups()));
    }

    StockFixture f;
};

class StockMoveFilters : public StockQueryTest, public ::testing::WithParamInterface<FilterCase> {};

// For every case the movement rows must match in order, and both the movement list and the sales
// analysis must give the same totals label, since the analysis groups the same lines.
TEST_P(StockMoveFilters, ListLinesAndTotals) {
    const FilterCase& c = GetParam();
    const GoodsQueryFilter q = filterOf(c);
    QStringList expected;
    for (const char* r : c.moves)
        expected << QString::fromUtf8(r);
    EXPECT_EQ(moveRows(q), expected);
    EXPECT_EQ(totalsOf(stockMovesStatement(db(), q), stockMovesColumns()), QString::fromUtf8(c.totals));
    // The sales analysis lists the same lines grouped: same totals.
    EXPECT_EQ(totalsOf(salesAnalysisStatement(db(), q), salesAnalysisColumns()), QString::fromUtf8(c.totals));
}

// The label expected when nothing matches: zero counts and 0.00 amounts rather than an empty
// string.
const char* const kNoTotals = "采购: 数量 0 金额 0.00  销售: 数量 0 金额 0.00";
using S = CounterpartScope;

// The lambda names each instance after the case, so case names must stay unique and be valid test
// names. Some rows check edges. SuppliersArePurchases passes type 31 and still gets all three
// purchases. Under Chosen, type 31 instead gives the soap purchase plus both sales. Reversed dates
// give no rows rather than being swapped. A bill at the last second of May 31 counts on May 31,
// and one at midnight counts on June 1.
INSTANTIATE_TEST_SUITE_P(
    Trade, StockMoveFilters,
    ::testing::Values(
        FilterCase{"AllOfMayByDate", S::All, 1, 0, Goods::None, kMay1, kMay31,
                   {kP1Apple, kP1Rice, kP2Soap, kS1Apple, kS2Rice}, kAllTotals},
        FilterCase{"ChosenWithAllEqualsAll", S::Chosen, 1, 0, Goods::None, kMay1, kMay31,
                   {kP1Apple, kP1Rice, kP2Soap, kS1Apple, kS2Rice}, kAllTotals},
        FilterCase{"SuppliersArePurchases", S::Suppliers, 1, 31, Goods::None, kMay1, kMay31,
                   {kP1Apple, kP1Rice, kP2Soap}, "采购: 数量 34 金额 113.33  销售: 数量 0 金额 0.00"},
        FilterCase{"CustomersAreSales", S::Customers, 1, 0, Goods::None, kMay1, kMay31, {kS1Apple, kS2Rice},
                   "采购: 数量 0 金额 0.00  销售: 数量 5.5 金额 37.00"},
        FilterCase{"ReceivablesWhateverTheBusiness", S::Chosen, 1, 31, Goods::None, kMay1, kMay31,
                   {kP2Soap, kS1Apple, kS2Rice}, "采购: 数量 4 金额 13.33  销售: 数量 5.5 金额 37.00"},
        FilterCase{"Payables", S::Chosen, 1, 32, Goods::None, kMay1, kMay31, {kP1Apple, kP1Rice},
                   "采购: 数量 30 金额 100.00  销售: 数量 0 金额 0.00"},
        FilterCase{"OneAccount", S::Chosen, 2, -1, Goods::None, kMay1, kMay31, {kP2Soap, kS2Rice},
                   "采购: 数量 4 金额 13.33  销售: 数量 2.5 金额 10.00"},
        FilterCase{"TheGeneralCustomer", S::Chosen, 2, 101, Goods::None, kMay1, kMay31, {kS1Apple},
                   "采购: 数量 0 金额 0.00  销售: 数量 3 金额 27.00"},
        FilterCase{"RootRemovesTheGoodsCondition", S::All, 1, 0, Goods::Root, kMay1, kMay31,
                   {kP1Apple, kP1Rice, kP2Soap, kS1Apple, kS2Rice}, kAllTotals},
        FilterCase{"TypeIncludesItsSubtypes", S::All, 1, 0, Goods::Type01, kMay1, kMay31,
                   {kP1Apple, kP1Rice, kS1Apple, kS2Rice}, "采购: 数量 30 金额 100.00  销售: 数量 5.5 金额 37.00"},
        FilterCase{"Subtype", S::All, 1, 0, Goods::Type0101, kMay1, kMay31, {kP1Apple, kS1Apple},
                   "采购: 数量 10 金额 50.00  销售: 数量 3 金额 27.00"},
        FilterCase{"OtherType", S::All, 1, 0, Goods::Type02, kMay1, kMay31, {kP2Soap},
                   "采购: 数量 4 金额 13.33  销售: 数量 0 金额 0.00"},
        FilterCase{"OneGoods", S::All, 1, 0, Goods::Apple, kMay1, kMay31, {kP1Apple, kS1Apple},
                   "采购: 数量 10 金额 50.00  销售: 数量 3 金额 27.00"},
        FilterCase{"GoodsWithoutLines", S::All, 1, 0, Goods::Salt, kMay1, kMay31, {}, kNoTotals},
        FilterCase{"CustomersOfAType", S::Customers, 1, 0, Goods::Type01, kMay1, kMay31, {kS1Apple, kS2Rice},
                   "采购: 数量 0 金额 0.00  销售: 数量 5.5 金额 37.00"},
        FilterCase{"LastSecondOfTheDayCounts", S::All, 1, 0, Goods::None, kMay31, kMay31, {kS2Rice},
                   "采购: 数量 0 金额 0.00  销售: 数量 2.5 金额 10.00"},
        FilterCase{"MidnightBelongsToTheNextDay", S::All, 1, 0, Goods::None, kJun1, kJun1, {"11|苹果|1|9"},
                   "采购: 数量 0 金额 0.00  销售: 数量 1 金额 9.00"},
        FilterCase{"DayBefore", S::All, 1, 0, Goods::None, kApr30, kApr30, {"12|肥皂|1|3"},
                   "采购: 数量 1 金额 3.00  销售: 数量 0 金额 0.00"},
        FilterCase{"FromAfterToIsEmpty", S::All, 1, 0, Goods::None, kMay31, kMay1, {}, kNoTotals},
        FilterCase{"PeriodWithoutBills", S::All, 1, 0, Goods::None, QDate(2025, 1, 1), QDate(2025, 12, 31), {},
                   kNoTotals}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- 商品销售分析 -----------------------------------------------------------------------------

const QStringList kSaleFields{"FinaItemType", "GoodsName", "OccurNum", "Amt", "Num", "NumInAll", "NumOutAll",
                              "AmtInAll", "AmtOutAll", "SaleProfit"};
// Only these money columns are printed exactly; the quantities and SaleProfit go through
// numberOrText.
const QStringList kSaleAmounts{"Amt", "AmtInAll", "AmtOutAll"};

// Each row carries its goods' cumulative figures, which are not limited to May. For 苹果, NumOutAll
// is 4 = 3 sold in May plus 1 on June 1, and AmtOutAll is 36 = 27 + 9. Num is 6 = 10 - 4.
// SaleProfit 16 equals 36 less four units at 50/10. For 大米 this gives 10 - 2.5 × 50/20 = 3.75.
// 肥皂's 5 and 16.3332 include the April 30 purchase of 1 for 3.
TEST_F(StockQueryTest, SalesAnalysisSumsPerBusinessAndGoodsWithTheGoodsCumulativeFigures) {
    GoodsQueryFilter q;
    q.from = kMay1;
    q.to = kMay31;
    // By GoodsNo (苹果 100001, 大米 100002, 肥皂 100003), a goods bought and sold in two rows with
    // the same cumulative figures; 盐 has stock but no lines and is absent.
    EXPECT_EQ(rows(salesAnalysisStatement(db(), q), kSaleFields, kSaleAmounts),
              (QStringList{"11|苹果|3|27|6|10|4|50|36|16", "12|苹果|10|50|6|10|4|50|36|16",
                           "11|大米|2.5|10|17.5|20|2.5|50|10|3.75",
                           "12|大米|20|50|17.5|20|2.5|50|10|3.75",
                           "12|肥皂|4|13.3332|5|5|0|16.3332|0|0"}));
    // Narrowing to customers and type 0101 leaves only the apple sale. Its cumulative columns are
    // unchanged, so they do not follow the filter.
    q.scope = CounterpartScope::Customers;
    q.goods = {GoodsChoice::Kind::Type, f.type0101};
    EXPECT_EQ(rows(salesAnalysisStatement(db(), q), kSaleFields, kSaleAmounts),
              QStringList{"11|苹果|3|27|6|10|4|50|36|16"});
}

// RowKey is goods id × 100 + business (11 or 12). Each (business, goods) pair therefore gets its
// own key; for example, apple's sale is f.apple*100+11.
TEST_F(StockQueryTest, SalesRowsAreKeyedByBusinessAndGoods) {
    // Aggregate initialisation sets only from and to; scope, counterpart and goods keep their
    // defaults.
    GoodsQueryFilter q{kMay1, kMay31};
    const QStringList keys = rows(salesAnalysisStatement(db(), q), {"RowKey"});
    EXPECT_EQ(keys, (QStringList{QString::number(f.apple * 100 + 11), QString::number(f.apple * 100 + 12),
                                 QString::number(f.rice * 100 + 11), QString::number(f.rice * 100 + 12),
                                 QString::number(f.soap * 100 + 12)}));
    // Sorted by 业务 through the shared grid (the ORDER BY line's a.FinaItemType is the grouped
    // rows' business), ties by key.
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(salesAnalysisColumns());
    model.setStatement(salesAnalysisStatement(db(), q));
    // With true the order comes out descending, as the expected list shows: 12 rows before 11.
    model.setSort({QStringLiteral("FinaItemType"), true});
    QStringList shown;
    // Values are read through the model rather than the SQL, so the model's sort is what gets
    // checked.
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.value(r, "FinaItemType").toString() + model.value(r, "GoodsName").toString();
    EXPECT_EQ(shown, (QStringList{"12肥皂", "12大米", "12苹果", "11大米", "11苹果"})); // ties by key, descending too
}

// ---- Rows that went away; the root; bound values ----------------------------------------------

TEST_F(StockQueryTest, LinesOfADeletedGoodsOrTypeVanish) {
    GoodsQueryFilter q{kMay1, kMay31};
    // Deleting apple drops both of its lines from the movement list, leaving the rest in order.
    ASSERT_TRUE(deleteGoods(db(), f.apple).ok());
    EXPECT_EQ(moveRows(q), (QStringList{kP1Rice, kP2Soap, kS2Rice}));
    // Deleting type 02 with true also removes soap's purchase line, so only rice remains in both
    // lists.
    ASSERT_TRUE(deleteGoodsType(db(), f.type02, true).ok());
    EXPECT_EQ(moveRows(q), (QStringList{kP1Rice, kS2Rice}));
    EXPECT_EQ(rows(salesAnalysisStatement(db(), q), {"FinaItemType", "GoodsName"}),
              (QStringList{"11|大米", "12|大米"}));
    // A type chosen before it went away matches nothing, not everything.
    q.goods = {GoodsChoice::Kind::Type, f.type02};
    EXPECT_EQ(moveRows(q), QStringList{});
    // The refusal names the missing type by its row id, which explains the empty result above.
    EXPECT_EQ(goodsQueryRefusal(db(), q), QStringLiteral("没有行号为 %1 的商品分类").arg(f.type02));
}

TEST_F(StockQueryTest, AGoodsWithoutStockRowIsAbsentFromTheSalesAnalysisOnly) {
    // Only soap's stock row is removed. The movement list still shows its purchase, while the
    // sales analysis drops it, so the analysis depends on a dGoodsStock row.
    store::exec(db(), "DELETE FROM dGoodsStock WHERE GoodsID = ?", {f.soap});
    GoodsQueryFilter q{kMay1, kMay31};
    q.goods = {GoodsChoice::Kind::Type, f.type02};
    EXPECT_EQ(moveRows(q), QStringList{kP2Soap});
    EXPECT_EQ(rows(salesAnalysisStatement(db(), q), {"GoodsName"}), QStringList{});
}

// Types made before the tree was first built (an import): "01" holds row ID 1 and the root comes
// later. Choosing "01" must restrict to its subtree, not drop the condition.
class RootByCode : public trade::test::TradeTest {};

TEST_F(RootByCode, TheRootIsKnownByItsCodeNotByRowOne) {
    const QSqlDatabase& other = db();
    // Explicit IDs 1 and 2 are taken before any root exists.
    store::exec(other, "INSERT INTO dGoodsType(ID, GoodsTypeNo, GoodsTypeName, pGoodsTypeNo, [Level], RecNo) "
                       "VALUES (1, '01', '饮料', '', 1, 1), (2, '02', '零食', '', 1, 2)");
    // ensureRootType must make a new row, so the root cannot be ID 1, and type "01" must not be
    // mistaken for it.
    const qint64 root = ensureRootType(other);
    ASSERT_NE(root, 1);
    store::PickLists otherLists;
    otherLists.load(other);
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void, and this lambda returns the new goods id.
    auto goods = [&](qint64 typeId, const char* name) {
        GoodsDraft d = newGoodsDraft(other);
        d.goodsName = QString::fromUtf8(name);
        const ActionResult r = addGoods(other, typeId, d, otherLists);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    };
    const int cola = goods(1, "可乐");
    const int chips = goods(2, "薯片");
    BillDraft d = newBillDraft(BillKind::Purchase, store::Moment::of(kMay1, QTime(8, 0)));
    d.counterpartId = kGeneralSupplier;
    // The bill's settleId needs an existing account, so a money account is saved first and its
    // returned key is used.
    ledger::AccountDraft cash;
    cash.finaTypeId = ledger::kFinaTypeMoney;
    cash.name = QStringLiteral("钱包");
    cash.balanceText = QStringLiteral("100");
    const ActionResult saved = ledger::saveAccount(other, cash);
    ASSERT_TRUE(saved.ok());
    d.settleId = int(saved.key);
    d.lines = {{cola, Money::fromUnits(10000), Money::fromUnits(20000), Money::fromUnits(1000000)},
               {chips, Money::fromUnits(10000), Money::fromUnits(30000), Money::fromUnits(1000000)}};
    d.paidNow = Money::fromUnits(50000);
    ASSERT_TRUE(postBill(other, d, otherLists).ok());
    GoodsQueryFilter q{kMay1, kMay31};
    // Type ID 1 ("01") must limit the list to its subtree, so only 可乐 is listed; choosing the real
    // root then lists both goods.
    q.goods = {GoodsChoice::Kind::Type, 1};
    // Captures q by reference, so each call re-reads the filter as it is at that moment.
    auto names = [&] {
        QStringList out;
        const store::GridStatement s = stockMovesStatement(other, q);
        QSqlQuery r = store::exec(other, s.selectAllSql(), s.binds);
        while (r.next())
            out << r.value("GoodsName").toString();
        return out;
    };
    EXPECT_EQ(names(), QStringList{"可乐"});
    q.goods = {GoodsChoice::Kind::Type, root};
    EXPECT_EQ(names(), (QStringList{"可乐", "薯片"}));
}

TEST_F(StockQueryTest, ChosenValuesTravelAsBoundValuesNeverInTheText) {
    // Unusual ids that exist nowhere, so finding them in the SQL text could only mean they were
    // pasted in.
    GoodsQueryFilter q{kMay1, kMay31, CounterpartScope::Chosen, {kCounterpartAccount, 987654},
                       {GoodsChoice::Kind::Goods, 876543}};
    for (const store::GridStatement& s : {stockMovesStatement(db(), q), salesAnalysisStatement(db(), q)}) {
        EXPECT_FALSE(s.sql.contains("987654"));
        EXPECT_FALSE(s.sql.contains("876543"));
        // The year must not appear either, so the dates are bound too.
        EXPECT_FALSE(s.sql.contains("2026"));
        EXPECT_TRUE(s.binds.contains(987654));
    }
    q.counterpart = {kCounterpartType, 31};
    q.goods = {GoodsChoice::Kind::Type, f.type0101};
    const store::GridStatement s = stockMovesStatement(db(), q);
    // The type is chosen by id but its code "0101" is bound, so the subtree condition matches on
    // the code as a bound string.
    EXPECT_FALSE(s.sql.contains("0101"));
    EXPECT_TRUE(s.binds.contains(QStringLiteral("0101")));
}

TEST_F(StockQueryTest, RefusalsNameWhatDoesNotExist) {
    GoodsQueryFilter q{kMay1, kMay31};
    // An empty QString means nothing to refuse; each refusal names the missing id and the column
    // it was looked up by.
    EXPECT_EQ(goodsQueryRefusal(db(), q), QString());
    q.goods = {GoodsChoice::Kind::Goods, 999999};
    EXPECT_EQ(goodsQueryRefusal(db(), q), QStringLiteral("没有商品编号（GoodsID）为 999999 的商品"));
    q.goods = {};
    q.scope = CounterpartScope::Chosen;
    q.counterpart = {kCounterpartAccount, 424242};
    EXPECT_EQ(goodsQueryRefusal(db(), q), QStringLiteral("没有账户编号（FinaID）为 424242 的账户"));
}

// ---- Property: the analysis is the movement grouped ------------------------------------------

TEST_F(StockQueryTest, SalesRowsAreTheMovementRowsSummedPerBusinessAndGoods) {
    // A fixed seed makes every failure repeatable, and the failing round is printed with the
    // EXPECT.
    QRandomGenerator rng(20261213);
    // 盐 is included so random bills also give lines to the goods that had none.
    const QList<int> goodsIds{f.apple, f.rice, f.soap, f.salt};
    const QList<int> counterparts{kGeneralSupplier, kGeneralCustomer, f.wang};
    // More random bills over two months, paid in full so the general counterparts take them.
    for (int i = 0; i < 40; ++i) {
        const bool sale = rng.bounded(2) == 1;
        // Days run 0–60 from May 1, so bills fall in May or June at any time of day.
        BillDraft d = newBillDraft(sale ? BillKind::Sale : BillKind::Purchase,
                                   store::Moment::of(QDate(2026, 5, 1).addDays(rng.bounded(61)),
                                                     QTime(rng.bounded(24), rng.bounded(60), rng.bounded(60))));
        d.counterpartId = counterparts[rng.bounded(int(counterparts.size()))];
        d.settleId = f.cash;
        QList<int> shuffled = goodsIds;
        // QRandomGenerator serves as the random bit generator for std::shuffle. Taking lines from
        // the front of the shuffled list gives each line of a bill a different goods.
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        // 老王 may owe; the general counterparts pay in full, in amounts a payment can hold.
        const bool owing = d.counterpartId == f.wang;
        Money total;
        // The bound is drawn again on every check, so a bill has between one and three lines.
        for (int n = 0; n <= rng.bounded(3); ++n) {
            BillLine l{shuffled[n], Money::fromUnits(rng.bounded(1, 400) * 5000),
                       Money::fromUnits(rng.bounded(1, 20000) * 100),
                       Money::fromUnits((owing ? rng.bounded(50, 101) : 100) * 10000)};
            // Only bills that may stay owing get finer quantities and a third field below 100.
            if (owing)
                l.quantity = Money::fromUnits(rng.bounded(1, 50000) * 10);
            total += *lineAmount(l);
            d.lines << l;
        }
        // A general counterpart pays the summed line amounts at once; 老王 pays nothing now.
        d.paidNow = owing ? Money() : total;
        const PostingOutcome r = postBill(db(), d, lists);
        ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    }
    const QList<GoodsChoice> goodsChoices{{},
                                          {GoodsChoice::Kind::Type, f.root},
                                          {GoodsChoice::Kind::Type, f.type01},
                                          {GoodsChoice::Kind::Type, f.type0101},
                                          {GoodsChoice::Kind::Type, f.type02},
                                          {GoodsChoice::Kind::Goods, f.apple},
                                          {GoodsChoice::Kind::Goods, f.rice}};
    // Type 0 is included because, as in the table cases, it stands for all counterparts.
    const QList<CounterpartChoice> counterpartChoices{
        {kCounterpartType, 0}, {kCounterpartType, 31}, {kCounterpartType, 32},
        {kCounterpartAccount, f.wang}, {kCounterpartAccount, kGeneralSupplier}};
    for (int round = 0; round < 60; ++round) {
        GoodsQueryFilter q;
        // from spans about ten weeks around the bills, and to may fall up to three days before
        // from, so empty reversed periods are tested too.
        q.from = QDate(2026, 4, 25).addDays(rng.bounded(70));
        q.to = q.from.addDays(rng.bounded(-3, 40));
        // Picks among the first four scope values.
        q.scope = CounterpartScope(rng.bounded(4));
        q.counterpart = counterpartChoices[rng.bounded(int(counterpartChoices.size()))];
        q.goods = goodsChoices[rng.bounded(int(goodsChoices.size()))];
        // The expected analysis: quantity and amount summed per (business, goods id) over the
        // movement rows.
        std::map<std::pair<int, int>, std::pair<Money, Money>> grouped;
        {
            const store::GridStatement s = stockMovesStatement(db(), q);
            QSqlQuery r = store::exec(db(), s.selectAllSql(), s.binds);
            while (r.next()) {
                // Movement rows give the line's ID rather than the goods, so the goods id is
                // looked up in tGoodsDetail.
                const int goodsId =
                    store::scalar(db(), "SELECT GoodsID FROM tGoodsDetail WHERE ID = ?", {r.value("ID")}).toInt();
                auto& sums = grouped[{r.value("FinaItemType").toInt(), goodsId}];
                sums.first += Money::fromVariant(r.value("OccurNum"));
                sums.second += Money::fromVariant(r.value("Amt"));
            }
        }
        std::map<std::pair<int, int>, std::pair<Money, Money>> analysed;
        const store::GridStatement s = salesAnalysisStatement(db(), q);
        QSqlQuery r = store::exec(db(), s.selectAllSql(), s.binds);
        // Analysis rows are assigned, not added: each pair should appear once, and a repeated pair
        // would overwrite its earlier row and so fail the comparison.
        while (r.next())
            analysed[{r.value("FinaItemType").toInt(), r.value("GoodsID").toInt()}] = {
                Money::fromVariant(r.value("OccurNum")), Money::fromVariant(r.value("Amt"))};
        // Map equality requires the same pairs on both sides and exactly equal Money sums, so a
        // missing, extra or differing group all fail the round.
        EXPECT_EQ(analysed, grouped) << "round " << round;
    }
}

} // namespace
