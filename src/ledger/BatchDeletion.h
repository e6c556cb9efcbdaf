#pragma once
// Deleting what is already booked: a batch or a whole business leaves the books while every
// balance it touched is restored. Each deletion is one transaction: it lands whole or not at
// all, and the running balances afterwards are those a full recomputation writes.
//
// Securities trades (types 9, 10) and goods bills (11, 12) reverse their holdings or stock
// first; their units provide a remover, which whoever builds the deletion router (the journal's
// actions, the command line) hands to it. A type without a remover is refused with
// kMsgUnderConstruction.

#include "Posting.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tavenor::ledger {

inline const QString kMsgDeleteAsk =
    QStringLiteral("这个操作将删除这个账务, 同时恢复相关账户变动余额, 是否继续?");
inline const QString kMsgDeleteDone = QStringLiteral("删除完毕!");
inline const QString kMsgUnderConstruction = QStringLiteral("该功能正在建设中，敬请期待。");
inline const QString kMsgBatchIsBusiness =
    QStringLiteral("这笔账务属于一笔业务，请按业务删除（业务编号 %1）！");

// Removes a trade or a bill by its key inside the deletion's transaction (its own writes
// commit with it, or not at all) and calls removeBatchRows for the finance batches it drops.
using BatchRemover = std::function<PostingOutcome(const QSqlDatabase& db, int key)>;

struct BatchRemovers {
    BatchRemover securities; // types 9, 10, by BatchNo
    BatchRemover goodsBill;  // types 11, 12, by GoodsBatchID
};

// The finance batches matching `where` (a fixed condition with bound values) leave every
// balance and are deleted with their details; returns the accounts touched.
QList<int> removeBatchRows(const QSqlDatabase& db, const QString& where, const QVariantList& binds);

// Removes a special business: its row and both batches, both accounts restored.
PostingOutcome deleteSpeciBusi(const QSqlDatabase& db, int speciId);

// The router of deletions, by business type, with the removers of the types other units own.
class BatchDeletion {
public:
    explicit BatchDeletion(BatchRemovers removers) : removers_(std::move(removers)) {}

    // The journal's deletion of the row of business type `finaItemType` with key `key`
    // (BatchNo, SpeciID or GoodsBatchID as the type asks), in one transaction.
    PostingOutcome byType(const QSqlDatabase& db, int finaItemType, int key) const;
    // A batch by its BatchNo: types 0-2 with their details; a securities batch or a goods
    // bill's batch goes with its trade or bill; a special business's batch is refused (it
    // goes with its business).
    PostingOutcome batch(const QSqlDatabase& db, int batchNo) const;

private:
    PostingOutcome byRemover(const QSqlDatabase& db, const BatchRemover& remover, int key) const;

    BatchRemovers removers_;
};

} // namespace tavenor::ledger
