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
#include "GoodsCatalogue.h"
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
using tavenor::bench::makeCatalogue;
using tavenor::bench::listStatements;
using tavenor::bench::CliCase;
using tavenor::bench::printCliCases;
using tavenor::bench::peakRssMb;
using tavenor::bench::sqliteCliSeconds;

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
