/*
 * Keeps running balances in step. Each tFinaBatch row's CurBal is the sum of OccurBal over its
 * account's batches up to it in (BusiDate, ID) order, and dFinaInfo.CurBal is the account's total.
 * UpdateBatchBal applies one batch change in three steps: account totals, later batches, then the
 * batch's own balance. UpdateSpeciBusiBal runs each step for both batches of a pair before the
 * next step. Shifts happen inside SQL in whole ten-thousandths. RecalcAllBal and
 * InsertedBatchesBal rebuild balances from amounts with window sums, and findBalanceViolations
 * lists where the stored and recomputed values differ.
 */
#include "BalanceEngine.h"

#include "store/Database.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

// A place in an account's order: (BusiDate, ID).
struct Position {
    // Kept as the stored text and compared as text, the same way the SQL below compares the
    // column.
    QString busiDate;
    qint64 id = 0;
    // ID breaks ties between batches on the same date, giving a strict order within an account.
    bool operator<(const Position& o) const {
        return busiDate < o.busiDate || (busiDate == o.busiDate && id < o.id);
    }
};

// Reads the batch's current BusiDate, so for a changed batch this is its new position. An unknown
// ID throws DbError.
Position storedPosition(const QSqlDatabase& db, qint64 batchId) {
    QSqlQuery q = exec(db, QStringLiteral("SELECT BusiDate FROM tFinaBatch WHERE ID = ?"), {batchId});
    if (!q.next())
        throw store::DbError(QStringLiteral("没有这笔账务: %1").arg(batchId));
    return {q.value(0).toString(), batchId};
}

// Balances change in whole ten-thousandths, so the stored value stays the canonical one.
constexpr char kShiftedBal[] =
    "(CAST(round(coalesce(CurBal, 0) * 10000) AS INTEGER) + ?) / 10000.0";

// Goes through kShiftedBal. CurBal 12.5 becomes 125000 units, plus delta.units(), e.g. 30000 for
// 3.00, and is divided back to 15.5. A null CurBal counts as 0. IsUpdate marks the account for the
// next RollFinaBal.
void addToAccount(const QSqlDatabase& db, int finaId, Money delta) {
    exec(db,
         QStringLiteral("UPDATE dFinaInfo SET CurBal = %1, IsUpdate = 1 WHERE FinaID = ?")
             .arg(QLatin1String(kShiftedBal)),
         {qlonglong(delta.units()), finaId});
}

// Batches of the account strictly after `from` (and strictly before `to`, when given) gain
// `delta`. One statement over the (FinaID, BusiDate, ID) index; nothing when delta is zero.
void shift(const QSqlDatabase& db, int finaId, const Position& from, Money delta,
           const Position* to = nullptr) {
    // A zero delta skips the UPDATE entirely.
    if (delta.isZero())
        return;
    // The row-value comparison (BusiDate, ID) > (?, ?) is strictly later, so the batch sitting at
    // `from` is never shifted itself.
    QString sql = QStringLiteral("UPDATE tFinaBatch SET CurBal = %1 WHERE FinaID = ? AND "
                                 "(BusiDate, ID) > (?, ?)")
                      .arg(QLatin1String(kShiftedBal));
    QVariantList binds = {qlonglong(delta.units()), finaId, from.busiDate, from.id};
    if (to) {
        sql += QStringLiteral(" AND (BusiDate, ID) < (?, ?)");
        binds << to->busiDate << to->id;
    }
    exec(db, sql, binds);
}

// Writes the value as given, with no arithmetic on the old one.
void setOwnBalance(const QSqlDatabase& db, qint64 batchId, Money balance) {
    exec(db, QStringLiteral("UPDATE tFinaBatch SET CurBal = ? WHERE ID = ?"),
         {balance.toStored(), batchId});
}

// Step 1 of a batch change: the account balances.
void applyToAccounts(const QSqlDatabase& db, const TBusiOper& op) {
    // A new batch has no old amount, so its whole amount goes to the account.
    const Money x0 = op.isNew() ? Money() : op.oldAmount;
    // In the same account only the difference is applied: old 100, new 130 adds 30. If the account
    // changed, the old one loses 100 and the new one gains 130.
    if (op.isNew() || op.oldFinaId == op.newFinaId) {
        addToAccount(db, op.newFinaId, op.newAmount - x0);
    } else {
        addToAccount(db, op.oldFinaId, -x0);
        addToAccount(db, op.newFinaId, op.newAmount);
    }
}

