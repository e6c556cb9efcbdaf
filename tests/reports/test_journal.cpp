// The journal's statements on a data file made from the template, with a few accounts and
// batches written for each case: the quick views, the date-range filter and its upper bound,
// the account conditions, the texts of goods-bill batches, the totals line and the sort rules.
#include "reports/Journal.h"
#include "store/GridModel.h"
#include "../store/TestDataFile.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;
using reports::JournalFilter;
using reports::JournalStyle;

namespace {

const QDate kToday(2025, 6, 18); // a Wednesday

// Fixture that adds four accounts to the template data file and loads a currency cache after them.
// A single GridModel is reused by open() and detached from the database in TearDown.
class JournalTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // Cash, bank, a receivable and a payable account of our own.
        for (auto [finaId, type, name] : {std::tuple{1001, 1, "现金"}, std::tuple{1002, 2, "工行"},
                                          std::tuple{1003, 31, "张三欠款"}, std::tuple{1004, 32, "欠李四"}})
            store::exec(db(),
                        QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, "
                                       "CurType, CurBal, Status) VALUES (?, ?, 0, ?, 0, 0, 0)"),
                        {finaId, type, QString::fromUtf8(name)});
        // journalTotalsText takes this cache as its second argument, so it is loaded from the same
        // data file before any test formats a totals line.
        currencies_.load(db());
    }

    // One finance batch; returns its ID.
    qint64 batch(int batchNo, int finaId, int type, const char* busiDate, double amount,
                 const char* occurDate = nullptr, int speciId = 0, int goodsBatchId = 0) {
        // OccurDate (the recording moment) falls back to the business date when none is given.
        // CurBal and CurType are 0, and the name is built from the number, so "批次3" for batch 3.
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                                   "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', ?, 0, ?, 0)"),
                    {batchNo, QString::fromLatin1(occurDate ? occurDate : busiDate),
                     QString::fromLatin1(busiDate), finaId, type, QStringLiteral("批次%1").arg(batchNo),
                     amount, speciId, goodsBatchId});
        // The largest ID in tFinaBatch is returned as the ID of the row just written.
        return store::scalar(db(), QStringLiteral("SELECT max(ID) FROM tFinaBatch")).toLongLong();
    }

    // The BatchNo (account style) or business key (business style) of every row, in order.
    QList<int> rows(JournalStyle style, const JournalFilter& f) {
        const store::GridStatement s = reports::journalStatement(style, f, kToday);
        QList<int> keys;
        // The statement's full select is run directly rather than through GridModel, so every row
        // comes back in the statement's own order.
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        // Only the key column differs between the styles. For ordinary batches the business
        // style's GoodsBatchID holds the BatchNo, so both styles yield the same list, e.g. {2, 4,
        // 5} for the week view.
        const QString key = style == JournalStyle::Account ? QStringLiteral("BatchNo")
                                                           : QStringLiteral("GoodsBatchID");
        while (q.next())
            keys << q.value(key).toInt();
        return keys;
    }

    // Every call reconfigures the one fixture model and returns it. A reference taken from an
    // earlier call then shows the newer statement too.
    store::GridModel& open(JournalStyle style, const JournalFilter& f) {
        model_.setDatabase(db());
        model_.setColumns(reports::journalColumns(style));
        model_.setTotalsRule(reports::journalTotalsRule());
        model_.setStatement(reports::journalStatement(style, f, kToday));
        return model_;
    }

    // Only the tag is set, so the view number alone picks the rows and the date fields keep their
    // defaults.
    static JournalFilter quick(int view) {
        JournalFilter f;
        f.tag = view;
        return f;
    }
    // kFilterTag switches the statement from a quick view to the from/to dates given here.
    static JournalFilter range(const QDate& from, const QDate& to) {
        JournalFilter f;
        f.tag = reports::kFilterTag;
        f.from = from;
        f.to = to;
        return f;
    }

    // The model is emptied and given an empty QSqlDatabase before the base teardown runs. It then
    // holds no connection to the data file while that is torn down.
    void TearDown() override {
        model_.clear();
        model_.setDatabase(QSqlDatabase());
        DataFileTest::TearDown();
    }

    ledger::CurrencyCache currencies_;
    store::GridModel model_;
};

} // namespace

