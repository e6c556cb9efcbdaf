#pragma once
// Running balances of the accounts.
//
// Within an account, batches count in ascending BusiDate, ties broken by ascending ID. A
// batch's CurBal is the account's balance right after it: the sum of the OccurBal of every
// batch of the account up to and including it (a missing amount counts as 0). An account's
// dFinaInfo.CurBal is the sum of all its batches. Every amount is added up in whole
// ten-thousandths and stored as the canonical REAL of its four-decimal value, so any sequence
// of incremental postings leaves exactly the values a full recomputation writes.
//
// A posting writes its batch row first (a new one with CurBal 0) and then calls the engine
// inside the same unit of work; every operation here also opens its own, so a posting lands
// whole or not at all.

#include "store/Moment.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tavenor::ledger {

using tavenor::Money;

// The change of one batch, as the posting dialogs hand it over.
struct TBusiOper {
    int finaItemType = 0;
    quint8 entryMode = 0; // 0 new income, 1 new expense, 2 edited income, 3 edited expense
    int batchNo = 0;
    QString batchName;
    qint64 id = 0;        // the batch as stored
    // The batch was just written and has never counted in any balance. Said outright: an old
    // moment that happens to be null or unreadable never makes an edit count as new.
    bool batchIsNew = false;
    Money changeAmount;   // new − old when the account stayed, else the new amount
    int oldFinaId = 0;    // unused for a new batch
    store::Moment oldBusiDate; // unused for a new batch
    Money oldAmount;
    int oldCurType = 0;
    int newFinaId = 0;
    store::Moment newBusiDate;
    Money newAmount;
    int newCurType = 0;

    bool isNew() const { return batchIsNew; }
    // A new batch of `amount` on `finaId` at `busiDate`, stored with row key `id`.
    static TBusiOper newBatch(qint64 id, int finaId, store::Moment busiDate, Money amount);
    // The stored batch `id` changed from (oldFinaId, oldBusiDate, oldAmount) to the new values.
    static TBusiOper changedBatch(qint64 id, int oldFinaId, store::Moment oldBusiDate,
                                  Money oldAmount, int newFinaId, store::Moment newBusiDate,
                                  Money newAmount);
};

// The change of a special business: its two batches share the old and the new BusiDate.
struct TSpeciBusiOper {
    int speciId = 0;
    QString text;
    bool businessIsNew = false; // both batches were just written; the old side is unused
    store::Moment oldBusiDate;
    store::Moment newBusiDate;
    int repaidSpeciId = 0;
    qint64 id1 = 0, id2 = 0;
    int type1 = 0, type2 = 0;
    int oldFinaId1 = 0, oldFinaId2 = 0;
    Money oldAmount1, oldAmount2;
    int newFinaId1 = 0, newFinaId2 = 0;
    Money newAmount1, newAmount2;
    Money changeAmount1, changeAmount2;
};

// 1. Applies a batch change: account balances, later batches, the batch's own balance.
void UpdateBatchBal(const QSqlDatabase& db, const TBusiOper& oper);
// 2. Both batches of a special business, step by step: both accounts, both sets of later
//    batches, both own balances.
void UpdateSpeciBusiBal(const QSqlDatabase& db, const TSpeciBusiOper& oper);
// 3. Shifts the batches after the stored batch `batchId`: on an account change the old
//    account's later batches lose `oldAmount` and the new account's gain `newAmount`;
//    otherwise the new account's later batches gain `changeAmount`.
void ShiftLaterBal(const QSqlDatabase& db, int oldFinaId, int newFinaId, qint64 batchId,
                   Money oldAmount, Money newAmount, Money changeAmount);
// 4. The running balance of a stored batch: the balance of the batch before it plus its own
//    amount.
Money GetBatchCurBal(const QSqlDatabase& db, int finaId, qint64 batchId);
// 5. The balance of an account at the end of `day`: after its last batch before the next day;
//    0 when there is none.
Money GetDayEndBal(const QSqlDatabase& db, int finaId, const QDate& day);

struct RecalcResult {
    int batchesChanged = 0;
    int accountsChanged = 0;
};
// 6. The full recomputation ("重算余额"): every batch of every account of dFinaInfo gets its
//    running balance and every account its total, in one set-based pass. A missing OccurBal
//    is stored as 0. Batches of accounts that do not exist are left alone. Rows already right
//    are not written.
RecalcResult RecalcAllBal(const QSqlDatabase& db);
// 7. The daily roll of period balances: the open period row of every changed account closes
//    on `closingDay` with the account's balance, a new one opens on `today`, and the accounts
//    count as unchanged again.
void RollFinaBal(const QSqlDatabase& db, const QDate& closingDay,
                 const QDate& today = QDate::currentDate());

// After batches were written in bulk on one account (a catch-up of scheduled postings), all
// at or after `from`: the account gains `added`, and every batch of the account from `from` on
// gets its running balance in one pass, so a long catch-up shifts the later batches once.
void InsertedBatchesBal(const QSqlDatabase& db, int finaId, store::Moment from, Money added);

// Takes a stored batch's amount back out of its account and of the batches after it, before
// the batch is deleted.
void RemoveBatchBal(const QSqlDatabase& db, qint64 batchId);

// A batch whose stored balance breaks the rule, with the balance it should have.
struct BalanceViolation {
    qint64 id = 0;    // batch row, or 0 for an account total
    int batchNo = 0;
    int finaId = 0;
    QString busiDate;
    Money stored;
    Money expected;
    bool storedIsNull = false;
};
// The first `limit` violations, batches in account order first, then account totals; read
// only.
QList<BalanceViolation> findBalanceViolations(const QSqlDatabase& db, int limit = 10);

} // namespace tavenor::ledger
