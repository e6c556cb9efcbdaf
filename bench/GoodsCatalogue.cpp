/*
 * Fills a shop catalogue in one transaction: a two-level tree of goods types, then `goods` goods,
 * each with a stock row and filed in turn under the level-2 types. Type codes use two digits per
 * level, so a type's level follows from its code length. QRandomGenerator has a fixed seed, so
 * names, prices and stock come out the same on every run. The GoodsID counter is set to the last
 * goods number, and ANALYZE runs after the commit.
 */
#include "GoodsCatalogue.h"

#include "store/Database.h"
#include "store/Money.h"
#include "store/uFunc.h"
#include "trade/GoodsTypes.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

namespace tavenor::bench {

namespace {

// Syllables of goods names: common characters of the GB2312 first level, so initials form.
const QStringList kSyllables = QStringLiteral(
    "苹 果 汁 橙 香 蕉 牛 奶 面 包 饼 干 可 乐 雪 碧 茶 叶 咖 啡 大 米 小 麦 花 生 油 盐 酱 醋 "
    "糖 鸡 蛋 鱼 肉 毛 巾 牙 膏 肥 皂 洗 衣 粉 纸 笔 本 书 包 鞋 袜 帽 子 手 套 电 池 灯 泡 "
    "剪 刀 锅 碗 筷 勺 杯 盘 瓶 盒 箱 袋")
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);

} // namespace

void makeCatalogue(const QSqlDatabase& db, int goods, int types) {
    store::Transaction tx(db);
    const qint64 root = trade::ensureRootType(db);
    Q_UNUSED(root);
    const int level1 = 50;
    // Children per level-1 type, rounded up: 1050 types give (1000 + 49) / 50 = 20. made counts
    // both levels, so the loops stop once `types` rows exist.
    const int perParent = std::max(1, (types - level1 + level1 - 1) / level1);
    QStringList leafCodes;
    int made = 0;
    auto insertType = [&](const QString& code, const QString& parent, const QString& name, int recNo) {
        store::exec(db,
                    QStringLiteral("INSERT INTO dGoodsType(GoodsTypeNo, GoodsTypeName, pGoodsTypeNo, [Level], "
                                   "Remark, RecNo) VALUES(?, ?, ?, ?, '', ?)"),
                    {code, name, parent, int(code.size() / 2), recNo});
        ++made;
    };
    for (int i = 1; i <= level1 && made < types; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        insertType(code, QString(), QStringLiteral("大类%1").arg(i), i);
        // A child adds two digits to its parent's code, so at most 99 children fit under one
        // parent.
        for (int j = 1; j <= perParent && j <= 99 && made < types; ++j) {
            const QString child = code + QStringLiteral("%1").arg(j, 2, 10, QLatin1Char('0'));
            insertType(child, code, QStringLiteral("小类%1-%2").arg(i).arg(j), j);
            leafCodes << child;
        }
    }
    QRandomGenerator random(20261213);
    QSqlQuery info(db);
    info.prepare(QStringLiteral(
        "INSERT INTO dGoodsInfo(GoodsNo, GoodsName, CodePY, Place, Specifi, Unit, Unit2, UnitTran, TypeNo, "
        "Barcode, GoodsLevel, Material, Color, Weight, CorpNo, SupplyName, PriceInRef, PriceOutRef, "
        "PriceOutBatchRef, PriceOutMemberRef, Remark, GoodsID) "
        "VALUES(?, ?, ?, '', ?, '个', '箱', 0, ?, ?, '', '', '', 0, '', '', ?, ?, 0, 0, '', ?)"));
    QSqlQuery stock(db);
    stock.prepare(QStringLiteral(
        "INSERT INTO dGoodsStock(Num, NumInAll, NumOutAll, PriceInNew, PriceOutNew, AmtInAll, AmtOutAll, "
        "PriceCompute, StallNo, GoodsID, SaleProfit) VALUES(?, ?, 0, ?, ?, ?, 0, ?, '', ?, 0)"));
    for (int g = 1; g <= goods; ++g) {
        QString name;
        // Names have 2 to 5 syllables followed by a number below 1000.
        const int length = 2 + random.bounded(4);
        for (int k = 0; k < length; ++k)
            name += kSyllables[random.bounded(int(kSyllables.size()))];
        name += QString::number(random.bounded(1000));
        // bounded(1, 100000) gives 1 to 99999 cents, a range of 0.01 to 999.99. One good in four
        // gets no sale price; the rest sell at 1.3 times cost.
        const double priceIn = double(random.bounded(1, 100000)) / 100.0;
        const double priceOut = random.bounded(4) == 0 ? 0.0 : priceIn * 1.3;
        const double num = double(random.bounded(500));
        info.addBindValue(QString::number(100000 + g));
        info.addBindValue(name);
        info.addBindValue(store::nameInitials(name));
        info.addBindValue(QStringLiteral("%1克").arg(random.bounded(1, 20) * 50));
        // Goods go round the level-2 types in turn: good g lands under leafCodes[g % count].
        info.addBindValue(leafCodes[g % leafCodes.size()]);
        info.addBindValue(QString::number(6900000000000LL + g));
        info.addBindValue(roundCurrency(priceIn));
        info.addBindValue(roundCurrency(priceOut));
        info.addBindValue(g);
        if (!info.exec())
            throw store::DbError(QStringLiteral("insert goods"));
        // The stock row opens with all of num taken in at priceIn: Num and NumInAll are both num,
        // AmtInAll is num × priceIn, and the moving average cost starts at priceIn.
        stock.addBindValue(num);
        stock.addBindValue(num);
        stock.addBindValue(roundCurrency(priceIn));
        stock.addBindValue(roundCurrency(priceOut));
        stock.addBindValue(roundCurrency(num * priceIn));
        stock.addBindValue(roundCurrency(priceIn));
        stock.addBindValue(g);
        if (!stock.exec())
            throw store::DbError(QStringLiteral("insert stock"));
    }
    // GoodsIDs run from 1 to goods, so the counter stands at the last one.
    store::exec(db, QStringLiteral("INSERT INTO dIDInfo(IDType, IDValue) VALUES('GoodsID', ?)"), {goods});
    tx.commit();
    store::exec(db, QStringLiteral("ANALYZE"));
}

} // namespace tavenor::bench
