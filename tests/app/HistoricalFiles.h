#pragma once
// Data files as older programs left them, made from the schema history with a few rows that
// each upgrade step has to transform: an account of each old type (with a debt of each sign),
// batches whose running balances are wrong and out of entry order, an item of the old "both
// kinds" type, an item whose parent is gone, goods types without an order, a securities row
// with a whole-number quantity, and a password left in the clear.

#include "store/Database.h"
#include "store/Schema.h"
#include "store/Template.h"

#include <QStringList>

namespace tavenor::testing {

// The versions older programs wrote, as stored text and as number.
inline const QList<QPair<QString, int>>& historicalVersions() {
    static const QList<QPair<QString, int>> versions = {
        {"1.0", 1000},   {"1.1", 1100},   {"1.2", 1200},   {"1.3", 1300},
        {"1.5", 1500},   {"1.53", 1530},  {"1.542", 1542}, {"1.55", 1550},
        {"1.551", 1551}, {"1.56", 1560},  {"1.57", 1570},
    };
    return versions;
}

inline void buildHistoricalFile(const QString& path, const QString& versionText, int version) {
    using store::exec;
    QSqlDatabase db = store::openDatabase(path, store::OpenMode::Create);
    store::createSchema(db, version);
    auto has = [&](const char* table, const char* column) {
        return store::columnNames(db, QString::fromLatin1(table))
            .contains(QString::fromLatin1(column), Qt::CaseInsensitive);
    };
    exec(db, "INSERT INTO dSysCfg(LoginPwd, PwdFoundEnabled, PwdQuestion, PwdAnswer, SqlVer, BusiDate) "
             "VALUES('654321', 0, '', '', ?, '2010-05-01 00:00:00')",
         {versionText});
    if (has("dSysCfg", "SoftTitle"))
        exec(db, "UPDATE dSysCfg SET SoftTitle='旧账本', AppVer='old'");
    if (has("dSysCfg", "UserName"))
        exec(db, "UPDATE dSysCfg SET UserName=' '");

    const bool oldTypes = version < 1200;
    if (oldTypes)
        exec(db, "INSERT INTO dFinaType(FinaTypeID, FinaTypeName) VALUES(1,'现金'),(2,'银行'),"
                 "(3,'债权债务'),(4,'信用卡')");
    else
        exec(db, "INSERT INTO dFinaType(FinaTypeID, FinaTypeName) VALUES(1,'现金'),(2,'银行'),"
                 "(31,'应收款'),(32,'应付款'),(4,'资产')");
    if (!oldTypes)
        exec(db, "INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES(0,'元',1)");

    // Accounts: cash, a debt owed to us, a debt we owe, an old card account.
    const int types[][2] = {{1001, 1}, {1002, oldTypes ? 3 : 31}, {1003, oldTypes ? 3 : 32},
                             {1004, oldTypes ? 4 : 2}};
    const double balances[] = {0, 50, -20, 0};
    for (int i = 0; i < 4; ++i)
        exec(db, "INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                 "BankID, BankLogin, IsUpdate) VALUES(?, ?, 0, ?, 0, ?, 0, '', 0)",
             {types[i][0], types[i][1], QStringLiteral("账户%1").arg(i + 1), balances[i]});
    if (has("dFinaInfo", "Status"))
        exec(db, "UPDATE dFinaInfo SET Status=0");
    if (version >= 1552)
        store::insertCounterpartAccounts(db);
    exec(db, "INSERT INTO dIDInfo(IDType, IDValue) VALUES('FinaID', 1004), ('BatchNo', 6), "
             "('FinaItemID', 4)");

    // Items: an old "both kinds" group, its child, an expense group, and an orphan.
    exec(db, "INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, "
             "FinaItemLevel, RecNo, IsDel) VALUES(1, ?, 0, '工资收入', 1, 0, 0),"
             "(2, 1, 1, '工资', 2, 0, 0),(3, 2, 0, '餐饮', 1, 0, 0),(4, 2, 99, '早餐', 2, 0, 0)",
             {version < 1530 ? 3 : 1});
    if (version < 1200)
        exec(db, "INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, "
                 "FinaItemLevel, RecNo, IsDel) VALUES(0, 1, 0, '空', 1, 0, 0)");

    // Batches with stale running balances, entered out of date order; one without an amount.
    struct Batch {
        int batchNo, finaId;
        const char* date;
        QVariant amount;
    };
    const Batch batches[] = {{1, 1001, "2009-01-05 10:00:00", 30.0},
                             {2, 1001, "2009-01-03 09:00:00", 70.0},
                             {3, 1001, "2009-01-05 10:00:00", -10.5},
                             {4, 1002, "2009-02-01 00:00:00", 50.0},
                             {5, 1003, "2009-02-01 00:00:00", -20.0},
                             {6, 1001, "2009-01-06 00:00:00", QVariant()}};
    for (const Batch& b : batches) {
        exec(db, "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                 "BatchName, OccurBal, CurBal, MyMemo, SpeciID) VALUES(?, ?, ?, ?, 1, '工资', ?, 0, '', 0)",
             {b.batchNo, QString::fromLatin1(b.date), QString::fromLatin1(b.date), b.finaId, b.amount});
        exec(db, "INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                 "VALUES(1, ?, 2, ?, '说明')",
             {b.batchNo, b.amount});
    }
    if (has("tFinaBatch", "CurType"))
        exec(db, "UPDATE tFinaBatch SET CurType=0");
    if (has("tFinaBatch", "Status"))
        exec(db, "UPDATE tFinaBatch SET Status=0, GoodsBatchID=0");
    exec(db, "INSERT INTO tSpeciBusi(SpeciID, BusiProp, BusiDate, FinaID, FinaID2, OccurBal, MyMemo) "
             "VALUES(1, 1, '2009-03-01 00:00:00', 1001, 1004, 12.5, '')");
    exec(db, "INSERT INTO dStockInfo(StockNo, StockName, Cost, CurNum) VALUES('600000', '浦发银行', 8.5, 100)");
    exec(db, "INSERT INTO dCustInfo(CustName, Tel) VALUES('张三', '13800000000')");
    exec(db, "INSERT INTO dPlanInfo(PlanName) VALUES('存钱')");
    exec(db, "INSERT INTO dDefInfo(DefType, RecNo, DefText) VALUES('FinaDebit', 1, '老朋友')");
    if (version >= 1530) {
        exec(db, "INSERT INTO dGoodsType(GoodsTypeNo, GoodsTypeName, pGoodsTypeNo, [Level]) VALUES"
                 "('02', '日用', '', 1), ('01', '食品', '', 1), ('0102', '零食', '01', 2),"
                 "('0101', '饮料', '01', 2)");
        if (has("dGoodsType", "RecNo"))
            exec(db, "UPDATE dGoodsType SET RecNo = 7");
    }
    store::closeDatabase(db);
}

} // namespace tavenor::testing
