// 库存变动查询 and 商品销售分析 on a big shop, against the same statements in the sqlite3 CLI:
//   stock-query-bench DIR [RUNS] [GOODS] [LINES]
// makes DIR/shop.dat with generate-books' shop (GOODS goods, default 100,000; LINES bill lines,
// default 1,000,000, over ten years ending 2026-06-30; 20,000 finance batches beside them) and its
// plain copy, then measures, round by round, the grid of each query from its statement to its
// first screen: the one aggregate (row count and 数量/金额 by business, the totals label) and the
// first block of rows in the list's order. The reference is one sqlite3 process (its start
// included) running the same aggregate and the same SELECT … LIMIT with the values inlined.
//
// Cases: the movement of the last month and of the last year, the sales analysis of the last
// year, and the movement of the year for one level-1 goods type (the prefix range on the type
// code).
#include "BenchSupport.h"
#include "BooksGenerator.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/GridModel.h"
#include "store/StoredForm.h"
#include "trade/GoodsTypes.h"
#include "trade/StockQueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::bench::CliCase;
using tavenor::bench::inlinedSql;
using tavenor::bench::kFirstBlock;
using tavenor::bench::peakRssMb;
using tavenor::bench::printCliCases;

namespace {

// What the grid's model runs for a statement: the aggregate of the totals rule, then the first
// block in the list's order.
QString gridStatements(const store::GridStatement& s) {
    const store::GridTotalsRule rule = goodsQueryTotalsRule();
    QStringList expressions{QStringLiteral("count(*)")};
    QStringList groupBy;
    for (const QString& g : rule.groupBy) {
        expressions << QStringLiteral("a.") + g;
        groupBy << QStringLiteral("a.") + g;
    }
    for (const QString& m : rule.moneySums)
        expressions << store::moneyUnitsSum(QStringLiteral("a.") + m);
    return inlinedSql(s.aggregateSql(expressions, groupBy), s.binds) + QStringLiteral(";\n") +
           inlinedSql(QStringLiteral("SELECT * FROM (") + s.sql + QStringLiteral(") a\n") + s.orderByLine() +
                          QStringLiteral(" LIMIT %1").arg(kFirstBlock),
                      s.binds) +
           QStringLiteral(";\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: stock-query-bench DIR [RUNS] [GOODS] [LINES]\n");
        return 2;
    }
    const QDir dir(args[0]);
    const int runs = args.size() > 1 ? args[1].toInt() : 3;
    bench::BooksOptions options;
    options.batches = 20000;
    options.lastDay = QDate(2026, 6, 30);
    options.goods = args.size() > 2 ? args[2].toInt() : 100000;
    options.billLines = args.size() > 3 ? args[3].toLongLong() : 1000000;
    const QString data = dir.filePath(QStringLiteral("shop.dat"));
    const QString plain = dir.filePath(QStringLiteral("shop.plain.db"));
    QFile::remove(data);
    QFile::remove(plain);
    QElapsedTimer made;
    made.start();
    const bench::BooksSummary summary = bench::generateBooks(data, options);
    store::copyDataFile(data, plain);
    store::switchHeader(plain, store::FileForm::Plain);
    std::fprintf(stderr, "shop of %d goods, %lld bills, %lld lines made in %.1f s\n", summary.goods,
                 (long long)summary.bills, (long long)summary.billLines, double(made.elapsed()) / 1000.0);

    QSqlDatabase db = store::openDatabase(data, store::OpenMode::ReadWrite);
    const QList<store::GridColumn> movesColumns = stockMovesColumns();
    const QList<store::GridColumn> salesColumns = salesAnalysisColumns();
    auto gridCase = [&](const char* name, const store::GridStatement& s, const QList<store::GridColumn>& columns) {
        return CliCase{name,
                       [&db, s, columns] {
                           store::GridModel model;
                           model.setDatabase(db);
                           model.setColumns(columns);
                           model.setTotalsRule(goodsQueryTotalsRule());
                           QElapsedTimer t;
                           t.start();
                           model.setStatement(s);
                           for (int r = 0; r < std::min(40, model.rowCount()); ++r)
                               model.data(model.index(r, 1));
                           goodsQueryTotalsText(goodsQueryTotals(model.totalsGroups()));
                           return double(t.nsecsElapsed()) / 1e9;
                       },
                       gridStatements(s)};
    };
    const GoodsQueryFilter month{QDate(2026, 6, 1), QDate(2026, 6, 30)};
    const GoodsQueryFilter year{QDate(2025, 7, 1), QDate(2026, 6, 30)};
    GoodsQueryFilter yearOfType = year;
    yearOfType.goods = {GoodsChoice::Kind::Type, findGoodsTypeByCode(db, QStringLiteral("07"))->id};
    const QList<CliCase> cases{
        gridCase("movement, a month", stockMovesStatement(db, month), movesColumns),
        gridCase("movement, a year", stockMovesStatement(db, year), movesColumns),
        gridCase("movement, a year of one level-1 type", stockMovesStatement(db, yearOfType), movesColumns),
        gridCase("sales analysis, a year", salesAnalysisStatement(db, year), salesColumns),
    };
    std::printf("goods queries: %d goods, %lld bills, %lld bill lines, medians of %d rounds\n\n", summary.goods,
                (long long)summary.bills, (long long)summary.billLines, runs);
    printCliCases(cases, plain, runs);
    std::printf("\npeak memory %.0f MB\n", peakRssMb());
    store::closeDatabase(db);
    return 0;
}