TEST_F(JournalTest, QuickViewsByRecordingMomentAndBusinessDate) {
    batch(1, 1001, 2, "2024-03-01 09:00:00", -10, "2025-06-18 08:00:00"); // recorded today, old date
    batch(2, 1001, 2, "2025-06-18 09:00:00", -20, "2024-12-01 08:00:00"); // today's date, old record
    // Lies after today, so it is listed by views 3 and 5 but not by the week view, which stops
    // before 2025-06-22.
    batch(3, 1001, 1, "2025-06-25 00:00:00", 30);                        // in the future
    batch(4, 1001, 1, "2025-06-16 00:00:00", 40);                        // two days ago
    // The last second of Sunday is inside the week (view 4) but outside view 3. That view starts
    // at 2025-06-16 00:00:00, as {3, 2, 4} shows.
    batch(5, 1001, 1, "2025-06-15 23:59:59", 50);                        // three days ago, Sunday
    batch(6, 1001, 1, "2025-06-14 12:00:00", 60);                        // Saturday, last week
    batch(7, 1001, 1, "2025-06-01 00:00:00", 70);                        // this month
    batch(8, 1001, 1, "2025-05-31 23:59:59", 80);                        // last month

    struct Case {
        int view;
        QList<int> expected; // newest first
    };
    // Batch 1 is found only by view 1, which goes by OccurDate. Batch 2 is in views 2 to 5, which
    // go by BusiDate, but not in view 1, because it was recorded in 2024.
    const Case cases[] = {
        {1, {1}},
        {2, {2}},
        {3, {3, 2, 4}},
        {4, {2, 4, 5}}, // the week starts on Sunday 2025-06-15 and ends before 2025-06-22
        {5, {3, 2, 4, 5, 6, 7}},
    };
    // Both styles must give the same rows in the same order for each view.
    for (const Case& c : cases)
        for (JournalStyle style : {JournalStyle::Account, JournalStyle::Business})
            EXPECT_EQ(rows(style, quick(c.view)), c.expected)
                << "view " << c.view << (style == JournalStyle::Account ? " account" : " business");
}

// Traced: 2025-06-10 23:59:59 is kept and 2025-06-11 00:00:00 is not, so the bound is midnight
// after the last day. 2025-05-31 falls before the start.
TEST_F(JournalTest, DateRangeFilterEndsBeforeMidnightAfterItsLastDay) {
    batch(1, 1001, 2, "2025-06-01 00:00:00", -1);
    batch(2, 1001, 2, "2025-06-10 23:59:59", -2);
    batch(3, 1001, 2, "2025-06-11 00:00:00", -3); // a scheduled posting of the next day
    batch(4, 1001, 2, "2025-05-31 23:59:59", -4);
    for (JournalStyle style : {JournalStyle::Account, JournalStyle::Business})
        EXPECT_EQ(rows(style, range(QDate(2025, 6, 1), QDate(2025, 6, 10))), (QList<int>{2, 1}));
}

