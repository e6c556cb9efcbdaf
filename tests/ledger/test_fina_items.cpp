// Finance items: adding, renaming, ordering, moving, soft deletion with restore and purge, and
// the lists of the picker and the entry dialogs.
#include "LedgerTestSupport.h"
#include "ledger/FinaItems.h"
#include "store/ConfigStore.h"
#include "../store/TestDataFile.h"

using namespace tavenor;
using namespace tavenor::ledger;
using namespace tavenor::ledger::test;

namespace {

// rowOf returns the dFinaItemInfo row ID, not the FinaItemID, for the first row with that name, or
// 0 when there is none.
class FinaItemTest : public store::test::DataFileTest {
protected:
    qint64 rowOf(const char* name) {
        return store::scalar(db(), QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE FinaItemName = ?"),
                             {QString::fromUtf8(name)})
            .toLongLong();
    }
    // Dereferences without a check, so callers pass only row IDs that exist.
    FinaItemRow row(qint64 id) { return *findItemRow(db(), id); }
    // The names under a group in RecNo order, with their RecNo.
    QStringList children(const char* group) {
        QStringList out;
        QSqlQuery q = store::exec(
            db(),
            QStringLiteral("SELECT FinaItemName, RecNo FROM dFinaItemInfo WHERE FinaItemGroup = "
                           "(SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = ? AND "
                           "FinaItemLevel = 1) ORDER BY RecNo"),
            {QString::fromUtf8(group)});
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out;
    }
    QStringList names(const QList<ItemChoice>& list) {
        QStringList out;
        for (const ItemChoice& c : list)
            out << c.name;
        return out;
    }
};

} // namespace

// The FinaItemID counter is read first; the new group must take exactly the next value.
// Surrounding spaces are trimmed, and a group has level 1 and parent 0.
TEST_F(FinaItemTest, NewGroupTakesTheNextCounterAndGoesLast) {
    const int before = count(db(), QStringLiteral("SELECT IDValue FROM dIDInfo WHERE IDType = 'FinaItemID'"));
    const ActionResult r = addItemGroup(db(), kExpenseKind, QStringLiteral("  宠物  "));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const FinaItemRow g = row(r.key);
    EXPECT_EQ(g.finaItemId, before + 1);
    EXPECT_EQ(g.name, QStringLiteral("宠物"));
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.group, 0);
    EXPECT_EQ(g.kind, kExpenseKind);
    EXPECT_EQ(g.recNo, 12); // eleven expense groups before it
    EXPECT_FALSE(g.isDel);
}

// The number of a group deleted for good is not reused: the next group gets first + 1. A further
// draw from the counter then differs from the number b received.
TEST_F(FinaItemTest, CountersNeverHandOutANumberTwiceEvenAfterDeletion) {
    const ActionResult a = addItemGroup(db(), kIncomeKind, QStringLiteral("甲"));
    const int first = row(a.key).finaItemId;
    deleteItemForGood(db(), a.key);
    const ActionResult b = addItemGroup(db(), kIncomeKind, QStringLiteral("乙"));
    EXPECT_EQ(row(b.key).finaItemId, first + 1);
    EXPECT_NE(store::nextId(db(), QStringLiteral("FinaItemID")), row(b.key).finaItemId);
}

// Numbering in a new group starts at 1. An item's group field holds the group's FinaItemID, not
// its row ID, and items are level 2.
TEST_F(FinaItemTest, FirstItemOfAGroupGetsRecNoOne) {
    const ActionResult g = addItemGroup(db(), kExpenseKind, QStringLiteral("宠物"));
    const ActionResult first = addItem(db(), kExpenseKind, g.key, QStringLiteral("猫粮"));
    const ActionResult second = addItem(db(), kExpenseKind, g.key, QStringLiteral("疫苗"));
    EXPECT_EQ(row(first.key).recNo, 1);
    EXPECT_EQ(row(second.key).recNo, 2);
    EXPECT_EQ(row(first.key).group, row(g.key).finaItemId);
    EXPECT_EQ(row(first.key).level, 2);
}

