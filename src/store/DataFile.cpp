#include "DataFile.h"

#include "DataFileLock.h"
#include "Database.h"
#include "StoredForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavenor::store {

namespace {

// A hidden working file beside `target`: a dot, two random numbers from 0 to 599, ".dat".
// It is made empty and exclusively, and flock()ed while it lives, so a start that cleans up
// after a killed run can tell a live working file from a stale one. Unless it was renamed into
// place, it goes (with its journal) when this object does.
class WorkingFile {
public:
    explicit WorkingFile(const QString& target) {
        const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
        for (int attempt = 0; attempt < 1000 && fd_ < 0; ++attempt) {
            // Put together without QString::arg, so a folder named with "%1" stays as it is.
            const QString name = folder + QLatin1Char('.') +
                                 QString::number(QRandomGenerator::global()->bounded(600)) +
                                 QString::number(QRandomGenerator::global()->bounded(600)) +
                                 QStringLiteral(".dat");
            fd_ = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                path_ = name;
                ::flock(fd_, LOCK_EX | LOCK_NB);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (fd_ < 0)
            throw DbError(QStringLiteral("不能在文件夹%1中建立工作文件：%2")
                              .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(strerror(errno))),
                          SQLITE_CANTOPEN);
    }
    ~WorkingFile() {
        if (!placed_) {
            QFile::remove(path_);
            QFile::remove(path_ + QStringLiteral("-journal"));
        }
        ::close(fd_);
    }
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    const QString& path() const { return path_; }
    // Flushes the file and renames it over `target` in one step.
    bool placeAt(const QString& target);

private:
    QString path_;
    int fd_ = -1;
    bool placed_ = false;
};

const QRegularExpression& workingFileName() {
    static const QRegularExpression re(QStringLiteral("^\\.[0-9]{2,6}\\.dat(-journal)?$"));
    return re;
}

bool folderTakesFiles(const QString& folder) {
    try {
        WorkingFile probe(folder + QStringLiteral("/x"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           code == SQLITE_IOERR_SHORT_READ;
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

bool WorkingFile::placeAt(const QString& target) {
    if (!syncToDisk(path_) || !renameOver(path_, target))
        return false;
    placed_ = true;
    return true;
}

QString megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

// The reason the disk cannot take a compacted copy of `path`, or empty when it can.
QString lackOfRoom(const QString& path, qint64 keepFree) {
    const qint64 size = QFileInfo(path).size();
    const qint64 available = QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable();
    if (available < 0 || available >= size + keepFree)
        return {};
    return QStringLiteral("磁盘空间不足：压缩数据文件需要约 %1 MB 的可用空间，现在只有 %2 MB。"
                          "本次没有压缩数据文件，账本照常打开。请腾出磁盘空间。")
        .arg(megabytes(size + keepFree), megabytes(available));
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

int removeStaleWorkingFiles(const QString& folder) {
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = workingFileName().match(name);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (!m.captured(1).isEmpty()) {
            // A journal goes with its working file; one without a working file is stale.
            if (!QFileInfo::exists(path.chopped(8)) && QFile::remove(path))
                ++removed;
            continue;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A live compaction or copy holds its working file flock()ed.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (QFile::remove(path))
                ++removed;
            if (QFile::remove(path + QStringLiteral("-journal")))
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

OpenedDataFile openDataFile(const QString& given, const OpenOptions& options) {
    OpenedDataFile result;
    auto fail = [&](OpenFailure kind, const QString& detail) {
        closeDatabase(result.db);
        result.failure = kind;
        result.detail = detail;
        return result;
    };
    const QString name = QFileInfo(given).fileName();
    // Through a symbolic link to the books themselves: the compacted copy must replace the
    // file the link points to, never the link.
    const QString path = resolvedDataPath(given);
    const FileForm form = detectFileForm(path);
    if (form == FileForm::Missing)
        return fail(OpenFailure::Missing, QStringLiteral("找不到数据文件%1。").arg(name));
    if (form == FileForm::NotRegular)
        return fail(OpenFailure::NotADataFile,
                    QStringLiteral("%1不是普通文件（可能是管道、设备或文件夹），不能作为数据文件打开。").arg(name));
    if (form == FileForm::Empty || form == FileForm::Foreign)
        return fail(OpenFailure::NotADataFile,
                    QStringLiteral("%1不是本软件的数据文件（文件内容无法识别）。").arg(name));
    const QString folder = QFileInfo(path).absolutePath();
    if (!folderTakesFiles(folder))
        return fail(OpenFailure::FolderNotWritable,
                    QStringLiteral("数据文件所在的文件夹不能写入，数据无法保存：%1")
                        .arg(QDir::toNativeSeparators(folder)));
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

    // The rename must not land on the work of a command that writes the file meanwhile.
    const DataFileLock lock(path, DataFileLock::Holder::Program);
    if (!lock.isHeld())
        result.notice = lock.refusal() + QStringLiteral("本次没有压缩数据文件。");
    else
        removeStaleWorkingFiles(folder);
    if (result.notice.isEmpty())
        result.notice = lackOfRoom(path, options.keepFreeBytes);

    if (result.notice.isEmpty()) {
        try {
            WorkingFile work(path);
            // The compaction touches each page once: a large cache would only cost memory.
            exec(result.db, QStringLiteral("PRAGMA cache_size=-2000"));
            exec(result.db, QStringLiteral("VACUUM INTO ?"), {work.path()});
            closeDatabase(result.db);
            QFile::setPermissions(work.path(), QFile::permissions(path));
            if (!work.placeAt(path))
                throw DbError(QStringLiteral("rename failed"));
            result.compacted = true;
        } catch (const DbError& e) {
            if (isDamage(e.nativeCode()))
                return fail(OpenFailure::Damaged,
                            QStringLiteral("数据文件%1已损坏，无法读取：%2").arg(name, e.message()));
            // Compaction is a nicety: the books open as they are.
        }
    }
    if (!result.compacted) {
        closeDatabase(result.db);
        if (form == FileForm::Plain && lock.isHeld())
            switchHeader(path, FileForm::Stored);
    }

    try {
        result.db = openDatabase(path, OpenMode::ReadWrite);
    } catch (const DbError& e) {
        return fail(OpenFailure::EngineError, e.message());
    }
    return result;
}

// A name for a working file beside `nearPath` that no file has yet (see WorkingFile).
QString newWorkingFileName(const QString& nearPath) {
    const QString folder = QFileInfo(nearPath).absolutePath() + QLatin1Char('/');
    for (;;) {
        const QString name = folder + QLatin1Char('.') +
                             QString::number(QRandomGenerator::global()->bounded(600)) +
                             QString::number(QRandomGenerator::global()->bounded(600)) +
                             QStringLiteral(".dat");
        if (!QFileInfo::exists(name))
            return name;
    }
}

void copyDataFile(const QString& source, const QString& givenTarget) {
    const QString target = resolvedDataPath(givenTarget);
    QDir().mkpath(QFileInfo(target).absolutePath());
    WorkingFile work(target);
    QSqlDatabase from = openDatabase(source, OpenMode::ReadOnly);
    QSqlDatabase to;
    try {
        to = openDatabase(work.path(), OpenMode::Create);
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
        if (!work.placeAt(target))
            throw DbError(QStringLiteral("不能写入备份文件：%1").arg(target), SQLITE_CANTOPEN);
    } catch (...) {
        closeDatabase(to);
        closeDatabase(from);
        throw;
    }
}

void replaceFile(const QString& from, const QString& givenPath) {
    const QString path = resolvedDataPath(givenPath);
    if (detectFileForm(from) == FileForm::NotRegular)
        throw DbError(QStringLiteral("不是普通文件，不能复制：%1").arg(from));
    WorkingFile work(path);
    // QFile::copy does not write into an existing file: copy the bytes into the working file.
    QFile source(from);
    QFile copy(work.path());
    bool ok = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    QByteArray chunk;
    while (ok && !(chunk = source.read(1 << 20)).isEmpty())
        ok = copy.write(chunk) == chunk.size();
    ok = ok && source.error() == QFileDevice::NoError && copy.flush();
    copy.close();
    if (!ok)
        throw DbError(QStringLiteral("不能复制文件：%1").arg(from));
    QFile::setPermissions(work.path(), QFile::permissions(from) | QFile::ReadOwner | QFile::WriteOwner);
    if (!work.placeAt(path))
        throw DbError(QStringLiteral("不能替换文件：%1").arg(path));
}

} // namespace tavenor::store
