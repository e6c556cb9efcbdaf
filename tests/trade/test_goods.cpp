// Goods with their stock rows: adding (counter, proposed number, initials, opening stock),
// editing, deleting, re-filing, the pick-lists, bad input, duplicates, and the lists of the
// 商品管理 and 商品库存 pages.
#include "TradeTestSupport.h"
#include "store/GridModel.h"
#include "trade/GoodsQueries.h"

#include <QSqlQuery>

using namespace tavenor;
using namespace tavenor::trade;

namespace {

class GoodsTest : public trade::test::TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        lists.load(db());
        drinks = addType({}, "饮料");
        juice = addType(drinks, "果汁");
    }
    // The rows of a list statement: one field per row.
    QStringList rowsOf(const store::GridStatement& s, const char* field) {
        QStringList out;
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        while (q.next())
            out << q.value(QString::fromLatin1(field)).toString();
        return out;
    }
    QString drinks, juice;
};

TEST_F(GoodsTest, ANewGoodsTakesTheCounterTheProposedNumberAndItsOpeningStock) {
    EXPECT_EQ(proposedGoodsNo(db()), "100001");
    const int before = count("SELECT coalesce(max(IDValue), 0) FROM dIDInfo WHERE IDType = 'GoodsID'");
    GoodsDraft d = newGoodsDraft(db());
    EXPECT_EQ(d.goodsNo, "100001");
    EXPECT_EQ(d.unit, "只");
    EXPECT_EQ(d.unit2, "箱");
    d.goodsName = " 苹果汁500ml ";
    d.stock = "12.5";
    d.priceIn = "3.3333";
    d.priceOut = "5";
    const ActionResult r = addGoods(db(), typeId(juice), d, lists);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.key, before + 1);
    const GoodsRecord g = *findGoods(db(), int(r.key));
    EXPECT_EQ(g.goodsName, "苹果汁500ml");
    EXPECT_EQ(g.codePY, "PGZ500ML");
    EXPECT_EQ(g.goodsNo, "100001");
    EXPECT_EQ(g.typeNo, juice);
    EXPECT_EQ(g.num, 12.5);
    EXPECT_EQ(g.numInAll, 12.5);
    EXPECT_EQ(g.numOutAll, 0);
    EXPECT_EQ(g.amtInAll, *Money::parse(u"41.6663")); // 41.666250 rounded half away
    EXPECT_EQ(g.priceInNew, *Money::parse(u"3.3333"));
    EXPECT_EQ(g.priceCompute, *Money::parse(u"3.3333"));
    EXPECT_EQ(g.priceOutNew, Money());
    EXPECT_EQ(g.amtOutAll, Money());
    EXPECT_EQ(g.priceOut, *Money::parse(u"5"));
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsStock WHERE GoodsID = ?", {int(r.key)}), 1);
    EXPECT_EQ(proposedGoodsNo(db()), "100002");
}

struct InitialsCase {
    const char* name;
    const char* text;
    const char* initials;
};
void PrintTo(const InitialsCase& c, std::ostream* os) { *os << c.name; }

class GoodsInitialsTest : public GoodsTest, public ::testing::WithParamInterface<InitialsCase> {};

TEST_P(GoodsInitialsTest, EverySaveComputesTheInitials) {
    const int id = addGoodsNamed(juice, "旧名");
    GoodsDraft d = draftOf(*findGoods(db(), id));
    d.goodsName = QString::fromUtf8(GetParam().text);
    ASSERT_TRUE(editGoods(db(), id, d, lists).ok());
    EXPECT_EQ(findGoods(db(), id)->codePY, QString::fromUtf8(GetParam().initials));
}