TEST_F(JournalTest, AccountGroupAndOwnAccountConditions) {
    batch(1, 1001, 1, "2025-06-01 10:00:00", 100);
    batch(2, 1002, 2, "2025-06-02 10:00:00", -20);
    batch(3, 1003, 10, "2025-06-03 10:00:00", 300);
    batch(4, 1004, 9, "2025-06-04 10:00:00", -400);
    batch(5, 1002, 0, "2025-06-05 10:00:00", 5);

    struct Case {
        const char* name;
        int finaId;
        const char* group;
        bool onlyMine;
        QList<int> expected;
    };
    // From these cases: "收入" matches types 1 and 9, "投资" types 9 and 10, and "系统" type 0. Own
    // accounts only drops the receivable (31) and payable (32) accounts.
    const Case cases[] = {
        {"all accounts adds no condition", 0, "所有收支", false, {5, 4, 3, 2, 1}},
        {"one account", 1002, "所有收支", false, {5, 2}},
        {"income group", 0, "收入", false, {4, 1}},
        {"system group", 0, "系统", false, {5}},
        {"investment group", 0, "投资", false, {4, 3}},
        {"lending group", 0, "借贷", false, {}},
        {"own accounts only", 0, "所有收支", true, {5, 2, 1}},
    };
    for (const Case& c : cases) {
        JournalFilter f = range(QDate(2025, 6, 1), QDate(2025, 6, 30));
        f.finaId = c.finaId;
        // The group is passed as the index that businessGroupIndex finds for the caption, not as a
        // business type.
        f.group = reports::businessGroupIndex(QString::fromUtf8(c.group));
        f.onlyMyAccounts = c.onlyMine;
        for (JournalStyle style : {JournalStyle::Account, JournalStyle::Business})
            EXPECT_EQ(rows(style, f), c.expected) << c.name;
    }
}

TEST_F(JournalTest, SaleBatchTextsAndTotalsLine) {
    // A sale bill: the settlement batch (SpeciID 2) on the cash account.
    store::exec(db(),
                QStringLiteral("INSERT INTO tGoodsBatch(GoodsBatchID, BatchName, BusiDate, FinaItemType, "
                               "GoodsBal, OccurBal, MyMemo, FinaID, CurType, CorpFinaID) "
                               "VALUES (77, '销售', '2025-06-18 10:00:00', 11, 1500, 1200, '', 1001, 0, 101)"));
    // The settlement batch of goods bill 77, with SpeciID 2, is dated the same moment as the bill.
    batch(1, 1001, 11, "2025-06-18 10:00:00", 1200, nullptr, 2, 77);
    batch(2, 1001, 2, "2025-06-18 11:00:00", -12345.6);
    batch(3, 1001, 2, "2025-06-18 12:00:00", -0.4);

    store::GridModel& account = open(JournalStyle::Account, quick(2));
    ASSERT_EQ(account.rowCount(), 3);
    // quick(2) lists today's batches newest first: 12:00, 11:00, then the 10:00 sale.
    const int saleRow = 2; // oldest last
    EXPECT_EQ(reports::journalTypeText(JournalStyle::Account, account.value(saleRow, QStringLiteral("FinaItemType")),
                                       account.value(saleRow, QStringLiteral("SpeciID"))),
              QStringLiteral("收款"));
    // Expenses add up to 12345.6 + 0.4 = 12346 and the sale counts 1200. The text ends with a
    // space.
    EXPECT_EQ(reports::journalTotalsText(account.totalsGroups(), currencies_),
              QStringLiteral("【合计】 支出:12346元 销售:1200元 "));

    // Reconfigures model_, so the account reference above now shows this business statement as
    // well.
    store::GridModel& business = open(JournalStyle::Business, quick(2));
    ASSERT_EQ(business.rowCount(), 3);
    EXPECT_EQ(business.value(saleRow, QStringLiteral("GoodsBatchID")).toInt(), 77);
    // The same type 11 reads as "收款" in the account style (with SpeciID 2) but as "销售" here.
    EXPECT_EQ(reports::journalTypeText(JournalStyle::Business, business.value(saleRow, QStringLiteral("FinaItemType")),
                                       QVariant(2)),
              QStringLiteral("销售"));
    // Amount, received and still to receive in their display formats.
    const int goods = business.columnOf(QStringLiteral("GoodsBal"));
    const int occur = business.columnOf(QStringLiteral("OccurBal"));
    const int wait = business.columnOf(QStringLiteral("WaitBal"));
    // 应收 1500 less 已收 1200 leaves 未收 300.
    EXPECT_EQ(business.index(saleRow, goods).data().toString(), QStringLiteral("应收 1500"));
    EXPECT_EQ(business.index(saleRow, occur).data().toString(), QStringLiteral("已收 1200"));
    EXPECT_EQ(business.index(saleRow, wait).data().toString(), QStringLiteral("未收 300"));
    EXPECT_EQ(business.index(0, wait).data().toString(), QStringLiteral("0"));
    // The expense batch's -12345.6 is shown without its sign, labelled 已付.
    EXPECT_EQ(business.index(1, occur).data().toString(), QStringLiteral("已付 12345.6"));
    EXPECT_EQ(reports::journalTotalsText(business.totalsGroups(), currencies_),
              QStringLiteral("【合计】 支出:12346元 销售:1200元 "));
}

