/*
 * Books and edits type-0 balance-correction batches so that an account's balance at the end of a
 * day becomes a typed target. newCorrection and loadCorrection fill the dialog's starting values,
 * and parseCorrectionTarget checks the typed target. postCorrection writes everything in one
 * transaction. A new correction inserts a batch and one detail line carrying target minus the
 * day's close. An edit moves the stored amount by the gap between the target and
 * correctionCurrentBalance. Both paths then hand the batch to UpdateBatchBal, and correctionMoment
 * places it after the day's other batches so its running balance is the day's close.
 */
#include "BatchCorrection.h"

#include "Accounts.h"
#include "BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QSqlQuery>
#include <algorithm>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

// A balance beyond this could no longer be added up exactly over a long history.
// Differences below a tenth of a cent are no change.
constexpr qint64 kNegligibleUnits = 10;

// Units are whole ten-thousandths, so anything strictly between -10 and 10 units counts as no
// change: 0.0009 (9 units) is negligible, 0.001 (10 units) is not.
bool negligible(Money m) {
    const qint64 u = m.units();
    return u > -kNegligibleUnits && u < kNegligibleUnits;
}

// A type-0 batch as stored.
struct StoredCorrection {
    qint64 id = 0;
    int batchNo = 0;
    int finaId = 0;
    int finaItemType = 0;
    store::Moment busiDate;
    Money amount;
    Money curBal;
    QString memo;
    QString finaName;
};

// Reads the lowest-ID row of the BatchNo, whatever its FinaItemType, so callers check the type
// themselves; the LEFT JOIN leaves finaName empty when the account row is gone.
std::optional<StoredCorrection> storedCorrection(const QSqlDatabase& db, int batchNo) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT a.ID, a.FinaID, a.FinaItemType, a.BusiDate, a.OccurBal, "
                                      "a.CurBal, a.MyMemo, b.FinaName FROM tFinaBatch a LEFT JOIN "
                                      "dFinaInfo b ON a.FinaID = b.FinaID WHERE a.BatchNo = ? "
                                      "ORDER BY a.ID LIMIT 1"),
                       {batchNo});
    // A non-positive BatchNo gives nullopt even if rows with it exist.
    if (batchNo <= 0 || !q.next())
        return std::nullopt;
    StoredCorrection s;
    s.id = q.value(0).toLongLong();
    s.batchNo = batchNo;
    s.finaId = q.value(1).toInt();
    s.finaItemType = q.value(2).toInt();
    s.busiDate = store::Moment::fromStored(q.value(3));
    s.amount = Money::fromVariant(q.value(4));
    s.curBal = Money::fromVariant(q.value(5));
    s.memo = q.value(6).toString();
    s.finaName = q.value(7).toString();
    return s;
}

} // namespace

// ---- Balance corrections ----------------------------------------------------------------

store::Moment correctionMoment(const QSqlDatabase& db, const QDate& day, int exceptBatchNo) {
    // Takes the latest moment of the day across every account, leaving out the batch being edited
    // so that it is not placed after itself; IS NOT, unlike !=, still keeps rows whose BatchNo is
    // NULL, and 0 is bound as -1.
    const QVariant latest = scalar(
        db,
        QStringLiteral("SELECT max(BusiDate) FROM tFinaBatch WHERE BusiDate >= ? AND BusiDate < ? "
                       "AND BatchNo IS NOT ?"),
        {store::dayStartText(day), store::dayEndText(day), exceptBatchNo == 0 ? -1 : exceptBatchNo});
    // No other batch that day: the correction goes at 00:02:00.
    if (latest.isNull() || latest.toString().isEmpty())
        return store::Moment::of(day, kEmptyDayCorrectionTime);
    // Two seconds after a batch late in the evening would be the next day; the correction
    // stays on its own day, after that batch by its higher row key. A latest time that does
    // not read as one still sorts within the day, so the day's last second is after it too.
    const store::Moment lastOfDay = store::Moment::of(day, QTime(23, 59, 59));
    const store::Moment latestMoment = store::Moment::fromStored(latest);
    if (latestMoment.isNull())
        return lastOfDay;
    // A latest batch at 10:15:30 gives 10:15:32; one at 23:59:58 would give midnight of the next
    // day, so the minimum keeps 23:59:59.
    return std::min(latestMoment.addSecs(2), lastOfDay);
}

