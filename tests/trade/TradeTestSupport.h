#pragma once
// The trade tests' fixture: a data file made from the template, with helpers that build a type
// tree and goods through the catalogue's own functions.

#include "../store/TestDataFile.h"
#include "ledger/Accounts.h"
#include "store/PickLists.h"
#include "trade/Goods.h"
#include "trade/GoodsTypes.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::trade::test {

class TradeTest : public store::test::DataFileTest {
protected:
    int count(const QString& sql, const QVariantList& binds = {}) {
        return store::scalar(db(), sql, binds).toInt();
    }
    QString text(const QString& sql, const QVariantList& binds = {}) {
        return store::scalar(db(), sql, binds).toString();
    }
    qint64 root() { return ensureRootType(db()); }
    // A new account of type `t` with its opening balance; returns its FinaID.
    int addAccount(int t, const char* name, const char* balance) {
        ledger::AccountDraft d;
        d.finaTypeId = t;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        const ledger::ActionResult r = ledger::saveAccount(db(), d);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }

    qint64 typeId(const QString& code) { return findGoodsTypeByCode(db(), code)->id; }
    // A new type under the type of `parentCode` (empty: level 1); returns its code.
    QString addType(const QString& parentCode, const QString& name) {
        const ActionResult r =
            addGoodsType(db(), parentCode.isEmpty() ? root() : typeId(parentCode), name);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return findGoodsType(db(), r.key)->code;
    }
    // A new goods under the type of `code`; returns its GoodsID.
    int addGoodsNamed(const QString& code, const QString& name, const QString& stock = {},
                      const QString& priceIn = {}, const QString& priceOut = {}) {
        GoodsDraft d = newGoodsDraft(db());
        d.goodsName = name;
        d.stock = stock;
        d.priceIn = priceIn;
        d.priceOut = priceOut;
        const ActionResult r = addGoods(db(), typeId(code), d, lists);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }
    // The codes of every type but the root, in code order.
    QStringList codes() {
        QStringList out;
        QSqlQuery q = store::exec(db(), "SELECT GoodsTypeNo FROM dGoodsType WHERE [Level] > 0 ORDER BY GoodsTypeNo");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // A whole table as text, to prove that a refused action wrote nothing.
    QString dump(const char* table) {
        QString out;
        QSqlQuery q = store::exec(db(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }
    QString dumpAll() { return dump("dGoodsType") + dump("dGoodsInfo") + dump("dGoodsStock"); }

    store::PickLists lists;
};

} // namespace tavenor::trade::test