TEST_F(JournalTest, EmptyResultClearsTheTotals) {
    // A 2024 business date is outside view 2 for 2025-06-18, so the statement has no rows.
    batch(1, 1001, 2, "2024-01-01 10:00:00", -5);
    store::GridModel& m = open(JournalStyle::Account, quick(2));
    EXPECT_EQ(m.rowCount(), 0);
    // With no rows, the totals text is an empty string.
    EXPECT_EQ(reports::journalTotalsText(m.totalsGroups(), currencies_), QString());
}

TEST_F(JournalTest, SortRules) {
    // Equal dates and names, so the tie-break decides.
    batch(1, 1001, 1, "2025-06-10 10:00:00", 5);
    batch(2, 1001, 2, "2025-06-10 10:00:00", -7);
    batch(3, 1001, 1, "2025-06-10 10:00:00", 9);
    batch(4, 1001, 2, "2025-06-11 10:00:00", -1);
    // The finance item of a detail carries another business type than the batch.
    store::exec(db(), QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                     "SELECT 1, 4, FinaItemID, 1, '' FROM dFinaItemInfo WHERE FinaItemType = 1 LIMIT 1"));
    const JournalFilter f = range(QDate(2025, 6, 1), QDate(2025, 6, 30));

    // Ascending type with a.ID as tie-break gives 1, 3 (type 1), then 2, 4 (type 2).
    store::GridStatement account = reports::journalStatement(JournalStyle::Account, f, kToday);
    account.sort = {QStringLiteral("FinaItemType"), false};
    EXPECT_EQ(account.orderByLine(), QStringLiteral("ORDER BY a.FinaItemType , a.ID"));
    QList<int> order;
    QSqlQuery q = store::exec(db(), account.selectAllSql(), account.binds);
    while (q.next())
        order << q.value(QStringLiteral("BatchNo")).toInt();
    EXPECT_EQ(order, (QList<int>{1, 3, 2, 4})); // batch 4 sorts as an expense, not as its item

    store::GridStatement business = reports::journalStatement(JournalStyle::Business, f, kToday);
    // A descending sort also reverses the a.ID tie-break. BatchName gets no a. prefix, while other
    // columns do.
    business.sort = {QStringLiteral("BatchName"), true};
    EXPECT_EQ(business.orderByLine(), QStringLiteral("ORDER BY BatchName DESC , a.ID DESC"));
    // Batch 4 (2025-06-11) comes first. The three batches at 2025-06-10 10:00 follow by ID
    // descending: 3, 2, 1.
    business.sort = {QStringLiteral("BusiDate"), true};
    order.clear();
    q = store::exec(db(), business.selectAllSql(), business.binds);
    while (q.next())
        order << q.value(QStringLiteral("GoodsBatchID")).toInt();
    EXPECT_EQ(order, (QList<int>{4, 3, 2, 1})); // equal dates: by ID, descending too
}

