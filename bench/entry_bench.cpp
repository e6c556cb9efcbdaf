// Income and expense entry on big books.
//
//   entry-bench --post FILE now|year   post a three-line expense (10, 20, 5) on the busiest
//                                      account, dated now or a year back, through the posting
//                                      logic; prints the seconds, the number of later batches
//                                      and the same inserts and shift UPDATEs as SQL for the
//                                      sqlite3 CLI
//   entry-bench --open FILE            open the business and the simple window for a new
//                                      expense (lists requeried), offscreen; prints the medians
//                                      and the list queries as SQL for the sqlite3 CLI
#include "BenchSupport.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/FinaItems.h"
#include "ledger/LedgerDicts.h"
#include "ledger/forms/uFinaBatch.h"
#include "ledger/forms/uFinaBatchSimple.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

using namespace tavenor;

using tavenor::bench::median;

namespace {

// The forms never wait on a user here: information is dropped, warnings go to stderr, and every
// question is answered no.
struct SilentPrompts : store::UserPrompts {
    void info(const QString&) override {}
    void warn(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    bool ask(const QString&) override { return false; }
};

int busiestAccount(const QSqlDatabase& db) {
    return store::scalar(db, "SELECT FinaID FROM tFinaBatch GROUP BY FinaID ORDER BY count(*) DESC LIMIT 1").toInt();
}

// Three expense items of three different groups.
QList<int> threeItems(const QSqlDatabase& db) {
    // Walks the expense items in the order itemList gives them and keeps the first item of each
    // group not seen yet, stopping at three.
    QList<int> items;
    QList<int> groups;
    for (const ledger::FinaItemRow& i : ledger::itemList(db, ledger::kFinaPayKind))
        if (!groups.contains(i.group) && items.size() < 3) {
            groups << i.group;
            items << i.finaItemId;
        }
    return items;
}

// Quotes a text for inline SQL by doubling each single quote, so O'Neil becomes 'O''Neil'.
QString sqlText(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }

void post(const QString& file, bool backdated) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    const int account = busiestAccount(db);
    const QList<int> items = threeItems(db);
    store::PickLists lists;
    lists.load(db);
    const store::Moment now = store::Moment::now();
    // The same time of day, one year back, used when "year" is given.
    const store::Moment yearAgo = store::Moment::of(now.date().addYears(-1), now.time());
    ledger::FinaBatchDraft d = ledger::newFinaBatchDraft(ledger::kFinaPayKind, backdated ? yearAgo : now);
    d.finaId = account;
    const char* amounts[] = {"10", "20", "5"};
    // The lines are 10, 20 and 5, which total 35. That sum is why the reference statements use -35
    // and CurBal - 35.
    for (int i = 0; i < 3; ++i)
        d.lines.append({items[i], *Money::parse(QString::fromLatin1(amounts[i])), QStringLiteral("说明")});
    const QString busiDate = d.busiDate.toString();
    // Counts only batches dated strictly after the posting's BusiDate. Batches on the same date
    // are not counted.
    const int later = store::scalar(db, "SELECT count(*) FROM tFinaBatch WHERE FinaID = ? AND BusiDate > ?",
                                    {account, busiDate}).toInt();
    QElapsedTimer timer;
    timer.start();
    // Only the posting itself is timed. A refusal prints its reason and exits with 1.
    const ledger::PostingOutcome r = ledger::postFinaBatch(db, d, lists);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!r.ok()) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(r.refusal));
        std::exit(1);
    }
    // The batch name and the account's CurType are read back after posting, so the reference
    // insert repeats what the posting wrote.
    const QString batchName = store::scalar(db, "SELECT BatchName FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString();
    const int curType = store::scalar(db, "SELECT CurType FROM dFinaInfo WHERE FinaID = ?", {account}).toInt();
    store::closeDatabase(db);
    std::printf("posting_seconds %.4f\nlater_batches %d\nbatch_no %d\n", seconds, later, r.key);
    // The same statements for the CLI: the counter, three details, the batch, the account, the
    // later batches and the batch's own balance, in one transaction.
    QString sql = QStringLiteral("BEGIN IMMEDIATE; UPDATE dIDInfo SET IDValue = IDValue + 1 WHERE IDType = 'BatchNo'; ");
    for (int i = 0; i < 3; ++i)
        sql += QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                              "VALUES(%1, %2, %3, %4, '说明'); ")
                   .arg(i + 1).arg(r.key).arg(items[i]).arg(QString::fromLatin1(amounts[i]));
    sql += QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                          "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                          "VALUES(%1, %2, %3, %4, 2, %5, -35, 0, '', 0, %6, 0, 0); ")
               .arg(r.key).arg(sqlText(now.toString()), sqlText(busiDate)).arg(account)
               .arg(sqlText(batchName)).arg(curType);
    sql += QStringLiteral("UPDATE dFinaInfo SET CurBal = CurBal - 35, IsUpdate = 1 WHERE FinaID = %1; ").arg(account);
    // Within the reference script, max(ID) after the insert is the new batch's ID. Later batches
    // are therefore those after (busiDate, new ID).
    sql += QStringLiteral("UPDATE tFinaBatch SET CurBal = CurBal - 35 WHERE FinaID = %1 AND (BusiDate, ID) > "
                          "(%2, (SELECT max(ID) FROM tFinaBatch)); ").arg(account).arg(sqlText(busiDate));
    // The new batch's own balance is the CurBal of the batch just before it on that account, or 0
    // when there is none, minus 35. A predecessor holding 100 gives 65.
    sql += QStringLiteral("UPDATE tFinaBatch SET CurBal = coalesce((SELECT CurBal FROM tFinaBatch WHERE FinaID = %1 "
                          "AND (BusiDate, ID) < (%2, (SELECT max(ID) FROM tFinaBatch)) ORDER BY BusiDate DESC, ID DESC "
                          "LIMIT 1), 0) - 35 WHERE ID = (SELECT max(ID) FROM tFinaBatch); COMMIT;")
               .arg(account).arg(sqlText(busiDate));
    std::printf("reference_sql %s\n", qPrintable(sql));
}

