/*
 * Stores, lists and runs the scheduled income and expense kept in dFinaTimer. scheduleDueDates()
 * turns a rule and the last run day into the dates to post. runDueSchedules() reads every schedule
 * and, inside that schedule's own transaction, writes one batch and one detail per due date,
 * recomputes running balances once and stamps LastDate with the run moment. saveSchedule() checks
 * a draft in a fixed order before writing. kScheduleColumns and rowOf() give the listing, loading
 * and running queries one shared column layout.
 */
#include "Schedules.h"

#include "Accounts.h"
#include "BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

const QString kBatchNameIncome = QStringLiteral("定期收入");
const QString kBatchNameExpense = QStringLiteral("定期支出");

// Day `day` of the month of `anyDay`, or that month's last day when the month is shorter.
QDate dayOfMonth(const QDate& anyDay, int day) {
    // qMin clamps to the month's length: day 31 gives the 28th in February 2027 and the 30th in
    // April.
    return QDate(anyDay.year(), anyDay.month(), qMin(day, anyDay.daysInMonth()));
}

// This always counts from the 1st, so adding a month never clamps. dayOfMonth then applies the
// wanted day afresh, which is what brings a 31st back after a short month.
QDate firstOfNextMonth(const QDate& day) { return QDate(day.year(), day.month(), 1).addMonths(1); }

// The column indexes follow kScheduleColumns, with the two joined names at 11 and 12. The run
// query selects NULL for those two.
ScheduleRow rowOf(const QSqlQuery& q) {
    ScheduleRow r;
    r.id = q.value(0).toLongLong();
    r.finaId = q.value(1).toInt();
    r.finaItemType = q.value(2).toInt();
    r.finaItemId = q.value(3).toInt();
    r.occurBal = Money::fromVariant(q.value(4));
    r.timing.busiType = q.value(5).toInt();
    r.timing.p1 = q.value(6).toInt();
    r.timing.p2 = q.value(7).toInt();
    r.timing.p3 = store::Moment::fromStored(q.value(8)).date();
    r.memo = q.value(9).toString();
    r.lastDate = store::Moment::fromStored(q.value(10));
    r.finaName = q.value(11).toString();
    r.finaItemName = q.value(12).toString();
    return r;
}

// Every SELECT here uses this list, so its order must match the indexes in rowOf().
constexpr char kScheduleColumns[] =
    "a.ID, a.FinaID, a.FinaItemType, a.FinaItemID, a.OccurBal, a.BusiType, a.P1, a.P2, a.P3, "
    "a.MyMemo, a.LastDate";

// A row counts as present when the scalar lookup yields a valid value.
bool itemExists(const QSqlDatabase& db, int finaItemId) {
    return scalar(db, QStringLiteral("SELECT 1 FROM dFinaItemInfo WHERE FinaItemID = ?"),
                  {finaItemId})
        .isValid();
}

} // namespace

QString scheduleRuleText(int busiType) {
    switch (busiType) {
    case kMonthly: return QStringLiteral("每月一次");
    case kWeekly: return QStringLiteral("每周一次");
    case kDaily: return QStringLiteral("每日一次");
    case kWorkingDays: return QStringLiteral("每工作日一次");
    case kOnce: return QStringLiteral("指定日期执行");
    default: return QString();
    }
}

QString scheduleWeekdayText(int p2) {
    static const QStringList names{QStringLiteral("星期一"), QStringLiteral("星期二"),
                                   QStringLiteral("星期三"), QStringLiteral("星期四"),
                                   QStringLiteral("星期五"), QStringLiteral("星期六"),
                                   QStringLiteral("星期天")};
    // A weekday outside 1 to 7 gives an empty text instead of indexing past the list.
    return p2 >= 1 && p2 <= 7 ? names[p2 - 1] : QString();
}