INSTANTIATE_TEST_SUITE_P(Names, GoodsInitialsTest,
                         ::testing::Values(InitialsCase{"juice", "苹果汁500ml", "PGZ500ML"},
                                           InitialsCase{"dash", "ab-1", "AB_1"},
                                           InitialsCase{"mixed", "可乐 Cola", "KL_COLA"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadInput {
    const char* name;
    std::function<void(GoodsDraft&)> change;
    QString message;
};
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class GoodsBadInputTest : public GoodsTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(GoodsBadInputTest, IsRefusedWithItsMessageAndNothingIsWritten) {
    const int id = addGoodsNamed(juice, "橙汁", "5", "2", "3");
    const QString before = dumpAll() + dump("dIDInfo");
    GoodsDraft add = newGoodsDraft(db());
    add.goodsName = "新商品";
    GetParam().change(add);
    EXPECT_EQ(addGoods(db(), typeId(juice), add, lists).message, GetParam().message);
    GoodsDraft edit = draftOf(*findGoods(db(), id));
    GetParam().change(edit);
    EXPECT_EQ(editGoods(db(), id, edit, lists).message, GetParam().message);
    EXPECT_EQ(dumpAll() + dump("dIDInfo"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, GoodsBadInputTest,
    ::testing::Values(
        BadInput{"emptyName", [](GoodsDraft& d) { d.goodsName = "  "; }, kMsgGoodsNameEmpty},
        BadInput{"longNo", [](GoodsDraft& d) { d.goodsNo = "12345678901"; }, "编号不能超过10个字！"},
        BadInput{"longUnit", [](GoodsDraft& d) { d.unit = QString(11, QChar(u'个')); }, "单位不能超过10个字！"},
        BadInput{"longName", [](GoodsDraft& d) { d.goodsName = QString(51, QChar(u'品')); }, "品名不能超过50个字！"},
        BadInput{"longMaterial", [](GoodsDraft& d) { d.material = QString(21, QChar(u'木')); }, "材质不能超过20个字！"},
        BadInput{"priceText", [](GoodsDraft& d) { d.priceIn = "三元"; }, "进价必须是数字！"},
        BadInput{"priceNegative", [](GoodsDraft& d) { d.priceOut = "-1"; }, "零售价不能是负数！"},
        BadInput{"priceDecimals", [](GoodsDraft& d) { d.priceOutBatch = "1.23456"; }, "批发价最多只能有4位小数！"},
        BadInput{"priceRange", [](GoodsDraft& d) { d.priceOutMember = "900000000001"; },
                 "会员价超出范围，不能超过900000000000！"},
        BadInput{"stockText", [](GoodsDraft& d) { d.stock = "1..2"; }, "库存数必须是数字！"},
        BadInput{"weightNegative", [](GoodsDraft& d) { d.weight = "-0.5"; }, "重量不能是负数！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoodsTest, NumbersAreReadExactlyFullWidthAndSeparatorsIncluded) {
    GoodsDraft d = newGoodsDraft(db());
    d.goodsName = "大米";
    d.stock = "－２";
    d.priceIn = "1,234.5";
    const ActionResult r = addGoods(db(), typeId(juice), d, lists);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const GoodsRecord g = *findGoods(db(), int(r.key));
    EXPECT_EQ(g.num, -2);
    EXPECT_EQ(g.priceIn, *Money::parse(u"1234.5"));
    EXPECT_EQ(g.amtInAll, *Money::parse(u"-2469"));
}

TEST_F(GoodsTest, GoodsCannotBeFiledUnderTheRoot) {
    GoodsDraft d = newGoodsDraft(db());
    d.goodsName = "杂物";
    EXPECT_EQ(addGoods(db(), root(), d, lists).message, kMsgGoodsUnderRoot);
    EXPECT_FALSE(refileGoods(db(), 1, root()));
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo"), 0);
}

TEST_F(GoodsTest, AnUntouchedEditChangesNothingAndTheStockFieldSetsNumOnly) {
    const int id = addGoodsNamed(juice, "橙汁", "0.1", "0.3", "0.7");
    store::exec(db(), "UPDATE dGoodsStock SET Num = 0.1 + 0.2, NumOutAll = 4, AmtOutAll = 9 WHERE GoodsID = ?", {id});
    store::exec(db(), "UPDATE dGoodsInfo SET Weight = 1.0 / 3 WHERE GoodsID = ?", {id});
    const QString before = dumpAll();
    const ActionResult untouched = editGoods(db(), id, draftOf(*findGoods(db(), id)), lists);
    ASSERT_TRUE(untouched.ok()) << untouched.message.toStdString();
    EXPECT_EQ(dumpAll(), before);
    GoodsDraft d = draftOf(*findGoods(db(), id));
    d.stock = "7";
    d.priceIn = "9"; // the reference price, not the stock row's prices
    ASSERT_TRUE(editGoods(db(), id, d, lists).ok());
    const GoodsRecord g = *findGoods(db(), id);
    EXPECT_EQ(g.num, 7);
    EXPECT_EQ(g.numInAll, 0.1);
    EXPECT_EQ(g.numOutAll, 4);
    EXPECT_EQ(g.priceInNew, *Money::parse(u"0.3"));
    EXPECT_EQ(g.priceIn, *Money::parse(u"9"));
    EXPECT_EQ(editGoods(db(), 999, d, lists).message, kMsgGoodsGone);
}

TEST_F(GoodsTest, DeletingAGoodsTakesItsStockRowAndLeavesBillLines) {
    const int id = addGoodsNamed(juice, "橙汁", "5");
    const int other = addGoodsNamed(juice, "葡萄汁", "5");
    store::exec(db(), "INSERT INTO tGoodsDetail(GoodsBatchID, GoodsID, OccurNum, Price, Amt, RecNo) VALUES(1, ?, 1, 2, 2, 1)",
                {id});
    ASSERT_TRUE(deleteGoods(db(), id).ok());
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo WHERE GoodsID = ?", {id}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsStock WHERE GoodsID = ?", {id}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsStock WHERE GoodsID = ?", {other}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tGoodsDetail WHERE GoodsID = ?", {id}), 1);
    EXPECT_EQ(deleteGoods(db(), id).message, kMsgGoodsGone);
}

TEST_F(GoodsTest, RefilingMovesTheGoodsToTheDroppedType) {
    const int id = addGoodsNamed(juice, "橙汁");
    const qint64 row = findGoods(db(), id)->id;
    ASSERT_TRUE(refileGoods(db(), row, typeId(drinks)));
    EXPECT_EQ(findGoods(db(), id)->typeNo, drinks);
    EXPECT_FALSE(refileGoods(db(), row + 100, typeId(juice)));
}

TEST_F(GoodsTest, ThePickListsRememberTheTextsAndFallBackToTheirBuiltInItems) {
    GoodsDraft d = newGoodsDraft(db());
    d.goodsName = "T恤";
    d.unit = "件";
    d.color = "  天蓝  ";
    d.material = "";
    ASSERT_TRUE(addGoods(db(), typeId(juice), d, lists).ok());
    EXPECT_EQ(lists.list(kListColor).first(), "天蓝");
    EXPECT_EQ(lists.list(kListUnit).first(), "件");
    EXPECT_FALSE(lists.list(kListMaterial).contains(QString())); // empty texts are not kept
    // Written back with the goods for a caller without a data module.
    d.color = "橙色";
    ASSERT_TRUE(addGoods(db(), typeId(juice), d, lists, PickListWrite::WithSave).ok());
    EXPECT_EQ(text("SELECT DefText FROM dDefInfo WHERE DefType = 'Goods_Color' AND RecNo = 1"), "橙色");
    store::PickLists empty;
    EXPECT_EQ(goodsPickList(empty, kListUnit), QStringList({"个", "只", "件", "台", "块", "盒"}));
    EXPECT_EQ(goodsPickList(empty, kListUnit2), QStringList({"包", "箱", "盒"}));
    EXPECT_TRUE(goodsPickList(empty, kListColor).isEmpty());
    EXPECT_EQ(goodsPickList(lists, kListColor).first(), "橙色");
}

TEST_F(GoodsTest, DuplicatesAreAcceptedAndNamedInATip) {
    GoodsDraft d = newGoodsDraft(db());
    d.goodsName = "可乐";
    d.goodsNo = "A1";
    d.barcode = "6901234";
    const ActionResult first = addGoods(db(), typeId(juice), d, lists);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(duplicateTip(db(), "A1", "6901234", int(first.key)), QString());
    EXPECT_EQ(duplicateTip(db(), " A1 ", "", 0), "编号已被商品[可乐]使用");
    EXPECT_EQ(duplicateTip(db(), "A1", "6901234", 0), "编号已被商品[可乐]使用；条码已被商品[可乐]使用");
    ASSERT_TRUE(addGoods(db(), typeId(juice), d, lists).ok());
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo WHERE GoodsNo = 'A1' AND GoodsName = '可乐'"), 2);
}

TEST_F(GoodsTest, TheGoodsListsShowATypesOwnGoodsOrWhatASearchFindsLiterally) {
    addGoodsNamed(juice, "苹果汁");
    addGoodsNamed(juice, "100%橙汁");
    addGoodsNamed(drinks, "矿泉水");
    addGoodsNamed(drinks, "a_b");
    addGoodsNamed(drinks, "axb");
    EXPECT_EQ(rowsOf(goodsOfTypeStatement(typeId(juice)), "GoodsName"), QStringList({"苹果汁", "100%橙汁"}));
    EXPECT_EQ(rowsOf(goodsOfTypeStatement(typeId(drinks)), "GoodsName").size(), 3);
    EXPECT_EQ(rowsOf(goodsSearchStatement(" % "), "GoodsName"), QStringList({"100%橙汁"}));
    // "_" is no wildcard: "axb" stays out ("100%橙汁" has the initials 100_CZ).
    EXPECT_EQ(rowsOf(goodsSearchStatement("_"), "GoodsName"), QStringList({"100%橙汁", "a_b"}));
    EXPECT_EQ(rowsOf(goodsSearchStatement("PGZ"), "GoodsName"), QStringList({"苹果汁"}));
    // The type name too: 100%橙汁 is filed under 果汁.
    EXPECT_EQ(rowsOf(goodsSearchStatement("果汁"), "GoodsName"), QStringList({"苹果汁", "100%橙汁"}));
    EXPECT_EQ(rowsOf(stockSearchStatement("10000"), "GoodsName").size(), 5); // by number
    EXPECT_EQ(rowsOf(pickerSearchStatement("KQS"), "GoodsName"), QStringList({"矿泉水"}));
    EXPECT_EQ(rowsOf(pickerTypeStatement(root(), true), "GoodsName").size(), 5);
    EXPECT_EQ(rowsOf(pickerTypeStatement(typeId(juice), false), "GoodsName").size(), 2);
}

TEST_F(GoodsTest, TheStockPageListsTheWholeSubtreeWithItsAmountInSql) {
    const QString other = addType({}, "文具");
    const int a = addGoodsNamed(juice, "苹果汁", "3", "2", "");
    const int b = addGoodsNamed(drinks, "矿泉水", "2.5", "1.2", "");
    const int c = addGoodsNamed(other, "铅笔", "10", "0.5", "");
    store::exec(db(), "UPDATE dGoodsStock SET PriceOutNew = 4.1 WHERE GoodsID = ?", {a});
    // The root lists every goods, a type its whole subtree.
    EXPECT_EQ(rowsOf(stockOfSubtreeStatement(QString()), "GoodsID"),
              QStringList({QString::number(a), QString::number(b), QString::number(c)}));
    EXPECT_EQ(rowsOf(stockOfSubtreeStatement(drinks), "GoodsID"), QStringList({QString::number(a), QString::number(b)}));
    EXPECT_EQ(rowsOf(stockOfSubtreeStatement(juice), "GoodsID"), QStringList({QString::number(a)}));
    // 库存金额: Num × PriceOutNew, or Num × PriceInNew without a sale price.
    EXPECT_EQ(rowsOf(stockOfSubtreeStatement(QString()), "AmtStock"), QStringList({"12.3", "3", "5"}));
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(stockColumns());
    model.setStatement(stockOfSubtreeStatement(QString()));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Money::fromVariant(model.footerValue(model.columnOf("AmtStock"))), *Money::parse(u"20.3"));
    EXPECT_EQ(model.footerValue(model.columnOf("Num")).toDouble(), 15.5);
}

} // namespace
