#include "BatchCorrection.h"

#include "Accounts.h"
#include "BalanceEngine.h"
#include "BusinessTypes.h"
#include "Currencies.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

// A balance beyond this could no longer be added up exactly over a long history.
// Differences below a tenth of a cent are no change.
constexpr qint64 kNegligibleUnits = 10;

Money absolute(Money m) { return m < Money() ? -m : m; }

bool negligible(Money m) {
    const qint64 u = m.units();
    return u > -kNegligibleUnits && u < kNegligibleUnits;
}

QHash<BatchOwner, BatchRemover>& removers() {
    static QHash<BatchOwner, BatchRemover> table;
    return table;
}

void appendOnce(QList<int>& list, int value) {
    if (value != 0 && !list.contains(value))
        list << value;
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

std::optional<StoredCorrection> storedCorrection(const QSqlDatabase& db, int batchNo) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT a.ID, a.FinaID, a.FinaItemType, a.BusiDate, a.OccurBal, "
                                      "a.CurBal, a.MyMemo, b.FinaName FROM tFinaBatch a LEFT JOIN "
                                      "dFinaInfo b ON a.FinaID = b.FinaID WHERE a.BatchNo = ? "
                                      "ORDER BY a.ID LIMIT 1"),
                       {batchNo});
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

// Delphi's "%-Nf" and "%-Ns": left-justified in N characters (a Chinese character counts once).
QString padded(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

QString detailDate(const QString& busiDate) {
    return store::Moment::fromStored(busiDate).date().toString(QStringLiteral("yyyy年MM月dd日"));
}

QString panelLine(const QString& account, const QString& what, Money amount, Money balance) {
    return QStringLiteral("账户:") + padded(account, 12) + QLatin1Char(' ') + padded(what, 10) +
           QLatin1Char(':') + padded(absolute(amount).toString(2), 10) + QStringLiteral(" 余额:") +
           balance.toString(2) + QLatin1Char('\n');
}

const QString kPanelEnd = QStringLiteral("\n\n\n");

} // namespace

BatchOwner ownerOfType(int t) {
    if (t == 0)
        return BatchOwner::Correction;
    if (t == 1 || t == 2)
        return BatchOwner::IncomeExpense;
    if (t >= 3 && t <= 8)
        return BatchOwner::SpeciBusi;
    if (t == 9 || t == 10)
        return BatchOwner::Securities;
    if (t == 11 || t == 12)
        return BatchOwner::GoodsBill;
    return BatchOwner::Unknown;
}

// ---- Deletion ---------------------------------------------------------------------------

