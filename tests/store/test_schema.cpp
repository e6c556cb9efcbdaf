// The schema in code against the files it makes: the current template and empty files of
// older versions.
#include "QueryPlan.h"
#include "TestDataFile.h"
#include "store/Schema.h"

#include <QSqlRecord>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Each test runs against the data file that DataFileTest provides.
class SchemaTest : public DataFileTest {};

// The declared type of a column, "" when the table or column is absent.
QString declaredType(const QSqlDatabase& db, const QString& table, const QString& column) {
    QSqlQuery q = exec(db, QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? "
                                          "COLLATE NOCASE"),
                       {table, column});
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

TEST_F(SchemaTest, TemplateHasEveryTableAndColumn) {
    // missingSchemaParts must find nothing; on failure the parts it found are printed one per
    // line.
    EXPECT_TRUE(missingSchemaParts(db()).isEmpty()) << missingSchemaParts(db()).join('\n').toStdString();
    // An empty column list means the table is absent, so the test stops before checking that
    // table's columns.
    for (const TableDef& t : schemaTables()) {
        const QStringList present = columnNames(db(), t.name);
        ASSERT_FALSE(present.isEmpty()) << t.name.toStdString();
        for (const ColumnDef& c : t.columns)
            EXPECT_TRUE(present.contains(c.name)) << t.name.toStdString() << "." << c.name.toStdString();
    }
    // The version stored in the file must equal kSchemaVersion.
    EXPECT_EQ(storedSchemaVersion(db()), std::optional<int>(kSchemaVersion));
}

TEST_F(SchemaTest, TemplateHasTheIndexesOverTheirColumns) {
    for (const IndexDef& ix : schemaIndexes()) {
        SCOPED_TRACE(ix.name.toStdString());
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT tbl_name FROM sqlite_schema WHERE "
                                              "type = 'index' AND name = ?"),
                         {ix.name})
                      .toString(),
                  ix.table);
        QSqlQuery q = exec(db(), QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                           {ix.name});
        QStringList columns;
        while (q.next())
            columns << q.value(0).toString();
        EXPECT_EQ(columns, ix.columns);
    }
}

// expectIndexedSearch checks that the plan for this query, with these parameters, reads tFinaBatch
// through ix_tFinaBatch_FinaID_BusiDate_ID.
TEST_F(SchemaTest, RunningBalanceWalkUsesTheAccountIndex) {
    expectIndexedSearch(db(),
                        QStringLiteral("SELECT * FROM tFinaBatch WHERE FinaID=? AND BusiDate>? "
                                       "ORDER BY BusiDate, ID"),
                        {1001, QStringLiteral("2024-01-01 00:00:00")}, QStringLiteral("tFinaBatch"),
                        QStringLiteral("ix_tFinaBatch_FinaID_BusiDate_ID"));
}

// The plan reader tells a search through an index from a scan and a sort, whatever the
// SQLite version's wording.
TEST_F(SchemaTest, QueryPlanReaderTellsSearchesFromScansAndSorts) {
    // The test expects a BatchName filter ordered by OccurBal to scan and sort without searching
    // the account index. It expects a FinaID filter ordered by BusiDate, ID to search that index
    // and not scan.
    const QueryPlan byName = QueryPlan::of(
        db(), QStringLiteral("SELECT * FROM tFinaBatch WHERE BatchName = ? ORDER BY OccurBal"),
        {QStringLiteral("工资")});
    EXPECT_TRUE(byName.scans()) << byName.text();
    EXPECT_TRUE(byName.sorts()) << byName.text();
    EXPECT_FALSE(byName.searches(QStringLiteral("tFinaBatch"), QStringLiteral("ix_tFinaBatch_FinaID_BusiDate_ID")));
    const QueryPlan byAccount = QueryPlan::of(
        db(), QStringLiteral("SELECT ID FROM tFinaBatch WHERE FinaID = ? ORDER BY BusiDate, ID"), {1001});
    EXPECT_TRUE(byAccount.searches(QStringLiteral("tFinaBatch"),
                                   QStringLiteral("ix_tFinaBatch_FinaID_BusiDate_ID")))
        << byAccount.text();
    EXPECT_FALSE(byAccount.scans()) << byAccount.text();
}