// Both kinds of add are exercised; income is the kind, and items go under 工资收入.
struct NameCase {
    const char* typed;
    bool group;
    const char* message; // empty: accepted
};

class ItemNameTest : public FinaItemTest, public ::testing::WithParamInterface<NameCase> {};

// The row count grows by one only when the add is accepted, and an accepted name is stored
// trimmed.
TEST_P(ItemNameTest, BadNamesAreRefusedAndNothingIsWritten) {
    const NameCase c = GetParam();
    const int rows = count(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo"));
    const QString typed = QString::fromUtf8(c.typed);
    const ActionResult r = c.group ? addItemGroup(db(), kIncomeKind, typed)
                                   : addItem(db(), kIncomeKind, rowOf("工资收入"), typed);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo")),
              rows + (r.ok() ? 1 : 0));
    if (r.ok()) {
        EXPECT_EQ(row(r.key).name, typed.trimmed());
    }
}

// Tab and ideographic space count as blank. Groups and items have different blank messages.
// Fifty-one characters are refused and fifty accepted. Quotes, %, _, SQL text and emoji are stored
// as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemNameTest,
    ::testing::Values(
        NameCase{"", true, "增加分类需要输入分类的名称！"},
        NameCase{" \t　 ", true, "增加分类需要输入分类的名称！"},
        NameCase{"   ", false, "先输入科目(不能为空)！"},
        NameCase{"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十零", false,
                 "科目名称不能超过50个字！"},
        NameCase{"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", false, ""},
        NameCase{"O'Brien \"小费\" 100% _x_", false, ""},
        NameCase{"'); DROP TABLE dFinaItemInfo; --", true, ""},
        NameCase{"奶茶🧋☕", false, ""}));

// Renaming trims the name, and a blank is refused without touching the stored name. A row ID with
// no row gives the stale-row message.
TEST_F(FinaItemTest, RenameWritesTheTrimmedNameAndRefusesBlanks) {
    const qint64 id = rowOf("奖金");
    EXPECT_TRUE(renameItem(db(), id, QStringLiteral(" 年中奖 ")).ok());
    EXPECT_EQ(row(id).name, QStringLiteral("年中奖"));
    EXPECT_EQ(renameItem(db(), id, QStringLiteral("  ")).message, QStringLiteral("科目名称不能为空！"));
    EXPECT_EQ(row(id).name, QStringLiteral("年中奖"));
    EXPECT_EQ(renameItem(db(), 999999999, QStringLiteral("无")).message,
              QStringLiteral("该科目已不存在，请刷新后再试！"));
}

// The two items exchange RecNo values, so 奖金 becomes 1 and 工资 2.
TEST_F(FinaItemTest, UpAndDownSwapPlaces) {
    swapItems(db(), rowOf("奖金"), rowOf("工资"));
    EXPECT_EQ(children("工资收入").mid(0, 2),
              (QStringList{QStringLiteral("奖金:1"), QStringLiteral("工资:2")}));
}

