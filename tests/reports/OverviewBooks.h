#pragma once
// Small books for the overview and the report, figures worked out by hand: a cash account, a
// bank account, a US-dollar bank account (rate 6.82), a receivable, a payable with a negative
// balance, an asset account, a closed cash account; a holding in US dollars, a property row,
// two stock rows, a deposit and a US-dollar loan. Batches are added by the tests.

#include "store/Database.h"

#include <QSqlDatabase>
#include <QString>

namespace tavenor::reports::test {

inline void addAccount(const QSqlDatabase& db, int finaId, int type, const char* name, int curType, double curBal,
                       int status = 0) {
    store::exec(db,
                QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, Status) "
                               "VALUES (?, ?, 0, ?, ?, ?, ?)"),
                {finaId, type, QString::fromUtf8(name), curType, curBal, status});
}

inline void addSmallBooks(const QSqlDatabase& db) {
    addAccount(db, 1001, 1, "钱包", 0, 1000.5);
    addAccount(db, 1002, 2, "工行", 0, 5000);
    addAccount(db, 1003, 2, "美元户", 2, 100);
    addAccount(db, 1004, 31, "张三", 0, 300);
    addAccount(db, 1005, 32, "李四", 0, -2000);
    addAccount(db, 1006, 1, "旧钱包", 0, 777, 1);
    addAccount(db, 1007, 4, "房子", 0, 0);
    store::exec(db, QStringLiteral("INSERT INTO dStockInfo(StockNo, StockName, Cost, CurNum, CurType) "
                                   "VALUES ('AAPL', '苹果', 10, 5, 2)"));
    store::exec(db, QStringLiteral("INSERT INTO dPropInfo(PropType, PropName, PropBuyAmt, PropNowAmt) "
                                   "VALUES ('家电', '冰箱', 3000, 1500)"));
    store::exec(db, QStringLiteral("INSERT INTO dGoodsStock(Num, PriceInNew, PriceOutNew, GoodsID) VALUES (10, 2.5, 0, 1)"));
    store::exec(db, QStringLiteral("INSERT INTO dGoodsStock(Num, PriceInNew, PriceOutNew, GoodsID) VALUES (2, 3, 4, 2)"));
    store::exec(db, QStringLiteral("INSERT INTO dFinaSave(FinaID, CurType, SaveType, SaveName, SaveRate, SaveAmt) "
                                   "VALUES (1002, 0, '存款', '一年', 0.0175, 10000)"));
    store::exec(db, QStringLiteral("INSERT INTO dFinaSave(FinaID, CurType, SaveType, SaveName, SaveRate, SaveAmt) "
                                   "VALUES (1003, 2, '贷款', '商业贷款', 0.049, 2000)"));
}

// A batch with one detail line (none for item 0).
inline void addBatch(const QSqlDatabase& db, int batchNo, int finaId, int type, const char* name,
                     const char* occurDate, const char* busiDate, double amount, int curType = 0, int itemId = 0) {
    store::exec(db,
                QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                               "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', 0, ?, 0, 0)"),
                {batchNo, QString::fromLatin1(occurDate), QString::fromLatin1(busiDate), finaId, type,
                 QString::fromUtf8(name), amount, curType});
    if (itemId != 0)
        store::exec(db, QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                       "VALUES (1, ?, ?, ?, '')"),
                    {batchNo, itemId, amount});
}

} // namespace tavenor::reports::test