QList<QDate> scheduleDueDates(const ScheduleTiming& timing, const QDate& lastRunDay,
                              const QDate& today) {
    QList<QDate> due;
    // Nothing is due when either day is invalid or today is not after the last run. So a second
    // run on the same day, or a clock set back, yields an empty list.
    if (!lastRunDay.isValid() || !today.isValid() || today <= lastRunDay)
        return due;
    switch (timing.busiType) {
    case kMonthly: {
        // A day outside 1 to 31 yields no dates at all rather than being clamped.
        if (timing.p1 < 1 || timing.p1 > 31)
            break;
        // The first candidate is in the last run's own month. With P1 15, a last run on 10 Jan
        // gives 15 Jan, while a last run on 20 Jan moves on to 15 Feb.
        QDate candidate = dayOfMonth(lastRunDay, timing.p1);
        if (candidate <= lastRunDay)
            candidate = dayOfMonth(firstOfNextMonth(lastRunDay), timing.p1);
        // For P1 31, a last run on 1 Feb 2027 and today 1 Apr, the loop yields 28 Feb and 31 Mar,
        // then stops at 30 Apr.
        while (candidate <= today) {
            due << candidate;
            candidate = dayOfMonth(firstOfNextMonth(candidate), timing.p1);
        }
        break;
    }
    case kWeekly: {
        if (timing.p2 < 1 || timing.p2 > 7)
            break;
        // dayOfWeek is 1 for Monday, so this steps back to the Monday of the last run's week.
        const QDate monday = lastRunDay.addDays(1 - lastRunDay.dayOfWeek());
        // For P2 in 1 to 7 the offset is P2 - 1 days after that Monday.
        QDate candidate = monday.addDays((timing.p2 - 1) % 7);
        // After a Wednesday last run, P2 3 lands on that same Wednesday and moves a week on, while
        // P2 5 gives that week's Friday.
        if (candidate <= lastRunDay)
            candidate = candidate.addDays(7);
        for (; candidate <= today; candidate = candidate.addDays(7))
            due << candidate;
        break;
    }
    case kDaily:
    case kWorkingDays:
        // Days are walked one at a time from the day after the last run. Rule 4 keeps only
        // dayOfWeek 1 to 5, Monday to Friday.
        for (QDate d = lastRunDay.addDays(1); d <= today; d = d.addDays(1))
            if (timing.busiType == kDaily || d.dayOfWeek() <= 5)
                due << d;
        break;
    case kOnce:
        // Once LastDate passes P3, the day no longer lies after the last run, so a once rule posts
        // only one time while LastDate moves forward.
        if (timing.p3.isValid() && timing.p3 > lastRunDay && timing.p3 <= today)
            due << timing.p3;
        break;
    default:
        break;
    }
    return due;
}

QString ScheduleRow::typeText() const {
    // Any type other than 1 reads as expense.
    return finaItemType == 1 ? QStringLiteral("收入") : QStringLiteral("支出");
}

QString ScheduleRow::paramText() const {
    switch (timing.busiType) {
    // A monthly rule shows its day number with 日, e.g. 15日.
    case kMonthly: return QString::number(timing.p1) + QStringLiteral("日");
    case kWeekly: return scheduleWeekdayText(timing.p2);
    case kOnce: return timing.p3.isValid() ? timing.p3.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    default: return QString();
    }
}

QList<ScheduleRow> listSchedules(const QSqlDatabase& db) {
    QList<ScheduleRow> rows;
    // These inner joins, unlike the left joins in loadSchedule, leave out schedules whose account
    // or item row is gone.
    QSqlQuery q = exec(db, QStringLiteral("SELECT %1, b.FinaName, c.FinaItemName FROM dFinaTimer a "
                                          "INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID "
                                          "INNER JOIN dFinaItemInfo c ON a.FinaItemID = c.FinaItemID "
                                          "ORDER BY a.ID")
                               .arg(QLatin1String(kScheduleColumns)));
    while (q.next())
        rows << rowOf(q);
    return rows;
}