// Step 2: the batches after the old and the new position.
void applyToLaterBatches(const QSqlDatabase& db, const TBusiOper& op) {
    // p1 is read from the table, so the row must already carry its new BusiDate when this runs.
    const Position p1 = storedPosition(db, op.id);
    const Money x1 = op.newAmount;
    if (op.isNew()) {
        shift(db, op.newFinaId, p1, x1);
        return;
    }
    const Money x0 = op.oldAmount;
    // The old position uses the same ID; only the date can differ.
    const Position p0{op.oldBusiDate.toString(), op.id};
    if (op.oldFinaId != op.newFinaId) {
        shift(db, op.oldFinaId, p0, -x0);
        shift(db, op.newFinaId, p1, x1);
    } else if (p0.busiDate == p1.busiDate) {
        shift(db, op.newFinaId, p1, x1 - x0);
    } else if (p0 < p1) { // moved later
        // Batches strictly between the positions lose the old amount, which no longer precedes
        // them; those after p1 take the difference. Example: 100 on day 1 moved to day 5 as 130,
        // so days 2–4 lose 100 and later days gain 30.
        shift(db, op.newFinaId, p0, -x0, &p1);
        shift(db, op.newFinaId, p1, x1 - x0);
    } else { // moved earlier
        // Batches strictly between p1 and p0 now have the batch before them and gain the new
        // amount. Those after p0 take x1 − x0.
        shift(db, op.newFinaId, p1, x1, &p0);
        shift(db, op.newFinaId, p0, x1 - x0);
    }
}

// Step 3: the batch's own balance.
void applyOwnBalance(const QSqlDatabase& db, const TBusiOper& op) {
    // Uses the previous batch's running balance, which step 2 may just have shifted, so this step
    // must come last.
    setOwnBalance(db, op.id, GetBatchCurBal(db, op.newFinaId, op.id));
}

// Any value of `which` other than 1 takes the second side. The old account is forced to 0 when the
// business is new.
TBusiOper batchOf(const TSpeciBusiOper& s, int which) {
    TBusiOper op;
    op.oldBusiDate = s.oldBusiDate;
    op.newBusiDate = s.newBusiDate;
    op.id = which == 1 ? s.id1 : s.id2;
    op.finaItemType = which == 1 ? s.type1 : s.type2;
    op.batchIsNew = s.businessIsNew;
    op.oldFinaId = s.businessIsNew ? 0 : (which == 1 ? s.oldFinaId1 : s.oldFinaId2);
    op.oldAmount = which == 1 ? s.oldAmount1 : s.oldAmount2;
    op.newFinaId = which == 1 ? s.newFinaId1 : s.newFinaId2;
    op.newAmount = which == 1 ? s.newAmount1 : s.newAmount2;
    op.changeAmount = which == 1 ? s.changeAmount1 : s.changeAmount2;
    return op;
}

} // namespace

// Leaves oldFinaId and oldAmount at their defaults; isNew() relies on batchIsNew.
TBusiOper TBusiOper::newBatch(qint64 id, int finaId, store::Moment busiDate, Money amount) {
    TBusiOper op;
    op.batchIsNew = true;
    op.id = id;
    op.newFinaId = finaId;
    op.newBusiDate = busiDate;
    op.newAmount = amount;
    op.changeAmount = amount;
    return op;
}

TBusiOper TBusiOper::changedBatch(qint64 id, int oldFinaId, store::Moment oldBusiDate,
                                  Money oldAmount, int newFinaId, store::Moment newBusiDate,
                                  Money newAmount) {
    TBusiOper op;
    op.id = id;
    op.oldFinaId = oldFinaId;
    op.oldBusiDate = oldBusiDate;
    op.oldAmount = oldAmount;
    op.newFinaId = newFinaId;
    op.newBusiDate = newBusiDate;
    op.newAmount = newAmount;
    // Within the same account the change is the net (130 − 100 = 30). Across accounts it is the
    // whole new amount.
    op.changeAmount = oldFinaId == newFinaId ? newAmount - oldAmount : newAmount;
    return op;
}

void UpdateBatchBal(const QSqlDatabase& db, const TBusiOper& oper) {
    store::Transaction tx(db);
    applyToAccounts(db, oper);
    applyToLaterBatches(db, oper);
    applyOwnBalance(db, oper);
    tx.commit();
}

// Both batches finish each step before either starts the next. When the two share an account, each
// own balance then reads neighbours already shifted by both changes.
void UpdateSpeciBusiBal(const QSqlDatabase& db, const TSpeciBusiOper& oper) {
    const TBusiOper first = batchOf(oper, 1);
    const TBusiOper second = batchOf(oper, 2);
    store::Transaction tx(db);
    applyToAccounts(db, first);
    applyToAccounts(db, second);
    applyToLaterBatches(db, first);
    applyToLaterBatches(db, second);
    applyOwnBalance(db, first);
    applyOwnBalance(db, second);
    tx.commit();
}

