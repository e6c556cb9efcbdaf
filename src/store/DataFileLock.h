#pragma once
// One writer per data file. The desktop program holds this lock for its whole run; a writing
// tavenor-cli command holds it while it works; compaction (which renames a new file over the
// data file) runs only under it. A command that writes therefore never races the program, and
// the program never renames a file over the work of a command.
//
// The lock is keyed by the data file's canonical path (symbolic links resolved), so every
// name of one file meets the same lock. It is an flock() on a small file in the user's runtime
// folder: the system drops it when its process ends, so a crash leaves no stale lock. Inside
// one process the lock is shared: a second DataFileLock on the same file succeeds while the
// first is alive (the program's compaction runs under the lock the program already holds).
//
// Usage in a command that writes:
//     DataFileLock lock(dataFile, DataFileLock::Holder::Command);
//     if (!lock.isHeld()) { report lock.refusal(); stop; }
//     … write …
// (tavenor-cli does this for every command marked `writes`, see cli/CliCommands.h.)

#include <QString>
#include <QtGlobal>

namespace tavenor::store {

class DataFileLock {
public:
    enum class Holder { Program, Command };

    // Tries once to take the lock of `dataFile` (which need not exist yet) for `holder`.
    DataFileLock(const QString& dataFile, Holder holder);
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    bool isHeld() const { return held_; }
    // When the lock is not held: who holds it and their process id (0 when unknown).
    Holder otherHolder() const { return otherHolder_; }
    qint64 otherPid() const { return otherPid_; }
    // When the lock is not held: why, in Chinese, for the user.
    QString refusal() const { return refusal_; }

    // The key of a data file's lock: a hash of its canonical path.
    static QString keyFor(const QString& dataFile);
    // The file where the holder of `dataFile`'s lock writes who it is ("command 1234").
    static QString holderFileOf(const QString& dataFile);
    // Whether this process holds the lock of `dataFile` now.
    static bool heldInThisProcess(const QString& dataFile);

private:
    QString key_;
    bool held_ = false;
    Holder otherHolder_ = Holder::Program;
    qint64 otherPid_ = 0;
    QString refusal_;
};

// The path a data file's name leads to: symbolic links followed to the file itself (also when
// the link's target does not exist yet), everything else made absolute and clean.
QString resolvedDataPath(const QString& path);

} // namespace tavenor::store
