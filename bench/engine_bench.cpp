// The running-balance engine on big books.
//
//   engine-bench --prepare BOOKS OUT   copy BOOKS to OUT with one account holding at least
//                                      110,000 batches (others folded into it), balances right;
//                                      also OUT.plain.db
//   engine-bench --backdated FILE      post one batch with 100,000 later batches on its account
//                                      (half of them in smaller books);
//                                      prints the seconds and the reference UPDATE for sqlite3
//   engine-bench --zero FILE           set every stored balance to 0 (before --recalc)
//   engine-bench --recalc FILE         time RecalcAllBal
//   engine-bench --dayend FILE         time GetDayEndBal over random accounts and days, and
//                                      print its query plan
#include "ledger/BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/StoredForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

using namespace tavenor;

namespace {

constexpr int kLater = 100000;

int busiestAccount(const QSqlDatabase& db) {
    return store::scalar(db, "SELECT FinaID FROM tFinaBatch GROUP BY FinaID ORDER BY count(*) DESC LIMIT 1").toInt();
}

void prepare(const QString& books, const QString& out) {
    store::copyDataFile(books, out);
    QSqlDatabase db = store::openDatabase(out, store::OpenMode::ReadWrite);
    const int target = busiestAccount(db);
    // Fold further accounts into the busiest until it has enough history behind a back-dated entry.
    // Small books simply end up with all their batches on one account.
    while (store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ?", {target}).toInt() <
           kLater + 10000) {
        const QVariant next = store::scalar(db, "SELECT FinaID FROM tFinaBatch WHERE FinaID <> ? GROUP BY "
                                                "FinaID ORDER BY count(*) DESC LIMIT 1", {target});
        if (!next.isValid())
            break;
        store::exec(db, "UPDATE tFinaBatch SET FinaID = ? WHERE FinaID = ?", {target, next});
    }
    ledger::RecalcAllBal(db);
    store::closeDatabase(db);
    const QString plain = out + ".plain.db";
    store::copyDataFile(out, plain);
    store::switchHeader(plain, store::FileForm::Plain);
}

void backdated(const QString& file) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    const int account = busiestAccount(db);
    // The position with kLater batches after it (half the account's batches in small books).
    const int total = store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ?", {account}).toInt();
    QSqlQuery q = store::exec(db, "SELECT BusiDate, ID FROM tFinaBatch WHERE FinaID = ? "
                                  "ORDER BY BusiDate DESC, ID DESC LIMIT 1 OFFSET ?",
                              {account, std::min(kLater, total / 2)});
    q.next();
    const QString anchorDate = q.value(0).toString();
    const qlonglong anchorId = q.value(1).toLongLong();
    q.finish();
    const int later = store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ? AND "
                                        "(BusiDate, ID) > (?, ?)", {account, anchorDate, anchorId}).toInt();
    QElapsedTimer timer;
    timer.start();
    {
        store::Transaction tx(db);
        const int batchNo = store::nextId(db, "BatchNo");
        const qint64 id = store::exec(db, "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                                          "FinaItemType, BatchName, OccurBal, CurBal, SpeciID) VALUES(?, ?, ?, ?, 2, "
                                          "'补记支出', -30, 0, 0)",
                                      {batchNo, anchorDate, anchorDate, account})
                              .lastInsertId()
                              .toLongLong();
        ledger::UpdateBatchBal(db, ledger::TBusiOper::newBatch(id, account, store::Moment::fromStored(anchorDate),
                                                               *Money::parse(QStringLiteral("-30"))));
        tx.commit();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    store::closeDatabase(db);
    std::printf("posting_seconds %.4f\nlater_batches %d\n", seconds, later);
    std::printf("reference_sql UPDATE tFinaBatch SET CurBal = CurBal - 30 WHERE FinaID = %d AND "
                "(BusiDate, ID) > ('%s', %lld);\n",
                account, qPrintable(anchorDate), anchorId);
}

// Zeroing is a run of its own, so its writes reach the disk before the timed recomputation.
void zero(const QString& file) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    store::exec(db, "UPDATE tFinaBatch SET CurBal = 0");
    store::exec(db, "UPDATE dFinaInfo SET CurBal = 0");
    store::closeDatabase(db);
}

void recalc(const QString& file) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    QElapsedTimer timer;
    timer.start();
    const ledger::RecalcResult r = ledger::RecalcAllBal(db);
    const double seconds = timer.nsecsElapsed() / 1e9;
    store::closeDatabase(db);
    std::printf("recalc_seconds %.4f\nbatches_changed %d\naccounts_changed %d\n", seconds,
                r.batchesChanged, r.accountsChanged);
}

void dayEnd(const QString& file) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadOnly);
    QList<int> accounts;
    QSqlQuery a = store::exec(db, "SELECT FinaID FROM dFinaInfo WHERE Status <> 2");
    while (a.next())
        accounts << a.value(0).toInt();
    const QDate first = store::Moment::fromStored(store::scalar(db, "SELECT min(BusiDate) FROM tFinaBatch")).date();
    const int span = int(first.daysTo(QDate::currentDate()));
    QRandomGenerator rng(7);
    constexpr int kCalls = 20000;
    QElapsedTimer timer;
    timer.start();
    Money sink;
    for (int i = 0; i < kCalls; ++i)
        sink += ledger::GetDayEndBal(db, accounts[rng.bounded(int(accounts.size()))],
                                     first.addDays(rng.bounded(span)));
    const double micros = timer.nsecsElapsed() / 1e3 / kCalls;
    std::printf("dayend_microseconds_per_call %.1f\n(checksum %s)\nplan:\n", micros,
                qPrintable(sink.toString(2)));
    QSqlQuery plan = store::exec(db, "EXPLAIN QUERY PLAN SELECT CurBal FROM tFinaBatch WHERE FinaID = ? "
                                     "AND BusiDate < ? ORDER BY BusiDate DESC, ID DESC LIMIT 1",
                                 {accounts.first(), QStringLiteral("2020-01-01")});
    while (plan.next())
        std::printf("  %s\n", qPrintable(plan.value(3).toString()));
    plan.finish();
    store::closeDatabase(db);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == "--prepare")
            prepare(args[1], args[2]);
        else if (args.size() == 2 && args[0] == "--backdated")
            backdated(args[1]);
        else if (args.size() == 2 && args[0] == "--zero")
            zero(args[1]);
        else if (args.size() == 2 && args[0] == "--recalc")
            recalc(args[1]);
        else if (args.size() == 2 && args[0] == "--dayend")
            dayEnd(args[1]);
        else {
            std::fprintf(stderr, "usage: engine-bench --prepare BOOKS OUT | --backdated FILE | "
                                 "--zero FILE | --recalc FILE | --dayend FILE\n");
            return 2;
        }
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "engine-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
