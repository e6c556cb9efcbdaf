// The point-of-sale till on big books, against the same statements in the sqlite3 CLI:
//   pos-bench DIR [RUNS] [GOODS] [BATCHES]
// makes DIR/pos.dat: generated household books of BATCHES finance batches (default 1,000,000)
// with a catalogue of GOODS goods (default 100,000) and a cash account, and its plain copy
// DIR/pos.plain.db, then measures, round by round:
//
// - scans: 1,000 lookups by the default matching (500 goods numbers, 500 last six characters of
//   a bar code) through the till, against one sqlite3 process (its start included) running the
//   same 1,000 statements with the values inlined;
// - checkout of a 30-line sale through the till (the bill, its lines, the stock rows, the
//   finance batches and their running balances, the sale in progress emptied, in one unit),
//   against the CLI running the statements that checkout ran, as SQLite traced them (values
//   expanded), on the plain copy.
#include "BenchSupport.h"
#include "BooksGenerator.h"
#include "GoodsCatalogue.h"
#include "ledger/Accounts.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "store/StoredForm.h"
#include "trade/PosTill.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <sqlite3.h>

using namespace tavenor;
using namespace tavenor::trade;
using tavenor::bench::CliCase;
using tavenor::bench::inlinedSql;
using tavenor::bench::peakRssMb;
using tavenor::bench::printCliCases;

namespace {

int traceStatement(unsigned kind, void* context, void* statement, void*) {
    if (kind != SQLITE_TRACE_STMT)
        return 0;
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql) {
        *static_cast<QStringList*>(context) << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: pos-bench DIR [RUNS] [GOODS] [BATCHES]\n");
        return 2;
    }
    const QDir dir(args[0]);
    const int runs = args.size() > 1 ? args[1].toInt() : 3;
    const int goodsCount = args.size() > 2 ? args[2].toInt() : 100000;
    const qint64 batches = args.size() > 3 ? args[3].toLongLong() : 1000000;
    const QString data = dir.filePath(QStringLiteral("pos.dat"));
    const QString plain = dir.filePath(QStringLiteral("pos.plain.db"));
    QFile::remove(data);
    QFile::remove(plain);

    QElapsedTimer made;
    made.start();
    bench::BooksOptions options;
    options.batches = batches;
    options.lastDay = QDate(2025, 12, 31);
    bench::generateBooks(data, options);
    QSqlDatabase db = store::openDatabase(data, store::OpenMode::ReadWrite);
    bench::makeCatalogue(db, goodsCount, 2000);
    ledger::AccountDraft cash;
    cash.finaTypeId = ledger::kFinaTypeMoney;
    cash.name = QStringLiteral("收银钱箱");
    cash.balanceText = QStringLiteral("0");
    const int till = int(ledger::saveAccount(db, cash).key);
    { PosTill t(db, PosSettings{}); } // the work table and the bar-code index, as on first use
    store::exec(db, QStringLiteral("ANALYZE"));
    store::closeDatabase(db);
    store::copyDataFile(data, plain);
    store::switchHeader(plain, store::FileForm::Plain);
    std::fprintf(stderr, "books of %lld batches with %d goods made in %.1f s\n", static_cast<long long>(batches),
                 goodsCount, double(made.elapsed()) / 1000.0);
    db = store::openDatabase(data, store::OpenMode::ReadWrite);
    int status = 0;
    {
    store::PickLists lists;
    lists.load(db);

    // 1,000 codes: goods numbers and last six characters of bar codes, spread over the catalogue.
    QRandomGenerator random(20261213);
    QStringList codes;
    for (int i = 0; i < 1000; ++i) {
        const int g = random.bounded(1, goodsCount + 1);
        codes << (i % 2 ? QString::number(6900000000000LL + g).right(6) : QString::number(100000 + g));
    }
    PosTill lookups(db, PosSettings{});
    QString lookupScript;
    for (const QString& code : codes) {
        const PosLookupStatement s = posLookupStatement(PosSettings{}, code);
        lookupScript += inlinedSql(s.sql, s.binds) + QStringLiteral(";\n");
    }

    // A 30-line sale rung up (not timed), then its checkout timed.
    PosTill sale(db, PosSettings{});
    sale.setSettleId(till);
    auto ringUp = [&] {
        for (int i = 0; i < 30; ++i)
            sale.addGoods(random.bounded(1, goodsCount + 1));
    };
    QStringList traced;
    ringUp();
    sqlite3_trace_v2(store::nativeHandle(db), SQLITE_TRACE_STMT, traceStatement, &traced);
    const PosCheckout first = sale.checkout(sale.due() + Money::fromUnits(100000), lists);
    sqlite3_trace_v2(store::nativeHandle(db), 0, nullptr, nullptr);
    if (!first.ok()) {
        std::fprintf(stderr, "checkout refused: %s\n", qPrintable(first.refusal));
        status = 1;
    }
    QString checkoutScript;
    for (const QString& sql : traced)
        checkoutScript += sql + QStringLiteral(";\n");

    QList<CliCase> cases{
        CliCase{"1,000 scans (goods number, last six of a bar code)",
                [&] {
                    QElapsedTimer t;
                    t.start();
                    int found = 0;
                    for (const QString& code : codes)
                        found += int(lookups.lookUp(code).size());
                    Q_UNUSED(found);
                    return double(t.nsecsElapsed()) / 1e9;
                },
                lookupScript},
        CliCase{"checkout of a 30-line sale",
                [&] {
                    ringUp();
                    QElapsedTimer t;
                    t.start();
                    const PosCheckout r = sale.checkout(sale.due() + Money::fromUnits(100000), lists);
                    const double s = double(t.nsecsElapsed()) / 1e9;
                    if (!r.ok())
                        std::fprintf(stderr, "checkout refused: %s\n", qPrintable(r.refusal));
                    return s;
                },
                checkoutScript},
    };
    std::printf("till on %lld batches and %d goods, medians of %d rounds (checkout: %lld statements)\n\n",
                static_cast<long long>(batches), goodsCount, runs, static_cast<long long>(traced.size()));
    if (status == 0)
        printCliCases(cases, plain, runs);
    std::printf("\npeak memory %.0f MB\n", peakRssMb());
    } // the tills let go of the connection before it closes
    store::closeDatabase(db);
    return status;
}
