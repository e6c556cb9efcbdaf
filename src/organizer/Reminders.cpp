/*
 * Implements reminder storage, the timing rule that decides when a reminder acts, and the desktop
 * panel's data, file and web searches. Rows of dWarnInfo become Reminder values through readRow.
 * checkReminder vets a draft before saveReminder writes it. dueMoments expands each kind into
 * concrete due moments inside a window. actionsOf turns due moments into acting moments by
 * applying the advance and the first-check catch-up rules. Both the one-shot dueActions and the
 * stateful ReminderCheck build on actionsOf, and task runs recorded under the WarnTaskRun settings
 * group stop a task occurrence from running twice.
 */
#include "Reminders.h"

#include "store/ConfigStore.h"
#include "store/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace tavenor::organizer {

namespace {

// Seconds in a day. It is also the unit to which monthly and yearly advances are floored, and the
// gap between checks that check() treats as a restart.
constexpr qint64 kDay = 86400;
// The settings group where the last due moment of each reminder's task that ran is recorded.
const QString kTaskRunGroup = QStringLiteral("WarnTaskRun");

// Seconds per TimeUnit value. Any other stored unit yields nothing, and callers treat that as an
// invalid reminder rather than as a zero step.
std::optional<qint64> unitSecs(int unit) {
    switch (unit) {
    case int(TimeUnit::Minutes): return 60;
    case int(TimeUnit::Hours): return 3600;
    case int(TimeUnit::Days): return kDay;
    }
    return std::nullopt;
}

// Accepts exactly 11–13 and 21–23. Negative numbers fail because C++ division truncates toward
// zero: -11 / 10 is -1.
bool knownWarnType(int t) { return (t / 10 == 1 || t / 10 == 2) && t % 10 >= 1 && t % 10 <= 3 && t < 100; }

// True for periodic monthly or yearly reminders, whose due moments fall at 00:00 and whose message
// advance counts only whole days.
bool isMonthlyOrYearly(const Reminder& r) {
    return r.mode() == 3 && (r.freqType == int(Frequency::Monthly) || r.freqType == int(Frequency::Yearly));
}

// Day `day` of a month, on the month's last day when the month is shorter.
QDate clampedDay(int year, int month, int day) {
    // Built from day 1 so that daysInMonth is known. For example, day 31 in April 2024 gives 30
    // April, and day 29 in February 2023 gives 28 February.
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

// Division rounding toward negative infinity. C++ truncates, so one is subtracted when the
// remainder is nonzero and the signs differ: floorDiv(-7, 3) = -2 - 1 = -3.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// Ceiling as the negated floor of the negation: ceilDiv(7, 3) = -floorDiv(-7, 3) = 3, and
// ceilDiv(-7, 3) = -2.
qint64 ceilDiv(qint64 a, qint64 b) { return -floorDiv(-a, b); }

// saveReminder stores units as digit text. This reads them back while tolerating whitespace, and
// falls back when the value is empty or not a number.
int unitOf(const QVariant& stored, int fallback) {
    bool ok = false;
    const int v = stored.toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Each column is looked up by name in the record, so any SELECT naming these columns works
// whatever their order. A bad InterUnit falls back to 0, which unitSecs rejects, so such an
// interval reminder makes no occurrence; PreUnit falls back to minutes.
Reminder readRow(const QSqlQuery& q) {
    Reminder r;
    const QSqlRecord rec = q.record();
    auto v = [&](const char* name) { return q.value(rec.indexOf(QLatin1String(name))); };
    r.id = v("ID").toLongLong();
    r.title = v("WarnTitle").toString();
    r.warnType = v("WarnType").toInt();
    r.warnDate = Moment::fromStored(v("WarnDate"));
    r.warnEndDate = Moment::fromStored(v("WarnEndDate"));
    r.interTime = v("InterTime").toInt();
    r.interUnit = unitOf(v("InterUnit"), 0);
    r.freqType = v("FreqType").toInt();
    r.freqWeekTime = v("FreqWeekTime").toInt();
    r.freqMonthTime = v("FreqMonthTime").toInt();
    r.preTime = v("PreTime").toInt();
    r.preUnit = unitOf(v("PreUnit"), int(TimeUnit::Minutes));
    r.isWarn = v("IsWarn").toInt() != 0;
    r.state = v("State").toInt();
    r.content = v("WarnContent").toString();
    r.taskName = v("TaskName").toString();
    r.taskPara = v("TaskPara").toString();
    return r;
}

// Shared by loadReminder and loadActiveReminders. The trailing space lets a WHERE clause be
// appended directly.
const QString kSelectReminder = QStringLiteral(
    "SELECT ID, WarnDate, WarnEndDate, WarnTitle, WarnContent, WarnType, TaskName, TaskPara, PreTime, PreUnit, "
    "InterTime, InterUnit, FreqType, FreqWeekTime, FreqMonthTime, State, IsWarn FROM dWarnInfo ");

// The grid's columns and order key: kind, periodic kind, then the moment (one sort column
// keeps the grid's keyset reads simple).
const QString kGridSelect = QStringLiteral(
    "SELECT ID, WarnDate, WarnDate AS WarnTime, WarnTitle, State, WarnType, FreqType, "
    "printf('%03d %03d ', coalesce(WarnType, 0), coalesce(FreqType, 0)) || coalesce(WarnDate, '') AS WarnOrder "
    "FROM dWarnInfo");

} // namespace

// timeUnitFromText inverts this mapping by calling it, so the words stay in step in both
// directions.
QString timeUnitText(int unit) {
    switch (unit) {
    case 1: return QStringLiteral("分钟");
    case 2: return QStringLiteral("小时");
    case 3: return QStringLiteral("天");
    }
    return {};
}

// Accepts the display word or the plain digit after trimming. The first unit that matches wins;
// otherwise the result is nothing.
std::optional<int> timeUnitFromText(const QString& text) {
    const QString t = text.trimmed();
    for (int u = 1; u <= 3; ++u)
        if (t == timeUnitText(u) || t == QString::number(u))
            return u;
    return std::nullopt;
}

QString frequencyText(int freq) {
    switch (freq) {
    case 1: return QStringLiteral("每天");
    case 2: return QStringLiteral("每周");
    case 3: return QStringLiteral("每月");
    case 4: return QStringLiteral("每年");
    }
    return {};
}

// Same scheme as timeUnitFromText, over the four frequencies.
std::optional<int> frequencyFromText(const QString& text) {
    const QString t = text.trimmed();
    for (int f = 1; f <= 4; ++f)
        if (t == frequencyText(f) || t == QString::number(f))
            return f;
    return std::nullopt;
}

// Indexes the Monday-first table with weekday - 1. Values outside 1–7 give an empty string instead
// of reading outside the table.
QString weekdayText(int weekday) {
    static const char* const names[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(names[weekday - 1]) : QString();
}

// Built from the units digit (mode) and the tens digit (message or task). For example, 22 gives
// the interval word followed by the task word.
QString warnTypeText(int warnType) {
    if (!knownWarnType(warnType))
        return {};
    static const char* const modes[] = {"一次", "间隔", "定期"};
    return QString::fromUtf8(modes[warnType % 10 - 1]) +
           (warnType / 10 == 1 ? QStringLiteral("提醒") : QStringLiteral("任务"));
}

// Any nonzero state reads as paused, which matches setReminderState storing every nonzero state as
// 1.
QString stateText(int state) { return state == 0 ? QStringLiteral("开始") : QStringLiteral("暂停"); }

// Seconds are dropped from now so the draft starts on a whole minute. Every other field keeps the
// Reminder defaults.
Reminder newReminder(Moment now) {
    Reminder r;
    r.warnDate = Moment::of(now.date(), QTime(now.time().hour(), now.time().minute()));
    r.warnEndDate = Moment::of(now.date(), QTime(23, 59));
    return r;
}

// The checks run in a fixed order and only the first failure is returned. A monthly reminder needs
// no WarnDate because its due moments come from FreqMonthTime alone. The advance is validated only
// when the message part is on.
std::optional<QString> checkReminder(const Reminder& r) {
    if (!knownWarnType(r.warnType))
        return kMsgBadWarnType;
    const bool monthly = r.mode() == 3 && r.freqType == int(Frequency::Monthly);
    if (r.warnDate.isNull() && !monthly)
        return kMsgNoWarnDate;
    // The end must be set and not earlier than the start. An end equal to the start is accepted,
    // and dueMoments then yields exactly that one moment.
    if (r.mode() == 2) {
        if (!unitSecs(r.interUnit))
            return kMsgBadUnit;
        if (r.interTime <= 0)
            return kMsgIntervalNotPositive;
        if (r.warnEndDate.isNull() || r.warnEndDate < r.warnDate)
            return kMsgEndBeforeStart;
    }
    if (r.mode() == 3) {
        if (r.freqType < 1 || r.freqType > 4)
            return kMsgBadFrequency;
        if (r.freqType == int(Frequency::Weekly) && (r.freqWeekTime < 1 || r.freqWeekTime > 7))
            return kMsgBadWeekday;
        if (monthly && (r.freqMonthTime < 1 || r.freqMonthTime > 31))
            return kMsgBadMonthDay;
    }
    if (r.isWarn) {
        if (!unitSecs(r.preUnit))
            return kMsgBadUnit;
        if (r.preTime < 0)
            return kMsgNegativeAdvance;
    }
    if (r.isTask() && r.taskName.trimmed().isEmpty())
        return kMsgNoTaskProgram;
    return std::nullopt;
}

ReminderSave saveReminder(const QSqlDatabase& db, const Reminder& r) {
    ReminderSave result;
    if ((result.refusal = checkReminder(r)))
        return result;
    // Both the insert and the update run inside this transaction. commit is reached only on
    // success, so the early return for a vanished row skips it.
    store::Transaction tx(db);
    qint64 id = r.id;
    // The values follow the column order of both statements, with ID appended last in each.
    // TaskType is derived from the kind (1 for tasks), and units are written as digit text that
    // unitOf reads back.
    const QVariantList values = {r.warnDate.toStored(),
                                 r.warnEndDate.toStored(),
                                 r.title,
                                 r.content,
                                 r.warnType,
                                 r.isTask() ? QVariant(1) : QVariant(0),
                                 r.taskName,
                                 r.taskPara,
                                 r.preTime,
                                 QString::number(r.preUnit),
                                 r.interTime,
                                 QString::number(r.interUnit),
                                 r.freqType,
                                 r.freqWeekTime,
                                 r.freqMonthTime,
                                 r.state,
                                 r.isWarn ? 1 : 0};
    // An id of 0 marks a new reminder, which takes the next counter value before the insert.
    if (id == 0) {
        id = store::nextId(db, QStringLiteral("WarnInfo"));
        store::exec(db,
                    QStringLiteral("INSERT INTO dWarnInfo(WarnDate, WarnEndDate, WarnTitle, WarnContent, WarnType, "
                                   "TaskType, TaskName, TaskPara, PreTime, PreUnit, InterTime, InterUnit, FreqType, "
                                   "FreqWeekTime, FreqMonthTime, State, IsWarn, ID) "
                                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values + QVariantList{id});
    } else if (store::exec(db,
                           QStringLiteral("UPDATE dWarnInfo SET WarnDate = ?, WarnEndDate = ?, WarnTitle = ?, "
                                          "WarnContent = ?, WarnType = ?, TaskType = ?, TaskName = ?, TaskPara = ?, "
                                          "PreTime = ?, PreUnit = ?, InterTime = ?, InterUnit = ?, FreqType = ?, "
                                          "FreqWeekTime = ?, FreqMonthTime = ?, State = ?, IsWarn = ? WHERE ID = ?"),
                           values + QVariantList{id})
                   .numRowsAffected() == 0) {
        // An update that touched no row means the reminder was deleted elsewhere. This is reported
        // as a refusal rather than re-creating the row.
        result.refusal = kMsgReminderGone;
        return result;
    }
    tx.commit();
    result.id = id;
    return result;
}

// Any nonzero state is stored as 1. The result tells whether the row existed.
bool setReminderState(const QSqlDatabase& db, qint64 id, int state) {
    store::Transaction tx(db);
    const bool found = store::exec(db, QStringLiteral("UPDATE dWarnInfo SET State = ? WHERE ID = ?"),
                                   {state == 0 ? 0 : 1, id})
                           .numRowsAffected() > 0;
    tx.commit();
    return found;
}

bool deleteReminder(const QSqlDatabase& db, qint64 id) {
    store::Transaction tx(db);
    const bool found =
        store::exec(db, QStringLiteral("DELETE FROM dWarnInfo WHERE ID = ?"), {id}).numRowsAffected() > 0;
    // Removing the WarnTaskRun setting keyed by this ID keeps taskRuns from returning a last-run
    // moment for a deleted reminder. The result reflects only the first delete.
    store::exec(db, QStringLiteral("DELETE FROM dUserCfg WHERE CfgGroup = ? AND CfgItem = ?"),
                {kTaskRunGroup, QString::number(id)});
    tx.commit();
    return found;
}

std::optional<Reminder> loadReminder(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q = store::exec(db, kSelectReminder + QStringLiteral("WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

// Only State 0 rows are loaded. This is how dueActions and the grid choose rows, since dueMoments
// itself ignores State.
QList<Reminder> loadActiveReminders(const QSqlDatabase& db) {
    QList<Reminder> list;
    QSqlQuery q = store::exec(db, kSelectReminder + QStringLiteral("WHERE State = 0 ORDER BY ID"));
    while (q.next())
        list.append(readRow(q));
    return list;
}

store::GridStatement allRemindersStatement() {
    store::GridStatement s;
    // WarnOrder is zero-padded WarnType and FreqType followed by WarnDate, so a plain text sort
    // orders by kind, then frequency, then date. For example, kind 11 daily starts with '011 001
    // '.
    s.sql = kGridSelect;
    s.sort = {QStringLiteral("WarnOrder"), false};
    return s;
}

store::GridStatement todayRemindersStatement(const QSqlDatabase& db, QDate today) {
    // The rule decides, not a second copy of it in SQL: the IDs due today travel as one bound
    // JSON list.
    QJsonArray ids;
    // dueOn is evaluated in C++ for each active reminder, so the grid and the check apply the same
    // rule.
    for (const Reminder& r : loadActiveReminders(db))
        if (dueOn(r, today))
            ids.append(r.id);
    store::GridStatement s = allRemindersStatement();
    s.sql += QStringLiteral(" WHERE State = 0 AND ID IN (SELECT value FROM json_each(?))");
    // Compact JSON such as [3,7] is bound as one text parameter and expanded by json_each. An
    // empty array [] matches no row.
    s.binds = {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))};
    return s;
}

QList<store::GridColumn> reminderColumns() {
    store::GridColumn time;
    time.field = QStringLiteral("WarnTime");
    time.title = QStringLiteral("时间");
    time.width = 50;
    store::GridColumn title;
    title.field = QStringLiteral("WarnTitle");
    title.title = QStringLiteral("标题");
    title.width = 160;
    store::GridColumn date;
    // WarnTime in kGridSelect is WarnDate under a second alias, so the visible time column and the
    // hidden date column read the same stored value.
    date.field = QStringLiteral("WarnDate");
    date.title = QStringLiteral("日期");
    date.kind = store::ColumnKind::Date;
    date.visible = false;
    return {time, title, date};
}

// ---- the rule ---------------------------------------------------------------------------

std::optional<qint64> advanceSecs(const Reminder& r) {
    // With the message part off the advance is 0. actionsOf asks for it only when isWarn is set.
    if (!r.isWarn)
        return 0;
    const std::optional<qint64> unit = unitSecs(r.preUnit);
    // An unknown unit or a negative advance gives nothing, and actionsOf then skips the message
    // part entirely.
    if (!unit || r.preTime < 0)
        return std::nullopt;
    const qint64 secs = qint64(r.preTime) * *unit;
    // Monthly and yearly advances are floored to whole days. 30 hours (108000 s) becomes 86400,
    // and 15 minutes becomes 0.
    return isMonthlyOrYearly(r) ? secs / kDay * kDay : secs;
}

QList<Moment> dueMoments(const Reminder& r, Moment from, Moment to) {
    QList<Moment> out;
    // An empty, inverted or null window, or an unknown kind, yields no moments. Once and interval
    // modes use exact moments, while periodic modes walk the calendar days of from and to.
    if (from.isNull() || to.isNull() || to < from || !knownWarnType(r.warnType))
        return out;
    // A closed-interval test written with < alone, inclusive at both ends.
    auto keep = [&](Moment m) {
        if (!(m < from) && !(to < m))
            out.append(m);
    };
    switch (r.mode()) {
    case 1:
        if (!r.warnDate.isNull())
            keep(r.warnDate);
        return out;
    case 2: {
        const std::optional<qint64> unit = unitSecs(r.interUnit);
        if (!unit || r.interTime <= 0 || r.warnDate.isNull() || r.warnEndDate.isNull() ||
            r.warnEndDate < r.warnDate)
            return out;
        // Interval occurrences are warnDate + k × step. The window is first intersected with
        // [warnDate, warnEndDate].
        const qint64 step = qint64(r.interTime) * *unit;
        const Moment lo = std::max(from, r.warnDate), hi = std::min(to, r.warnEndDate);
        if (hi < lo)
            return out;
        // k starts at the first multiple at or after lo. With warnDate 08:00, step 3600 and lo
        // 09:30, secsTo is 5400 and ceilDiv gives 2, so the first moment is 10:00. Because lo ≥
        // warnDate, k is never negative.
        for (qint64 k = ceilDiv(r.warnDate.secsTo(lo), step);; ++k) {
            const Moment m = r.warnDate.addSecs(k * step);
            if (hi < m)
                break;
            out.append(m);
        }
        return out;
    }
    default: break;
    }
    // Periodic candidates are generated per whole day between the two dates. keep then drops
    // candidates outside the exact window on the first and last days.
    const QDate first = from.date(), last = to.date();
    switch (r.freqType) {
    case int(Frequency::Daily):
    case int(Frequency::Weekly): {
        const bool weekly = r.freqType == int(Frequency::Weekly);
        if (r.warnDate.isNull() || (weekly && (r.freqWeekTime < 1 || r.freqWeekTime > 7)))
            return out;
        QDate d = first;
        if (weekly)
            d = d.addDays((r.freqWeekTime - d.dayOfWeek() + 7) % 7);
        for (; d <= last; d = d.addDays(weekly ? 7 : 1))
            keep(Moment::of(d, r.warnDate.time()));
        return out;
    }
    case int(Frequency::Monthly): {
        if (r.freqMonthTime < 1 || r.freqMonthTime > 31)
            return out;
        // Starts at the first of from's month so that month's clamped day is still considered when
        // from falls later in the month. keep drops it if it precedes from.
        for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1))
            keep(Moment::startOf(clampedDay(m.year(), m.month(), r.freqMonthTime)));
        return out;
    }
    case int(Frequency::Yearly): {
        if (r.warnDate.isNull())
            return out;
        const QDate w = r.warnDate.date();
        // One candidate per year between the window's years, at midnight on warnDate's month and
        // day, clamped in shorter months.
        for (int y = first.year(); y <= last.year(); ++y)
            keep(Moment::startOf(clampedDay(y, w.month(), w.day())));
        return out;
    }
    }
    return out;
}

bool dueOn(const Reminder& r, QDate day) {
    // The day's window ends one second before start.nextDay(), so a moment on the following
    // midnight is not counted for this day.
    const Moment start = Moment::startOf(day);
    return !dueMoments(r, start, start.nextDay().addSecs(-1)).isEmpty();
}

QList<Action> actionsOf(const Reminder& r, Moment since, Moment after, Moment upTo, Moment lastRun) {
    QList<Action> out;
    // Only active reminders of a known kind act, and the window (after, upTo] must be non-empty.
    // firstCheck is true exactly when since lies in that window, which is when the catch-up rules
    // apply.
    if (r.state != 0 || !knownWarnType(r.warnType) || since.isNull() || after.isNull() || upTo.isNull() ||
        !(after < upTo))
        return out;
    const bool firstCheck = after < since && !(upTo < since);
    auto collect = [&](bool task, qint64 advance) {
        // Due moments whose fire moment may lie in the window, and at the first check those the
        // start rules catch up (from the start of that day, or still ahead).
        Moment lo = after.addSecs(advance);
        // At the first check the search is pulled back to the start of since's day so occurrences
        // earlier that day can be caught up.
        if (firstCheck)
            lo = std::min(lo, since.startOfDay());
        // The search window is shifted by the advance, because a fire moment f in the window
        // belongs to the due moment f + advance.
        for (const Moment& due : dueMoments(r, lo, upTo.addSecs(advance))) {
            const Moment fire = due.addSecs(-advance);
            Moment at;
            // Consider a message due 10:00 with a 15-minute advance and since at 09:50. It fires
            // at 09:45, which is before since. Because since < due, it still acts at 09:50.
            if (!(fire < since))
                at = fire;
            else if (!task && (since < due || (isMonthlyOrYearly(r) && fire.date() == since.date())))
                at = since;
            else if (task && r.mode() != 2 && due.date() == since.date())
                at = since;
            else
                continue;
            // lastRun is compared with due, not with at, so a catch-up that acts at since still
            // matches the recorded occurrence.
            if (task && !lastRun.isNull() && !(lastRun < due))
                continue;
            // Keeps only acting moments inside (after, upTo]. A catch-up at since therefore passes
            // only at the first check.
            if (after < at && !(upTo < at))
                out.append(Action{at, task, r.id, due, r.title});
        }
    };
    // The message and task parts are collected separately. A task with IsWarn set yields two
    // actions per occurrence: one shifted by the advance, one at the due moment.
    if (r.isWarn) {
        if (const std::optional<qint64> advance = advanceSecs(r))
            collect(false, *advance);
    }
    if (r.isTask())
        collect(true, 0);
    // Stable, so equal moments keep their collection order: messages before tasks, each in due
    // order.
    std::stable_sort(out.begin(), out.end(), [](const Action& a, const Action& b) { return a.at < b.at; });
    return out;
}

QHash<qint64, Moment> taskRuns(const QSqlDatabase& db) {
    QHash<qint64, Moment> runs;
    QSqlQuery q = store::exec(db, QStringLiteral("SELECT CfgItem, CfgText FROM dUserCfg WHERE CfgGroup = ?"),
                              {kTaskRunGroup});
    // Unparsable IDs or moments are skipped. If an ID appears more than once, the later moment is
    // kept.
    while (q.next()) {
        bool ok = false;
        const qint64 id = q.value(0).toString().toLongLong(&ok);
        const Moment due = Moment::fromStored(q.value(1));
        if (ok && !due.isNull())
            runs.insert(id, std::max(runs.value(id), due));
    }
    return runs;
}

void recordTaskRun(const QSqlDatabase& db, qint64 id, Moment due) {
    // One setting per ID is written, so only the last due moment run is kept. taskRuns reads it
    // back through Moment::fromStored.
    store::writeSetting(db, kTaskRunGroup, QString::number(id), due.toString());
}

namespace {
void sortActions(QList<Action>& list) {
    // Orders by moment, then reminder ID, then the message before the task of the same reminder at
    // the same moment.
    std::stable_sort(list.begin(), list.end(), [](const Action& a, const Action& b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.id != b.id)
            return a.id < b.id;
        return !a.task && b.task;
    });
}
} // namespace

QList<Action> dueActions(const QSqlDatabase& db, Moment since, Moment now) {
    QList<Action> all;
    const QHash<qint64, Moment> runs = taskRuns(db);
    // after is one second before since, so since falls inside the window and the first-check rules
    // apply to every active reminder, using the runs recorded in the data file.
    for (const Reminder& r : loadActiveReminders(db))
        all += actionsOf(r, since, since.addSecs(-1), now, runs.value(r.id));
    sortActions(all);
    return all;
}

QStringList tipLines(const QList<Action>& messages) {
    QList<Action> firsts;
    for (const Action& a : messages) {
        if (a.task)
            continue;
        auto same = std::find_if(firsts.begin(), firsts.end(), [&](const Action& f) { return f.id == a.id; });
        if (same == firsts.end())
            firsts.append(a);
        else if (a.due < same->due)
            *same = a;
    }
    std::stable_sort(firsts.begin(), firsts.end(), [](const Action& a, const Action& b) { return a.id < b.id; });
    QStringList lines;
    for (int i = 0; i < firsts.size(); ++i)
        lines << QStringLiteral("%1 :[执行时间:%2] %3")
                     .arg(i + 1)
                     .arg(firsts[i].due.time().toString(QStringLiteral("HH:mm:ss")), firsts[i].title);
    return lines;
}

QString taskFailedLine(const QString& program) { return QStringLiteral("任务无法启动：") + program; }

TaskLaunch taskLaunch(const Reminder& r) {
    TaskLaunch launch;
    launch.program = r.taskName.trimmed();
    const QFileInfo file(launch.program);
    // An existing file that is not executable counts as a document and gets no arguments. Anything
    // else runs with TaskPara split into arguments.
    launch.document = file.isFile() && !file.isExecutable();
    launch.arguments = launch.document ? QStringList() : QProcess::splitCommand(r.taskPara);
    return launch;
}

bool startTask(const TaskLaunch& launch) {
    // An empty program fails at once. A document is passed as the only argument to xdg-open. Both
    // branches return whether the detached start succeeded.
    if (launch.program.isEmpty())
        return false;
    if (launch.document)
        return QProcess::startDetached(QStringLiteral("xdg-open"), {launch.program});
    return QProcess::startDetached(launch.program, launch.arguments);
}

// ---- the check --------------------------------------------------------------------------

ReminderCheck::ReminderCheck(Moment since) : since_(since) {}

void ReminderCheck::setReminders(const QList<Reminder>& active, Moment now) {
    QHash<qint64, Entry> next;
    // Before the first check every reminder follows the start rules from the program's start.
    const Moment fresh = last_.isNull() && !since_.isNull() ? since_ : now;
    for (const Reminder& r : active) {
        const auto old = reminders_.constFind(r.id);
        // A reminder equal in every field keeps its entry and its since. A new or edited one gets
        // the fresh start, and IDs missing from the list drop out.
        if (old != reminders_.cend() && old->reminder == r)
            next.insert(r.id, *old);
        else
            next.insert(r.id, Entry{r, fresh});
    }
    reminders_ = std::move(next);
}

void ReminderCheck::noteTaskRun(qint64 id, Moment due) {
    // The stored moment is raised only when due is later, so an older run never replaces a newer
    // one.
    if (runs_.value(id) < due)
        runs_.insert(id, due);
}

QList<Action> ReminderCheck::check(Moment now) {
    QList<Action> all;
    // A null now does nothing. If the constructor got no start, the first check fixes since_ at
    // now.
    if (now.isNull())
        return all;
    if (since_.isNull())
        since_ = now;
    bool restart = false;
    if (!last_.isNull()) {
        const qint64 step = last_.secsTo(now);
        // For example, take a last check at 10:00. A check at 10:01 (step 60) is a normal check. A
        // check at 09:30 (step -1800) waits. A check at 07:00 the same day (step -10800) restarts.
        if (step >= kDay || step < -2 * 3600)
            restart = true; // a sleep of a day or more, or the clock set back: start again now
        else if (step <= 0)
            return all; // the clock stepped back a little: wait until it passes the last check
    }
    if (restart) {
        since_ = now;
        for (Entry& e : reminders_)
            e.since = now;
    }
    // On the first check, or after a restart, the window opens one second before since_, so since_
    // itself is included. Otherwise it continues from the last check.
    const Moment after = last_.isNull() || restart ? since_.addSecs(-1) : last_;
    for (auto it = reminders_.begin(); it != reminders_.end(); ++it) {
        Entry& e = it.value();
        // An entry whose start lies after the last check (new or edited since) has its first
        // check now; what fired between the last check and its start is not its own.
        const Moment entryAfter = after < e.since ? e.since.addSecs(-1) : after;
        // runs_ is updated as tasks act, so a later check in this session does not repeat a task
        // even without reloading runs from the data file.
        for (Action a : actionsOf(e.reminder, e.since, entryAfter, now, runs_.value(it.key()))) {
            a.at = now; // the check that acts
            all.append(a);
            if (a.task)
                noteTaskRun(a.id, a.due);
        }
    }
    // last_ moves only when a check actually ran. The early returns above leave it unchanged.
    last_ = now;
    sortActions(all);
    return all;
}

// ---- the data search --------------------------------------------------------------------

store::GridStatement dataSearchStatement(const QString& text) {
    // Every part bound; a null part joins as empty text, so a row is never lost to a null.
    store::GridStatement s;
    // Each table is searched on its own columns with the same bound pattern, and ESCAPE '\\' makes
    // a backslash escape LIKE wildcards. The Type column tags the source table with 1–9, and the
    // last branch returns SpeciID in the ID column.
    s.sql = QStringLiteral(
        "SELECT coalesce(CustName, '') || ',' || coalesce(Tel, '') AS 结果, ID, 1 AS Type FROM dCustInfo "
        "WHERE CustName LIKE ? ESCAPE '\\' OR Tel LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(CustName, '') || ',' || coalesce(EMail, ''), ID, 1 FROM dCustInfo "
        "WHERE EMail LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(CustName, '') || ',' || coalesce(QQ, ''), ID, 1 FROM dCustInfo "
        "WHERE QQ LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(CustName, '') || ',' || coalesce(Address, ''), ID, 1 FROM dCustInfo "
        "WHERE Address LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(FinaName, '') || ',' || coalesce(cstr(CurBal), ''), ID, 2 FROM dFinaInfo "
        "WHERE FinaName LIKE ? ESCAPE '\\' OR BankLogin LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(WebName, '') || ',' || coalesce(WebUrl, ''), ID, 3 FROM dWebInfo "
        "WHERE WebName LIKE ? ESCAPE '\\' OR WebUrl LIKE ? ESCAPE '\\' OR MyMemo LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(PlanName, '') || ',' || coalesce(PlanText, ''), ID, 4 FROM dPlanInfo "
        "WHERE PlanName LIKE ? ESCAPE '\\' OR PlanText LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(LogText, '') || ',' || coalesce(LogText2, ''), ID, 5 FROM tLogInfo "
        "WHERE LogText LIKE ? ESCAPE '\\' OR LogText2 LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(BatchName, '') || ',' || coalesce(cstr(BusiDate), '') || ',' || "
        "coalesce(MyMemo, ''), ID, 6 FROM tFinaBatch WHERE MyMemo LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(BatchName, '') || ',' || coalesce(cstr(BusiDate), '') || ',' || "
        "coalesce(MyMemo, ''), ID, 7 FROM vFinaDetail WHERE MyMemo LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(BatchName, '') || ',' || coalesce(cstr(BusiDate), '') || ',' || "
        "coalesce(MyMemo, ''), ID, 8 FROM tGoodsBatch WHERE MyMemo LIKE ? ESCAPE '\\' "
        "UNION ALL SELECT coalesce(cstr(BusiDate), '') || ',' || coalesce(MyMemo, ''), SpeciID, 9 FROM tSpeciBusi "
        "WHERE MyMemo LIKE ? ESCAPE '\\'");
    // The pattern is bound once per '?' counted in the SQL, so the bind list length always equals
    // the placeholder count as long as the statement text holds no other question mark.
    const QString pattern = store::containsPattern(text);
    for (qsizetype i = 0; i < s.sql.count(QLatin1Char('?')); ++i)
        s.binds.append(pattern);
    s.tieBreak.clear();
    s.keyField.clear();
    return s;
}

// Runs the same statement as the grid and copies its three columns in order: result text, ID,
// type.
QList<SearchHit> searchData(const QSqlDatabase& db, const QString& text) {
    QList<SearchHit> hits;
    const store::GridStatement s = dataSearchStatement(text);
    QSqlQuery q = store::exec(db, s.sql, s.binds);
    while (q.next())
        hits.append(SearchHit{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toInt()});
    return hits;
}

QStringList findFiles(const QString& root, const QString& text, int limit) {
    QStringList found;
    const QString t = text.trimmed();
    // Blank text finds nothing rather than matching every file.
    if (t.isEmpty())
        return found;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The walk stops as soon as limit paths are collected. Only the file name is matched, not its
    // folder path.
    while (it.hasNext() && found.size() < limit) {
        const QString path = it.next();
        if (it.fileName().contains(t, Qt::CaseInsensitive))
            found << path;
    }
    return found;
}

QString webSearchUrl(const QString& pattern, const QString& text) {
    QString url = pattern;
    // The trimmed text is percent-encoded before substitution, and every {text} is replaced. A
    // pattern without {text} comes back unchanged.
    return url.replace(QStringLiteral("{text}"), QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())));
}

// Works on a copy. Given [a, b, c]: searching c gives [c, b, a] by swapping rather than moving to
// the front, searching d gives [d, a, b, c], and searching a leaves the list unchanged.
QStringList rememberTerm(QStringList list, const QString& term) {
    const QString t = term.trimmed();
    if (t.isEmpty())
        return list;
    const qsizetype at = list.indexOf(t);
    if (at < 0)
        list.prepend(t);
    else if (at > 0)
        list.swapItemsAt(0, at);
    return list;
}

} // namespace tavenor::organizer
