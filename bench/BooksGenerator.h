#pragma once
// Realistic household books of any size, for benchmarks.
//
// The books start from the delivered template: 20 user accounts (cash, bank, two US-dollar
// accounts, receivables, payables), then years of finance batches ending on `lastDay`,
// several per day at random times. Most batches are income or expense with one to three
// detail lines over the template's items; some are transfers between two accounts (a special
// business: one tSpeciBusi row and two batches, types 3 and 4, without details).
//
// The rows keep every stored invariant of the ledger: batches are written in ascending
// BusiDate, so ID order matches the counting order of an account; each batch's CurBal is the
// account's balance right after it and dFinaInfo.CurBal the sum of its batches, all summed
// exactly as Money; the counters of dIDInfo stand at the last numbers handed out.
//
// Diary notes (tLogInfo) cover the same years: one per day, week, month and year.
//
// With `goods` > 0, a shop's catalogue and bills over the same years: 50 level-1 goods types
// with about 20 children each, the goods filed under the children (each with its stock row),
// and purchase (12) and sale (11) bills of one to five lines, `billLines` lines in all, spread
// evenly over the days in date order. A purchase's counterpart is a payable account or 普通供应商
// (102), a sale's a receivable account or 大众客户 (101). The stock rows hold what the lines
// make of them (quantities and amounts in and out, the latest prices, the moving average cost
// and the sales profit); the bills carry no finance batches (their postings are the ledger's
// business and have a benchmark of their own).
//
// The same options and seed give the same books.

#include <QDate>
#include <QString>
#include <cstdint>

namespace tavenor::bench {

struct BooksOptions {
    std::int64_t batches = 100000; // finance batches in total, transfers counting two
    std::uint64_t seed = 1;
    QDate lastDay; // last business day; invalid means yesterday
    int years = 10;
    int goods = 0;               // goods in the catalogue; 0: no shop
    std::int64_t billLines = 0;  // bill lines in total (needs goods)
};

struct BooksSummary {
    std::int64_t batches = 0;
    std::int64_t details = 0;
    std::int64_t transfers = 0;
    int accounts = 0;
    std::int64_t diaryNotes = 0; // tLogInfo: a day, week, month and year note for every period
    int goodsTypes = 0;
    int goods = 0;
    std::int64_t bills = 0;
    std::int64_t billLines = 0;
    QDate firstDay;
    QDate lastDay;
};

// Writes the books into a new data file at `path` (which must not exist).
// Throws store::DbError.
BooksSummary generateBooks(const QString& path, const BooksOptions& options);

// The batches of a data file as a plain-text journal that ledger and hledger read: one
// transaction per batch in (BusiDate, ID) order, its amount on "Assets:A<FinaID>" and the
// balance on "Equity:Flow", so their per-account registers are our running balances.
// Returns the number of transactions written.
std::int64_t writeLedgerJournal(const QString& dataFile, const QString& journalPath);

} // namespace tavenor::bench
