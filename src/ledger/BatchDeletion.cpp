/*
 * Deletes batches and the businesses that own them, keeping running balances consistent.
 * BatchDeletion::batch looks at the row types under a BatchNo. Correction and income/expense rows
 * are removed here, while other owners are routed through byType to deleteSpeciBusi or to the
 * removers held in removers_. removeBatchRows does the actual removal: it collects the matching
 * rows, takes each amount out through RemoveBatchBal while the rows still exist, then deletes
 * detail lines and batch rows. Each operation opens its own transaction, also when another one
 * already holds one.
 */
#include "BatchDeletion.h"

#include "BalanceEngine.h"
#include "BusinessTypes.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

// Zero and repeats are skipped; the first-seen order is kept.
void appendOnce(QList<int>& list, int value) {
    if (value != 0 && !list.contains(value))
        list << value;
}

} // namespace

// `where` is spliced into the SQL text and `binds` fill its placeholders; the result lists each
// distinct non-zero account of the removed rows.
QList<int> removeBatchRows(const QSqlDatabase& db, const QString& where, const QVariantList& binds) {
    store::Transaction tx(db);
    QList<qint64> ids;
    QList<int> batchNos, touched;
    {
        // The select sits in its own block so the query is finished before any writes start.
        QSqlQuery q = exec(db, QStringLiteral("SELECT ID, FinaID, BatchNo FROM tFinaBatch WHERE ") + where +
                                   QStringLiteral(" ORDER BY ID"),
                           binds);
        while (q.next()) {
            ids << q.value(0).toLongLong();
            appendOnce(touched, q.value(1).toInt());
            if (q.value(2).toInt() > 0 && !batchNos.contains(q.value(2).toInt()))
                batchNos << q.value(2).toInt();
        }
    }
    // Each amount leaves its account and the batches after it through the engine, so the
    // balances end as a full recomputation leaves them.
    for (qint64 id : ids)
        RemoveBatchBal(db, id);
    // Every detail line of each collected positive BatchNo goes, whether or not all rows of that
    // BatchNo matched `where`.
    for (int no : batchNos)
        exec(db, QStringLiteral("DELETE FROM tFinaDetail WHERE BatchNo = ?"), {no});
    for (qint64 id : ids)
        exec(db, QStringLiteral("DELETE FROM tFinaBatch WHERE ID = ?"), {id});
    tx.commit();
    return touched;
}

// Refuses only when neither the business row nor any of its type 3–8 batches exists, so a business
// left with just one side can still be deleted.
PostingOutcome deleteSpeciBusi(const QSqlDatabase& db, int speciId) {
    if (speciId <= 0)
        return PostingOutcome::refused(kMsgBatchGone);
    const bool hasRow =
        scalar(db, QStringLiteral("SELECT count(*) FROM tSpeciBusi WHERE SpeciID = ?"), {speciId}).toInt() > 0;
    const bool hasBatches =
        scalar(db,
               QStringLiteral("SELECT count(*) FROM tFinaBatch WHERE SpeciID = ? AND FinaItemType "
                              "BETWEEN 3 AND 8"),
               {speciId})
            .toInt() > 0;
    if (!hasRow && !hasBatches)
        return PostingOutcome::refused(kMsgBatchGone);
    store::Transaction tx(db);
    // The batches carry the signed amounts actually booked on each account (an exchange's two
    // amounts differ), so they, not the business row, say what to take back.
    const QList<int> touched = removeBatchRows(
        db, QStringLiteral("SpeciID = ? AND FinaItemType BETWEEN 3 AND 8"), {speciId});
    exec(db, QStringLiteral("DELETE FROM tSpeciBusi WHERE SpeciID = ?"), {speciId});
    tx.commit();
    return PostingOutcome::posted(speciId, touched);
}

PostingOutcome BatchDeletion::batch(const QSqlDatabase& db, int batchNo) const {
    if (batchNo <= 0)
        return PostingOutcome::refused(kMsgBatchGone);
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT FinaItemType, SpeciID, GoodsBatchID FROM tFinaBatch "
                                      "WHERE BatchNo = ? ORDER BY ID"),
                       {batchNo});
    // `own` is set when any row is a correction or income/expense; otherwise the first foreign row
    // decides where the deletion goes.
    bool own = false;
    int foreignType = -1, speciId = 0, goodsBatchId = 0;
    while (q.next()) {
        const int t = q.value(0).toInt();
        if (ownerOfType(t) == BatchOwner::Correction || ownerOfType(t) == BatchOwner::IncomeExpense)
            own = true;
        else if (foreignType < 0) {
            foreignType = t;
            speciId = q.value(1).toInt();
            goodsBatchId = q.value(2).toInt();
        }
    }
    // The query is released before byType or removeBatchRows runs further statements.
    q.finish();
    if (!own && foreignType >= 0) {
        switch (ownerOfType(foreignType)) {
        case BatchOwner::SpeciBusi:
            return PostingOutcome::refused(kMsgBatchIsBusiness.arg(speciId));
        case BatchOwner::GoodsBill:
            return byType(db, foreignType, goodsBatchId); // a bill is kept by its own key
        // Only securities or unknown types reach here, since the two owner kinds handled below
        // would have set `own`.
        default:
            return byType(db, foreignType, batchNo);
        }
    }
    if (!own)
        return PostingOutcome::refused(kMsgBatchGone);
    store::Transaction tx(db);
    // Only rows of types 0, 1 and 2 under this BatchNo are removed; rows of other types with the
    // same BatchNo stay.
    const QList<int> touched = removeBatchRows(
        db, QStringLiteral("BatchNo = ? AND FinaItemType IN (0, 1, 2)"), {batchNo});
    tx.commit();
    return PostingOutcome::posted(batchNo, touched);
}

// A missing remover is refused as not yet available; the remover's writes are kept only when its
// outcome is ok.
PostingOutcome BatchDeletion::byRemover(const QSqlDatabase& db, const BatchRemover& remover, int key) const {
    if (!remover)
        return PostingOutcome::refused(kMsgUnderConstruction);
    store::Transaction tx(db);
    PostingOutcome r = remover(db, key);
    if (r.ok())
        tx.commit();
    return r;
}

// For corrections and income/expense the key is a BatchNo, for special businesses a SpeciID;
// unknown types are refused as gone.
PostingOutcome BatchDeletion::byType(const QSqlDatabase& db, int finaItemType, int key) const {
    switch (ownerOfType(finaItemType)) {
    case BatchOwner::Correction:
    case BatchOwner::IncomeExpense:
        return batch(db, key);
    case BatchOwner::SpeciBusi:
        return deleteSpeciBusi(db, key);
    case BatchOwner::Securities:
        return byRemover(db, removers_.securities, key);
    case BatchOwner::GoodsBill:
        return byRemover(db, removers_.goodsBill, key);
    case BatchOwner::Unknown:
        break;
    }
    return PostingOutcome::refused(kMsgBatchGone);
}

} // namespace tavenor::ledger
