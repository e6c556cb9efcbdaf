// The rows the delivered template starts with.
#include "TestDataFile.h"
#include "store/ConfigStore.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Each test gets the template data file already open through the DataFileTest fixture.
class TemplateTest : public DataFileTest {};

// Runs the query with its bound values and collects the first column of every row as strings, in
// result order.
QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    QStringList values;
    QSqlQuery q = exec(db, sql, binds);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

TEST(TemplateFile, SystemRowHoldsVersionTitleAndHashedFactoryPassword) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    // The explicit date becomes the config row's BusiDate, checked below as 2024-05-06 at
    // midnight.
    buildTemplateFile(path, QDate(2024, 5, 6));
    QSqlDatabase db = openDatabase(path, OpenMode::ReadOnly);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM dSysCfg")).toInt(), 1);
    const SysConfig cfg = readSysConfig(db);
    EXPECT_EQ(cfg.sqlVer, QStringLiteral("1.573"));
    EXPECT_EQ(cfg.softTitle, QStringLiteral("Tavenor"));
    // The template's user name is a single space, not an empty string.
    EXPECT_EQ(cfg.userName, QStringLiteral(" "));
    EXPECT_FALSE(cfg.pwdFoundEnabled);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT PwdFoundEnabled FROM dSysCfg")).toInt(), 0);
    EXPECT_EQ(cfg.busiDate.toString(), QStringLiteral("2024-05-06 00:00:00"));
    EXPECT_TRUE(cfg.hasUserName && cfg.hasSoftTitle && cfg.hasAppVer);
    // The factory password is not stored as plain text; the stored value must be recognised as a
    // hash and as the hash of the factory password.
    EXPECT_NE(cfg.loginPwd, QString::fromLatin1(kFactoryPassword));
    EXPECT_TRUE(isSecretHash(cfg.loginPwd));
    EXPECT_TRUE(isFactoryPassword(cfg.loginPwd));
    // The string 123456 must not verify against the stored hash.
    EXPECT_FALSE(verifySecret(cfg.loginPwd, QStringLiteral("123456")));
    closeDatabase(db);
    // Building over an existing file is refused; a user's books are never replaced.
    EXPECT_THROW(buildTemplateFile(path), DbError);
}

TEST_F(TemplateTest, AccountTypesAndCurrencies) {
    // Ordering by rowid checks insertion order, which puts 31 and 32 before 4 rather than in
    // numeric order.
    QSqlQuery types = exec(db(), QStringLiteral("SELECT FinaTypeID, FinaTypeName FROM dFinaType ORDER BY rowid"));
    const std::pair<int, QString> wantedTypes[] = {{1, QStringLiteral("现金")},
                                                   {2, QStringLiteral("银行")},
                                                   {31, QStringLiteral("应收款")},
                                                   {32, QStringLiteral("应付款")},
                                                   {4, QStringLiteral("资产")}};
    // ASSERT on next() stops the loop at the first missing row instead of reading values from an
    // exhausted query.
    for (const auto& [code, name] : wantedTypes) {
        ASSERT_TRUE(types.next());
        EXPECT_EQ(types.value(0).toInt(), code);
        EXPECT_EQ(types.value(1).toString(), name);
    }
    // No sixth type may follow the five expected ones.
    EXPECT_FALSE(types.next());

    QSqlQuery cur = exec(db(), QStringLiteral("SELECT CurType, CurTypeName, CurRate FROM dCurInfo ORDER BY CurType"));
    const struct {
        int type;
        QString name;
        double rate;
    } wantedCurrencies[] = {{0, QStringLiteral("元"), 1.0},
                            {1, QStringLiteral("港元"), 0.88},
                            {2, QStringLiteral("美元"), 6.82},
                            {3, QStringLiteral("日元"), 0.072}};
    for (const auto& w : wantedCurrencies) {
        ASSERT_TRUE(cur.next());
        EXPECT_EQ(cur.value(0).toInt(), w.type);
        EXPECT_EQ(cur.value(1).toString(), w.name);
        // Exact equality holds because each stored rate and each literal here become the same
        // double.
        EXPECT_EQ(cur.value(2).toDouble(), w.rate); // exactly the rate, not merely close
    }
    EXPECT_FALSE(cur.next());
}

TEST_F(TemplateTest, CounterpartAccountsAndTheFirstAccountNumber) {
    QSqlQuery q = exec(db(), QStringLiteral("SELECT FinaID, FinaTypeID, FinaName, Status, CurType, "
                                            "CurBal FROM dFinaInfo ORDER BY FinaID"));
    // Only two rows exist: 101 of type 31 and 102 of type 32, both with Status 2.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 101);
    EXPECT_EQ(q.value(1).toInt(), 31);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("大众客户"));
    EXPECT_EQ(q.value(3).toInt(), 2);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 102);
    EXPECT_EQ(q.value(1).toInt(), 32);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("普通供应商"));
    EXPECT_EQ(q.value(3).toInt(), 2);
    EXPECT_FALSE(q.next());
    // Account lists select Status 0 or 1, so the counterparts never show there.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaInfo WHERE Status IN (0,1)")).toInt(), 0);

    // The FinaID counter starts at 1000, so the first account handed out by nextId is 1001, clear
    // of 101 and 102.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT IDValue FROM dIDInfo WHERE IDType = 'FinaID'")).toInt(), 1000);
    EXPECT_EQ(nextId(db(), QStringLiteral("FinaID")), 1001);
}

