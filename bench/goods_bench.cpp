// The goods catalogue on a big catalogue, against the same statements in the sqlite3 CLI:
//   goods-bench DIR [RUNS] [GOODS] [TYPES]
// makes DIR/goods.dat from the template with TYPES goods types (default 2,000: 50 level-1 types
// with their children) and GOODS goods (default 100,000) with their stock rows, and its plain
// copy DIR/goods.plain.db, then measures, round by round:
//
// - the goods search of the 商品管理 page by initials and by part of a name, and a subtree of the
//   商品库存 page (a level-1 type, a fiftieth of the goods): ours is the grid from its statement
//   to the first screen (the aggregate with the row count and the footer sums, then the first
//   block of rows in the list's order); the reference one sqlite3 process (its start included)
//   running the same aggregate and first block with the values inlined;
// - building the type tree of the page: ours the tree control rebuilt (the tree query, the
//   nodes, fully expanded, the selection kept); the reference the CLI running the tree query.
#include "BenchSupport.h"
#include "store/ConfigStore.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/GridModel.h"
#include "store/Money.h"
#include "store/StoredForm.h"
#include "store/Template.h"
#include "store/uFunc.h"
#include "trade/GoodsQueries.h"
#include "trade/GoodsTypes.h"
#include "trade/forms/GoodsTypeTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::bench::inlinedSql;
using tavenor::bench::listStatements;
using tavenor::bench::CliCase;
using tavenor::bench::printCliCases;
using tavenor::bench::peakRssMb;
using tavenor::bench::sqliteCliSeconds;

namespace {

// Syllables of goods names: common characters of the GB2312 first level, so initials form.
const QStringList kSyllables = QStringLiteral(
    "苹 果 汁 橙 香 蕉 牛 奶 面 包 饼 干 可 乐 雪 碧 茶 叶 咖 啡 大 米 小 麦 花 生 油 盐 酱 醋 "
    "糖 鸡 蛋 鱼 肉 毛 巾 牙 膏 肥 皂 洗 衣 粉 纸 笔 本 书 包 鞋 袜 帽 子 手 套 电 池 灯 泡 "
    "剪 刀 锅 碗 筷 勺 杯 盘 瓶 盒 箱 袋")
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);

void makeCatalogue(const QSqlDatabase& db, int goods, int types) {
    store::Transaction tx(db);
    const qint64 root = ensureRootType(db);
    Q_UNUSED(root);
    const int level1 = 50;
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
        const int length = 2 + random.bounded(4);
        for (int k = 0; k < length; ++k)
            name += kSyllables[random.bounded(int(kSyllables.size()))];
        name += QString::number(random.bounded(1000));
        const double priceIn = double(random.bounded(1, 100000)) / 100.0;
        const double priceOut = random.bounded(4) == 0 ? 0.0 : priceIn * 1.3;
        const double num = double(random.bounded(500));
        info.addBindValue(QString::number(100000 + g));
        info.addBindValue(name);
        info.addBindValue(store::nameInitials(name));
        info.addBindValue(QStringLiteral("%1克").arg(random.bounded(1, 20) * 50));
        info.addBindValue(leafCodes[g % leafCodes.size()]);
        info.addBindValue(QString::number(6900000000000LL + g));
        info.addBindValue(roundCurrency(priceIn));
        info.addBindValue(roundCurrency(priceOut));
        info.addBindValue(g);
        if (!info.exec())
            throw store::DbError(QStringLiteral("insert goods"));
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
    store::exec(db, QStringLiteral("INSERT INTO dIDInfo(IDType, IDValue) VALUES('GoodsID', ?)"), {goods});
    tx.commit();
    store::exec(db, QStringLiteral("ANALYZE"));
}


} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: goods-bench DIR [RUNS] [GOODS] [TYPES]\n");
        return 2;
    }
    const QDir dir(args[0]);
    const int runs = args.size() > 1 ? args[1].toInt() : 3;
    const int goodsCount = args.size() > 2 ? args[2].toInt() : 100000;
    const int typeCount = args.size() > 3 ? args[3].toInt() : 2000;
    const QString data = dir.filePath(QStringLiteral("goods.dat"));
    const QString plain = dir.filePath(QStringLiteral("goods.plain.db"));
    QFile::remove(data);
    QFile::remove(plain);

    QElapsedTimer made;
    made.start();
    store::buildTemplateFile(data);
    QSqlDatabase db = store::openDatabase(data, store::OpenMode::ReadWrite);
    makeCatalogue(db, goodsCount, typeCount);
    store::closeDatabase(db);
    store::copyDataFile(data, plain);
    store::switchHeader(plain, store::FileForm::Plain);
    std::fprintf(stderr, "catalogue of %d goods in %d types made in %.1f s\n", goodsCount, typeCount,
                 double(made.elapsed()) / 1000.0);
    db = store::openDatabase(data, store::OpenMode::ReadWrite);

    const QString level1 = QStringLiteral("07");
    const QList<store::GridColumn> goodsCols = goodsColumns();
    const QList<store::GridColumn> stockCols = stockColumns();
    auto gridCase = [&](const char* name, const store::GridStatement& s, const QList<store::GridColumn>& columns) {
        return CliCase{name,
                    [&db, s, columns] {
                        store::GridModel model;
                        model.setDatabase(db);
                        model.setColumns(columns);
                        QElapsedTimer t;
                        t.start();
                        model.setStatement(s);
                        for (int r = 0; r < std::min(40, model.rowCount()); ++r)
                            model.data(model.index(r, 1));
                        return double(t.nsecsElapsed()) / 1e9;
                    },
                    listStatements(s, columns)};
    };
    TGoodsTypeTree tree;
    tree.resize(300, 700);
    tree.show();
    QList<CliCase> cases{
        gridCase("search by initials (PGZ)", goodsSearchStatement(QStringLiteral("PGZ")), goodsCols),
        gridCase("search by part of a name (牛奶)", goodsSearchStatement(QStringLiteral("牛奶")), goodsCols),
        gridCase("stock of a level-1 subtree", stockOfSubtreeStatement(level1), stockCols),
        gridCase("stock search (香蕉)", stockSearchStatement(QStringLiteral("香蕉")), stockCols),
        CliCase{"building the type tree",
             [&] {
                 QElapsedTimer t;
                 t.start();
                 tree.rebuild(db);
                 return double(t.nsecsElapsed()) / 1e9;
             },
             goodsTypeTreeSql() + QStringLiteral(";\n")},
    };

    std::printf("goods catalogue: %d goods in %d types, medians of %d rounds\n\n", goodsCount, typeCount, runs);
    printCliCases(cases, plain, runs);
    std::printf("\npeak memory %.0f MB\n", peakRssMb());
    store::closeDatabase(db);
    return 0;
}
