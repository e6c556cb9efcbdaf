#pragma once
// TWarnAlarm: the reminder check of the running program. A timer wakes it at the start of every
// minute (at most 60 s apart); each check asks the reminder rule (ReminderCheck) what acts
// between the last check and the clock now, so midnight, a changed wall clock and a sleep of
// the machine are all seen from the clock itself, never from the timer's count. The active
// reminders are read again whenever the change hub reports a change of them: an edited reminder
// follows the start rules from its change, a paused or deleted one drops what it had pending.
//
// What acts: the messages become one tip (tip(), lines "%d :[执行时间:%s] %s"); each task's
// program starts without a shell (TaskPara split into arguments; a document opens in its
// default application) and is recorded in the data file so it never runs twice; a task that
// cannot start adds the line "任务无法启动：" + the program. snooze() brings lines back ten
// minutes later. The clock is injected (tests), the program's is Moment::now.

#include "organizer/Reminders.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace tavenor::store {
class ChangeHub;
}

namespace tavenor::organizer {

class TWarnAlarm : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Moment()>;
    TWarnAlarm(const QSqlDatabase& db, store::ChangeHub& hub, Clock clock = &Moment::now,
               QObject* parent = nullptr);

    // Reads the reminders, checks once (the start rules) and keeps checking every minute.
    void start();
    void stop();
    // One check now; what acted.
    QList<Action> checkNow();
    // The lines come back in a tip after the snooze delay (ten minutes).
    void snooze(const QStringList& lines);
    void setSnoozeDelay(int ms) { snoozeMs_ = ms; }
    const ReminderCheck& state() const { return check_; }

Q_SIGNALS:
    void tip(const QStringList& lines);

private:
    void reload();
    void scheduleNext();

    // The program's connection itself (TDM's), never a copy: a reopened file is seen, and
    // closing the file leaves no connection in use.
    const QSqlDatabase& db_;
    Clock clock_;
    ReminderCheck check_;
    QTimer timer_;
    bool started_ = false;
    int snoozeMs_ = 10 * 60 * 1000;
};

} // namespace tavenor::organizer
