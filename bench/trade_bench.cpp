// A securities trade on big books: a three-line purchase back-dated YEARS on the busiest account
// saved through the posting logic (holdings, lines, the batch, the account, the shift of every
// later batch, one transaction), then deleted through the journal's router.
//
//   trade-bench FILE YEARS
// Prints the seconds of the save and of the deletion, the later batches shifted, the peak
// memory, whether the balances hold, and the same statements for sqlite3 as the reference (the
// holdings, lines and batch inserts, the account update and the shift; then the holdings
// reversed, the account, the shift back and the deletes).
#include "invest/Securities.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/PickLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

using namespace tavenor;

namespace {

int run(const QString& file, int years) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    // The join counts only batches whose account exists in dFinaInfo. Unlike a status-filtered
    // pick, any account may win.
    const int busiest = store::scalar(db, "SELECT b.FinaID FROM tFinaBatch b JOIN dFinaInfo f ON f.FinaID = b.FinaID "
                                          "GROUP BY b.FinaID ORDER BY count(*) DESC LIMIT 1")
                            .toInt();
    const store::Moment last =
        store::Moment::fromStored(store::scalar(db, "SELECT max(BusiDate) FROM tFinaBatch WHERE FinaID = ?", {busiest}));
    // Example: a last batch at 2024-05-10 14:30 with YEARS 3 gives 2021-05-10 14:30. The time of
    // day is kept.
    const store::Moment when = store::Moment::of(last.date().addYears(-years), last.time());
    invest::TradeDraft d = invest::newTradeDraft(invest::TradeKind::Buy, when);
    d.finaId = busiest;
    // The quantities and prices are literals, so parse succeeds and is dereferenced directly.
    const Money q = *Money::parse(u"100"), p1 = *Money::parse(u"10.5"), p2 = *Money::parse(u"3.25"),
                p3 = *Money::parse(u"27.125"), fee = *Money::parse(u"5");
    d.lines = {{"600000", "浦发银行", q, p1, fee}, {"000001", "平安银行", q, p2, fee}, {"510300", "沪深300", q, p3, fee}};
    // The trade's amount is computed from the draft before posting, to four places, for the
    // reference statements.
    const QString amount = invest::tradeAmount(d)->toString(4);
    store::PickLists lists;
    // The posting call takes the loaded pick lists as an argument.
    lists.load(db);

