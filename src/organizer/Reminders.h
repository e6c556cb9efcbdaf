#pragma once
// Reminders and timed tasks (dWarnInfo): the edit draft, the list statements, and the one rule
// that says when a reminder acts. The desktop panel's 60-second check, its grid and
// tavenor-cli all use this rule; nothing here reads the clock: every function takes "now".
//
// Kinds: WarnType's tens digit 1 = message (提醒), 2 = task (任务); units digit 1 = once,
// 2 = interval, 3 = periodic (FreqType 1 daily, 2 weekly, 3 monthly, 4 yearly).
//
// Due moments (all wall-clock store::Moment, never through the machine's time zone):
// - once: WarnDate;
// - interval: WarnDate + k × step (InterTime in InterUnit), k ≥ 0, up to WarnEndDate;
// - daily: every day at WarnDate's time; weekly: on FreqWeekTime (1 = Monday) at that time;
// - monthly: day FreqMonthTime at 00:00, on the last day of a shorter month;
// - yearly: WarnDate's month and day at 00:00; 29 February on 28 February in common years.
// A message (IsWarn set) fires at due − advance (PreTime in PreUnit; monthly and yearly count
// only whole days); a task fires at its due moment. A task with IsWarn set does both.
//
// Acting. An occurrence acts once, at the first check at or after its fire moment. A program
// (or a reminder's current version, after an edit) that started at `since` skips what fired
// before then, except, at its first check:
// - a message whose due moment is still ahead;
// - a monthly or yearly message whose fire day is that day;
// - a once, daily, weekly, monthly or yearly task due earlier that day.
// A task occurrence that ran is recorded in the data file (the last due moment run per
// reminder), so a restart never runs it again.
//
// Values an older file may hold that make no sense (interval ≤ 0, weekday or day of month out
// of range, negative advance, an unknown kind) make no occurrence.

#include "store/GridQuery.h"
#include "store/Moment.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::organizer {

using store::Moment;

enum class TimeUnit { Minutes = 1, Hours = 2, Days = 3 };
enum class Frequency { Daily = 1, Weekly = 2, Monthly = 3, Yearly = 4 };

// "分钟", "小时", "天"; "每天", "每周", "每月", "每年"; "周一" … "周日".
QString timeUnitText(int unit);
std::optional<int> timeUnitFromText(const QString& text); // the word or "1".."3"
QString frequencyText(int freq);
std::optional<int> frequencyFromText(const QString& text); // the word or "1".."4"
QString weekdayText(int weekday);
// "一次提醒", "间隔提醒", "定期提醒", "一次任务", "间隔任务", "定期任务"; empty for another number.
QString warnTypeText(int warnType);
// "开始" (0), "暂停" (1).
QString stateText(int state);

// One row of dWarnInfo; also the draft of the edit window.
struct Reminder {
    qint64 id = 0; // 0: a new reminder
    QString title;   // WarnTitle "事务:"
    int warnType = 11;
    Moment warnDate;
    Moment warnEndDate;
    int interTime = 1;
    int interUnit = int(TimeUnit::Hours);
    int freqType = int(Frequency::Daily);
    int freqWeekTime = 1;
    int freqMonthTime = 1;
    int preTime = 15;
    int preUnit = int(TimeUnit::Minutes);
    bool isWarn = true;
    int state = 0; // 0 开始, 1 暂停
    QString content;  // WarnContent
    QString taskName; // the program file
    QString taskPara; // its parameters

    bool isTask() const { return warnType / 10 == 2; }
    int mode() const { return warnType % 10; } // 1 once, 2 interval, 3 periodic
    bool operator==(const Reminder&) const = default;
};

// A new reminder as "增加" opens it: WarnDate now to the minute, the interval ending that day
// at 23:59, every 1 小时, 每天, day 1, 周一, 15 分钟 ahead, "提醒:" checked, "开始".
Reminder newReminder(Moment now);

inline const QString kMsgIntervalNotPositive = QStringLiteral("间隔时间必须大于0!");
inline const QString kMsgEndBeforeStart = QStringLiteral("结束时间不能早于开始时间!");
inline const QString kMsgNoTaskProgram = QStringLiteral("请选择任务程序!");
inline const QString kMsgBadWarnType = QStringLiteral("提醒方式不对!");
inline const QString kMsgNoWarnDate = QStringLiteral("请输入执行时间!");
inline const QString kMsgBadUnit = QStringLiteral("时间单位不对!");
inline const QString kMsgBadFrequency = QStringLiteral("定期方式不对!");
inline const QString kMsgBadWeekday = QStringLiteral("星期必须在1到7之间!");
inline const QString kMsgBadMonthDay = QStringLiteral("每月的日期必须在1到31之间!");
inline const QString kMsgNegativeAdvance = QStringLiteral("提前时间不能小于0!");
inline const QString kMsgReminderGone = QStringLiteral("该提醒已被删除!");
inline const QString kMsgEmptySearch = QStringLiteral("请先输入查询内容!");

// The first failing check of a draft, as the edit window shows it; nothing when it may be saved.
std::optional<QString> checkReminder(const Reminder& r);

struct ReminderSave {
    std::optional<QString> refusal; // set: nothing was written
    qint64 id = 0;
};
// Checks, then inserts (a new ID from the counter "WarnInfo") or updates the row, in one
// transaction. PreUnit and InterUnit are stored as the texts "1", "2", "3".
ReminderSave saveReminder(const QSqlDatabase& db, const Reminder& r);
// State 0 "开始" or 1 "暂停"; false when the row is gone.
bool setReminderState(const QSqlDatabase& db, qint64 id, int state);
// Deletes the row and its record of run tasks; false when the row was gone.
bool deleteReminder(const QSqlDatabase& db, qint64 id);

