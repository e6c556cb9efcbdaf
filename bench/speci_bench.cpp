// A back-dated special business on big books.
//
//   speci-bench --transfer FILE YEARS   post a transfer between the two busiest accounts dated
//                                       YEARS before their last batch, through the posting logic;
//                                       prints the seconds, the later batches on both sides, the
//                                       peak memory and the reference statements for sqlite3
//                                       (the same inserts and the two shift UPDATEs)
#include "ledger/BalanceEngine.h"
#include "ledger/SpeciBusiPosting.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

using namespace tavenor;

namespace {

// Every lookup is done before the posting. The timer covers only the posting call, so the printed
// seconds leave out the account search, the later-batch counts, the balance check and the
// reference text.
void transfer(const QString& file, int years) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    QList<int> busiest;
    // Only accounts with Status 0 are ranked, by their number of batches. The two with the most
    // become busiest[0] and busiest[1], the first and second account of the transfer.
    QSqlQuery q = store::exec(db, "SELECT b.FinaID FROM tFinaBatch b JOIN dFinaInfo f ON f.FinaID = b.FinaID "
                                  "WHERE f.Status = 0 GROUP BY b.FinaID ORDER BY count(*) DESC LIMIT 2");
    while (q.next())
        busiest << q.value(0).toInt();
    // Ends the ranking query before the next statements run on the same connection.
    q.finish();
    // The latest BusiDate is taken over both accounts together, not per account.
    const QString last = store::scalar(db, "SELECT max(BusiDate) FROM tFinaBatch WHERE FinaID IN (?, ?)",
                                       {busiest[0], busiest[1]}).toString();
    const store::Moment lastMoment = store::Moment::fromStored(last);
    // Example: a last batch at 2024-05-10 14:30 with YEARS 3 gives 2021-05-10 14:30. Only the date
    // moves back and the time of day is kept. YEARS 0 dates the transfer at the last batch itself,
    // so no batch is strictly later.
    const store::Moment when = store::Moment::of(lastMoment.date().addYears(-years), lastMoment.time());
    auto later = [&](int finaId) {
        // Counts only batches strictly later than the transfer's moment, so a batch at exactly
        // that moment is left out. The counts are taken before posting, so the new batches are not
        // in them.
        return store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ? AND BusiDate > ?",
                             {finaId, when.toString()}).toInt();
    };
    const int later1 = later(busiest[0]), later2 = later(busiest[1]);

    ledger::SpeciBusiDraft d;
    d.busiProp = ledger::kSpeciTransfer;
    d.finaId = busiest[0];
    d.finaId2 = busiest[1];
    // The two sides differ on purpose. The reference shifts the first account's later batches by
    // +100 and the second's by −105, so a mix-up of the sides would show.
    d.occurBal = *Money::parse(u"100");
    d.occurBal2 = *Money::parse(u"105");
    d.busiDate = when;
    QElapsedTimer timer;
    timer.start();
    const ledger::PostingOutcome r = ledger::postSpeciBusi(db, d);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A refused posting ends the process with status 1 and the refusal on stderr, and nothing is
    // printed on stdout.
    if (!r.ok()) {
        std::fprintf(stderr, "speci-bench: %s\n", qPrintable(r.refusal));
        std::exit(1);
    }
    // Runs after the posting, so balances_hold is 1 only when the check finds no violation with
    // the transfer in place.
    const bool balancesHold = ledger::findBalanceViolations(db, 1).isEmpty();
    // One past the key the posting returned, so the reference business row takes a SpeciID other
    // than the one the posting just wrote.
    const int nextSpeci = r.key + 1;
    store::closeDatabase(db);

    // ru_maxrss is the peak resident size of the whole process so far, read after the database is
    // closed. On Linux it is in kilobytes, hence peak_kb.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This one moment string fills BusiDate, OccurDate and both shift conditions of the reference.
    const QString at = when.toString();
    std::printf("posting_seconds %.4f\nlater_batches %d+%d\npeak_kb %ld\nbalances_hold %d\n", seconds,
                later1, later2, usage.ru_maxrss, balancesHold ? 1 : 0);
    // What the posting has to write at the least, for the CLI: the business row, both batches
    // and the two shifts of the later batches.
    std::printf("reference_sql BEGIN; "
                "INSERT INTO tSpeciBusi(SpeciID, BusiProp, BusiDate, FinaID, FinaID2, OccurBal, OccurBal2, MyMemo) "
                "VALUES(%d, 7, '%s', %d, %d, 100, 105, ''); "
                "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType) "
                "VALUES(0, '%s', '%s', %d, 3, '转账业务', 100, 0, '', %d, 0); "
                "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType) "
                "VALUES(0, '%s', '%s', %d, 4, '转账业务', -105, 0, '', %d, 0); "
                "UPDATE tFinaBatch SET CurBal = CurBal + 100 WHERE FinaID = %d AND BusiDate > '%s'; "
                "UPDATE tFinaBatch SET CurBal = CurBal - 105 WHERE FinaID = %d AND BusiDate > '%s'; "
                "COMMIT;\n",
                nextSpeci, qPrintable(at), busiest[0], busiest[1], qPrintable(at), qPrintable(at),
                busiest[0], nextSpeci, qPrintable(at), qPrintable(at), busiest[1], nextSpeci,
                busiest[0], qPrintable(at), busiest[1], qPrintable(at));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // Exactly three arguments are needed. A YEARS that is not a number reads as 0.
        if (args.size() == 3 && args[0] == "--transfer") {
            transfer(args[1], args[2].toInt());
        } else {
            std::fprintf(stderr, "usage: speci-bench --transfer FILE YEARS\n");
            return 2;
        }
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "speci-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
