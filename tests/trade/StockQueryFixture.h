#pragma once
// The small books the goods query tests read, made through the program's own catalogue, account
// and bill functions on a data file from the template:
//
//   types   01 食品, 0101 水果 (under 01), 02 日用, under the root
//   goods   苹果 (0101, 100001), 大米 (01, 100002), 肥皂 (02, 100003), 盐 (01, 100004: stock 5, no lines)
//   bills   (counterparts: 102 普通供应商 type 32, 101 大众客户 type 31, 老王 a receivable, type 31)
//     2026-04-30 23:59:59  purchase 102   肥皂 1 × 3.00 = 3.00                (before May)
//     2026-05-02 09:00     purchase 102   苹果 10 × 5.00 = 50.00, 大米 20 × 2.50 = 50.00
//     2026-05-03 10:00     purchase 老王  肥皂 4 × 3.3333 = 13.3332
//     2026-05-10 15:30     sale     101   苹果 3 × 9.00 = 27.00
//     2026-05-31 23:59:59  sale     老王  大米 2.5 × 4.00 = 10.00             (last second of May)
//     2026-06-01 00:00:00  sale     101   苹果 1 × 9.00 = 9.00                (first second of June)
//
// Cumulative figures: 苹果 in 10 (50.00), out 4 (36.00), stock 6, profit 16; 大米 in 20 (50.00),
// out 2.5 (10.00), stock 17.5, profit 3.75; 肥皂 in 5 (16.3332), stock 5, profit 0; 盐 stock 5.

#include "ledger/Accounts.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/PickLists.h"
#include "trade/Goods.h"
#include "trade/GoodsBills.h"
#include "trade/GoodsTypes.h"

#include <QDate>
#include <stdexcept>

namespace tavenor::trade::test {

struct StockFixture {
    qint64 root = 0, type01 = 0, type0101 = 0, type02 = 0; // dGoodsType row IDs
    int apple = 0, rice = 0, soap = 0, salt = 0;           // GoodsIDs
    int cash = 0, wang = 0;                                // FinaIDs
    static constexpr int generalCustomer = kGeneralCustomer;
    static constexpr int generalSupplier = kGeneralSupplier;
    static QDate mayFirst() { return QDate(2026, 5, 1); }
    static QDate mayLast() { return QDate(2026, 5, 31); }
};

namespace detail {
inline void check(const QString& refusal, const char* what) {
    if (!refusal.isEmpty())
        throw std::runtime_error(std::string(what) + ": " + refusal.toStdString());
}
inline Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
} // namespace detail

inline StockFixture makeStockFixture(const QSqlDatabase& db, store::PickLists& lists) {
    using detail::check;
    using detail::money;
    lists.load(db);
    StockFixture f;
    f.root = ensureRootType(db);
    auto type = [&](qint64 parent, const char* name) {
        const ActionResult r = addGoodsType(db, parent, QString::fromUtf8(name));
        check(r.message, "type");
        return qint64(r.key);
    };
    f.type01 = type(f.root, "食品");
    f.type0101 = type(f.type01, "水果");
    f.type02 = type(f.root, "日用");
    auto goods = [&](qint64 typeId, const char* name, const char* stock = "") {
        GoodsDraft d = newGoodsDraft(db);
        d.goodsName = QString::fromUtf8(name);
        d.stock = QString::fromLatin1(stock);
        const ActionResult r = addGoods(db, typeId, d, lists);
        check(r.message, "goods");
        return int(r.key);
    };
    f.apple = goods(f.type0101, "苹果");
    f.rice = goods(f.type01, "大米");
    f.soap = goods(f.type02, "肥皂");
    f.salt = goods(f.type01, "盐", "5");
    auto account = [&](int finaType, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = finaType;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        const ActionResult r = ledger::saveAccount(db, d);
        check(r.message, "account");
        return int(r.key);
    };
    f.cash = account(ledger::kFinaTypeMoney, "钱包", "1000");
    f.wang = account(ledger::kFinaTypeDebit, "老王", "0");
    auto bill = [&](BillKind kind, int counterpart, store::Moment when, QList<BillLine> lines, const char* paid) {
        BillDraft d = newBillDraft(kind, when);
        d.counterpartId = counterpart;
        d.settleId = f.cash;
        d.lines = std::move(lines);
        d.paidNow = money(paid);
        check(postBill(db, d, lists).refusal, "bill");
    };
    auto line = [](int goodsId, const char* qty, const char* price) {
        return BillLine{goodsId, money(qty), money(price), money("100")};
    };
    using store::Moment;
    bill(BillKind::Purchase, kGeneralSupplier, Moment::of(QDate(2026, 4, 30), QTime(23, 59, 59)),
         {line(f.soap, "1", "3.00")}, "3");
    bill(BillKind::Purchase, kGeneralSupplier, Moment::of(QDate(2026, 5, 2), QTime(9, 0)),
         {line(f.apple, "10", "5.00"), line(f.rice, "20", "2.50")}, "100");
    bill(BillKind::Purchase, f.wang, Moment::of(QDate(2026, 5, 3), QTime(10, 0)), {line(f.soap, "4", "3.3333")}, "0");
    bill(BillKind::Sale, kGeneralCustomer, Moment::of(QDate(2026, 5, 10), QTime(15, 30)),
         {line(f.apple, "3", "9.00")}, "27");
    bill(BillKind::Sale, f.wang, Moment::of(QDate(2026, 5, 31), QTime(23, 59, 59)), {line(f.rice, "2.5", "4.00")},
         "0");
    bill(BillKind::Sale, kGeneralCustomer, Moment::of(QDate(2026, 6, 1), QTime(0, 0)), {line(f.apple, "1", "9.00")},
         "9");
    return f;
}

} // namespace tavenor::trade::test