TEST_F(JournalTest, CellColours) {
    struct Case {
        JournalStyle style;
        const char* field;
        QVariant value;
        QVariant accountType;
        reports::CellColour expected;
    };
    using C = reports::CellColour;
    // From these cases: income on a cash or bank account is blue and on a receivable it is
    // uncoloured. Type 0 is green. OccurBal is coloured only in the business style.
    const Case cases[] = {
        {JournalStyle::Account, "AmtAllGet", 5, 1, C::Blue},
        {JournalStyle::Account, "AmtAllGet", 5, 31, C::None},
        {JournalStyle::Account, "AmtAllPay", 5, 2, C::Red},
        {JournalStyle::Account, "AmtAllPay", 5, QVariant(), C::Red}, // no type counts as cash
        {JournalStyle::Account, "FinaItemType", 3, 1, C::Blue},
        {JournalStyle::Account, "FinaItemType", 12, 2, C::Red},
        {JournalStyle::Account, "FinaItemType", 12, 32, C::None},
        {JournalStyle::Account, "FinaItemType", 0, 32, C::Green},
        {JournalStyle::Account, "OccurBal", -5, 1, C::None},
        {JournalStyle::Business, "OccurBal", -5, 1, C::Red},
        {JournalStyle::Business, "WaitBal", 0, 1, C::Green},
        {JournalStyle::Business, "GoodsBal", 3, 31, C::Blue},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // The callback stands in for the row. FinaTypeID gives the account type, and the field
        // itself (or ShowType when colouring FinaItemType) gives the value. Every other field is
        // null.
        const auto colour = reports::journalCellColour(c.style, field, [&](const QString& f) {
            // The type column colours by the type the row reads as (ShowType).
            const bool typeValue = f == field || (field == QLatin1String("FinaItemType") && f == QLatin1String("ShowType"));
            return f == QLatin1String("FinaTypeID") ? c.accountType : typeValue ? c.value : QVariant();
        });
        EXPECT_EQ(colour, c.expected) << c.field << " " << c.value.toString().toStdString();
    }
}

// The key the journal's actions take from a row, read from real rows of both styles: the
// SpeciID of a special business, the GoodsBatchID of a goods bill, else the BatchNo; the
// business style's GoodsBatchID column carries the key whatever the type.
TEST_F(JournalTest, RowKeysByTypeAndStyle) {
    struct Case {
        int type;
        int expectedKey; // BatchNo 100 + type, SpeciID 200 + type, GoodsBatchID 300 + type
        bool special;
    };
    // Types 5 and 8 are written with a SpeciID, and types 11 and 12 with a GoodsBatchID. All the
    // others carry only their BatchNo.
    const Case cases[] = {{0, 100, false}, {1, 101, false}, {2, 102, false}, {5, 205, true},
                          {8, 208, true},  {9, 109, false}, {11, 311, false}, {12, 312, false}};
    // Every batch is dated today at 10:00, so the one-day range below lists all eight.
    for (const Case& c : cases)
        batch(100 + c.type, 1001, c.type, "2025-06-18 10:00:00", 1.0, nullptr, c.special ? 200 + c.type : 0,
              c.type >= 11 ? 300 + c.type : 0);
    store::GridModel& m = open(JournalStyle::Account, range(kToday, kToday));
    ASSERT_EQ(m.rowCount(), int(std::size(cases)));
    for (int r = 0; r < m.rowCount(); ++r) {
        const auto value = [&](const QString& f) { return m.value(r, f); };
        const int type = value(QStringLiteral("FinaItemType")).toInt();
        // Each type appears once, so the row's type finds its case whatever order the rows come
        // in.
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& x) { return x.type == type; });
        ASSERT_NE(c, std::end(cases));
        EXPECT_EQ(reports::journalRowKey(JournalStyle::Account, value), c->expectedKey) << type;
        // journalRowSpeciId gives the SpeciID only for special types, 0 otherwise.
        EXPECT_EQ(reports::journalRowSpeciId(JournalStyle::Account, value), c->special ? c->expectedKey : 0) << type;
    }
    store::GridModel& business = open(JournalStyle::Business, range(kToday, kToday));
    ASSERT_GT(business.rowCount(), 0);
    for (int r = 0; r < business.rowCount(); ++r) {
        const auto value = [&](const QString& f) { return business.value(r, f); };
        const int type = value(QStringLiteral("FinaItemType")).toInt();
        // In the business style, special types 5 and 8 key by BatchNo (105, 108), not by SpeciID.
        // Goods bills still give their GoodsBatchID, e.g. 311.
        EXPECT_EQ(reports::journalRowKey(JournalStyle::Business, value), type >= 11 ? 300 + type : 100 + type)
            << type;
    }
}