    QElapsedTimer timer;
    timer.start();
    const ledger::PostingOutcome saved = invest::postTrade(db, d, lists);
    const double saveSeconds = timer.nsecsElapsed() / 1e9;
    if (!saved.ok()) {
        std::fprintf(stderr, "trade-bench: %s\n", qPrintable(saved.refusal));
        return 1;
    }
    // saved.key is the new batch's BatchNo; its row ID breaks ties with batches at the same
    // moment.
    const qint64 id = store::scalar(db, "SELECT ID FROM tFinaBatch WHERE BatchNo = ?", {saved.key}).toLongLong();
    // The row-value comparison counts batches later in date, or at the same moment with a higher
    // ID. Example: another batch at `when` counts only if its ID exceeds the new batch's.
    const int later = store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ? AND (BusiDate, ID) > (?, ?)",
                                    {busiest, when.toString(), id})
                          .toInt();
    ledger::BatchRemovers removers;
    // Only the securities remover is set; byType picks it for kStockBuyType and the saved key.
    removers.securities = invest::removeTrade;
    // restart() zeroes the timer, so the deletion is timed apart from the save.
    timer.restart();
    const ledger::PostingOutcome removed = ledger::BatchDeletion(removers).byType(db, invest::kStockBuyType, saved.key);
    const double deleteSeconds = timer.nsecsElapsed() / 1e9;
    if (!removed.ok()) {
        std::fprintf(stderr, "trade-bench: %s\n", qPrintable(removed.refusal));
        return 1;
    }
    // Checked after the deletion, so balances_hold tells whether the books are consistent again
    // once the trade is gone.
    const bool balancesHold = ledger::findBalanceViolations(db, 1).isEmpty();
    // The database is closed before the reference text is built, which needs no database.
    store::closeDatabase(db);

    // The same writes in plain SQL: the save, then the deletion.
    QString save = "BEGIN; ";
    // The reference save and delete use one fixed BatchNo, so the delete statements find the rows
    // the save script inserted.
    QString remove = "BEGIN; ";
    // Lines are numbered 1, 2, 3 in the order of d.lines.
    int recNo = 0;
    for (const invest::TradeLine& l : d.lines) {
        // Each line adds a holdings insert and a detail insert to the save, and a holdings
        // decrement to the removal.
        const QString amt = invest::tradeLineAmount(l)->toString(4);
        // QString::arg fills the lowest remaining placeholder. The first arg call fills %1–%5, the
        // second sets %6 to the line number, and the last fills %7–%9.
        save += QString("INSERT INTO dStockInfo(StockNo, StockName, Cost, CurNum, StockType, StockProfit, StockSafe, "
                        "StockGetMoney, CurType, StockDate) VALUES('%1', '%2', %3, %4, '股票', '高', '高', 0, 0, '%5'); "
                        "INSERT INTO tStockDetail(RecNo, BatchNo, StockNo, StockName, OccurNum, Price, Amt, Fare) "
                        "VALUES(%6, 999999999, '%1', '%2', %4, %7, %8, %9); ")
                    .arg(l.code, l.name, l.price.toString(4), l.quantity.toString(2), when.toString())
                    .arg(++recNo)
                    .arg(l.price.toString(4), amt, l.fee.toString(4));
        remove += QString("UPDATE dStockInfo SET CurNum = CurNum - %1, Cost = 0 WHERE StockNo = '%2'; ")
                      .arg(l.quantity.toString(2), l.code);
    }
    // The later batches are those after (when, max(ID)), which takes the highest ID as the new
    // batch. The new batch's CurBal is then the previous batch's CurBal on the account plus the
    // amount. %1, %2 and %3 each repeat: moment, account, amount.
    save += QString("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, OccurBal, "
                    "CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) VALUES(999999999, '%1', '%1', %2, 10, "
                    "'股票', %3, 0, '', 0, 0, 0, 0); "
                    "UPDATE dFinaInfo SET CurBal = CurBal + (%3), IsUpdate = 1 WHERE FinaID = %2; "
                    "UPDATE tFinaBatch SET CurBal = CurBal + (%3) WHERE FinaID = %2 AND (BusiDate, ID) > ('%1', "
                    "(SELECT max(ID) FROM tFinaBatch)); "
                    "UPDATE tFinaBatch SET CurBal = (SELECT CurBal FROM tFinaBatch WHERE FinaID = %2 AND "
                    "(BusiDate, ID) < ('%1', (SELECT max(ID) FROM tFinaBatch)) ORDER BY BusiDate DESC, ID DESC "
                    "LIMIT 1) + (%3) WHERE ID = (SELECT max(ID) FROM tFinaBatch); COMMIT; ")
                .arg(when.toString())
                .arg(busiest)
                .arg(amount);
    // The removal takes the amount off the account and shifts the later batches back, then deletes
    // the detail lines and the batch. It uses the same max(ID) reading as the save.
    remove += QString("UPDATE dFinaInfo SET CurBal = CurBal - (%3), IsUpdate = 1 WHERE FinaID = %2; "
                      "UPDATE tFinaBatch SET CurBal = CurBal - (%3) WHERE FinaID = %2 AND (BusiDate, ID) > ('%1', "
                      "(SELECT max(ID) FROM tFinaBatch)); "
                      "DELETE FROM tStockDetail WHERE BatchNo = 999999999; "
                      "DELETE FROM tFinaBatch WHERE BatchNo = 999999999; COMMIT;")
                  .arg(when.toString())
                  .arg(busiest)
                  .arg(amount);
    // ru_maxrss is the peak resident size of the whole run, including the save and the deletion;
    // on Linux it is in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("save_seconds %.4f\ndelete_seconds %.4f\nlater_batches %d\npeak_kb %ld\nbalances_hold %d\n"
                "reference_save %s\nreference_delete %s\n",
                saveSeconds, deleteSeconds, later, usage.ru_maxrss, balancesHold ? 1 : 0, qPrintable(save),
                qPrintable(remove));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // Exactly two arguments are needed, and run's status is returned as is. Bad usage ends
        // with 2, a database error with 1.
        if (args.size() == 2)
            return run(args[0], args[1].toInt());
        std::fprintf(stderr, "usage: trade-bench FILE YEARS\n");
        return 2;
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "trade-bench: %s\n", e.what());
        return 1;
    }
}
