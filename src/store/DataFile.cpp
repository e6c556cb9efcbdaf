#include "DataFile.h"

#include "Database.h"
#include "StoredForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tavenor::store {

namespace {

// A hidden working file next to `path`: a dot and two random numbers from 0 to 599.
QString workingFileNear(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    for (;;) {
        const QString name = QStringLiteral("%1/.%2%3.dat")
                                 .arg(folder)
                                 .arg(QRandomGenerator::global()->bounded(600))
                                 .arg(QRandomGenerator::global()->bounded(600));
        if (!QFileInfo::exists(name))
            return name;
    }
}

bool folderTakesFiles(const QString& folder) {
    const QString probe = workingFileNear(folder + QStringLiteral("/x"));
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    return QFile::remove(probe);
}

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           code == SQLITE_IOERR_SHORT_READ;
}

void removeWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void syncFolderOf(const QString& path) {
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The new file takes the old one's name in one step; the folder entry is flushed so the
// replacement survives a power cut.
bool renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

} // namespace

bool syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    syncFolderOf(path);
    return ok;
}

OpenedDataFile openDataFile(const QString& path) {
    OpenedDataFile result;
    auto fail = [&](OpenFailure kind, const QString& detail) {
        closeDatabase(result.db);
        result.failure = kind;
        result.detail = detail;
        return result;
    };
    const QString name = QFileInfo(path).fileName();
    const FileForm form = detectFileForm(path);
    if (form == FileForm::Missing)
        return fail(OpenFailure::Missing, QStringLiteral("找不到数据文件%1。").arg(name));
    if (form == FileForm::Empty || form == FileForm::Foreign)
        return fail(OpenFailure::NotADataFile,
                    QStringLiteral("%1不是本软件的数据文件（文件内容无法识别）。").arg(name));
    if (!folderTakesFiles(QFileInfo(path).absolutePath()))
        return fail(OpenFailure::FolderNotWritable,
                    QStringLiteral("程序所在的文件夹不能写入，数据无法保存：%1")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    if (!QFileInfo(path).isWritable())
        return fail(OpenFailure::FileNotWritable,
                    QStringLiteral("数据文件%1是只读的，数据无法保存。").arg(name));

    try {
        // Opening for writing lets the engine finish an interrupted transaction first.
        result.db = openDatabase(path, OpenMode::ReadWrite);
        if (!tableExists(result.db, QStringLiteral("dSysCfg")) ||
            !columnNames(result.db, QStringLiteral("dSysCfg")).contains(QStringLiteral("SqlVer"),
                                                                         Qt::CaseInsensitive))
            return fail(OpenFailure::NotADataFile,
                        QStringLiteral("%1不是本软件的数据文件（缺少系统设置表）。").arg(name));
    } catch (const DbError& e) {
        if (isDamage(e.nativeCode()))
            return fail(form == FileForm::Plain || e.nativeCode() != SQLITE_NOTADB
                            ? OpenFailure::Damaged
                            : OpenFailure::NotADataFile,
                        QStringLiteral("数据文件%1已损坏，无法读取：%2").arg(name, e.message()));
        return fail(OpenFailure::EngineError, e.message());
    }

    const QString work = workingFileNear(path);
    try {
        // The compaction touches each page once: a large cache would only cost memory.
        exec(result.db, QStringLiteral("PRAGMA cache_size=-2000"));
        exec(result.db, QStringLiteral("VACUUM INTO ?"), {work});
        closeDatabase(result.db);
        QFile::setPermissions(work, QFile::permissions(path));
        if (!syncToDisk(work) || !renameOver(work, path))
            throw DbError(QStringLiteral("rename failed"));
        result.compacted = true;
    } catch (const DbError& e) {
        removeWithJournal(work);
        if (isDamage(e.nativeCode()))
            return fail(OpenFailure::Damaged,
                        QStringLiteral("数据文件%1已损坏，无法读取：%2").arg(name, e.message()));
        // Compaction is a nicety: the books open as they are.
        closeDatabase(result.db);
        if (form == FileForm::Plain)
            switchHeader(path, FileForm::Stored);
    }

    try {
        result.db = openDatabase(path, OpenMode::ReadWrite);
    } catch (const DbError& e) {
        return fail(OpenFailure::EngineError, e.message());
    }
    return result;
}

QString newWorkingFileName(const QString& nearPath) { return workingFileNear(nearPath); }

void copyDataFile(const QString& source, const QString& target) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString work = workingFileNear(target);
    QSqlDatabase from = openDatabase(source, OpenMode::ReadOnly);
    QSqlDatabase to;
    try {
        to = openDatabase(work, OpenMode::Create);
        // The working file is thrown away on any failure and flushed once before the rename,
        // so it needs neither a journal nor a flush per step.
        exec(to, QStringLiteral("PRAGMA journal_mode=OFF"));
        exec(to, QStringLiteral("PRAGMA synchronous=OFF"));
        sqlite3* dest = nativeHandle(to);
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", nativeHandle(from), "main");
        if (!backup)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(dest)), sqlite3_extended_errcode(dest));
        // In steps: the source is read-locked only while a step runs, so the program's own
        // postings wait a few milliseconds at most. A posting between two steps makes the
        // engine start the copy over, so the copy is always one consistent state.
        int rc = SQLITE_OK;
        int busyRounds = 0;
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(backup, kCopyPagesPerStep);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++busyRounds > 2000) // about ten seconds without a chance to read
                    break;
                sqlite3_sleep(5);
            }
        }
        const int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
        if (finish != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(dest)), sqlite3_extended_errcode(dest));
        closeDatabase(to);
        closeDatabase(from);
        if (!syncToDisk(work) || !renameOver(work, target))
            throw DbError(QStringLiteral("不能写入备份文件：%1").arg(target), SQLITE_CANTOPEN);
    } catch (...) {
        closeDatabase(to);
        closeDatabase(from);
        removeWithJournal(work);
        throw;
    }
}

void replaceFile(const QString& from, const QString& path) {
    const QString work = workingFileNear(path);
    if (!QFile::copy(from, work)) {
        QFile::remove(work);
        throw DbError(QStringLiteral("不能复制文件：%1").arg(from));
    }
    if (!syncToDisk(work) || !renameOver(work, path)) {
        QFile::remove(work);
        throw DbError(QStringLiteral("不能替换文件：%1").arg(path));
    }
}

} // namespace tavenor::store