// Batch 7 is in currency 2 and batch 8 in currency 9. The test expects OccurBalTran to be the
// detail amount times 6.82 for currency 2: 100 gives 682 and 50 gives 341.
TEST_F(SchemaTest, DetailViewJoinsBatchAndConvertsAtTheRate) {
    exec(db(), QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, FinaID, FinaItemType, "
                              "BatchName, OccurBal, CurBal, CurType) VALUES "
                              "(7, '2024-03-05 00:00:00', 1001, 2, '出差', -150, 850, 2), "
                              "(8, '2024-03-06 00:00:00', 1001, 2, '无汇率', -10, 840, 9)"));
    exec(db(), QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                              "VALUES (1, 7, 30, 100, '机票'), (2, 7, 31, 50, '酒店'), "
                              "(1, 8, 30, 10, '')"));
    // Batch 7's details are RecNo 1 and 2. Batch 8's RecNo 1 detail is absent from the view, so it
    // cannot tie.
    QSqlQuery q = exec(db(), QStringLiteral("SELECT * FROM vFinaDetail ORDER BY RecNo"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("BatchName")).toString(), QStringLiteral("出差"));
    EXPECT_EQ(q.value(QStringLiteral("FinaID")).toInt(), 1001);
    EXPECT_EQ(q.value(QStringLiteral("CurType")).toInt(), 2);
    EXPECT_EQ(q.value(QStringLiteral("FinaItemType")).toInt(), 2);
    EXPECT_EQ(q.value(QStringLiteral("MyMemo")).toString(), QStringLiteral("机票"));
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("OccurBalTran")).toDouble(), 100 * 6.82);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("OccurBalTran")).toDouble(), 50 * 6.82);
    // The batch in a currency without a rate row drops out of the inner join.
    EXPECT_FALSE(q.next());
}

// Deleting the newest account, or every account, must not lower the next ID: each insert gets an
// ID above all IDs given before.
TEST_F(SchemaTest, IdentifiersOfCounterColumnsAreNeverReused) {
    auto addAccount = [&] {
        exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaName, Status) "
                                  "VALUES(1001, 1, '现金', 0)"));
        // last_insert_rowid on the same connection gives the ID the insert just assigned.
        return scalar(db(), QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    };
    const qlonglong first = addAccount();
    exec(db(), QStringLiteral("DELETE FROM dFinaInfo WHERE ID = ?"), {first});
    const qlonglong second = addAccount();
    EXPECT_GT(second, first);
    exec(db(), QStringLiteral("DELETE FROM dFinaInfo"));
    EXPECT_GT(addAccount(), second);
}

// Each value is looked up in a different letter case from the one stored, and must match exactly
// one row, with = and with IN alike.
TEST_F(SchemaTest, TextColumnsCompareWithoutLetterCase) {
    exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaName, BankLogin, Status) "
                              "VALUES(1001, 2, 'Alipay', 'Online Banking', 0)"));
    exec(db(), QStringLiteral("INSERT INTO dGoodsInfo(GoodsNo, GoodsName, Barcode, Remark) "
                              "VALUES('ab01', 'T-Shirt', 'X123', 'Cotton')"));
    const std::pair<const char*, const char*> lookups[] = {
        {"SELECT count(*) FROM dFinaInfo WHERE FinaName = ?", "ALIPAY"},
        {"SELECT count(*) FROM dFinaInfo WHERE BankLogin = ?", "online banking"},
        {"SELECT count(*) FROM dGoodsInfo WHERE GoodsNo = ?", "AB01"},
        {"SELECT count(*) FROM dGoodsInfo WHERE Barcode = ?", "x123"},
        {"SELECT count(*) FROM dGoodsInfo WHERE Remark = ?", "COTTON"},
        {"SELECT count(*) FROM dGoodsInfo WHERE GoodsName IN (?)", "t-shirt"},
    };
    for (const auto& [sql, value] : lookups)
        EXPECT_EQ(scalar(db(), QString::fromLatin1(sql), {QString::fromLatin1(value)}).toInt(), 1)
            << sql << " with " << value;
}

