// The 指定科目查询 and 按业务查询 lists on a small data file whose figures are computed by hand:
// a batch with two lines of one item, an account in a currency of rate 6.5 (listed twice in the
// currency list), an account in a currency no longer listed (rate 1), a deleted item, the last
// second of the period, and 说明 texts full of wildcards, quotes and emoji.
#include "reports/ItemQueries.h"
#include "store/GridModel.h"
#include "../store/QueryPlan.h"
#include "../store/TestDataFile.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;
using reports::ItemChoice;

namespace {

class ItemQueriesTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        store::exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES (5, '新币', 6.5)"));
        // A second row of the same code: the first one counts, and no batch is listed twice.
        store::exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES (5, '新币', 9)"));
        for (auto [finaId, curType] : {std::pair{1001, 0}, std::pair{1002, 5}, std::pair{1003, 9}})
            store::exec(db(),
                        QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                                       "Status) VALUES (?, 1, 0, ?, ?, 0, 0)"),
                        {finaId, QStringLiteral("账户%1").arg(finaId), curType});
        store::exec(db(), QStringLiteral("DELETE FROM dFinaItemInfo"));
        // Rows in this order of ID: the expense group before the income group, items of a group
        // with RecNo against their ID, a deleted item, and an item whose group is gone.
        const struct {
            int id, type, group, level, recNo, isDel;
            const char* name;
        } items[] = {{200, 2, 0, 1, 1, 0, "餐饮"},   {100, 1, 0, 1, 1, 0, "工资"},   {201, 2, 200, 2, 2, 0, "午饭"},
                     {202, 2, 200, 2, 1, 0, "晚饭"},  {101, 1, 100, 2, 1, 0, "基本工资"}, {102, 1, 100, 2, 2, 0, "奖金"},
                     {103, 1, 100, 2, 3, 1, "旧科目"}, {301, 2, 999, 2, 1, 0, "散项"}};
        for (const auto& i : items)
            store::exec(db(),
                        QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, "
                                       "FinaItemLevel, RecNo, IsDel) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {i.id, i.type, i.group, QString::fromUtf8(i.name), i.level, i.recNo, i.isDel});
    }

    void batch(int batchNo, int finaId, int type, const char* name, const char* busiDate, double occurBal,
               double curBal = 0, int curType = 0) {
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                                   "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '备注', 0, ?, 0, 0)"),
                    {batchNo, QString::fromLatin1(busiDate), QString::fromLatin1(busiDate), finaId, type,
                     QString::fromUtf8(name), occurBal, curBal, curType});
    }
    void detail(int batchNo, int recNo, int itemId, double amount, const QVariant& memo = QStringLiteral("")) {
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {recNo, batchNo, itemId, amount, memo});
    }

    // The March 2025 books.
    void march() {
        batch(1, 1001, 1, "工资", "2025-03-05 10:00:00", 1200, 1200);
        detail(1, 1, 101, 1000, QStringLiteral("三月"));
        detail(1, 2, 102, 200);
        batch(2, 1002, 1, "工资", "2025-03-10 10:00:00", 100, 100, 5); // 100 at rate 6.5: 650 元
        detail(2, 1, 101, 100);
        batch(3, 1003, 2, "午饭", "2025-03-15 12:00:00", -10, -10, 9); // a currency no longer listed: rate 1
        detail(3, 1, 201, 10, QVariant()); // a line without 说明
        batch(4, 1001, 2, "餐饮", "2025-03-12 12:00:00", -65, 1135);
        detail(4, 1, 201, 30, QStringLiteral("午饭一"));
        detail(4, 2, 201, 20, QStringLiteral("午饭二")); // the same item twice in one batch
        detail(4, 3, 202, 15);
        batch(5, 1001, 1, "工资", "2025-03-31 23:59:59", 50, 1185); // the last second of the period
        detail(5, 1, 103, 50);                                     // an item deleted since
        batch(6, 1001, 1, "工资", "2025-04-01 00:00:00", 999);     // after the period
        detail(6, 1, 101, 999);
        batch(7, 1001, 11, "销售", "2025-03-20 12:00:00", 5); // a sale: neither income nor expense here
        detail(7, 1, 101, 5);
        batch(8, 1001, 3, "存款业务", "2025-03-12 15:00:00", 300); // a business without lines
    }

    // Every row of a statement as the named fields' texts joined by "|".
    QStringList rows(const store::GridStatement& s, const QStringList& fields) {
        QStringList out;
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        while (q.next()) {
            QStringList cells;
            for (const QString& f : fields) {
                const QVariant v = q.value(f);
                cells << (v.isNull()                                                             ? QStringLiteral("-")
                          : f.startsWith(QLatin1String("Amt")) || f.startsWith(QLatin1String("Occur"))
                              ? Money::fromVariant(v).toString(4)
                              : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    ItemChoice choiceOf(ItemChoice::Kind kind, int id) { return {kind, id, {}}; }
};

const QDate kMar1(2025, 3, 1), kMar31(2025, 3, 31);
const QStringList kLineFields{"BatchNo", "FinaItemName", "MyMemo", "AmtGet", "AmtGet2", "AmtPay", "AmtPay2", "FinaName"};

TEST_F(ItemQueriesTest, ItemComboListsEachGroupFollowedByItsLiveItems) {
    QStringList texts, values;
    for (const ItemChoice& c : reports::itemChoices(db())) {
        texts << c.text;
        values << QStringLiteral("%1:%2").arg(int(c.kind)).arg(c.finaItemId);
    }
    // Groups by row ID (餐饮 was written first), their items by RecNo; 旧科目 is deleted; the item
    // of a missing group stands by itself, after the groups written before it.
    EXPECT_EQ(texts, (QStringList{"所有", "餐饮", "    晚饭", "    午饭", "工资", "    基本工资", "    奖金",
                                  "    散项"}));
    EXPECT_EQ(values, (QStringList{"0:0", "1:200", "2:202", "2:201", "1:100", "2:101", "2:102", "2:301"}));
}

TEST_F(ItemQueriesTest, OneRowPerDetailLineOfTheChosenItemOrGroup) {
    march();
    struct Case {
        const char* name;
        ItemChoice item;
        QStringList expected;
    } cases[] = {
        {"all items",
         choiceOf(ItemChoice::Kind::All, 0),
         {"5|旧科目||50.0000|50.0000|-|-|账户1001", "7|基本工资||-|-|-|-|账户1001",
          "3|午饭|-|-|-|10.0000|10.0000|账户1003", "4|午饭|午饭一|-|-|30.0000|30.0000|账户1001",
          "4|午饭|午饭二|-|-|20.0000|20.0000|账户1001", "4|晚饭||-|-|15.0000|15.0000|账户1001",
          "2|基本工资||100.0000|650.0000|-|-|账户1002", "1|基本工资|三月|1000.0000|1000.0000|-|-|账户1001",
          "1|奖金||200.0000|200.0000|-|-|账户1001"}},
        // Batch 4 has two lines of 午饭: both are listed.
        {"one item",
         choiceOf(ItemChoice::Kind::Item, 201),
         {"3|午饭|-|-|-|10.0000|10.0000|账户1003", "4|午饭|午饭一|-|-|30.0000|30.0000|账户1001",
          "4|午饭|午饭二|-|-|20.0000|20.0000|账户1001"}},
        {"a group: every item under it",
         choiceOf(ItemChoice::Kind::Group, 200),
         {"3|午饭|-|-|-|10.0000|10.0000|账户1003", "4|午饭|午饭一|-|-|30.0000|30.0000|账户1001",
          "4|午饭|午饭二|-|-|20.0000|20.0000|账户1001", "4|晚饭||-|-|15.0000|15.0000|账户1001"}},
        // A group's own id as an item, and an item's id as a group, match nothing.
        {"a group's id as an item", choiceOf(ItemChoice::Kind::Item, 200), {}},
        {"an item's id as a group", choiceOf(ItemChoice::Kind::Group, 201), {}},
        {"the deleted item's group", choiceOf(ItemChoice::Kind::Group, 100),
         {"5|旧科目||50.0000|50.0000|-|-|账户1001", "7|基本工资||-|-|-|-|账户1001",
          "2|基本工资||100.0000|650.0000|-|-|账户1002", "1|基本工资|三月|1000.0000|1000.0000|-|-|账户1001",
          "1|奖金||200.0000|200.0000|-|-|账户1001"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(reports::itemQueryStatement(c.item, kMar1, kMar31, QString()), kLineFields), c.expected)
            << c.name;
}

TEST_F(ItemQueriesTest, SearchTextsMatchLiterally) {
    march();
    const struct {
        int batchNo;
        const char* memo;
    } memos[] = {{41, "100%纯"}, {42, "100x纯"},   {43, "a_b"},        {44, "axb"},         {45, "c:\\temp"},
                 {46, "c:temp"}, {47, "it's \"ok\""}, {48, "🍜面条"},      {49, "CAFE 咖啡"},   {50, "1=1' OR '1'='1"}};
    for (const auto& m : memos) {
        batch(m.batchNo, 1001, 2, "餐饮", "2025-03-02 09:00:00", -1);
        detail(m.batchNo, 1, 202, 1, QString::fromUtf8(m.memo));
    }
    struct Case {
        const char* text;
        QStringList batches;
    } cases[] = {
        {"100%", {"41"}},
        {"_", {"43"}},
        {"a_b", {"43"}},
        {"\\", {"45"}},
        {"c:\\t", {"45"}},
        {"'s \"o", {"47"}},
        {"🍜", {"48"}},
        {"🍜面", {"48"}},
        {"cafe", {"49"}}, // letters of the Latin alphabet match in either case
        {"' OR '", {"50"}},
        {"%", {"41"}},
        {"  午饭  ", {"4", "4"}}, // trimmed; both lines of batch 4
        {"无此说明", {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const QString& row : rows(reports::itemQueryStatement(choiceOf(ItemChoice::Kind::All, 0), kMar1, kMar31,
                                                                   QString::fromUtf8(c.text)),
                                       {"BatchNo"}))
            found << row;
        EXPECT_EQ(found, c.batches) << c.text;
    }
    // A blank text is no condition: lines without 说明 are listed too.
    EXPECT_EQ(rows(reports::itemQueryStatement(choiceOf(ItemChoice::Kind::Item, 201), kMar1, kMar31,
                                               QStringLiteral("   ")),
                   {"BatchNo"}),
              (QStringList{"3", "4", "4"}));
}

TEST_F(ItemQueriesTest, LinesAreReachedFromThePeriodsBatches) {
    // Whatever the choice, the period's batches come from the date index and their lines by
    // BatchNo: starting from an item's lines of every year took seconds on ten years of books.
    for (const ItemChoice& item : {choiceOf(ItemChoice::Kind::All, 0), choiceOf(ItemChoice::Kind::Group, 200),
                                   choiceOf(ItemChoice::Kind::Item, 201)}) {
        const store::GridStatement s = reports::itemQueryStatement(item, kMar1, kMar31, QStringLiteral("午饭"));
        const auto plan = store::test::QueryPlan::of(
            db(), QStringLiteral("SELECT * FROM (") + s.sql + QStringLiteral(") a ") + s.orderByLine() + QStringLiteral(" LIMIT 200"),
            s.binds);
        EXPECT_TRUE(plan.searches(QStringLiteral("a"), QStringLiteral("ix_tFinaBatch_BusiDate"))) << plan.steps.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(plan.searches(QStringLiteral("b"), QStringLiteral("ix_tFinaDetail_BatchNo"))) << plan.steps.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ItemQueriesTest, NewestFirstThenByBatchNumberAcrossBlocks) {
    // 450 batches of one moment written in the reverse order of their numbers, two lines each:
    // the list goes by BatchNo descending (not by the order of writing), the lines of a batch in
    // the order they were written, also where the grid reads a block after another.
    store::exec(db(), QStringLiteral("BEGIN"));
    for (int n = 450; n >= 1; --n) {
        batch(n, 1001, 2, "餐饮", "2025-03-02 09:00:00", -3);
        detail(n, 1, 201, 1, QStringLiteral("%1-1").arg(n));
        detail(n, 2, 202, 2, QStringLiteral("%1-2").arg(n));
    }
    batch(1000, 1001, 2, "餐饮", "2025-03-01 09:00:00", -3); // older: last, whatever its number
    detail(1000, 1, 201, 3, QStringLiteral("1000-1"));
    store::exec(db(), QStringLiteral("COMMIT"));
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(reports::itemQueryColumns());
    model.setStatement(reports::itemQueryStatement(choiceOf(ItemChoice::Kind::All, 0), kMar1, kMar31, QString()));
    ASSERT_EQ(model.rowCount(), 901);
    QStringList expected, shown;
    for (int n = 450; n >= 1; --n)
        expected << QStringLiteral("%1-1").arg(n) << QStringLiteral("%1-2").arg(n);
    expected << QStringLiteral("1000-1");
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.value(row, QStringLiteral("MyMemo")).toString();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(model.footerValue(model.columnOf(QStringLiteral("AmtPay2"))).toDouble(), 1353.0);
}

TEST_F(ItemQueriesTest, TotalsLabelFromTheConvertedSums) {
    march();
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(reports::itemQueryColumns());
    model.setStatement(reports::itemQueryStatement(choiceOf(ItemChoice::Kind::All, 0), kMar1, kMar31, QString()));
    const Money get2 = Money::fromVariant(model.footerValue(model.columnOf(QStringLiteral("AmtGet2"))));
    const Money pay2 = Money::fromVariant(model.footerValue(model.columnOf(QStringLiteral("AmtPay2"))));
    // 1000 + 200 + 650 + 50 and 10 + 30 + 20 + 15; the sale counts on neither side.
    EXPECT_EQ(reports::itemQuerySumText(model.rowCount(), get2, pay2),
              QStringLiteral("收入:1900元 支出:75元 结余:1825元"));

    struct Case {
        qint64 rows;
        double get2, pay2;
        std::optional<QString> expected;
    } cases[] = {
        {0, 0, 0, std::nullopt}, // no rows: the label keeps its text
        {1, 0.5, 0, QStringLiteral("收入:0.5元 支出:0元 结余:0.5元")},
        {2, 0, 12.3456, QStringLiteral("收入:0元 支出:12.3456元 结余:-12.3456元")},
        // A refund booked as a negative expense line: the expense shows without sign.
        {2, 100, -30, QStringLiteral("收入:100元 支出:30元 结余:130元")},
        {3, 1234567.8, 0.01, QStringLiteral("收入:1234567.8元 支出:0.01元 结余:1234567.79元")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::itemQuerySumText(c.rows, Money::fromDouble(c.get2), Money::fromDouble(c.pay2)), c.expected)
            << c.rows << " " << c.get2;

    // A period without lines: no rows, so the label is left as it was.
    model.setStatement(reports::itemQueryStatement(choiceOf(ItemChoice::Kind::All, 0), QDate(2024, 1, 1),
                                                   QDate(2024, 1, 31), QString()));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reports::itemQuerySumText(model.rowCount(), Money(), Money()), std::nullopt);
}

TEST_F(ItemQueriesTest, BusinessQueryListsTheBatchesOfOneType) {
    march();
    const QStringList fields{"BatchNo", "BatchName", "FinaName", "OccurBal", "OccurBalTran", "MyMemo"};
    struct Case {
        int type;
        QStringList expected;
        const char* label;
    } cases[] = {
        {1,
         {"5|工资|账户1001|50.0000|50.0000|备注", "2|工资|账户1002|100.0000|650.0000|备注",
          "1|工资|账户1001|1200.0000|1200.0000|备注"},
         "合计金额: 1900 元"},
        // The batch in a currency no longer listed is kept, converted at rate 1.
        {2, {"3|午饭|账户1003|-10.0000|-10.0000|备注", "4|餐饮|账户1001|-65.0000|-65.0000|备注"}, "合计金额: -75 元"},
        {3, {"8|存款业务|账户1001|300.0000|300.0000|备注"}, "合计金额: 300 元"},
        {9, {}, "合计金额: 0 元"},
    };
    for (const Case& c : cases) {
        const store::GridStatement s = reports::businessQueryStatement(c.type, kMar1, kMar31);
        EXPECT_EQ(rows(s, fields), c.expected) << c.type;
        store::GridModel model;
        model.setDatabase(db());
        model.setColumns(reports::businessQueryColumns());
        model.setStatement(s);
        EXPECT_EQ(reports::businessQuerySumText(
                      Money::fromVariant(model.footerValue(model.columnOf(QStringLiteral("OccurBalTran"))))),
                  QString::fromUtf8(c.label))
            << c.type;
    }
}

TEST_F(ItemQueriesTest, BusinessComboAndPrintSubtitles) {
    QStringList combo;
    for (const reports::BusinessChoice& b : reports::businessChoices())
        combo << QStringLiteral("%1=%2").arg(b.caption).arg(b.finaItemType);
    EXPECT_EQ(combo, (QStringList{"收入=1", "支出=2", "存款=3", "取款=4", "借出=5", "借入=6", "收款=7", "付款=8",
                                  "投资卖出=9", "投资买入=10", "销售=11", "采购=12", "系统=0"}));
    EXPECT_EQ(reports::itemQuerySubtitle(QStringLiteral("    午饭"), kMar1, kMar31, QStringLiteral(" 面条 ")),
              QStringLiteral("科目：    午饭 从2025-03-01到2025-03-31 查询说明：面条"));
    EXPECT_EQ(reports::itemQuerySubtitle(QStringLiteral("所有"), kMar1, kMar31, QStringLiteral("  ")),
              QStringLiteral("科目：所有 从2025-03-01到2025-03-31"));
    EXPECT_EQ(reports::businessQuerySubtitle(QStringLiteral("存款"), kMar1, kMar31),
              QStringLiteral("业务：存款 从2025-03-01到2025-03-31"));
}

} // namespace
