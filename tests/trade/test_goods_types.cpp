// The goods type tree: the root made on demand, new codes, renaming, deletion with its
// questions, order, and re-parenting with the re-coding of the subtree and its goods.
#include "TradeTestSupport.h"
#include "trade/GoodsQueries.h"

#include <QSqlQuery>

using namespace tavenor;
using namespace tavenor::trade;

namespace {

// Adds nothing to TradeTest; addType, typeId, codes, dumpAll and addGoodsNamed used below come
// from that fixture.
class GoodsTypeTest : public trade::test::TradeTest {};

TEST_F(GoodsTypeTest, AFreshFileGetsTheRootWithEmptyTextsThenCodes01And0101) {
    // The empty count proves the root is created on the first read of the tree, not when the data
    // file is made.
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsType"), 0);
    const std::vector<store::TreeRow> rows = goodsTypeTreeRows(db());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, kRootTypeName);
    QSqlQuery q = store::exec(db(), "SELECT GoodsTypeNo, pGoodsTypeNo, [Level], Remark, RecNo FROM dGoodsType");
    ASSERT_TRUE(q.next());
    // Columns 0 and 1 are GoodsTypeNo and pGoodsTypeNo; both must be empty strings for the root.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(q.value(i).isNull()); // NULL would drop out of the join by code
        EXPECT_EQ(q.value(i).toString(), QString());
    }
    EXPECT_EQ(q.value(2).toInt(), 0);
    q.finish();
    // An empty parent code files under the root. The first level-1 code is 01 and its first child
    // is 0101, whose level is its length 4 divided by 2.
    EXPECT_EQ(addType({}, "饮料"), "01");
    EXPECT_EQ(addType("01", "果汁"), "0101");
    EXPECT_EQ(findGoodsTypeByCode(db(), "0101")->level, 2);
    EXPECT_EQ(findGoodsTypeByCode(db(), "0101")->parentCode, "01");
    // Building again makes no second root; the tree has root → 01 → 0101.
    const std::vector<store::TreeNode> tree = store::buildTree(goodsTypeTreeRows(db()));
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].parent, -1);
    EXPECT_EQ(tree[1].parent, 0);
    EXPECT_EQ(tree[2].parent, 1);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsType WHERE [Level] = 0"), 1);
}

// One scenario: which of the level-1 codes 01, 02 and 03 are deleted, and the code the next new
// level-1 type must get.
struct CodeCase {
    const char* name;
    QStringList deleted; // level-1 codes deleted after making 01, 02, 03
    QString expected;
};
// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class NewCodeTest : public GoodsTypeTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(NewCodeTest, TheNextLevelOneCodeFollowsTheLargest) {
    for (const char* n : {"甲", "乙", "丙"})
        addType({}, QString::fromUtf8(n));
    for (const QString& code : GetParam().deleted)
        ASSERT_TRUE(deleteGoodsType(db(), typeId(code), false).ok());
    // newTypeCode must predict exactly the code that addType then assigns.
    EXPECT_EQ(newTypeCode(db(), {}).code, GetParam().expected);
    EXPECT_EQ(addType({}, "丁"), GetParam().expected);
}

