#pragma once
// Opening the data file, compacting it and copying it safely.
//
// Opening checks, before anything is written, that the file is there and is a regular file,
// that it starts with our signature or SQLite's header, that it holds the books of this program
// and that its folder can take the compacted copy. It then compacts: VACUUM INTO a hidden
// working file beside the file (written in stored form), flushed to disk and renamed over it in
// one step. A data file reached through a symbolic link is compacted beside the file the link
// points to, and the link stays. A damaged file is refused and left exactly as it was; a
// compaction that fails for other reasons is skipped and the file opens unchanged.
//
// Compaction runs only under the data file's lock (DataFileLock.h) and only when the disk has
// room for a second copy; otherwise the file opens uncompacted and `notice` says why. Working
// files that a killed run left behind are removed before compacting.

#include <QSqlDatabase>
#include <QString>

namespace tavenor::store {

enum class OpenFailure {
    None,
    Missing,           // no file
    NotADataFile,      // not a database of this program (foreign bytes, empty, another database)
    Damaged,           // a database that cannot be read whole (truncated, corrupt)
    FolderNotWritable, // the folder of the file cannot take new files
    FileNotWritable,   // the file itself is read-only
    EngineError,       // anything else the engine reported
};

struct OpenedDataFile {
    QSqlDatabase db;          // open when failure is None
    OpenFailure failure = OpenFailure::None;
    QString detail;           // the reason in Chinese, for the user
    bool compacted = false;
    QString notice;           // opened, but the compaction was skipped: why, in Chinese
    bool ok() const { return failure == OpenFailure::None; }
};

struct OpenOptions {
    // Room the compaction leaves free on the disk beyond the new copy, so that it never fills
    // the disk to the last byte.
    qint64 keepFreeBytes = 16 * 1024 * 1024;
};

// Opens `path` for reading and writing after compacting it.
OpenedDataFile openDataFile(const QString& path, const OpenOptions& options = {});

// A consistent copy of the database at `source` (open or closed) written to `target` in
// stored form, through SQLite's backup API into a working file and a rename, so `target` is
// always either the old copy or the complete new one. Safe to run on a worker thread (it opens
// connections of its own) while the program writes through its connection. Throws DbError
// carrying the engine's code (SQLITE_FULL for a full disk, SQLITE_CANTOPEN for a folder that
// takes no files).
void copyDataFile(const QString& source, const QString& target);

// Pages per step of copyDataFile (about 4 MB of 4 KB pages).
inline constexpr int kCopyPagesPerStep = 1024;

// A hidden working file name beside `nearPath` that does not exist yet.
QString newWorkingFileName(const QString& nearPath);

// Puts the file `from` in place of `path` through a working copy and a rename.
// Throws DbError when it cannot.
void replaceFile(const QString& from, const QString& path);

// Flushes a file, and the folder entry that names it, to the disk.
bool syncToDisk(const QString& path);

// Removes the working files (and their journals) in `folder` that a killed compaction or copy
// left behind. A working file that a live compaction or copy is writing is kept. Returns how
// many files were removed.
int removeStaleWorkingFiles(const QString& folder);

} // namespace tavenor::store
