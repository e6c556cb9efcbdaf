#pragma once
// Opening the data file, compacting it and copying it safely.
//
// Opening checks, before anything is written, that the file is there, that it starts with our
// signature or SQLite's header, that it holds the books of this program and that the program
// folder can take the compacted copy. It then compacts: VACUUM INTO a hidden working file in
// the program folder (written in stored form), flushed to disk and renamed over data.dat in one
// step. A damaged file is refused and left exactly as it was; a compaction that fails for
// other reasons (a full disk) is skipped and the file opens unchanged.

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
    bool ok() const { return failure == OpenFailure::None; }
};

// Opens `path` for reading and writing after compacting it.
OpenedDataFile openDataFile(const QString& path);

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

} // namespace tavenor::store