namespace {

// A table or column as an empty file of an older version has it.
struct OlderShape {
    // The version as an integer, as versionFromText gives it: 1.55 is 1550.
    int version;
    const char* table;
    const char* column; // nullptr: the table itself
    const char* type;   // nullptr: absent; "" present with any type
};

// Prints, for example, "1000 tFinaBatch.CurType", with "*" when the case is about the whole table.
std::ostream& operator<<(std::ostream& os, const OlderShape& s) {
    return os << s.version << " " << s.table << "." << (s.column ? s.column : "*");
}

class OlderSchemaTest : public ::testing::TestWithParam<OlderShape> {};

// For example, version 1000 has no dCurInfo and no tFinaBatch.CurType. MyMemo is VARCHAR(100) up
// to 1571 and TEXT from 1572. For tGroupMail at 1573 only its presence is checked.
const OlderShape kOlderShapes[] = {
    {1000, "dCurInfo", nullptr, nullptr},
    {1000, "dUserCfg", nullptr, nullptr},
    {1000, "vFinaDetail", nullptr, nullptr},
    {1000, "tFinaBatch", "CurType", nullptr},
    {1000, "tFinaBatch", "GoodsBatchID", nullptr},
    {1000, "dFinaInfo", "Status", nullptr},
    {1000, "dSysCfg", "UserName", nullptr},
    {1000, "dSysCfg", "SqlVer", "VARCHAR(10)"},
    {1000, "tFinaDetail", "MyMemo", "VARCHAR(100)"},
    {1000, "dStockInfo", "CurNum", "INTEGER"},
    {1200, "dCurInfo", "CurRate", "DOUBLE"},
    {1200, "dFinaInfo", "Status", "INTEGER"},
    {1200, "dStockInfo", "CurNum", "DOUBLE"},
    {1550, "dGoodsType", "GoodsTypeNo", "VARCHAR(50)"},
    {1550, "dGoodsType", "RecNo", nullptr},
    {1551, "dGoodsType", "RecNo", "INTEGER"},
    {1571, "tFinaDetail", "MyMemo", "VARCHAR(100)"},
    {1572, "tFinaDetail", "MyMemo", "TEXT"},
    {1573, "tGroupMail", nullptr, ""},
};

} // namespace

// A new file is built in a temporary directory at the case's version, not the fixture's template.
TEST_P(OlderSchemaTest, EmptyFileHasTheShapeOfItsVersion) {
    const OlderShape& s = GetParam();
    QTemporaryDir dir;
    QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("old.dat")), OpenMode::Create);
    createSchema(db, s.version);
    const QString table = QString::fromLatin1(s.table);
    if (!s.column) {
        // The table must exist exactly when type is non-null; "" means present.
        EXPECT_EQ(tableExists(db, table), s.type != nullptr);
    } else {
        const QString type = declaredType(db, table, QString::fromLatin1(s.column));
        if (!s.type)
            EXPECT_TRUE(type.isEmpty()) << type.toStdString();
        else
            EXPECT_TRUE(type.startsWith(QString::fromLatin1(s.type))) << type.toStdString();
    }
    closeDatabase(db);
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderSchemaTest, ::testing::ValuesIn(kOlderShapes));

// "1.573" gives 1573, while "1.1" gives 1100 and "1.55" gives 1550, so the digits after the point
// count as thousandths. Blanks are trimmed. Empty, negative or non-numeric text sets ok to false.
TEST(SchemaVersion, FromText) {
    const struct {
        const char* text;
        bool ok;
        int version;
    } cases[] = {
        {"1.573", true, 1573}, {"1.1", true, 1100}, {"1.0", true, 1000}, {" 1.55 ", true, 1550},
        {"1.2", true, 1200},   {"abc", false, 0},   {"", false, 0},      {"-1", false, 0},
    };
    for (const auto& c : cases) {
        // ok starts as the opposite of the expected result, so a versionFromText that never writes
        // it fails the check.
        bool ok = !c.ok;
        const int v = versionFromText(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.version) << c.text;
        }
    }
}