QList<int> removeBatchRows(const QSqlDatabase& db, const QString& where, const QVariantList& binds) {
    store::Transaction tx(db);
    QList<qint64> ids;
    QList<int> batchNos, touched;
    {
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
    for (int no : batchNos)
        exec(db, QStringLiteral("DELETE FROM tFinaDetail WHERE BatchNo = ?"), {no});
    for (qint64 id : ids)
        exec(db, QStringLiteral("DELETE FROM tFinaBatch WHERE ID = ?"), {id});
    tx.commit();
    return touched;
}

PostingOutcome deleteBatch(const QSqlDatabase& db, int batchNo) {
    if (batchNo <= 0)
        return PostingOutcome::refused(kMsgBatchGone);
    QSqlQuery q = exec(db, QStringLiteral("SELECT FinaItemType, SpeciID FROM tFinaBatch WHERE BatchNo = ? "
                                          "ORDER BY ID"),
                       {batchNo});
    bool own = false;
    int foreignType = -1, speciId = 0;
    while (q.next()) {
        const int t = q.value(0).toInt();
        if (ownerOfType(t) == BatchOwner::Correction || ownerOfType(t) == BatchOwner::IncomeExpense)
            own = true;
        else if (foreignType < 0) {
            foreignType = t;
            speciId = q.value(1).toInt();
        }
    }
    q.finish();
    if (!own && foreignType >= 0) {
        if (ownerOfType(foreignType) == BatchOwner::SpeciBusi)
            return PostingOutcome::refused(kMsgBatchIsBusiness.arg(speciId));
        return deleteByType(db, foreignType, batchNo);
    }
    if (!own)
        return PostingOutcome::refused(kMsgBatchGone);
    store::Transaction tx(db);
    const QList<int> touched = removeBatchRows(
        db, QStringLiteral("BatchNo = ? AND FinaItemType IN (0, 1, 2)"), {batchNo});
    tx.commit();
    return PostingOutcome::posted(batchNo, touched);
}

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

void setBatchRemover(BatchOwner owner, BatchRemover remover) { removers().insert(owner, std::move(remover)); }

PostingOutcome deleteByType(const QSqlDatabase& db, int finaItemType, int key) {
    const BatchOwner owner = ownerOfType(finaItemType);
    switch (owner) {
    case BatchOwner::Correction:
    case BatchOwner::IncomeExpense:
        return deleteBatch(db, key);
    case BatchOwner::SpeciBusi:
        return deleteSpeciBusi(db, key);
    case BatchOwner::Securities:
    case BatchOwner::GoodsBill: {
        const BatchRemover remover = removers().value(owner);
        if (!remover)
            return PostingOutcome::refused(kMsgUnderConstruction);
        store::Transaction tx(db);
        PostingOutcome r = remover(db, key);
        if (r.ok())
            tx.commit();
        return r;
    }
    case BatchOwner::Unknown:
        break;
    }
    return PostingOutcome::refused(kMsgBatchGone);
}

// ---- Balance corrections ----------------------------------------------------------------

store::Moment correctionMoment(const QSqlDatabase& db, const QDate& day, int exceptBatchNo) {
    const QVariant latest = scalar(
        db,
        QStringLiteral("SELECT max(BusiDate) FROM tFinaBatch WHERE BusiDate >= ? AND BusiDate < ? "
                       "AND BatchNo IS NOT ?"),
        {store::dayStartText(day), store::dayEndText(day), exceptBatchNo == 0 ? -1 : exceptBatchNo});
    if (latest.isNull() || latest.toString().isEmpty())
        return store::Moment::of(day, kEmptyDayCorrectionTime);
    // Two seconds after a batch late in the evening would be the next day; the correction
    // stays on its own day, after that batch by its higher row key. A latest time that does
    // not read as one still sorts within the day, so the day's last second is after it too.
    const store::Moment lastOfDay = store::Moment::of(day, QTime(23, 59, 59));
    const store::Moment latestMoment = store::Moment::fromStored(latest);
    if (latestMoment.isNull())
        return lastOfDay;
    return std::min(latestMoment.addSecs(2), lastOfDay);
}

Money correctionCurrentBalance(const QSqlDatabase& db, int finaId, const QDate& day, int editedBatchNo) {
    if (editedBatchNo != 0) {
        if (const std::optional<StoredCorrection> s = storedCorrection(db, editedBatchNo)) {
            if (s->busiDate.date() == day)
                return s->curBal;
            // On another day the edited batch lands after that day's batches, still carrying
            // its amount: the day's close with the batch counted once, wherever it stood before.
            const Money close = GetDayEndBal(db, finaId, day);
            return s->busiDate.date() < day ? close : close + s->amount;
        }
    }
    return GetDayEndBal(db, finaId, day);
}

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
    const QString memo = d.memo.isEmpty() ? QStringLiteral(" ") : d.memo;

    if (d.batchNo == 0) {
        const std::optional<AccountRow> account = findAccount(db, d.finaId);
        if (!account)
            return PostingOutcome::refused(kMsgCorrectionAccountGone);
        if (account->status == kAccountClosed)
            return PostingOutcome::refused(kMsgCorrectionAccountClosed);
        store::Transaction tx(db);
        const Money change = d.target - GetDayEndBal(db, d.finaId, d.day);
        if (negligible(change))
            return PostingOutcome::posted(0, {});
        const store::Moment moment = correctionMoment(db, d.day);
        const int batchNo = store::nextId(db, QStringLiteral("BatchNo"));
        const qint64 id =
            exec(db,
                 QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                                "FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, "
                                "GoodsBatchID, Status) VALUES(?, ?, ?, ?, 0, ?, ?, 0, ?, 0, ?, 0, 0)"),
                 {batchNo, now.toStored(), moment.toStored(), d.finaId,
                  kBalanceChangeBatchName, change.toStored(), memo, account->curType})
                .lastInsertId()
                .toLongLong();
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
    const bool sameDay = b->busiDate.date() == d.day;
    const Money change = d.target - correctionCurrentBalance(db, b->finaId, d.day, d.batchNo);
    if (sameDay && negligible(change)) {
        // Only the reason may have changed; it is kept, the balances are not touched.
        const QString storedMemo = b->memo.isEmpty() ? QStringLiteral(" ") : b->memo;
        if (storedMemo == memo)
            return PostingOutcome::posted(0, {});
        exec(db, QStringLiteral("UPDATE tFinaBatch SET MyMemo = ? WHERE ID = ?"), {memo, b->id});
        tx.commit();
        return PostingOutcome::posted(d.batchNo, {});
    }
    const store::Moment moment = sameDay ? b->busiDate : correctionMoment(db, d.day, d.batchNo);
    const Money amount = b->amount + change;
    exec(db,
         QStringLiteral("UPDATE tFinaBatch SET OccurBal = ?, MyMemo = ?, OccurDate = ?, BusiDate = ? "
                        "WHERE ID = ?"),
         {amount.toStored(), memo, now.toStored(), moment.toStored(), b->id});
    const QVariant firstLine = scalar(
        db, QStringLiteral("SELECT ID FROM tFinaDetail WHERE BatchNo = ? ORDER BY RecNo, ID LIMIT 1"),
        {d.batchNo});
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
    UpdateBatchBal(db, TBusiOper::changedBatch(b->id, b->finaId, b->busiDate, b->amount, b->finaId,
                                               moment, amount));
    tx.commit();
    return PostingOutcome::posted(d.batchNo, {b->finaId});
}