std::optional<Reminder> loadReminder(const QSqlDatabase& db, qint64 id);
// Every active (State 0) reminder, by ID.
QList<Reminder> loadActiveReminders(const QSqlDatabase& db);

// The reminder page's grid: "全部" lists every row; "今日提醒" the active rows with an
// occurrence due on `today` (by the rule above). Columns ID, WarnDate, WarnTime, WarnTitle,
// State, WarnType, FreqType; ordered by WarnType, FreqType, WarnDate, ID.
store::GridStatement allRemindersStatement();
store::GridStatement todayRemindersStatement(const QSqlDatabase& db, QDate today);
// "时间" (WarnTime as "HH:mm"), "标题"; the hidden "日期".
QList<store::GridColumn> reminderColumns();

// ---- the rule ---------------------------------------------------------------------------

// Advance in seconds of a message (whole days only for monthly and yearly); nothing when the
// stored advance makes no sense.
std::optional<qint64> advanceSecs(const Reminder& r);
// Every due moment of `r` in [from, to], in order (paused or not: callers choose the rows).
QList<Moment> dueMoments(const Reminder& r, Moment from, Moment to);
// True when `r` has a due moment on `day`.
bool dueOn(const Reminder& r, QDate day);

struct Action {
    Moment at;  // when it acts: its fire moment or, for a catch-up, the first check (from
                // ReminderCheck: the check that acted)
    bool task = false;
    qint64 id = 0;
    Moment due; // 执行时间
    QString title;
    bool operator==(const Action&) const = default;
};
// What `r` acts on at the checks in (after, upTo], for a program (or a version of `r`) that
// started at `since` (its first check is at `since`: pass after < since to include it).
// `lastRun` is the recorded last due moment whose task ran (null: none). Ordered by `at`.
QList<Action> actionsOf(const Reminder& r, Moment since, Moment after, Moment upTo, Moment lastRun = {});

// The recorded last due moment whose task ran, per reminder.
QHash<qint64, Moment> taskRuns(const QSqlDatabase& db);
void recordTaskRun(const QSqlDatabase& db, qint64 id, Moment due);

// What the program acts on from `since` up to `now` (active reminders, recorded runs
// considered), ordered by `at` then ID, messages before tasks.
QList<Action> dueActions(const QSqlDatabase& db, Moment since, Moment now);

// The tip's lines "%d :[执行时间:%s] %s": one per reminder among the messages (ordered by ID),
// its first due moment "HH:mm:ss", its title.
QStringList tipLines(const QList<Action>& messages);
// The tip line of a task that cannot start: "任务无法启动：" + the program.
QString taskFailedLine(const QString& program);

// A task's program and its arguments: TaskPara split as a command line is split (blanks
// separate, double quotes group), never given to a shell. A document (not an executable file)
// opens with its default application: `document` is then set.
struct TaskLaunch {
    QString program;
    QStringList arguments;
    bool document = false;
};
TaskLaunch taskLaunch(const Reminder& r);
// Starts a task detached, without a shell (a document through xdg-open); false when it cannot.
bool startTask(const TaskLaunch& launch);

// ---- the check --------------------------------------------------------------------------

// The state of the 60-second check, without a timer: the owner calls check(now) on every
// tick and after a reload. It remembers when the program started, the last check, and which
// reminders changed since (a changed reminder follows the start rules from its change).
class ReminderCheck {
public:
    // The check started at `since` (program start).
    explicit ReminderCheck(Moment since = {});

    // The active reminders, e.g. after a change in the data file; a new or edited reminder
    // acts as at a start at `now`, a gone or paused one drops its pending occurrences.
    void setReminders(const QList<Reminder>& active, Moment now);
    void setTaskRuns(const QHash<qint64, Moment>& runs) { runs_ = runs; }
    void noteTaskRun(qint64 id, Moment due);

    // What acts at a check at `now`. A gap of a day or more since the last check (a sleep),
    // or the clock set back more than two hours, counts as a new start at `now`; a shorter
    // step back (summer time ending) waits until the clock passes the last check again.
    QList<Action> check(Moment now);

    Moment lastCheck() const { return last_; }
    int size() const { return int(reminders_.size()); }

private:
    struct Entry {
        Reminder reminder;
        Moment since;
    };
    QHash<qint64, Entry> reminders_;
    QHash<qint64, Moment> runs_;
    Moment since_;
    Moment last_;
};

// ---- the data search of the desktop panel -----------------------------------------------

// Result types: 1 contact, 2 account, 3 bookmark, 4 plan, 5 diary note, 6 batch, 7 batch
// detail, 8 goods bill, 9 special business (its SpeciID: that table has no ID).
// The statement of "数据": columns 结果, ID, Type; the text bound, matched literally.
store::GridStatement dataSearchStatement(const QString& text);
struct SearchHit {
    QString result;
    qint64 id = 0;
    int type = 0;
};
QList<SearchHit> searchData(const QSqlDatabase& db, const QString& text);

// "文件": the paths of files under `root` whose names hold `text` (case-insensitive), hidden
// folders skipped, at most `limit`, in the order found.
QStringList findFiles(const QString& root, const QString& text, int limit = 500);
// "网页": the search address of a setting with "{text}" replaced by the encoded text.
QString webSearchUrl(const QString& pattern, const QString& text);

// A list of earlier search terms after `term` was searched: a new term goes to the top, a known
// term that is not first swaps places with the first.
QStringList rememberTerm(QStringList list, const QString& term);

} // namespace tavenor::organizer