TEST_F(TemplateTest, DebtorAndCreditorSuggestions) {
    const QString sql = QStringLiteral("SELECT DefText FROM dDefInfo WHERE DefType = ? ORDER BY RecNo");
    EXPECT_EQ(column(db(), sql, {QStringLiteral("FinaCredit")}),
              (QStringList{QStringLiteral("工行信用卡"), QStringLiteral("招行信用卡"),
                           QStringLiteral("服装店供货商"), QStringLiteral("银行贷款")}));
    // RecNo comes back through column() as text, hence the string list "1" to "4".
    EXPECT_EQ(column(db(), QStringLiteral("SELECT RecNo FROM dDefInfo WHERE DefType = ? ORDER BY RecNo"),
                     {QStringLiteral("FinaCredit")}),
              (QStringList{"1", "2", "3", "4"}));
    // Only the count and non-blank text of the debit suggestions are fixed here, not their
    // wording.
    const QStringList debit = column(db(), sql, {QStringLiteral("FinaDebit")});
    ASSERT_EQ(debit.size(), 4);
    for (const QString& d : debit)
        EXPECT_FALSE(d.trimmed().isEmpty());
    EXPECT_EQ(column(db(), QStringLiteral("SELECT RecNo FROM dDefInfo WHERE DefType = ? ORDER BY RecNo"),
                     {QStringLiteral("FinaDebit")}),
              (QStringList{"1", "2", "3", "4"}));
}

TEST_F(TemplateTest, BuiltInItemsExistOutsideBothTrees) {
    // Both built-in items must exist exactly once with FinaItemType 0 and IsDel 0; type 0 keeps
    // them out of the income (1) and expense (2) trees.
    for (int id : {kBalanceCorrectionItemID, kUnassignedItemID}) {
        QSqlQuery q = exec(db(), QStringLiteral("SELECT FinaItemType, FinaItemName, IsDel FROM "
                                                "dFinaItemInfo WHERE FinaItemID = ?"),
                           {id});
        ASSERT_TRUE(q.next()) << id;
        EXPECT_EQ(q.value(0).toInt(), 0) << id;
        EXPECT_FALSE(q.value(1).toString().isEmpty());
        EXPECT_EQ(q.value(2).toInt(), 0);
        EXPECT_FALSE(q.next()) << "item " << id << " twice";
    }
}

TEST_F(TemplateTest, StarterItemsFormATwoLevelTree) {
    // At least one income group and one expense group exist at level 1.
    const int incomeGroups = scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo WHERE "
                                                         "FinaItemType = 1 AND FinaItemLevel = 1")).toInt();
    const int expenseGroups = scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo WHERE "
                                                          "FinaItemType = 2 AND FinaItemLevel = 1")).toInt();
    EXPECT_GT(incomeGroups, 0);
    EXPECT_GT(expenseGroups, 0);
    // There must be more level-2 items than groups in total.
    EXPECT_GT(scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo WHERE FinaItemLevel = 2")).toInt(),
              incomeGroups + expenseGroups);

    // Each query counts rows that break one tree rule, so every count must be zero; the label
    // names the broken rule in the failure message.
    const std::pair<const char*, const char*> violations[] = {
        {"level outside 1 and 2", "SELECT count(*) FROM dFinaItemInfo WHERE FinaItemLevel NOT IN (1, 2)"},
        {"top-level item with a parent", "SELECT count(*) FROM dFinaItemInfo WHERE FinaItemLevel = 1 AND FinaItemGroup <> 0"},
        {"child whose group is missing, not level 1 or of another type",
         "SELECT count(*) FROM dFinaItemInfo c WHERE c.FinaItemLevel = 2 AND NOT EXISTS (SELECT 1 FROM "
         "dFinaItemInfo g WHERE g.FinaItemID = c.FinaItemGroup AND g.FinaItemLevel = 1 AND "
         "g.FinaItemType = c.FinaItemType)"},
        {"item number used twice",
         "SELECT count(*) FROM (SELECT FinaItemID FROM dFinaItemInfo GROUP BY FinaItemID HAVING count(*) > 1)"},
        {"siblings sharing a position",
         "SELECT count(*) FROM (SELECT 1 FROM dFinaItemInfo WHERE FinaItemType IN (1, 2) GROUP BY "
         "FinaItemType, FinaItemGroup, RecNo HAVING count(*) > 1)"},
    };
    // Each rule is checked separately so one failure does not hide the others.
    for (const auto& [what, sql] : violations)
        EXPECT_EQ(scalar(db(), QString::fromLatin1(sql)).toInt(), 0) << what;

    // The item counter is past every starter item, so a new item never takes a used number.
    const int highest = scalar(db(), QStringLiteral("SELECT max(FinaItemID) FROM dFinaItemInfo WHERE "
                                                    "FinaItemType IN (1, 2)")).toInt();
    // The number nextId hands out must be above every income and expense item and not in use by
    // any item.
    const int next = nextId(db(), QStringLiteral("FinaItemID"));
    EXPECT_GT(next, highest);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo WHERE FinaItemID = ?"), {next}).toInt(), 0);
}
