// The spreadsheet import of income and expense records on big books.
//
//   import-bench prepare FILE ROWS FOLDER
//       writes ROWS records over the books' open accounts and items, dated over the last two
//       years of the books, as FOLDER/import.csv (UTF-8), FOLDER/import.xlsx and FOLDER/import.xls
//       (one sheet of at most 65,535 rows), and FOLDER/reference.sql: what the sqlite3 CLI runs
//       for the same result (the inserts, the counter, the accounts and one windowed UPDATE of
//       the running balances per touched account)
//   import-bench load FILE SHEET      times reading SHEET into the work table (the preview)
//   import-bench post FILE SHEET      reads SHEET into the work table, then times the posting
// Both print their seconds, the rows, the peak memory and (post) whether every balance holds.
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/FinaItems.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/export/Biff8Writer.h"
#include "trade/SheetImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace tavenor;

namespace {

// Returns the process's peak resident set size as getrusage reports it, which is kilobytes on
// Linux.
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// account and item are positions in prepare's filtered lists, not database keys.
struct Record {
    store::Moment when;
    int account = 0; // index into the accounts
    bool income = false;
    int item = 0;    // index into the kind's items
    Money amount;
};

// Reads the books read-only, then writes all four outputs from one list of records. It returns 1
// as soon as any file cannot be opened or written and leaves the files already written in place.
int prepare(const QString& file, int rows, const QString& folder) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadOnly);
    const QList<ledger::AccountRow> accounts = ledger::activeAccounts(db, ledger::accountTypes());
    // Names held by one account and one item of a kind only: the import refuses the others.
    QHash<QString, int> accountNames;
    // Counts how often each name occurs, so the next loop keeps only the accounts whose name
    // occurs exactly once.
    for (const ledger::AccountRow& a : accounts)
        ++accountNames[a.name];
    QList<ledger::AccountRow> usable;
    for (const ledger::AccountRow& a : accounts)
        if (accountNames.value(a.name) == 1)
            usable << a;
    // items[0] holds kind 1 (income) and items[1] holds kind 2 (expense). This matches r.income ?
    // 0 : 1 and FinaItemType 1 or 2 further down.
    QList<ledger::FinaItemRow> items[2];
    for (int kind : {1, 2}) {
        QHash<QString, int> names;
        const QList<ledger::FinaItemRow> all = ledger::itemList(db, kind);
        for (const ledger::FinaItemRow& i : all)
            ++names[i.name];
        for (const ledger::FinaItemRow& i : all)
            if (names.value(i.name) == 1)
                items[kind - 1] << i;
    }
    const store::Moment last = store::Moment::fromStored(store::scalar(db, "SELECT max(BusiDate) FROM tFinaBatch"));
    // The first new batch number is one past the larger of the counter and the highest stored
    // BatchNo. A counter of 120 with a stored maximum of 125 gives 126, and record i then gets 126
    // + i.
    const int firstBatchNo =
        std::max(store::scalar(db, "SELECT coalesce(max(IDValue), 0) FROM dIDInfo WHERE IDType = 'BatchNo'").toInt(),
                 store::scalar(db, "SELECT coalesce(max(BatchNo), 0) FROM tFinaBatch").toInt()) + 1;
    store::closeDatabase(db);

    // A fixed seed gives the same records for the same books and ROWS, so the three sheets and the
    // reference script describe identical rows.
    QRandomGenerator random(29);
    QList<Record> records;
    records.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        Record r;
        // Records fall 0 to 729 days before the latest business date, at a random hour and minute
        // with zero seconds.
        r.when = store::Moment::of(last.date().addDays(-random.bounded(730)), QTime(random.bounded(24), random.bounded(60)));
        r.account = random.bounded(int(usable.size()));
        // One record in four is income.
        r.income = random.bounded(4) == 0;
        r.item = random.bounded(int(items[r.income ? 0 : 1].size()));
        // Money units are ten-thousandths, as the reference's round(x * 10000) shows. A draw of
        // 1234 gives 1235 * 100 = 123500 units, which is 12.35, so amounts run from 0.01 to
        // 5000.00.
        r.amount = Money::fromUnits(qint64(1 + random.bounded(500000)) * 100);
        records << r;
    }
    const QStringList titles = trade::importTitles(trade::ImportKind::Records);
    // Builds six fields in the order of the titles: the moment, the account name, 收入 or 支出, the
    // item name, the amount with two decimals, and the memo 导入.
    auto fields = [&](const Record& r) {
        return QStringList{r.when.toString(), usable[r.account].name, r.income ? QStringLiteral("收入") : QStringLiteral("支出"),
                           items[r.income ? 0 : 1][r.item].name, r.amount.toString(2), QStringLiteral("导入")};
    };
    {
        QFile csv(folder + QStringLiteral("/import.csv"));
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        QTextStream out(&csv);
        // Each line ends in CRLF, and row 0 holds the import's own titles.
        out << titles.join(QLatin1Char(',')) << "\r\n";
        for (const Record& r : records)
            out << fields(r).join(QLatin1Char(',')) << "\r\n";
    }
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE; // liborcus 0.17 reads no inline strings
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(folder + QStringLiteral("/import.xlsx")).constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "收支");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd hh:mm");
        for (int c = 0; c < titles.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
        for (int i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            const QStringList f = fields(r);
            const QDate d = r.when.date();
            const QTime t = r.when.time();
            lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), 0};
            // The date and the amount are written as typed cells, a date-time with its format and
            // a number, while columns 1 to 3 are strings taken from fields.
            worksheet_write_datetime(ws, lxw_row_t(i + 1), 0, &dt, date);
            for (int c = 1; c < 4; ++c)
                worksheet_write_string(ws, lxw_row_t(i + 1), lxw_col_t(c), f[c].toUtf8().constData(), nullptr);
            worksheet_write_number(ws, lxw_row_t(i + 1), 4, r.amount.toDouble(), nullptr);
            worksheet_write_string(ws, lxw_row_t(i + 1), 5, "导入", nullptr);
        }
        if (workbook_close(wb) != LXW_NO_ERROR)
            return 1;
    }
    {
        store::Biff8Writer book(folder);
        book.addSheet(QStringLiteral("收支"));
        for (int c = 0; c < titles.size(); ++c)
            book.writeText(0, c, titles[c]);
        // Row 0 holds the titles, so the .xls takes at most kRowsPerSheet - 1 records. Any records
        // past that are missing from import.xls only.
        const int sheetRows = std::min<int>(int(records.size()), store::Biff8Writer::kRowsPerSheet - 1);
        for (int i = 0; i < sheetRows; ++i) {
            const Record& r = records[i];
            const QStringList f = fields(r);
            book.writeNumber(i + 1, 0, store::Biff8Writer::excelSerial(QDateTime(r.when.date(), r.when.time(), Qt::UTC)),
                             store::Biff8Writer::Style::DateTime);
            for (int c = 1; c < 4; ++c)
                book.writeText(i + 1, c, f[c]);
            book.writeNumber(i + 1, 4, r.amount.toDouble(), store::Biff8Writer::Style::Money);
            book.writeText(i + 1, 5, f[5]);
        }
        QFile xls(folder + QStringLiteral("/import.xls"));
        // finish writes the whole workbook into the open file; a failure here ends prepare with 1.
        if (!xls.open(QIODevice::WriteOnly | QIODevice::Truncate) || !book.finish(xls))
            return 1;
    }
    // The reference: the least the import writes.
    QFile ref(folder + QStringLiteral("/reference.sql"));
    if (!ref.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream sql(&ref);
    sql << "BEGIN;\n";
    // The map is ordered by FinaID and holds, per touched account, the earliest record moment and
    // the sum of its signed units.
    std::map<int, std::pair<store::Moment, qint64>> touched; // FinaID: earliest date, units added
    for (int i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const ledger::AccountRow& a = usable[r.account];
        // Income raises the account balance and expense lowers it. The detail row keeps the
        // unsigned amount.
        const Money signedAmount = r.income ? r.amount : -r.amount;
        const QString when = r.when.toString();
        sql << "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, OccurBal, "
               "CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) VALUES("
            << firstBatchNo + i << ", '" << when << "', '" << when << "', " << a.finaId << ", " << (r.income ? 1 : 2)
            << ", '" << items[r.income ? 0 : 1][r.item].name << "', " << signedAmount.toString(4) << ", 0, '导入', 0, "
            << a.curType << ", 0, 0);\n"
            << "INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) VALUES(1, " << firstBatchNo + i
            << ", " << items[r.income ? 0 : 1][r.item].finaItemId << ", " << r.amount.toString(4) << ", '');\n";
        // try_emplace stores (when, 0) only the first time an account appears; later records lower
        // the date and add units. For example, +100.00 on 05-01 and then -20.00 on 03-01 leave
        // from = 03-01 and units = 1000000 - 200000 = 800000.
        auto [it, fresh] = touched.try_emplace(a.finaId, r.when, 0);
        it->second.first = std::min(it->second.first, r.when);
        it->second.second += signedAmount.units();
    }
    // Moves the counter to the last number used, firstBatchNo + rows - 1.
    sql << "UPDATE dIDInfo SET IDValue = " << firstBatchNo + rows - 1 << " WHERE IDType = 'BatchNo';\n";
    for (const auto& [finaId, t] : touched) {
        const QString from = t.first.toString();
        // The balance is changed in whole units (rounded to an integer, added to, then divided
        // back) so that floating-point sums do not drift.
        sql << "UPDATE dFinaInfo SET CurBal = (CAST(round(CurBal * 10000) AS INTEGER) + " << t.second
            << ") / 10000.0, IsUpdate = 1 WHERE FinaID = " << finaId << ";\n"
            << "UPDATE tFinaBatch SET CurBal = r.bal FROM (SELECT ID, (coalesce((SELECT CAST(round(CurBal * 10000) AS INTEGER) "
               "FROM tFinaBatch WHERE FinaID = " << finaId << " AND BusiDate < '" << from
            << "' ORDER BY BusiDate DESC, ID DESC LIMIT 1), 0) + sum(CAST(round(OccurBal * 10000) AS INTEGER)) "
               "OVER (ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING)) / 10000.0 AS bal FROM tFinaBatch "
               "WHERE FinaID = " << finaId << " AND BusiDate >= '" << from
            << "') AS r WHERE tFinaBatch.ID = r.ID AND tFinaBatch.CurBal IS NOT r.bal;\n";
    }
    sql << "COMMIT;\n";
    // The accounts count here can be compared with the accounts line that post prints.
    std::printf("rows %d\naccounts %zu\n", rows, touched.size());
    return 0;
}