// ---- The detail viewer ------------------------------------------------------------------

std::optional<BatchDetail> detailOfBusiness(const QSqlDatabase& db, int speciId) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT b.FinaName, a.BatchName, a.FinaItemType, a.OccurBal, "
                                      "a.CurBal, a.BusiDate, a.MyMemo FROM tFinaBatch a, dFinaInfo b "
                                      "WHERE a.FinaID = b.FinaID AND a.FinaItemType IN (3,4,5,6,7,8) "
                                      "AND a.SpeciID = ? ORDER BY a.ID"),
                       {speciId});
    BatchDetail d;
    bool any = false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const int type = q.value(2).toInt();
        const Money amount = Money::fromVariant(q.value(3));
        const Money balance = Money::fromVariant(q.value(4));
        const QString date = detailDate(q.value(5).toString());
        const QString typeText = businessTypeText(type);
        if (!any) {
            d.finaItemType = type;
            d.memo = q.value(6).toString();
        }
        any = true;
        if (amount >= Money())
            d.sentences += QStringLiteral("%1 %2%3到%4账户，%5账户当时余额是%6\n")
                               .arg(date, typeText, absolute(amount).toString(2), name, name,
                                    balance.toString(2));
        else
            d.sentences += QStringLiteral("%1 从%2账户%3%4，%5账户当时余额是%6\n")
                               .arg(date, name, typeText, absolute(amount).toString(2), name,
                                    balance.toString(2));
        d.panel += panelLine(name, typeText, amount, balance);
    }
    if (!any)
        return std::nullopt;
    d.panel += kPanelEnd;
    return d;
}

namespace {

std::optional<BatchDetail> detailOfBatchWhere(const QSqlDatabase& db, const QString& where, int key) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT coalesce(b.FinaName, ''), a.BatchName, a.FinaItemType, "
                                      "a.OccurBal, a.CurBal, a.BusiDate, a.MyMemo, a.SpeciID, a.BatchNo, "
                                      "a.CurType FROM tFinaBatch a LEFT JOIN dFinaInfo b ON a.FinaID = "
                                      "b.FinaID WHERE ") +
                           where + QStringLiteral(" ORDER BY a.ID LIMIT 1"),
                       {key});
    if (key <= 0 || !q.next())
        return std::nullopt;
    const int type = q.value(2).toInt();
    if (ownerOfType(type) == BatchOwner::SpeciBusi)
        return detailOfBusiness(db, q.value(7).toInt());
    const QString name = q.value(0).toString();
    const QString batchName = q.value(1).toString();
    const Money amount = Money::fromVariant(q.value(3));
    const Money balance = Money::fromVariant(q.value(4));
    const int batchNo = q.value(8).toInt();
    const int curType = q.value(9).toInt();
    BatchDetail d;
    d.finaItemType = type;
    d.memo = q.value(6).toString();
    d.sentences = QStringLiteral("%1 在%2账户%3%4%5，%6账户当时余额是%7")
                      .arg(detailDate(q.value(5).toString()), name, businessTypeText(type), batchName,
                           absolute(amount).toString(2), name, balance.toString(2));
    d.panel = panelLine(name, batchName, amount, balance) + kPanelEnd;
    q.finish();
    if (ownerOfType(type) == BatchOwner::IncomeExpense) {
        d.hasGrid = true;
        QSqlQuery lines = exec(db,
                               QStringLiteral("SELECT a.RecNo, b.FinaItemName, a.OccurBal, a.MyMemo FROM "
                                              "tFinaDetail a INNER JOIN dFinaItemInfo b ON a.FinaItemID = "
                                              "b.FinaItemID WHERE a.BatchNo = ? ORDER BY a.RecNo"),
                               {batchNo});
        Money total;
        while (lines.next()) {
            DetailLine l{lines.value(0).toInt(), lines.value(1).toString(),
                         Money::fromVariant(lines.value(2)), lines.value(3).toString()};
            total += l.amount;
            d.lines << l;
        }
        CurrencyCache currencies;
        currencies.load(db);
        d.totalLabel = QStringLiteral("合计金额: %1 %2 ").arg(total.toString(2), currencies.name(curType));
    }
    return d;
}

} // namespace

std::optional<BatchDetail> detailOfBatch(const QSqlDatabase& db, int batchNo) {
    return detailOfBatchWhere(db, QStringLiteral("a.BatchNo = ?"), batchNo);
}

std::optional<BatchDetail> detailByType(const QSqlDatabase& db, int finaItemType, int key) {
    switch (ownerOfType(finaItemType)) {
    case BatchOwner::SpeciBusi:
        return detailOfBusiness(db, key);
    case BatchOwner::GoodsBill:
        return detailOfBatchWhere(db, QStringLiteral("a.GoodsBatchID = ?"), key);
    case BatchOwner::Unknown:
        return std::nullopt;
    default:
        return detailOfBatch(db, key);
    }
}

} // namespace tavenor::ledger
