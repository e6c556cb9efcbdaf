// Deleting back-dated batches on big books.
//
//   delete-bench --batch FILE YEARS      delete the income or expense batch of the busiest account
//                                        nearest YEARS before its last batch
//   delete-bench --business FILE YEARS   delete the special business between the two busiest
//                                        accounts nearest YEARS before their last batch
// Each prints the seconds of the deletion through the posting logic, the later batches
// shifted, the peak memory, whether the balances hold, and the same statements for sqlite3
// (the account update, the shift of the later batches, the deletes) as the reference.
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

using namespace tavenor;

namespace {

QList<int> busiestAccounts(const QSqlDatabase& db) {
    QList<int> busiest;
    QSqlQuery q = store::exec(db, "SELECT b.FinaID FROM tFinaBatch b JOIN dFinaInfo f ON f.FinaID = b.FinaID "
                                  "GROUP BY b.FinaID ORDER BY count(*) DESC LIMIT 2");
    while (q.next())
        busiest << q.value(0).toInt();
    return busiest;
}

// Takes the latest BusiDate of the two accounts and moves its date back by the given years,
// keeping the time of day. For example, a last batch on 2024-03-10 with YEARS 2 gives 2022-03-10
// at the same time. With one account, value(1, accounts[0]) binds the first account to both
// placeholders. QDate::addYears turns 29 February into 28 February in a year that has no 29
// February.
QString yearsBack(const QSqlDatabase& db, const QList<int>& accounts, int years) {
    const QString last = store::scalar(db, "SELECT max(BusiDate) FROM tFinaBatch WHERE FinaID IN (?, ?)",
                                       {accounts[0], accounts.value(1, accounts[0])})
                             .toString();
    const store::Moment m = store::Moment::fromStored(last);
    return store::Moment::of(m.date().addYears(-years), m.time()).toString();
}

// One batch row that is to be removed. The amount stays in its stored text, so referenceSql can
// inline it unchanged.
struct Target {
    qint64 id = 0;
    int finaId = 0;
    QString busiDate;
    QString amount;
};

// The clause is appended to the statement text, and the key is bound to its single placeholder, so
// the clause must hold exactly one "?".
QList<Target> batchesWhere(const QSqlDatabase& db, const QString& where, const QVariant& key) {
    QList<Target> found;
    QSqlQuery q = store::exec(db, "SELECT ID, FinaID, BusiDate, OccurBal FROM tFinaBatch WHERE " + where, {key});
    while (q.next())
        found << Target{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()};
    return found;
}

// The row-value comparison orders by date and then by ID, so a batch on the same date but with a
// higher ID counts as later. These are the rows whose CurBal the deletion has to shift.
int laterCount(const QSqlDatabase& db, const Target& t) {
    return store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ? AND (BusiDate, ID) > (?, ?)",
                         {t.finaId, t.busiDate, t.id})
        .toInt();
}

// The reference: the account statement and the shift of each batch, then the deletes.
QString referenceSql(const QList<Target>& targets, const QString& deletes) {
    // The amount is wrapped in parentheses, so a stored expense of -30 gives CurBal - (-30) and
    // adds 30 back to the account and to its later batches. All statements and the deletes run in
    // one transaction.
    QString sql = "BEGIN; ";
    for (const Target& t : targets)
        sql += QString("UPDATE dFinaInfo SET CurBal = CurBal - (%1), IsUpdate = 1 WHERE FinaID = %2; "
                       "UPDATE tFinaBatch SET CurBal = CurBal - (%1) WHERE FinaID = %2 AND (BusiDate, ID) > ('%3', %4); ")
                   .arg(t.amount)
                   .arg(t.finaId)
                   .arg(t.busiDate)
                   .arg(t.id);
    return sql + deletes + " COMMIT;";
}