// Times the load of SHEET into the work table on its own. With post, it then times the posting
// separately, and any refused row stops the run before posting.
int load(const QString& file, const QString& sheet, bool post) {
    QSqlDatabase db = store::openDatabase(file, store::OpenMode::ReadWrite);
    QElapsedTimer timer;
    timer.start();
    const trade::WorkTableLoad loaded = trade::loadWorkTable(db, trade::ImportKind::Records, sheet);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    if (!loaded.ok() || loaded.refused > 0) {
        std::fprintf(stderr, "import-bench: %s (%d refused)\n", qPrintable(loaded.message), loaded.refused);
        return 1;
    }
    std::printf("load_seconds %.4f\nrows %d\n", loadSeconds, loaded.rows);
    if (post) {
        timer.restart();
        const trade::ImportOutcome outcome = trade::postWorkTable(db, trade::ImportKind::Records);
        const double postSeconds = timer.nsecsElapsed() / 1e9;
        if (!outcome.ok()) {
            std::fprintf(stderr, "import-bench: %s\n", qPrintable(outcome.refusalText(5)));
            return 1;
        }
        // balances_hold is 1 only when findBalanceViolations returns nothing after the posting.
        std::printf("post_seconds %.4f\naccounts %lld\nbalances_hold %d\n", postSeconds,
                    qlonglong(outcome.accountsTouched.size()), ledger::findBalanceViolations(db, 1).isEmpty() ? 1 : 0);
    }
    store::closeDatabase(db);
    // Printed after the database is closed, so the peak covers the whole run, load and post
    // included.
    std::printf("peak_kb %ld\n", peakKb());
    return 0;
}

} // namespace

// Dispatches on the exact argument count and command. A DbError gives 1, and anything unmatched
// falls through to usage and 2. A non-numeric ROWS parses as 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 4 && args[0] == QLatin1String("prepare"))
            return prepare(args[1], args[2].toInt(), args[3]);
        if (args.size() == 3 && (args[0] == QLatin1String("load") || args[0] == QLatin1String("post")))
            return load(args[1], args[2], args[0] == QLatin1String("post"));
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "import-bench: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: import-bench prepare FILE ROWS FOLDER | load FILE SHEET | post FILE SHEET\n");
    return 2;
}