// Dropping onto an item of another group targets that item's group. The move renumbers the old
// group 1 to 4 without a gap and appends the item after the target's existing children.
TEST_F(FinaItemTest, MovingAnItemClosesTheOldGapAndGoesLast) {
    const qint64 bonus = rowOf("奖金");
    const std::optional<FinaItemRow> target = dropTargetGroup(db(), bonus, rowOf("利息"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->name, QStringLiteral("投资收入"));
    ASSERT_TRUE(moveItemToGroup(db(), bonus, target->id));
    EXPECT_EQ(children("工资收入"),
              (QStringList{QStringLiteral("工资:1"), QStringLiteral("加班费:2"),
                           QStringLiteral("津贴补贴:3"), QStringLiteral("年终奖:4")}));
    EXPECT_EQ(children("投资收入").last(), QStringLiteral("奖金:5"));
}

// There is no target for the item itself, its own group, a sibling in the same group, or a dragged
// group. moveItemToGroup refuses the same moves, and the order stays as it was.
TEST_F(FinaItemTest, MovingOntoItselfOrItsOwnGroupOrDraggingAGroupDoesNothing) {
    const qint64 bonus = rowOf("奖金");
    const QStringList before = children("工资收入");
    EXPECT_FALSE(dropTargetGroup(db(), bonus, bonus));
    EXPECT_FALSE(dropTargetGroup(db(), bonus, rowOf("工资收入")));
    EXPECT_FALSE(dropTargetGroup(db(), bonus, rowOf("工资")));
    EXPECT_FALSE(dropTargetGroup(db(), rowOf("工资收入"), rowOf("投资收入")));
    EXPECT_FALSE(moveItemToGroup(db(), bonus, rowOf("工资收入")));
    EXPECT_FALSE(moveItemToGroup(db(), rowOf("工资收入"), rowOf("投资收入")));
    EXPECT_EQ(children("工资收入"), before);
}

// A detail row is booked on 奖金 before the soft delete. The row stays with its FinaItemID, so the
// join still names the detail.
TEST_F(FinaItemTest, SoftDeletedItemKeepsItsDetailsReadable) {
    const qint64 bonus = rowOf("奖金");
    const int bonusId = row(bonus).finaItemId;
    store::exec(db(), QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal) "
                                     "VALUES(1, 7, ?, 88)"),
                {bonusId});
    const QString joined = QStringLiteral(
        "SELECT b.FinaItemName FROM tFinaDetail a INNER JOIN dFinaItemInfo b ON "
        "a.FinaItemID = b.FinaItemID WHERE a.BatchNo = 7");
    softDeleteItem(db(), bonus);
    EXPECT_EQ(store::scalar(db(), joined).toString(), QStringLiteral("奖金"));
    EXPECT_EQ(row(bonus).finaItemId, bonusId);
    // Gone from the trees, the picker and the entry lists.
    for (const store::TreeRow& r : itemTreeRows(db(), kIncomeKind))
        EXPECT_NE(r.id, bonus);
    EXPECT_FALSE(names(pickerItems(db(), row(rowOf("工资收入")).finaItemId)).contains(QStringLiteral("奖金")));
    for (const FinaItemRow& r : itemList(db(), kIncomeKind))
        EXPECT_NE(r.id, bonus);
    // In the recycle view under its group; restored, it is back.
    bool inRecycle = false;
    for (const store::TreeRow& r : itemTreeRows(db(), kRecycleView))
        inRecycle |= r.id == bonus && r.pid == rowOf("工资收入");
    EXPECT_TRUE(inRecycle);
    restoreItem(db(), bonus);
    EXPECT_FALSE(row(bonus).isDel);
    EXPECT_TRUE(itemTreeRows(db(), kRecycleView).empty());
}

// Restoring the item also clears the deleted flag of its group, not only the item's own.
TEST_F(FinaItemTest, RestoringAnItemOfADeletedGroupBringsTheGroupBack) {
    const ActionResult g = addItemGroup(db(), kExpenseKind, QStringLiteral("宠物"));
    const ActionResult cat = addItem(db(), kExpenseKind, g.key, QStringLiteral("猫粮"));
    softDeleteItem(db(), cat.key);
    softDeleteItem(db(), g.key);
    restoreItem(db(), cat.key);
    EXPECT_FALSE(row(g.key).isDel);
    EXPECT_FALSE(row(cat.key).isDel);
}