// With no edited batch, or one that can no longer be read, this is just the day's closing balance.
Money correctionCurrentBalance(const QSqlDatabase& db, int finaId, const QDate& day, int editedBatchNo) {
    if (editedBatchNo != 0) {
        if (const std::optional<StoredCorrection> s = storedCorrection(db, editedBatchNo)) {
            if (s->busiDate.date() == day)
                return s->curBal;
            // On another day the edited batch lands after that day's batches, still carrying
            // its amount: the day's close with the batch counted once, wherever it stood before.
            const Money close = GetDayEndBal(db, finaId, day);
            // An edited batch dated before `day` is already inside that day's close; one dated
            // after is not, so its amount is added. Example: a batch of 50 on the 3rd moved to the
            // 1st, where the close is 200, gives 250, and a target of 300 makes its amount 100.
            return s->busiDate.date() < day ? close : close + s->amount;
        }
    }
    return GetDayEndBal(db, finaId, day);
}

// Both balances start at the day's close, so posting the dialog untouched yields a negligible
// change and writes nothing; busiDate is midnight only for display.
std::optional<CorrectionStart> newCorrection(const QSqlDatabase& db, int finaId, const QDate& day) {
    const std::optional<AccountRow> account = findAccount(db, finaId);
    if (!account || !day.isValid())
        return std::nullopt;
    CorrectionStart s;
    s.finaId = finaId;
    s.finaName = account->name;
    s.busiDate = store::Moment::startOf(day);
    s.current = s.target = GetDayEndBal(db, finaId, day);
    return s;
}

// Only type-0 batches load; a memo stored as a single space (postCorrection's form for an empty
// one) is shown empty again.
std::optional<CorrectionStart> loadCorrection(const QSqlDatabase& db, int batchNo) {
    const std::optional<StoredCorrection> b = storedCorrection(db, batchNo);
    if (!b || b->finaItemType != 0)
        return std::nullopt;
    CorrectionStart s;
    s.batchNo = batchNo;
    s.finaId = b->finaId;
    s.finaName = b->finaName;
    s.busiDate = b->busiDate;
    s.current = s.target = b->curBal;
    s.memo = b->memo == QLatin1String(" ") ? QString() : b->memo;
    return s;
}

store::AmountRules correctionTargetRules() { return store::balanceRules(kCorrectionTargetLabel); }

// The value is set only when the text reads cleanly; otherwise only the refusal text is filled.
ParsedTarget parseCorrectionTarget(const QString& text, const store::ShownAmount& shown) {
    ParsedTarget r;
    const store::AmountRules rules = correctionTargetRules();
    const store::ParsedAmount v = shown.read(text, rules);
    if (!v.ok()) {
        // Nothing typed is no number either.
        r.refusal = store::amountProblemText(
            v.problem == store::AmountProblem::Empty ? store::AmountProblem::NotNumber : v.problem, rules);
        return r;
    }
    r.value = v.value;
    return r;
}