// Only shifts later batches; account totals and the batch's own balance stay as they are. An
// oldFinaId of 0 is handled like an unchanged account.
void ShiftLaterBal(const QSqlDatabase& db, int oldFinaId, int newFinaId, qint64 batchId,
                   Money oldAmount, Money newAmount, Money changeAmount) {
    store::Transaction tx(db);
    const Position stored = storedPosition(db, batchId);
    if (oldFinaId != 0 && oldFinaId != newFinaId) {
        shift(db, oldFinaId, stored, -oldAmount);
        shift(db, newFinaId, stored, newAmount);
    } else {
        shift(db, newFinaId, stored, changeAmount);
    }
    tx.commit();
}

Money GetBatchCurBal(const QSqlDatabase& db, int finaId, qint64 batchId) {
    // Example: previous batch at 200 plus this batch's OccurBal 50 gives 250.
    const Position self = storedPosition(db, batchId);
    const QVariant before = scalar(
        db,
        QStringLiteral("SELECT CurBal FROM tFinaBatch WHERE FinaID = ? AND (BusiDate, ID) < (?, ?) "
                       "ORDER BY BusiDate DESC, ID DESC LIMIT 1"),
        {finaId, self.busiDate, self.id});
    const QVariant own = scalar(db, QStringLiteral("SELECT OccurBal FROM tFinaBatch WHERE ID = ?"),
                                {batchId});
    return Money::fromVariant(before) + Money::fromVariant(own);
}

// The last running balance dated before the start of the next day, i.e. the balance at the end of
// `day`.
Money GetDayEndBal(const QSqlDatabase& db, int finaId, const QDate& day) {
    return Money::fromVariant(scalar(
        db,
        QStringLiteral("SELECT CurBal FROM tFinaBatch WHERE FinaID = ? AND BusiDate < ? "
                       "ORDER BY BusiDate DESC, ID DESC LIMIT 1"),
        {finaId, store::Moment::startOf(day).nextDay().dateText()}));
}

// IS NOT compares NULL as a value, so a null CurBal always counts as different and is rewritten.
// Rows already right are skipped, so the counts report only real changes.
RecalcResult RecalcAllBal(const QSqlDatabase& db) {
    RecalcResult result;
    store::Transaction tx(db);
    // One pass over the batches in account order: a missing amount becomes 0 and every row
    // whose balance is not already right is written.
    result.batchesChanged =
        exec(db, QStringLiteral(
                     "UPDATE tFinaBatch SET CurBal = r.bal, OccurBal = coalesce(OccurBal, 0) FROM ("
                     " SELECT ID, sum(CAST(round(coalesce(OccurBal, 0) * 10000) AS INTEGER)) OVER ("
                     "   PARTITION BY FinaID ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING"
                     " ) / 10000.0 AS bal"
                     " FROM tFinaBatch WHERE FinaID IN (SELECT FinaID FROM dFinaInfo)"
                     ") AS r WHERE tFinaBatch.ID = r.ID"
                     " AND (tFinaBatch.CurBal IS NOT r.bal OR tFinaBatch.OccurBal IS NULL)"))
            .numRowsAffected();
    // An account's total is the running balance after its last batch.
    result.accountsChanged =
        exec(db, QStringLiteral(
                     "UPDATE dFinaInfo SET CurBal = s.total FROM ("
                     " SELECT f.FinaID, coalesce((SELECT b.CurBal FROM tFinaBatch b"
                     "   WHERE b.FinaID = f.FinaID ORDER BY b.BusiDate DESC, b.ID DESC LIMIT 1), 0)"
                     "   AS total FROM dFinaInfo f"
                     ") AS s WHERE dFinaInfo.FinaID = s.FinaID AND dFinaInfo.CurBal IS NOT s.total"))
            .numRowsAffected();
    tx.commit();
    return result;
}

// Closes each touched account's open period row at closingDay, opens a new one from today at the
// current balance, then clears IsUpdate. The order matters: the INSERT also selects on IsUpdate =
// 1.
void RollFinaBal(const QSqlDatabase& db, const QDate& closingDay, const QDate& today) {
    store::Transaction tx(db);
    exec(db, QStringLiteral("UPDATE tFinaBal SET EndDate = ?, EndBal = b.CurBal FROM dFinaInfo b "
                            "WHERE tFinaBal.FinaID = b.FinaID AND b.IsUpdate = 1 AND "
                            "tFinaBal.EndBal IS NULL"),
         {store::dayStartText(closingDay)});
    exec(db, QStringLiteral("INSERT INTO tFinaBal(FinaID, BeginDate, BeginBal, EndDate) "
                            "SELECT FinaID, ?, CurBal, '2050-12-31 00:00:00' FROM dFinaInfo "
                            "WHERE IsUpdate = 1"),
         {store::dayStartText(today)});
    exec(db, QStringLiteral("UPDATE dFinaInfo SET IsUpdate = 0 WHERE IsUpdate <> 0"));
    tx.commit();
}

