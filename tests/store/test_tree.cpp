// Trees kept in tables: nodes built from (ID, PID, NodeName, Level) rows, and the order of
// siblings in RecNo, on real data files.
#include "TestDataFile.h"
#include "store/Schema.h"
#include "store/TreeNodeSort.h"

#include <map>

namespace tavenor::store::test {
namespace {

// ---- Building ------------------------------------------------------------------------------

TEST(BuildTree, ChildrenGoUnderTheFirstEarlierNodeOfTheirParentKey) {
    // Rows are (ID, PID, NodeName, Level); key 1 appears twice, at index 0 and index 5, to show
    // which duplicate children attach to.
    const std::vector<TreeRow> rows = {
        {1, 0, QStringLiteral("收入"), 1}, {2, 1, QStringLiteral("工资"), 2},
        {3, 0, QStringLiteral("支出"), 1}, {4, 3, QStringLiteral("餐饮"), 2},
        {5, 4, QStringLiteral("早餐"), 3}, {1, 0, QStringLiteral("收入副本"), 1},
        {6, 1, QStringLiteral("奖金"), 2},
    };
    const std::vector<TreeNode> nodes = buildTree(rows);
    ASSERT_EQ(nodes.size(), rows.size());
    // Each child attaches to the earliest node with its parent key: 奖金 (pid 1) goes to index 0,
    // not the duplicate at index 5; 早餐 (pid 4) goes to 餐饮 at index 3.
    const int parents[] = {-1, 0, -1, 2, 3, -1, 0}; // 奖金 under the first node with key 1
    // In this data imageIndex is 0 exactly for nodes without a parent and 1 for every child,
    // whatever its level.
    const int images[] = {0, 1, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].key, rows[i].id) << i;
        EXPECT_EQ(nodes[i].name, rows[i].name) << i;
        EXPECT_EQ(nodes[i].level, rows[i].level) << i;
        EXPECT_EQ(nodes[i].parent, parents[i]) << i;
        EXPECT_EQ(nodes[i].imageIndex, images[i]) << i;
    }
}

TEST(BuildTree, ARowWhoseParentComesLaterIsTopLevel) {
    // Only nodes built before a row can be its parent: 工资 comes before 收入 and stays top-level,
    // while 奖金 finds 收入 at index 1.
    const std::vector<TreeNode> nodes = buildTree({
        {2, 1, QStringLiteral("工资"), 2},
        {1, 0, QStringLiteral("收入"), 1},
        {3, 1, QStringLiteral("奖金"), 2},
        {4, 4, QStringLiteral("自己"), 1}, // its own key does not exist before it
    });
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].parent, -1);
    EXPECT_EQ(nodes[0].imageIndex, 0);
    EXPECT_EQ(nodes[2].parent, 1);
    EXPECT_EQ(nodes[3].parent, -1);
    // An empty row list builds an empty tree.
    EXPECT_TRUE(buildTree({}).empty());
}

TEST(BuildTree, FindNodeByKeyGivesTheLastNodeOfTheKey) {
    const std::vector<TreeNode> nodes = buildTree({
        {1, 0, QStringLiteral("甲"), 1},
        {2, 1, QStringLiteral("乙"), 2},
        {1, 0, QStringLiteral("甲二"), 1},
        {3, 0, QStringLiteral("丙"), 1},
    });
    // Key 1 is at indexes 0 and 2, and lookup returns 2; an unknown key gives -1.
    EXPECT_EQ(findNodeByKey(nodes, 1), 2);
    EXPECT_EQ(findNodeByKey(nodes, 3), 3);
    EXPECT_EQ(findNodeByKey(nodes, 9), -1);
}

class TreeFileTest : public DataFileTest {};

TEST_F(TreeFileTest, TheIncomeItemsOfTheTemplateMakeATree) {
    // Columns are renamed to the ID, PID, NodeName, Level shape; ordering by FinaItemGroup puts
    // the group-0 top-level rows first, so every parent is built before its children, and RecNo
    // orders siblings.
    QSqlQuery q =
        exec(db(), QStringLiteral(
                       "SELECT FinaItemID AS ID, FinaItemGroup AS PID, FinaItemName AS NodeName, "
                       "FinaItemLevel AS Level FROM dFinaItemInfo WHERE FinaItemType = 1 "
                       "ORDER BY FinaItemGroup, FinaItemLevel, RecNo"));
    const std::vector<TreeNode> nodes = buildTree(treeRowsFromQuery(q));
    // Item ID 1 is the 工资收入 group.
    const int salary = findNodeByKey(nodes, 1);
    ASSERT_GE(salary, 0);
    EXPECT_EQ(nodes[size_t(salary)].name, QStringLiteral("工资收入"));
    EXPECT_EQ(nodes[size_t(salary)].parent, -1);
    // The children are collected in node order, which follows RecNo, so the list below checks
    // sibling order too.
    QStringList children;
    for (const TreeNode& n : nodes)
        if (n.parent == salary)
            children << n.name;
    EXPECT_EQ(children,
              (QStringList{QStringLiteral("工资"), QStringLiteral("奖金"), QStringLiteral("加班费"),
                           QStringLiteral("津贴补贴"), QStringLiteral("年终奖")}));
}