PostingOutcome postCorrection(const QSqlDatabase& db, const CorrectionDraft& d, store::Moment now) {
    if (!d.day.isValid())
        return PostingOutcome::refused(kMsgCorrectionBadDate);
    // A target shown untouched may carry the stored balance's four decimals; only a typed one
    // is held to the field's decimals (by parseCorrectionTarget).
    store::AmountRules rules = correctionTargetRules();
    rules.decimals = 4;
    if (const auto p = store::checkAmount(d.target, rules); p != store::AmountProblem::None)
        return PostingOutcome::refused(store::amountProblemText(p, rules));
    // An empty reason is stored as one space, which loadCorrection and the memo-only comparison
    // below turn back into empty.
    const QString memo = d.memo.isEmpty() ? QStringLiteral(" ") : d.memo;

    if (d.batchNo == 0) {
        const std::optional<AccountRow> account = findAccount(db, d.finaId);
        if (!account)
            return PostingOutcome::refused(kMsgCorrectionAccountGone);
        if (account->status == kAccountClosed)
            return PostingOutcome::refused(kMsgCorrectionAccountClosed);
        // The close is read inside the transaction so the change and the writes rest on the same
        // balances.
        store::Transaction tx(db);
        // Example: a close of 1200.50 and a target of 1000 books -200.50.
        const Money change = d.target - GetDayEndBal(db, d.finaId, d.day);
        if (negligible(change))
            return PostingOutcome::posted(0, {});
        const store::Moment moment = correctionMoment(db, d.day);
        const int batchNo = store::nextId(db, QStringLiteral("BatchNo"));
        // The row goes in with CurBal 0, and UpdateBatchBal then gives it its running balance and
        // shifts the account and the later batches.
        const qint64 id =
            exec(db,
                 QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                                "FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, "
                                "GoodsBatchID, Status) VALUES(?, ?, ?, ?, 0, ?, ?, 0, ?, 0, ?, 0, 0)"),
                 {batchNo, now.toStored(), moment.toStored(), d.finaId,
                  kBalanceChangeBatchName, change.toStored(), memo, account->curType})
                .lastInsertId()
                .toLongLong();
        // One detail line carries the same amount as the batch.
        exec(db,
             QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                            "VALUES(1, ?, ?, ?, '')"),
             {batchNo, store::kBalanceCorrectionItemID, change.toStored()});
        UpdateBatchBal(db, TBusiOper::newBatch(id, d.finaId, moment, change));
        tx.commit();
        return PostingOutcome::posted(batchNo, {d.finaId});
    }

    const std::optional<StoredCorrection> b = storedCorrection(db, d.batchNo);
    if (!b)
        return PostingOutcome::refused(kMsgBatchGone);
    if (b->finaItemType != 0)
        return PostingOutcome::refused(kMsgNotCorrection);
    if (!findAccount(db, b->finaId))
        return PostingOutcome::refused(kMsgCorrectionAccountGone);

    store::Transaction tx(db);
    // An edit keeps its account; only its day and amount can move.
    const bool sameDay = b->busiDate.date() == d.day;
    const Money change = d.target - correctionCurrentBalance(db, b->finaId, d.day, d.batchNo);
    if (sameDay && negligible(change)) {
        // Only the reason may have changed; it is kept, the balances are not touched.
        const QString storedMemo = b->memo.isEmpty() ? QStringLiteral(" ") : b->memo;
        if (storedMemo == memo)
            return PostingOutcome::posted(0, {});
        exec(db, QStringLiteral("UPDATE tFinaBatch SET MyMemo = ? WHERE ID = ?"), {memo, b->id});
        tx.commit();
        // Only the memo was written, so no account is reported as touched.
        return PostingOutcome::posted(d.batchNo, {});
    }
    // On its own day the batch keeps its time; moved to another day, it goes after that day's
    // batches, its own old row left out.
    const store::Moment moment = sameDay ? b->busiDate : correctionMoment(db, d.day, d.batchNo);
    // Example: a stored amount of 50 and a change of +30 gives 80.
    const Money amount = b->amount + change;
    exec(db,
         QStringLiteral("UPDATE tFinaBatch SET OccurBal = ?, MyMemo = ?, OccurDate = ?, BusiDate = ? "
                        "WHERE ID = ?"),
         {amount.toStored(), memo, now.toStored(), moment.toStored(), b->id});
    // The change goes to the first detail line by RecNo, then ID; if there is none, a line with
    // the whole new amount is written.
    const QVariant firstLine = scalar(
        db, QStringLiteral("SELECT ID FROM tFinaDetail WHERE BatchNo = ? ORDER BY RecNo, ID LIMIT 1"),
        {d.batchNo});
    // The update adds the change in whole ten-thousandths to the line's rounded value (NULL counts
    // as 0), leaving any other detail lines as they were.
    if (firstLine.isNull())
        exec(db,
             QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                            "VALUES(1, ?, ?, ?, '')"),
             {d.batchNo, store::kBalanceCorrectionItemID, amount.toStored()});
    else
        exec(db,
             QStringLiteral("UPDATE tFinaDetail SET OccurBal = (CAST(round(coalesce(OccurBal, 0) * "
                            "10000) AS INTEGER) + ?) / 10000.0 WHERE ID = ?"),
             {qlonglong(change.units()), firstLine});
    // The old moment and amount go with the new ones on the same account, so the engine can take
    // the batch from its old position and count it at its new one.
    UpdateBatchBal(db, TBusiOper::changedBatch(b->id, b->finaId, b->busiDate, b->amount, b->finaId,
                                               moment, amount));
    tx.commit();
    return PostingOutcome::posted(d.batchNo, {b->finaId});
}

} // namespace tavenor::ledger