// The account total gains `added`, and every batch dated at or after `from` is set to base plus
// its running sum. Example: base 100 with amounts 20 then -5 gives 120 and 115.
void InsertedBatchesBal(const QSqlDatabase& db, int finaId, store::Moment from, Money added) {
    store::Transaction tx(db);
    addToAccount(db, finaId, added);
    const QString since = from.toString();
    // The balance before `from` is the stored running balance of the batch just before it.
    const Money base = Money::fromVariant(
        scalar(db, QStringLiteral("SELECT CurBal FROM tFinaBatch WHERE FinaID = ? AND BusiDate < ? "
                                  "ORDER BY BusiDate DESC, ID DESC LIMIT 1"),
               {finaId, since}));
    exec(db, QStringLiteral(
                 "UPDATE tFinaBatch SET CurBal = r.bal FROM ("
                 " SELECT ID, (? + sum(CAST(round(coalesce(OccurBal, 0) * 10000) AS INTEGER)) OVER ("
                 "   ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING)) / 10000.0 AS bal"
                 " FROM tFinaBatch WHERE FinaID = ? AND BusiDate >= ?"
                 ") AS r WHERE tFinaBatch.ID = r.ID AND tFinaBatch.CurBal IS NOT r.bal"),
         {qlonglong(base.units()), finaId, since});
    tx.commit();
}

// Takes a batch's amount out of the account total and out of every later batch. The batch row
// itself is not deleted here.
void RemoveBatchBal(const QSqlDatabase& db, qint64 batchId) {
    store::Transaction tx(db);
    QSqlQuery q = exec(db, QStringLiteral("SELECT FinaID, OccurBal, BusiDate FROM tFinaBatch WHERE ID = ?"),
                       {batchId});
    if (!q.next())
        throw store::DbError(QStringLiteral("没有这笔账务: %1").arg(batchId));
    const int finaId = q.value(0).toInt();
    const Money amount = Money::fromVariant(q.value(1));
    const Position self{q.value(2).toString(), batchId};
    // Releases the SELECT's result before the updates run on the same connection.
    q.finish();
    addToAccount(db, finaId, -amount);
    shift(db, finaId, self, -amount);
    tx.commit();
}

// Batch rows come first, then account totals, together at most `limit` entries. Account entries
// leave id, batchNo and busiDate at their defaults.
QList<BalanceViolation> findBalanceViolations(const QSqlDatabase& db, int limit) {
    QList<BalanceViolation> found;
    QSqlQuery batches = exec(
        db,
        QStringLiteral(
            "WITH r AS (SELECT ID, BatchNo, FinaID, BusiDate, CurBal,"
            " sum(CAST(round(coalesce(OccurBal, 0) * 10000) AS INTEGER)) OVER ("
            "   PARTITION BY FinaID ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING) AS units"
            " FROM tFinaBatch WHERE FinaID IN (SELECT FinaID FROM dFinaInfo))"
            " SELECT ID, BatchNo, FinaID, BusiDate, CurBal, units FROM r"
            " WHERE CurBal IS NULL OR CurBal IS NOT units / 10000.0"
            " ORDER BY FinaID, BusiDate, ID LIMIT ?"),
        {limit});
    while (batches.next()) {
        BalanceViolation v;
        v.id = batches.value(0).toLongLong();
        v.batchNo = batches.value(1).toInt();
        v.finaId = batches.value(2).toInt();
        v.busiDate = batches.value(3).toString();
        v.storedIsNull = batches.value(4).isNull();
        v.stored = Money::fromVariant(batches.value(4));
        v.expected = Money::fromUnits(batches.value(5).toLongLong());
        found << v;
    }
    // A full list of batch violations returns without checking the accounts.
    if (found.size() >= limit)
        return found;
    QSqlQuery accounts = exec(
        db,
        QStringLiteral(
            "SELECT f.FinaID, f.CurBal, coalesce(sum(CAST(round(coalesce(b.OccurBal, 0) * 10000)"
            " AS INTEGER)), 0) AS units FROM dFinaInfo f LEFT JOIN tFinaBatch b ON b.FinaID = f.FinaID"
            " GROUP BY f.FinaID HAVING f.CurBal IS NULL OR f.CurBal IS NOT units / 10000.0"
            " ORDER BY f.FinaID LIMIT ?"),
        {limit - int(found.size())});
    while (accounts.next()) {
        BalanceViolation v;
        v.finaId = accounts.value(0).toInt();
        v.storedIsNull = accounts.value(1).isNull();
        v.stored = Money::fromVariant(accounts.value(1));
        v.expected = Money::fromUnits(accounts.value(2).toLongLong());
        found << v;
    }
    return found;
}

} // namespace tavenor::ledger
