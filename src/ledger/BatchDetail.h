#pragma once
// The sentences and account lines that explain a booked batch or business (the detail viewer
// and `tavenor-cli detail`).

#include "store/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::ledger {

using tavenor::Money;

struct DetailLine {
    int recNo = 0;
    QString item;
    Money amount;
    QString memo;
};
struct BatchDetail {
    int finaItemType = 0;
    QString sentences; // the sentence block
    QString panel;     // the account lines
    QString memo;      // the batch's note
    bool hasGrid = false;
    QList<DetailLine> lines;
    QString totalLabel; // "合计金额: 30.00 元 "
};
// By the batch of this BatchNo (types 0-2, 9-12) or the business of this SpeciID (3-8).
std::optional<BatchDetail> detailOfBatch(const QSqlDatabase& db, int batchNo);
std::optional<BatchDetail> detailOfBusiness(const QSqlDatabase& db, int speciId);
// The same, for a journal row of `finaItemType` keyed as the journal keys it.
std::optional<BatchDetail> detailByType(const QSqlDatabase& db, int finaItemType, int key);

} // namespace tavenor::ledger
