#pragma once
// The full integrity check of a data file (PRAGMA integrity_check) on a read-only connection of
// its own, meant for a worker thread.
//
// While it reads, the check holds a read lock for seconds on big books; a posting of the
// window would then wait for it at its commit. So the check gives way: the window's connection
// gets a busy handler (giveWayToWrites) that raises a process-wide flag while a write waits,
// the check stops at its next progress tick, lets the write through and starts over. A check
// that has passed therefore saw one whole, committed state of the file.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>

namespace tavenor::app {

struct IntegrityResult {
    bool passed = false;
    bool cancelled = false;
    QStringList findings; // the engine's lines (at most a few), or why the file cannot be read
    int restarts = 0;     // times the check gave way to a write and began again
    qint64 elapsedMs = 0;
};

// Checks the file at `path`. `cancel` (may be null) ends the check early with cancelled set.
IntegrityResult checkIntegrity(const QString& path, const std::atomic<bool>* cancel = nullptr);

// Lets the checks of this process give way to the writes of `writer` (the window's connection).
// The writer still waits up to two seconds for a lock, as without the handler.
void giveWayToWrites(const QSqlDatabase& writer);

} // namespace tavenor::app