// Both forms are built once and reopened nine times, and the medians of the nine rounds are
// printed.
void open(const QString& file) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    ledger::TLedgerDicts dicts;
    dicts.load(db);
    store::PickLists lists;
    lists.load(db);
    SilentPrompts prompts;
    const ledger::TLedgerEnv env{db, dicts, lists, prompts, nullptr};
    ledger::TFinaBatchForm business(env, prompts);
    ledger::TFinaBatchSimpleForm simple(env, prompts);
    QList<double> b, s;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer timer;
        timer.start();
        business.openNew(ledger::kFinaPayKind);
        // Processing pending events makes the timing include the work queued by openNew, not only
        // the call itself.
        QCoreApplication::processEvents();
        b << timer.nsecsElapsed() / 1e6;
        // Hiding the form after each round lets the next openNew start from a hidden form again.
        business.hide();
        timer.restart();
        simple.openNew(ledger::kFinaPayKind);
        QCoreApplication::processEvents();
        s << timer.nsecsElapsed() / 1e6;
        simple.hide();
    }
    std::printf("open_business_ms %.2f\nopen_simple_ms %.2f\n", median(b), median(s));
    // The item-list statement's placeholder is inlined once as 1 and once as 2, giving both lists
    // as plain SQL for the CLI.
    std::printf("reference_sql SELECT * FROM dFinaInfo WHERE Status = 0 AND FinaTypeID IN (1, 2, 31, 32) "
                "ORDER BY FinaTypeID, FinaID; %s; %s; SELECT * FROM dCurInfo;\n",
                qPrintable(QString(ledger::itemListSql()).replace("?", "1")),
                qPrintable(QString(ledger::itemListSql()).replace("?", "2")));
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform, so the forms open without a display, unless
    // QT_QPA_PLATFORM is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // "year" posts back-dated by a year. Any other third argument posts now.
        if (args.size() == 3 && args[0] == "--post")
            post(args[1], args[2] == "year");
        else if (args.size() == 2 && args[0] == "--open")
            open(args[1]);
        else {
            std::fprintf(stderr, "usage: entry-bench --post FILE now|year | --open FILE\n");
            return 2;
        }
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "entry-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
