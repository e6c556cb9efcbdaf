#pragma once
// Scheduled income and expense (dFinaTimer): a monthly salary, a daily fare.
//
// Nothing runs in the background. Every start of the program posts each due date that passed
// since the previous start as an ordinary income or expense batch with one detail, dated on
// its own due date at midnight, and moves every schedule's LastDate to the moment of the run.
// A date counts as due when it is after the day of LastDate and not after today, so no day is
// posted twice and a start after a long pause posts every missed date.
//
// The rules (BusiType):
//   1 monthly on day P1; a month shorter than P1 posts on its last day, and the next month is
//     back on P1 (a salary on the 31st lands on 28 February, then on 31 March)
//   2 weekly on weekday P2 (1 Monday … 7 Sunday)
//   3 daily
//   4 every working day (Monday to Friday)
//   5 once, on the day of P3
//
// One schedule's postings and its new LastDate land in one unit of work: a run killed midway
// posts the rest at the next start and never a date twice. A clock set back (today before the
// last run) posts nothing and leaves LastDate where it was.

#include "Posting.h"
#include "store/Moment.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace tavenor::ledger {

using tavenor::Money;

enum ScheduleRule { kMonthly = 1, kWeekly = 2, kDaily = 3, kWorkingDays = 4, kOnce = 5 };

inline const QString kMsgScheduleRunning = QStringLiteral("正在定期收支记账, 请稍候...");
inline const QString kMsgScheduleDeleteQuestion = QStringLiteral("您确实要删除这项定期收支吗?");
inline const QString kMsgScheduleAdded = QStringLiteral("增加成功!");
inline const QString kMsgScheduleChanged = QStringLiteral("修改成功!");
// Checks of the edit dialog.
inline const QString kMsgScheduleNoAccount = QStringLiteral("没有选择结算账户！");
inline const QString kMsgScheduleNoItem = QStringLiteral("没有选择收支项目！");
inline const QString kMsgScheduleNoAmount = QStringLiteral("金额不能为0！");
inline const QString kMsgScheduleBadDay = QStringLiteral("每月的日期必须在1到31之间！");
inline const QString kMsgScheduleBadWeekday = QStringLiteral("请选择星期几！");
inline const QString kMsgScheduleBadDate = QStringLiteral("请输入执行的日期！");
inline const QString kMsgScheduleGone = QStringLiteral("这项定期收支已不存在，可能已被删除！");

// "每月一次" … "指定日期执行" for rules 1–5; empty for anything else.
QString scheduleRuleText(int busiType);
// "星期一" … "星期天" for 1–7 as the list shows them.
QString scheduleWeekdayText(int p2);

// The parameters of a rule.
struct ScheduleTiming {
    int busiType = kMonthly;
    int p1 = 15;   // day of the month, rule 1
    int p2 = 1;    // weekday, rule 2
    QDate p3;      // the day, rule 5
};

// The due dates after `lastRunDay` and not after `today`, in order.
QList<QDate> scheduleDueDates(const ScheduleTiming& timing, const QDate& lastRunDay,
                              const QDate& today);

// One row of the list, as the window and tavenor-cli show it.
struct ScheduleRow {
    qint64 id = 0;
    int finaId = 0;
    int finaItemType = 0; // 1 income, 2 expense
    int finaItemId = 0;
    Money occurBal;       // signed: income positive, expense negative
    ScheduleTiming timing;
    QString memo;
    store::Moment lastDate;
    QString finaName;
    QString finaItemName;

    QString typeText() const; // "收入" / "支出"
    QString ruleText() const { return scheduleRuleText(timing.busiType); }
    // "15日", "星期天", "2027-01-31" or empty, as the column 参数 shows it.
    QString paramText() const;
};

// Every schedule whose account and item still exist, in ID order.
QList<ScheduleRow> listSchedules(const QSqlDatabase& db);
// The stored schedule, whatever its account; nothing when it is gone.
std::optional<ScheduleRow> loadSchedule(const QSqlDatabase& db, qint64 id);

// What the edit dialog hands over. The amount is taken as typed; its sign follows the kind.
struct ScheduleDraft {
    qint64 id = 0; // 0 for a new schedule
    int finaItemType = 2;
    int finaId = 0;
    int finaItemId = 0;
    Money amount;
    ScheduleTiming timing;
    QString memo;
};

// A new schedule of the kind with the dialog's start values: the first account, the current
// item, 1000, monthly on the 15th, weekly on Monday, once on tomorrow.
ScheduleDraft newScheduleDraft(int finaItemType, int firstFinaId, int currentItemId,
                               store::Moment now = store::Moment::now());

// Checks and writes the schedule; key: its ID. A new one starts with LastDate = `now`, so its
// first posting is the first due date after today.
PostingOutcome saveSchedule(const QSqlDatabase& db, const ScheduleDraft& draft,
                            store::Moment now = store::Moment::now());
// Deletes it; false when it was gone already.
bool deleteSchedule(const QSqlDatabase& db, qint64 id);

struct ScheduleRunResult {
    int schedules = 0;          // schedules looked at
    int postings = 0;           // batches written
    QList<int> accountsTouched; // each once
};

// The start-up run at `now`. `beforeFirstPosting` runs once before anything is posted (the
// waiting notice), `keepAlive` after every schedule (the window stays responsive).
ScheduleRunResult runDueSchedules(const QSqlDatabase& db,
                                  store::Moment now = store::Moment::now(),
                                  const std::function<void()>& beforeFirstPosting = {},
                                  const std::function<void()>& keepAlive = {});

} // namespace tavenor::ledger