// ---- Sibling order -------------------------------------------------------------------------

class SiblingOrderTest : public DataFileTest {
protected:
    // RecNo by ID of the rows of `table` under `parent`.
    std::map<qlonglong, int> recNos(const QString& table, const QString& parentColumn,
                                    const QVariant& parent) {
        // Only the given parent's rows are read; table and column are spliced into the SQL text,
        // so callers pass fixed schema names only.
        std::map<qlonglong, int> result;
        QSqlQuery q = exec(
            db(), QStringLiteral("SELECT ID, RecNo FROM %1 WHERE %2 = ?").arg(table, parentColumn),
            {parent});
        while (q.next())
            result[q.value(0).toLongLong()] = q.value(1).toInt();
        return result;
    }
    std::map<qlonglong, int> itemRecNos(int group) {
        return recNos(QStringLiteral("dFinaItemInfo"), QStringLiteral("FinaItemGroup"), group);
    }
    TTreeNodeSort itemSort() {
        return TTreeNodeSort(db(), QStringLiteral("dFinaItemInfo"),
                             QStringLiteral("FinaItemGroup"));
    }

    // Goods types 食品 (01) with 饮料, 零食, 酒 under it, and 日用 (02) with 纸品.
    void addGoodsTypes() {
        // Each row is number, name, parent number and RecNo; an empty parent number marks a
        // top-level type.
        const char* rows[][4] = {{"01", "食品", "", "1"},     {"0101", "饮料", "01", "1"},
                                 {"0102", "零食", "01", "2"}, {"0103", "酒", "01", "3"},
                                 {"02", "日用", "", "2"},     {"0201", "纸品", "02", "1"}};
        // Level is derived rather than listed: 1 for an empty parent number, 2 otherwise.
        for (const auto& r : rows)
            exec(db(),
                 QStringLiteral("INSERT INTO dGoodsType(GoodsTypeNo, GoodsTypeName, "
                                "pGoodsTypeNo, Level, RecNo) VALUES(?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                  QString::fromUtf8(r[2]).isEmpty() ? 1 : 2, QString::fromUtf8(r[3]).toInt()});
    }
    qlonglong goodsTypeId(const char* no) {
        return scalar(db(), QStringLiteral("SELECT ID FROM dGoodsType WHERE GoodsTypeNo = ?"),
                      {QString::fromLatin1(no)})
            .toLongLong();
    }
};

TEST_F(SiblingOrderTest, PutLastWithoutSiblingsGivesOne) {
    // The row gets RecNo 7 in a group (4242) with no other rows, so putLast must renumber it to 1
    // rather than keep 7.
    exec(db(),
         QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, "
                        "FinaItemName, FinaItemLevel, RecNo) VALUES(500, 1, 4242, '新项', 2, 7)"));
    const qlonglong id =
        scalar(db(), QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE FinaItemID = 500"))
            .toLongLong();
    itemSort().putLast(id);
    EXPECT_EQ(itemRecNos(4242), (std::map<qlonglong, int>{{id, 1}}));
}

TEST_F(SiblingOrderTest, PutLastFollowsTheLastSibling) {
    // No RecNo is given here; group 1 already holds RecNo 1 to 5, so putLast must give 6.
    exec(db(), QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, "
                              "FinaItemName, FinaItemLevel) VALUES(501, 1, 1, '全勤奖', 2)"));
    const qlonglong id =
        scalar(db(), QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE FinaItemID = 501"))
            .toLongLong();
    itemSort().putLast(id);
    EXPECT_EQ(itemRecNos(1)[id], 6);
}

// Under 工资收入 (group 1) the template has IDs 2..6 with RecNo 1..5.
TEST_F(SiblingOrderTest, CloseGapMovesTheLaterSiblingsUp) {
    // The template's group 1 holds IDs 2 to 6 with RecNo 1 to 5; the assertion stops the test if
    // the template changes.
    const auto before = itemRecNos(1);
    ASSERT_EQ(before, (std::map<qlonglong, int>{{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}));
    const auto otherGroup = itemRecNos(7);
    // closeGap(1, 3) drops every sibling after ID 3 (RecNo 2) by one: 4, 5, 6 go from 3, 4, 5 to
    // 2, 3, 4; ID 3 keeps RecNo 2.
    itemSort().closeGap(1, 3);
    EXPECT_EQ(itemRecNos(1), (std::map<qlonglong, int>{{2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}}));
    // Group 7 is the control: closing a gap under group 1 must not touch it.
    EXPECT_EQ(itemRecNos(7), otherGroup);
    itemSort().closeGap(1, 99999); // no such row: nothing moves
    EXPECT_EQ(itemRecNos(1), (std::map<qlonglong, int>{{2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}}));
}

TEST_F(SiblingOrderTest, MoveToParentClosesTheGapAndPutsTheRowLast) {
    // The parent column is changed first; moveToParent then gets the old parent (1) and the row's
    // ID.
    exec(db(), QStringLiteral("UPDATE dFinaItemInfo SET FinaItemGroup = 7 WHERE ID = 3"));
    // In the old group the siblings after ID 3 move up; in group 7, which holds 8, 9, 10 at RecNo
    // 1 to 3, ID 3 becomes 4.
    itemSort().moveToParent(1, 3);
    EXPECT_EQ(itemRecNos(1), (std::map<qlonglong, int>{{2, 1}, {4, 2}, {5, 3}, {6, 4}}));
    EXPECT_EQ(itemRecNos(7), (std::map<qlonglong, int>{{8, 1}, {9, 2}, {10, 3}, {3, 4}}));
}

TEST_F(SiblingOrderTest, SwapExchangesThePlaces) {
    // IDs 2 and 6 exchange RecNo 1 and 5; the others keep theirs.
    itemSort().swap(2, 6);
    EXPECT_EQ(itemRecNos(1), (std::map<qlonglong, int>{{2, 5}, {3, 2}, {4, 3}, {5, 4}, {6, 1}}));
    // Swapping with a missing ID leaves both rows as they were.
    itemSort().swap(2, 99999); // a missing row: nothing changes
    EXPECT_EQ(itemRecNos(1), (std::map<qlonglong, int>{{2, 5}, {3, 2}, {4, 3}, {5, 4}, {6, 1}}));
}

TEST_F(SiblingOrderTest, GoodsTypesAreOrderedUnderTheirTextParent) {
    addGoodsTypes();
    // The same operations work with a text parent key, here the goods type number, with '01' and
    // '02' as parents.
    TTreeNodeSort sort(db(), QStringLiteral("dGoodsType"), QStringLiteral("pGoodsTypeNo"));
    const QString table = QStringLiteral("dGoodsType"), parent = QStringLiteral("pGoodsTypeNo");
    const qlonglong drinks = goodsTypeId("0101"), snacks = goodsTypeId("0102"),
                    wine = goodsTypeId("0103"), paper = goodsTypeId("0201");

    // 饮料 moves from 食品 to 日用.
    exec(db(), QStringLiteral("UPDATE dGoodsType SET pGoodsTypeNo = '02' WHERE ID = ?"), {drinks});
    // In 01, 零食 and 酒 move from RecNo 2 and 3 to 1 and 2; in 02, 饮料 follows 纸品 as RecNo 2.
    sort.moveToParent(QStringLiteral("01"), drinks);
    EXPECT_EQ(recNos(table, parent, QStringLiteral("01")),
              (std::map<qlonglong, int>{{snacks, 1}, {wine, 2}}));
    EXPECT_EQ(recNos(table, parent, QStringLiteral("02")),
              (std::map<qlonglong, int>{{paper, 1}, {drinks, 2}}));

    sort.swap(snacks, wine);
    EXPECT_EQ(recNos(table, parent, QStringLiteral("01")),
              (std::map<qlonglong, int>{{snacks, 2}, {wine, 1}}));
}

TEST_F(SiblingOrderTest, UnknownNamesAreRefused) {
    // Each pair is refused: an unknown table, a column name carrying extra SQL text, a table name
    // carrying a second statement, and a table without RecNo.
    const std::pair<const char*, const char*> refused[] = {
        {"dNothing", "pGoodsTypeNo"},
        {"dGoodsType", "pGoodsTypeNo = '' OR 1=1 --"},
        {"dGoodsType; DROP TABLE dGoodsType", "pGoodsTypeNo"},
        {"dSysCfg", "SqlVer"}, // no RecNo to order by
    };
    for (const auto& [table, column] : refused)
        EXPECT_THROW(TTreeNodeSort(db(), QString::fromUtf8(table), QString::fromUtf8(column)),
                     std::invalid_argument)
            << table << " " << column;
    // The refused names must have run no SQL: dGoodsType is still there.
    EXPECT_TRUE(tableExists(db(), QStringLiteral("dGoodsType")));
    // Names are taken in the schema's own spelling.
    const TTreeNodeSort sort(db(), QStringLiteral("dgoodstype"), QStringLiteral("PGOODSTYPENO"));
    EXPECT_EQ(sort.table(), QStringLiteral("dGoodsType"));
    EXPECT_EQ(sort.parentColumn(), QStringLiteral("pGoodsTypeNo"));
}

} // namespace
} // namespace tavenor::store::test
