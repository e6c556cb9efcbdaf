// The catch-up of a daily schedule after a long pause, on big books.
//
//   schedule-bench FILE YEARS REFERENCE_SQL_OUT
//       adds a daily expense schedule on the busiest account whose last run was YEARS before
//       the account's last batch, runs the start-up catch-up up to that day through the posting
//       logic, and prints the seconds, the postings, the later batches, the peak memory and
//       whether every running balance holds; writes to REFERENCE_SQL_OUT the statements the
//       sqlite3 CLI runs for the same result (the same inserts and one windowed UPDATE)
#include "ledger/BalanceEngine.h"
#include "ledger/Schedules.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <sys/resource.h>

using namespace tavenor;

namespace {

int run(const QString& file, int years, const QString& referenceOut) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    const int busiest = store::scalar(db, "SELECT b.FinaID FROM tFinaBatch b JOIN dFinaInfo f ON "
                                          "f.FinaID = b.FinaID WHERE f.Status = 0 GROUP BY b.FinaID "
                                          "ORDER BY count(*) DESC LIMIT 1").toInt();
    const store::Moment last = store::Moment::fromStored(
        store::scalar(db, "SELECT max(BusiDate) FROM tFinaBatch WHERE FinaID = ?", {busiest}));
    const store::Moment created = store::Moment::of(last.date().addYears(-years), QTime(9, 0));
    const int item = store::scalar(db, "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemType = 2 "
                                       "AND FinaItemLevel = 2 ORDER BY ID LIMIT 1").toInt();
    ledger::ScheduleDraft s = ledger::newScheduleDraft(2, busiest, item, created);
    s.amount = *Money::parse(u"3.5");
    s.timing.busiType = ledger::kDaily;
    if (!ledger::saveSchedule(db, s, created).ok())
        return 1;
    const int later = store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ? AND BusiDate > ?",
                                    {busiest, created.toString()}).toInt();
    const int firstBatchNo = store::scalar(db, "SELECT IDValue FROM dIDInfo WHERE IDType = 'BatchNo'").toInt() + 1;
    const int curType = store::scalar(db, "SELECT CurType FROM dFinaInfo WHERE FinaID = ?", {busiest}).toInt();

    const store::Moment runAt = store::Moment::of(last.date(), QTime(23, 0));
    QElapsedTimer timer;
    timer.start();
    const ledger::ScheduleRunResult r = ledger::runDueSchedules(db, runAt);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const bool balancesHold = ledger::findBalanceViolations(db, 1).isEmpty();
    store::closeDatabase(db);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("posting_seconds %.4f\npostings %d\nlater_batches %d\npeak_kb %ld\nbalances_hold %d\n",
                seconds, r.postings, later, usage.ru_maxrss, balancesHold ? 1 : 0);

    // The least the catch-up writes: each batch and its detail, the counter, the account and one
    // windowed UPDATE of the running balances from the first due date on.
    QFile out(referenceOut);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream sql(&out);
    sql << "BEGIN;\n";
    const QList<QDate> due = ledger::scheduleDueDates(s.timing, created.date(), runAt.date());
    int batchNo = firstBatchNo;
    for (const QDate& day : due) {
        const QString at = store::dayStartText(day);
        sql << "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
               "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) VALUES("
            << batchNo << ", '" << at << "', '" << at << "', " << busiest
            << ", 2, '定期支出', -3.5, 0, '', 0, " << curType << ", 0, 0);\n"
            << "INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) VALUES(1, "
            << batchNo << ", " << item << ", 3.5, '');\n";
        ++batchNo;
    }
    const QString from = store::dayStartText(due.first());
    sql << "UPDATE dIDInfo SET IDValue = " << batchNo - 1 << " WHERE IDType = 'BatchNo';\n"
        << "UPDATE dFinaInfo SET CurBal = CurBal - " << 3.5 * due.size() << ", IsUpdate = 1 WHERE FinaID = "
        << busiest << ";\n"
        << "UPDATE tFinaBatch SET CurBal = r.bal FROM (SELECT ID, ((SELECT CAST(round(CurBal * 10000) AS INTEGER) "
           "FROM tFinaBatch WHERE FinaID = " << busiest << " AND BusiDate < '" << from
        << "' ORDER BY BusiDate DESC, ID DESC LIMIT 1) + sum(CAST(round(OccurBal * 10000) AS INTEGER)) "
           "OVER (ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING)) / 10000.0 AS bal FROM tFinaBatch "
           "WHERE FinaID = " << busiest << " AND BusiDate >= '" << from
        << "') AS r WHERE tFinaBatch.ID = r.ID AND tFinaBatch.CurBal IS NOT r.bal;\n"
        << "COMMIT;\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: schedule-bench FILE YEARS REFERENCE_SQL_OUT\n");
        return 2;
    }
    try {
        return run(args[0], args[1].toInt(), args[2]);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "schedule-bench: %s\n", e.what());
        return 1;
    }
}