// The next code is one past the largest remaining, so gaps left by deletions are not reused
// ("middle" and "first" still give 04), deleting the largest gives 03 again, and an empty level
// starts over at 01.
INSTANTIATE_TEST_SUITE_P(Codes, NewCodeTest,
                         ::testing::Values(CodeCase{"none", {}, "04"},
                                           CodeCase{"middle", {"02"}, "04"},
                                           CodeCase{"first", {"01"}, "04"},
                                           CodeCase{"last", {"03"}, "03"},
                                           CodeCase{"all", {"01", "02", "03"}, "01"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two digits per level allow children 01 to 99 only; the hundredth child is refused with
// kMsgTypeFull, and the dumpAll comparison shows no table changed.
TEST_F(GoodsTypeTest, AHundredthChildIsRefusedAndNothingIsWritten) {
    const QString top = addType({}, "百货");
    for (int i = 1; i <= 99; ++i)
        addType(top, QStringLiteral("子%1").arg(i));
    EXPECT_EQ(codes().last(), "0199");
    const QString before = dumpAll();
    const ActionResult r = addGoodsType(db(), typeId(top), "第一百个");
    EXPECT_EQ(r.message, kMsgTypeFull);
    EXPECT_EQ(dumpAll(), before);
    // A move into the full parent is refused the same way.
    const QString other = addType({}, "其他");
    const QString before2 = dumpAll();
    // A move must also find a free code under its target, so a full parent refuses an incoming
    // move in the same way.
    EXPECT_EQ(moveGoodsType(db(), typeId(other), typeId(top)).message, kMsgTypeFull);
    EXPECT_EQ(dumpAll(), before2);
}

TEST_F(GoodsTypeTest, NamesAreTrimmedAndEmptyOrTooLongNamesRefused) {
    // A name of only spaces is refused; 51 characters, one past the 50 allowed, gets the length
    // message.
    EXPECT_EQ(addGoodsType(db(), root(), "   ").message, kMsgTypeNameEmpty);
    EXPECT_EQ(addGoodsType(db(), root(), QString(51, QChar(u'货'))).message,
              QStringLiteral("分类名称不能超过50个字！"));
    const QString code = addType({}, "  日用品  ");
    EXPECT_EQ(findGoodsTypeByCode(db(), code)->name, "日用品");
    // Renaming to nothing keeps the name.
    EXPECT_EQ(renameGoodsType(db(), typeId(code), "  ").message, kMsgTypeRenameEmpty);
    EXPECT_EQ(findGoodsTypeByCode(db(), code)->name, "日用品");
    // Only surrounding spaces are trimmed; characters such as % and _ stay as typed.
    EXPECT_TRUE(renameGoodsType(db(), typeId(code), " 100%_日用 ").ok());
    EXPECT_EQ(findGoodsTypeByCode(db(), code)->name, "100%_日用");
    // The root's name is fixed, and the check below shows it is unchanged after the refusal.
    EXPECT_EQ(renameGoodsType(db(), root(), "全部").message, kMsgRootFixed);
    EXPECT_EQ(findGoodsType(db(), root())->name, kRootTypeName);
}

// Every action looks the type up by ID and answers kMsgTypeGone once it is deleted, rather than
// acting on a stale ID; addGoods also writes no goods row.
TEST_F(GoodsTypeTest, ActionsOnATypeDeletedMeanwhileSayItIsGone) {
    const QString code = addType({}, "临时");
    const qint64 id = typeId(code);
    ASSERT_TRUE(deleteGoodsType(db(), id, false).ok());
    EXPECT_EQ(addGoodsType(db(), id, "子").message, kMsgTypeGone);
    EXPECT_EQ(renameGoodsType(db(), id, "新").message, kMsgTypeGone);
    EXPECT_EQ(deleteGoodsType(db(), id, true).message, kMsgTypeGone);
    EXPECT_EQ(moveGoodsType(db(), id, root()).message, kMsgTypeGone);
    GoodsDraft d = newGoodsDraft(db());
    d.goodsName = "苹果";
    EXPECT_EQ(addGoods(db(), id, d, lists).message, kMsgTypeGone);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo"), 0);
}

TEST_F(GoodsTypeTest, DeletionRefusesChildrenAndAsksAboutTheGoodsFiledUnderTheType) {
    const QString top = addType({}, "水果");
    const QString child = addType(top, "苹果类");
    // planTypeDeletion answers before anything is written: a refusal when child types exist,
    // otherwise a question. deleteGoodsType gives the same refusal even with consent given.
    const TypeDeletion withChild = planTypeDeletion(db(), typeId(top));
    EXPECT_EQ(withChild.refusal, "因为[水果]分类下还有其它分类，所以不能删除[水果]分类！");
    EXPECT_EQ(deleteGoodsType(db(), typeId(top), true).message, withChild.refusal);

    EXPECT_EQ(planTypeDeletion(db(), typeId(child)).question, "您确实要删除[苹果类]分类吗？");
    const int kept = addGoodsNamed(top, "香蕉");
    const int a = addGoodsNamed(child, "红富士");
    const int b = addGoodsNamed(child, "国光");
    // The catalogue decides, not a list that may show a search result.
    const TypeDeletion plan = planTypeDeletion(db(), typeId(child));
    // Counts only goods filed directly under the child (two), not the one filed under its parent.
    EXPECT_EQ(plan.goods, 2);
    EXPECT_EQ(plan.question, "[苹果类]分类下有商品，是否将[苹果类]中的商品一并删除？");
    const QString before = dumpAll();
    // Without consent, deletion returns the question as its message and writes nothing; with
    // consent it removes the type, its goods and their stock rows.
    EXPECT_EQ(deleteGoodsType(db(), typeId(child), false).message, plan.question);
    EXPECT_EQ(dumpAll(), before);
    ASSERT_TRUE(deleteGoodsType(db(), typeId(child), true).ok());
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo WHERE GoodsID IN (?, ?)", {a, b}), 0);
    // Their stock rows go too; the other goods stays with its stock row.
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsStock WHERE GoodsID IN (?, ?)", {a, b}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dGoodsStock WHERE GoodsID = ?", {kept}), 1);
    EXPECT_EQ(planTypeDeletion(db(), root()).refusal, kMsgRootFixed);
}

// moveGoodsTypeBy swaps a type with its neighbouring sibling; it returns false at the first or
// last sibling and for the root.
TEST_F(GoodsTypeTest, UpAndDownSwapWithTheSiblingAndStopAtTheEnds) {
    for (const char* n : {"甲", "乙", "丙"})
        addType({}, QString::fromUtf8(n));
    EXPECT_FALSE(moveGoodsTypeBy(db(), typeId("01"), -1));
    EXPECT_FALSE(moveGoodsTypeBy(db(), typeId("03"), 1));
    EXPECT_FALSE(moveGoodsTypeBy(db(), root(), 1));
    // Moving 03 up gives 甲, 丙, 乙; moving 01 down then swaps 甲 with its new next sibling 丙, giving
    // 丙, 甲, 乙.
    ASSERT_TRUE(moveGoodsTypeBy(db(), typeId("03"), -1));
    QStringList order;
    for (const GoodsTypeRow& t : goodsTypesInTreeOrder(db()))
        order << t.name;
    EXPECT_EQ(order, QStringList({kRootTypeName, "甲", "丙", "乙"}));
    ASSERT_TRUE(moveGoodsTypeBy(db(), typeId("01"), 1));
    order.clear();
    for (const GoodsTypeRow& t : goodsTypesInTreeOrder(db()))
        order << t.name;
    EXPECT_EQ(order, QStringList({kRootTypeName, "丙", "甲", "乙"}));
}

// When an older file has equal RecNo values, the swap must still change the order: after moving 02
// up, 乙 comes first.
TEST_F(GoodsTypeTest, EqualOrderNumbersOfAnOlderFileStillSwap) {
    addType({}, "甲");
    addType({}, "乙");
    store::exec(db(), "UPDATE dGoodsType SET RecNo = 0");
    ASSERT_TRUE(moveGoodsTypeBy(db(), typeId("02"), -1));
    EXPECT_EQ(goodsTypesInTreeOrder(db()).at(1).name, "乙");
}

TEST_F(GoodsTypeTest, MovingATypeRecodesItsSubtreeAndItsGoodsFollow) {
    const QString t01 = addType({}, "食品");
    const QString t0101 = addType(t01, "零食");
    const QString t02 = addType({}, "饮料");
    addType(t02, "果汁");
    const QString t03 = addType({}, "日用");
    const int g01 = addGoodsNamed(t01, "面包");
    const int g0101 = addGoodsNamed(t0101, "薯片");
    // 02 already has child 0201, so 01 becomes 0202 and its child 0101 becomes 020201: the old
    // prefix is replaced, each row's level grows by one, and the goods' TypeNo follow their types.
    const TypeMove m = moveGoodsType(db(), typeId(t01), typeId(t02));
    ASSERT_TRUE(m.ok()) << m.message.toStdString();
    EXPECT_EQ(m.moved, QList<CodeChange>({{"01", "0202"}, {"0101", "020201"}}));
    EXPECT_EQ(codes(), QStringList({"02", "0201", "0202", "020201", "03"}));
    const GoodsTypeRow moved = *findGoodsTypeByCode(db(), "0202");
    EXPECT_EQ(moved.name, "食品");
    EXPECT_EQ(moved.parentCode, "02");
    EXPECT_EQ(moved.level, 2);
    EXPECT_EQ(moved.recNo, 2); // last under its new parent
    EXPECT_EQ(findGoodsTypeByCode(db(), "020201")->level, 3);
    EXPECT_EQ(findGoodsTypeByCode(db(), "020201")->parentCode, "0202");
    EXPECT_EQ(text("SELECT TypeNo FROM dGoodsInfo WHERE GoodsID = ?", {g01}), "0202");
    EXPECT_EQ(text("SELECT TypeNo FROM dGoodsInfo WHERE GoodsID = ?", {g0101}), "020201");
    // The siblings it left close the gap.
    EXPECT_EQ(findGoodsTypeByCode(db(), t02)->recNo, 1);
    EXPECT_EQ(findGoodsTypeByCode(db(), t03)->recNo, 2);
    // And back to level 1: a fresh level-1 code, its child under it.
    const TypeMove back = moveGoodsType(db(), typeId("0202"), root());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.moved, QList<CodeChange>({{"0202", "04"}, {"020201", "0401"}}));
    EXPECT_EQ(findGoodsTypeByCode(db(), "04")->level, 1);
    EXPECT_EQ(text("SELECT TypeNo FROM dGoodsInfo WHERE GoodsID = ?", {g0101}), "0401");
}