// Purging removes the row and shifts the later siblings down, so RecNo runs 1 to 4 again.
TEST_F(FinaItemTest, DeletionForGoodClosesTheSiblingGap) {
    const qint64 bonus = rowOf("奖金");
    softDeleteItem(db(), bonus);
    deleteItemForGood(db(), bonus);
    EXPECT_FALSE(findItemRow(db(), bonus));
    EXPECT_EQ(children("工资收入"),
              (QStringList{QStringLiteral("工资:1"), QStringLiteral("加班费:2"),
                           QStringLiteral("津贴补贴:3"), QStringLiteral("年终奖:4")}));
}

// The return value counts purged rows across both groups, and each group is renumbered separately.
TEST_F(FinaItemTest, ClearDeletesEverySoftDeletedRowAndClosesEachGap) {
    softDeleteItem(db(), rowOf("工资"));
    softDeleteItem(db(), rowOf("加班费"));
    softDeleteItem(db(), rowOf("年终奖"));
    softDeleteItem(db(), rowOf("早餐"));
    EXPECT_EQ(clearRecycledItems(db()), 4);
    EXPECT_EQ(children("工资收入"), (QStringList{QStringLiteral("奖金:1"), QStringLiteral("津贴补贴:2")}));
    EXPECT_EQ(children("餐饮").first(), QStringLiteral("午餐:1"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo WHERE IsDel = 1")), 0);
}

// A soft-deleted group leaves the group picker, and 餐饮 becomes first. Expense groups never appear
// for the income kind. pickerItems by group ID still returns the group's six items.
TEST_F(FinaItemTest, PickerListsExcludeDeletedGroups) {
    const int groupId = row(rowOf("交通")).finaItemId;
    EXPECT_TRUE(names(pickerGroups(db(), kExpenseKind)).contains(QStringLiteral("交通")));
    softDeleteItem(db(), rowOf("交通"));
    EXPECT_FALSE(names(pickerGroups(db(), kExpenseKind)).contains(QStringLiteral("交通")));
    EXPECT_EQ(names(pickerGroups(db(), kExpenseKind)).first(), QStringLiteral("餐饮"));
    EXPECT_FALSE(names(pickerGroups(db(), kIncomeKind)).contains(QStringLiteral("餐饮")));
    EXPECT_EQ(names(pickerItems(db(), groupId)).size(), 6); // the items stay, unreachable
}

// Four groups come first, then seventeen items, so rows[4] is the first item, 工资, whose pid is the
// first group's row ID. buildTree links it to that group's node.
TEST_F(FinaItemTest, TreeRowsListGroupsBeforeTheirItemsInOrder) {
    const std::vector<store::TreeRow> rows = itemTreeRows(db(), kIncomeKind);
    ASSERT_EQ(rows.size(), 4u + 17u);
    EXPECT_EQ(rows[0].name, QStringLiteral("工资收入"));
    EXPECT_EQ(rows[0].pid, 0);
    EXPECT_EQ(rows[4].name, QStringLiteral("工资"));
    EXPECT_EQ(rows[4].pid, rows[0].id);
    const std::vector<store::TreeNode> tree = store::buildTree(rows);
    EXPECT_EQ(tree[size_t(store::findNodeByKey(tree, rowOf("工资")))].parent,
              store::findNodeByKey(tree, rowOf("工资收入")));
}

// Only level-2 rows are listed, ordered by group then by item. Swapping two groups therefore moves
// 其他收入's first item, 礼金收入, to the front.
TEST_F(FinaItemTest, EntryListsHoldItemsOnlyInGroupOrder) {
    const QList<FinaItemRow> income = itemList(db(), kIncomeKind);
    ASSERT_EQ(income.size(), 17);
    EXPECT_EQ(income.first().name, QStringLiteral("工资"));
    EXPECT_EQ(income.last().name, QStringLiteral("其他"));
    for (const FinaItemRow& r : income)
        EXPECT_EQ(r.level, 2);
    swapItems(db(), rowOf("工资收入"), rowOf("其他收入"));
    EXPECT_EQ(itemList(db(), kIncomeKind).first().name, QStringLiteral("礼金收入"));
}