// Everything about the target is read before the timed call: its rows and its count of later
// batches. After the deletion those rows are gone.
int run(const QString& mode, const QString& file, int years) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    const QList<int> busiest = busiestAccounts(db);
    const QString when = yearsBack(db, busiest, years);
    QList<Target> targets;
    QString deletes;
    int key = 0;
    // Takes the earliest income or expense BatchNo of the busiest account dated on or after the
    // cutoff. Every tFinaBatch row that shares that BatchNo becomes a target.
    if (mode == "--batch") {
        key = store::scalar(db, "SELECT BatchNo FROM tFinaBatch WHERE FinaID = ? AND FinaItemType IN (1, 2) AND "
                                "BusiDate >= ? AND BatchNo > 0 ORDER BY BusiDate, ID LIMIT 1",
                            {busiest[0], when})
                  .toInt();
        targets = batchesWhere(db, "BatchNo = ?", key);
        deletes = QString("DELETE FROM tFinaDetail WHERE BatchNo = %1; DELETE FROM tFinaBatch WHERE BatchNo = %1;").arg(key);
    } else {
        // Matches the business in either direction between the two accounts, taking the earliest
        // one on or after the cutoff.
        key = store::scalar(db, "SELECT SpeciID FROM tSpeciBusi WHERE ((FinaID = ? AND FinaID2 = ?) OR (FinaID = ? AND "
                                "FinaID2 = ?)) AND BusiDate >= ? ORDER BY BusiDate LIMIT 1",
                            {busiest[0], busiest[1], busiest[1], busiest[0], when})
                  .toInt();
        if (key == 0) // no business between those two: the busiest account's nearest one
            key = store::scalar(db, "SELECT SpeciID FROM tSpeciBusi WHERE (FinaID = ? OR FinaID2 = ?) AND BusiDate >= ? "
                                    "ORDER BY BusiDate LIMIT 1",
                                {busiest[0], busiest[0], when})
                      .toInt();
        // Only the legs of item types 3 to 8 count as targets, and the reference deletes the same
        // range.
        targets = batchesWhere(db, "SpeciID = ? AND FinaItemType BETWEEN 3 AND 8", key);
        deletes = QString("DELETE FROM tSpeciBusi WHERE SpeciID = %1; DELETE FROM tFinaBatch WHERE SpeciID = %1 AND "
                          "FinaItemType BETWEEN 3 AND 8;")
                      .arg(key);
    }
    if (targets.isEmpty()) {
        std::fprintf(stderr, "delete-bench: nothing to delete %d years back\n", years);
        return 1;
    }
    // One count per target, joined with '+' in the output, for example "1200+1180" for two legs.
    QStringList later;
    for (const Target& t : targets)
        later << QString::number(laterCount(db, t));

    // The timer covers only the deletion call, not the lookups before it or the balance check
    // after it.
    QElapsedTimer timer;
    timer.start();
    const ledger::BatchDeletion deletion(ledger::BatchRemovers{});
    const ledger::PostingOutcome r =
        mode == "--batch" ? deletion.batch(db, key) : ledger::deleteSpeciBusi(db, key);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!r.ok()) {
        std::fprintf(stderr, "delete-bench: %s\n", qPrintable(r.refusal));
        return 1;
    }
    // An empty list of violations prints as balances_hold 1.
    const bool balancesHold = ledger::findBalanceViolations(db, 1).isEmpty();
    store::closeDatabase(db);
    // ru_maxrss is the peak of the whole process, so the lookups and the check are included. Linux
    // reports it in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("posting_seconds %.4f\nlater_batches %s\npeak_kb %ld\nbalances_hold %d\nreference_sql %s\n", seconds,
                qPrintable(later.join('+')), usage.ru_maxrss, balancesHold ? 1 : 0,
                qPrintable(referenceSql(targets, deletes)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Any other argument shape prints the usage and exits with 2. A database error exits with 1.
    try {
        if (args.size() == 3 && (args[0] == "--batch" || args[0] == "--business"))
            return run(args[0], args[1], args[2].toInt());
        std::fprintf(stderr, "usage: delete-bench --batch|--business FILE YEARS\n");
        return 2;
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "delete-bench: %s\n", e.what());
        return 1;
    }
}
