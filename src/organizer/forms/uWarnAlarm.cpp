/*
 * Runs the reminder check. start() builds a fresh ReminderCheck from the clock and the recorded
 * task runs, checks once and arms the single-shot timer. Each timeout checks and re-arms, so only
 * one wake-up is ever pending. Change-hub reports reload the reminders only between start() and
 * stop().
 */
#include "uWarnAlarm.h"

#include "store/ChangeHub.h"

#include <QHash>
#include <algorithm>

namespace tavenor::organizer {

TWarnAlarm::TWarnAlarm(const QSqlDatabase& db, store::ChangeHub& hub, Clock clock, QObject* parent)
    : QObject(parent), db_(db), clock_(std::move(clock)), check_(Moment()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        checkNow();
        scheduleNext();
    });
    hub.subscribe(this, store::DataKind::Reminders, [this](const store::DataChange&) {
        if (started_)
            reload();
    });
}

void TWarnAlarm::start() {
    started_ = true;
    check_ = ReminderCheck(clock_());
    check_.setTaskRuns(taskRuns(db_));
    reload();
    checkNow();
    scheduleNext();
}

void TWarnAlarm::stop() {
    started_ = false;
    timer_.stop();
}

void TWarnAlarm::reload() { check_.setReminders(loadActiveReminders(db_), clock_()); }

void TWarnAlarm::scheduleNext() {
    if (!started_)
        return;
    // Just past the next whole minute: a reminder due at 08:45 acts at 08:45:01.
    const Moment now = clock_();
    // A null moment waits the full 60 s. At second 30 the wait is 31 s, and at second 0 the clamp
    // gives 60 s.
    const int second = now.isNull() ? 0 : now.time().second();
    timer_.start(std::clamp(61 - second, 1, 60) * 1000);
}

QList<Action> TWarnAlarm::checkNow() {
    const QList<Action> acted = check_.check(clock_());
    if (acted.isEmpty())
        return acted;
    QStringList lines = tipLines(acted);
    // Each reminder's program starts once per check; the latest occurrence it stands for is
    // recorded, so neither this program nor a restart runs it again.
    QHash<qint64, Moment> ran;
    QList<qint64> order;
    for (const Action& a : acted) {
        if (!a.task)
            continue;
        if (!ran.contains(a.id))
            order << a.id;
        // Repeats of one reminder keep their latest due moment, and order keeps the first-seen
        // sequence for the starts.
        ran.insert(a.id, std::max(ran.value(a.id), a.due));
    }
    for (qint64 id : order) {
        const std::optional<Reminder> r = loadReminder(db_, id);
        if (!r)
            continue;
        // The run is written before the start is tried, so a program that fails to start still
        // counts as run and only adds a tip line. A reminder no longer in the file is skipped.
        recordTaskRun(db_, id, ran.value(id));
        if (!startTask(taskLaunch(*r)))
            lines << taskFailedLine(r->taskName);
    }
    if (!lines.isEmpty())
        Q_EMIT tip(lines);
    return acted;
}

void TWarnAlarm::snooze(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    // Each call is its own single shot, and stop() does not cancel it.
    QTimer::singleShot(snoozeMs_, this, [this, lines] { Q_EMIT tip(lines); });
}

} // namespace tavenor::organizer