TEST_F(GoodsTypeTest, DropsOnADescendantAreRefusedOnItselfOrItsParentNotAccepted) {
    const QString a = addType({}, "甲");
    const QString a1 = addType(a, "甲一");
    const QString a11 = addType(a1, "甲一一");
    addGoodsNamed(a11, "物");
    const QString before = dumpAll();
    // Moving a type under its own child or grandchild is refused with kMsgMoveIntoOwnChild.
    for (const QString& target : {a1, a11})
        EXPECT_EQ(moveGoodsType(db(), typeId(a), typeId(target)).message, kMsgMoveIntoOwnChild);
    // typeDropAccepted accepts a drop on a descendant so that moveGoodsType can refuse it with its
    // own message; it rejects drops of a type on itself or on its current parent, and any drag of
    // the root.
    EXPECT_TRUE(typeDropAccepted(db(), typeId(a), typeId(a11))); // asked, then refused
    EXPECT_FALSE(typeDropAccepted(db(), typeId(a1), typeId(a1)));
    EXPECT_FALSE(typeDropAccepted(db(), typeId(a1), typeId(a)));
    EXPECT_FALSE(typeDropAccepted(db(), typeId(a), root()));
    EXPECT_FALSE(typeDropAccepted(db(), root(), typeId(a)));
    // a is already a1's parent, so this move changes nothing and is refused with
    // kMsgMoveNotAccepted.
    EXPECT_EQ(moveGoodsType(db(), typeId(a1), typeId(a)).message, kMsgMoveNotAccepted);
    EXPECT_EQ(moveGoodsType(db(), root(), typeId(a)).message, kMsgRootFixed);
    EXPECT_EQ(dumpAll(), before);
}

// The order is depth first: the root, then each level-1 type followed by its whole subtree before
// the next sibling.
TEST_F(GoodsTypeTest, TheTreeListsEveryTypeRootFirstEachFollowedByItsSubtree) {
    addType({}, "甲");
    addType({}, "乙");
    addType("01", "甲一");
    addType("02", "乙一");
    addType("0101", "甲一一");
    QStringList order;
    for (const GoodsTypeRow& t : goodsTypesInTreeOrder(db()))
        order << t.code;
    EXPECT_EQ(order, QStringList({"", "01", "0101", "010101", "02", "0201"}));
}

} // namespace