std::optional<ScheduleRow> loadSchedule(const QSqlDatabase& db, qint64 id) {
    // The left joins keep a schedule whose account or item is gone. Its names then come back null
    // and read as empty strings.
    QSqlQuery q = exec(db, QStringLiteral("SELECT %1, b.FinaName, c.FinaItemName FROM dFinaTimer a "
                                          "LEFT JOIN dFinaInfo b ON a.FinaID = b.FinaID "
                                          "LEFT JOIN dFinaItemInfo c ON a.FinaItemID = c.FinaItemID "
                                          "WHERE a.ID = ?")
                               .arg(QLatin1String(kScheduleColumns)),
                       {id});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

ScheduleDraft newScheduleDraft(int finaItemType, int firstFinaId, int currentItemId,
                               store::Moment now) {
    ScheduleDraft d;
    d.finaItemType = finaItemType;
    // When no account is given, account 1 is used.
    d.finaId = firstFinaId > 0 ? firstFinaId : 1;
    d.finaItemId = currentItemId;
    // This is 1000 whole units, scaled to Money's stored units by kScale.
    d.amount = Money::fromUnits(1000 * Money::kScale);
    d.timing.busiType = kMonthly;
    d.timing.p1 = 15;
    d.timing.p2 = 1;
    // The date is tomorrow rather than today. A new schedule's LastDate is the save moment, and a
    // due date must fall after that day, so a date of today would never post.
    d.timing.p3 = now.date().addDays(1);
    return d;
}

PostingOutcome saveSchedule(const QSqlDatabase& db, const ScheduleDraft& draft,
                            store::Moment now) {
    // The checks run in this order, and the first failure returns its message before anything is
    // written. Rule parameters are checked only for the rule in use, so a monthly schedule keeps
    // whatever P2 and P3 it holds.
    if (draft.finaId <= 0 || !findAccount(db, draft.finaId))
        return PostingOutcome::refused(kMsgScheduleNoAccount);
    if (draft.finaItemId <= 0 || !itemExists(db, draft.finaItemId))
        return PostingOutcome::refused(kMsgScheduleNoItem);
    if (draft.amount.isZero())
        return PostingOutcome::refused(kMsgScheduleNoAmount);
    const ScheduleTiming& t = draft.timing;
    if (t.busiType == kMonthly && (t.p1 < 1 || t.p1 > 31))
        return PostingOutcome::refused(kMsgScheduleBadDay);
    if (t.busiType == kWeekly && (t.p2 < 1 || t.p2 > 7))
        return PostingOutcome::refused(kMsgScheduleBadWeekday);
    if (t.busiType == kOnce && !t.p3.isValid())
        return PostingOutcome::refused(kMsgScheduleBadDate);

    // Income is stored positive, expense negative, whatever sign was typed.
    const Money magnitude = draft.amount < Money() ? -draft.amount : draft.amount;
    const Money signedAmount = draft.finaItemType == 1 ? magnitude : -magnitude;
    // An unset P3 is stored as NULL instead of a date text.
    const QVariant p3 = t.p3.isValid() ? QVariant(store::dayStartText(t.p3)) : QVariant();

    // The write becomes final only at tx.commit(); the refusal on the update path returns before
    // reaching it.
    store::Transaction tx(db);
    qint64 id = draft.id;
    if (id == 0) {
        // A new schedule's LastDate is set to now, so nothing dated on or before the save day is
        // posted. An update leaves LastDate as it was.
        id = exec(db,
                  QStringLiteral("INSERT INTO dFinaTimer(FinaID, FinaItemType, FinaItemID, OccurBal, "
                                 "BusiType, P1, P2, P3, MyMemo, LastDate) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {draft.finaId, draft.finaItemType, draft.finaItemId, signedAmount.toStored(),
                   t.busiType, t.p1, t.p2, p3, draft.memo, now.toStored()})
                 .lastInsertId()
                 .toLongLong();
    } else {
        const int changed =
            exec(db,
                 QStringLiteral("UPDATE dFinaTimer SET FinaID = ?, FinaItemType = ?, FinaItemID = ?, "
                                "OccurBal = ?, BusiType = ?, P1 = ?, P2 = ?, P3 = ?, MyMemo = ? "
                                "WHERE ID = ?"),
                 {draft.finaId, draft.finaItemType, draft.finaItemId, signedAmount.toStored(),
                  t.busiType, t.p1, t.p2, p3, draft.memo, id})
                .numRowsAffected();
        // No row matched the ID, so the schedule was deleted in the meantime.
        if (changed == 0)
            return PostingOutcome::refused(kMsgScheduleGone);
    }
    tx.commit();
    // No accounts are reported because saving a schedule posts nothing. The ID is narrowed to int
    // for the key.
    return PostingOutcome::posted(int(id), {});
}

bool deleteSchedule(const QSqlDatabase& db, qint64 id) {
    // Comparing the affected rows with 0 tells a real delete from an ID that was already gone.
    return exec(db, QStringLiteral("DELETE FROM dFinaTimer WHERE ID = ?"), {id}).numRowsAffected() > 0;
}

ScheduleRunResult runDueSchedules(const QSqlDatabase& db, store::Moment now,
                                  const std::function<void()>& beforeFirstPosting,
                                  const std::function<void()>& keepAlive) {
    ScheduleRunResult result;
    QList<ScheduleRow> schedules;
    {
        // NULL in the name columns keeps rowOf's layout without the joins. Schedules with a gone
        // account or item are read too and handled below.
        QSqlQuery q = exec(db, QStringLiteral("SELECT %1, NULL, NULL FROM dFinaTimer a ORDER BY a.ID")
                                   .arg(QLatin1String(kScheduleColumns)));
        while (q.next())
            schedules << rowOf(q);
    }
    const QDate today = now.date();
    // One moment text serves as the new LastDate of every schedule in this run.
    const QString runMoment = now.toString();
    bool noticeShown = false;

    for (const ScheduleRow& s : schedules) {
        ++result.schedules;
        // A schedule that has never run counts as run today. It posts nothing now but is still
        // stamped below, so its dates start tomorrow.
        const QDate lastDay = s.lastDate.isNull() ? today : s.lastDate.date();
        // A clock set back posts nothing and never moves LastDate backwards.
        if (today < lastDay)
            continue;
        QList<QDate> due = scheduleDueDates(s.timing, lastDay, today);
        const std::optional<AccountRow> account = findAccount(db, s.finaId);
        // A schedule whose account or item is gone posts nothing (it has left the list).
        if (!account || !itemExists(db, s.finaItemId))
            due.clear();

        // Each schedule has its own transaction, so its postings and its LastDate commit together
        // or not at all.
        store::Transaction tx(db);
        if (!due.isEmpty()) {
            // noticeShown is set at the first schedule with dates even when no callback is given,
            // so the callback runs at most once per run.
            if (!noticeShown && beforeFirstPosting)
                beforeFirstPosting();
            noticeShown = true;
            const bool income = s.finaItemType == 1;
            // Both inserts are prepared once per schedule, then rebound for each date in
            // placeholder order.
            QSqlQuery batch(db);
            batch.prepare(QStringLiteral(
                "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, 0)"));
            QSqlQuery detail(db);
            detail.prepare(QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, "
                                          "OccurBal, MyMemo) VALUES(1, ?, ?, ?, ?)"));
            // The batch keeps the signed amount, while the detail line holds its magnitude.
            const Money magnitude = s.occurBal < Money() ? -s.occurBal : s.occurBal;
            Money added;
            for (const QDate& day : due) {
                // Each date takes a fresh BatchNo inside the schedule's transaction.
                const int batchNo = store::nextId(db, QStringLiteral("BatchNo"));
                // OccurDate and BusiDate are both the due day at the start of that day.
                const QString moment = store::dayStartText(day);
                batch.addBindValue(batchNo);
                batch.addBindValue(moment);
                batch.addBindValue(moment);
                batch.addBindValue(s.finaId);
                batch.addBindValue(s.finaItemType);
                batch.addBindValue(income ? kBatchNameIncome : kBatchNameExpense);
                batch.addBindValue(s.occurBal.toStored());
                batch.addBindValue(s.memo);
                batch.addBindValue(account->curType);
                if (!batch.exec())
                    throw store::DbError(batch.lastError().text());
                detail.addBindValue(batchNo);
                detail.addBindValue(s.finaItemId);
                detail.addBindValue(magnitude.toStored());
                detail.addBindValue(s.memo);
                if (!detail.exec())
                    throw store::DbError(detail.lastError().text());
                // added sums the signed amounts: three expense dates of -12 give -36, passed once
                // to InsertedBatchesBal.
                added += s.occurBal;
            }
            // The new batches and everything after the first of them get their running
            // balances in one pass.
            InsertedBatchesBal(db, s.finaId, store::Moment::startOf(due.first()), added);
            result.postings += int(due.size());
            if (!result.accountsTouched.contains(s.finaId))
                result.accountsTouched << s.finaId;
        }
        // LastDate moves only when it is unset or earlier than now, so it never goes backwards.
        if (s.lastDate.isNull() || now > s.lastDate)
            exec(db, QStringLiteral("UPDATE dFinaTimer SET LastDate = ? WHERE ID = ?"),
                 {runMoment, s.id});
        tx.commit();
        // keepAlive runs after every commit, including for schedules that had nothing due.
        if (keepAlive)
            keepAlive();
    }
    return result;
}

} // namespace tavenor::ledger
