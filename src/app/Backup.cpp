/*
 * Carries out the copy rules of the program on files: dated automatic copies kept by name, manual
 * backups checked against the data file, and a restore split in two halves. A restore is first
 * vetted by restoreSourceProblem, then stageRestore copies the source beside the resolved data
 * file, and completeRestore, run once the data file is closed, settles any leftover journal, keeps
 * the old file in the safety folder and renames the staged copy over it. newestGoodCopy reuses the
 * same vetting to pick a candidate. Store failures arrive as DbError, and the SQLite primary code
 * chooses the message shown to the user.
 */
#include "Backup.h"

#include "IntegrityCheck.h"
#include "store/DataFile.h"
#include "store/DataFileLock.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoredForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

namespace tavenor::app {

using namespace tavenor::store;

namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// stat follows symbolic links, so this describes the file a link points to; false when the path
// cannot be reached, and st is then not to be read.
bool statOf(const QString& path, struct stat& st) {
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Writes the notice file in UTF-8 with a byte-order mark, as every text file the program writes.
void writeNotice(const QString& folder) {
    QFile notice(folder + kNoticeFileName);
    // When the notice cannot be opened, nothing is written and no error is reported; the backup
    // goes on without it.
    if (notice.open(QIODevice::WriteOnly | QIODevice::Truncate))
        notice.write("\xEF\xBB\xBF" + kNoticeText.toUtf8() + "\n");
}

// The reason a copy failed, in words for the user.
QString copyFailure(const QString& target, const DbError& e) {
    // The low byte of an extended result code is its primary code, so an extended code such as
    // SQLITE_READONLY_DBMOVED is treated as SQLITE_READONLY here.
    switch (e.nativeCode() & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足，数据没有备份：%1").arg(nativePath(target));
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("不能在这里写入备份文件，数据没有备份：%1").arg(nativePath(target));
    default:
        return QStringLiteral("数据没有备份：%1（%2）").arg(nativePath(target), e.message());
    }
}

QString keptCopyPath(const QString& safetyFolder, const QDateTime& now) {
    const QString base = QDir(safetyFolder).filePath(QStringLiteral("bakdata/data_")) +
                         now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = base + QStringLiteral(".dat");
    // Never reuses a name: when base.dat exists, base_2.dat, base_3.dat and so on are tried until
    // one is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.dat").arg(n);
    return path;
}

// A journal left by an interrupted change belongs to the file it was written for: it is rolled
// back into that file, and never left to be applied to the restored one.
void settleJournal(const QString& dataFile, const QString& keptCopy) {
    const QString journal = dataFile + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal))
        return;
    try {
        // Opening read-write and closing again is the step that lets SQLite take the journal back
        // into the file; a DbError is swallowed so that a damaged file can still be replaced.
        QSqlDatabase db = openDatabase(dataFile, OpenMode::ReadWrite);
        closeDatabase(db);
    } catch (const DbError&) {
        // A damaged file cannot take its journal back; it moves aside with the kept copy.
    }
    // A journal still present with content was not consumed, so it moves to keptCopy-journal
    // beside the kept copy; an empty one is simply deleted.
    if (QFileInfo::exists(journal) && QFileInfo(journal).size() > 0)
        std::rename(QFile::encodeName(journal).constData(),
                    QFile::encodeName(keptCopy + QStringLiteral("-journal")).constData());
    else
        QFile::remove(journal);
}

} // namespace

QString backupDoneMessage(const QString& target) {
    return QStringLiteral("数据备份成功 [") + nativePath(target) + QStringLiteral("] !");
}

QString backupReminderQuestion(int days) {
    return QStringLiteral("您有%1天没有手工备份数据了，现在备份吗？").arg(days);
}

QString automaticCopyName(const QDate& day, const QString& sourceFile) {
    // The extension comes from the source, so a source without one gives a bare data_ plus eight
    // digits, which isAutomaticCopyName still accepts.
    const QString suffix = QFileInfo(sourceFile).suffix();
    return QStringLiteral("data_") + day.toString(QStringLiteral("yyyyMMdd")) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool isAutomaticCopyName(const QString& fileName) {
    // The extension may not contain a dot, and exactly eight digits are required, so names like
    // data_12345678.dat.bak are not copies and are never pruned.
    static const QRegularExpression pattern(QStringLiteral("^data_\\d{8}(\\.[^.]+)?$"));
    return pattern.match(fileName).hasMatch();
}

QStringList automaticCopies(const QString& folder) {
    QStringList names;
    // Sorted by name; since the digits are yyyyMMdd, name order is day order, oldest first, which
    // pruneAutomaticCopies relies on. Hidden files are included.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (isAutomaticCopyName(name))
            names << name;
    return names;
}

QStringList pruneAutomaticCopies(const QString& folder, int keep) {
    QStringList copies = automaticCopies(folder);
    QStringList removed;
    // Each pass takes the oldest name off the list whether or not its removal succeeds, so the
    // loop always ends; a failed removal is just not reported. With 12 copies and keep 10, the two
    // oldest are tried; a keep of zero or less tries them all.
    while (copies.size() > keep) {
        const QString oldest = copies.takeFirst();
        if (QFile::remove(QDir(folder).filePath(oldest)))
            removed << oldest;
    }
    return removed;
}

AutomaticBackupResult runAutomaticBackup(const QString& source, const AppPaths& paths,
                                         const QDate& today) {
    AutomaticBackupResult result;
    const QString folder = paths.autoBackupFolder();
    // The notice is written only when this call creates the folder.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            result.error = QStringLiteral("cannot make ") + folder;
            return result;
        }
        // The folder stays writable: a read-only folder would refuse the next day's copy.
        writeNotice(folder);
    }
    result.target = folder + automaticCopyName(today, source);
    // Any file already under today's name means AlreadyToday, whatever its state, and no pruning
    // is done.
    if (QFileInfo::exists(result.target)) {
        result.outcome = AutomaticBackupResult::AlreadyToday;
        return result;
    }
    try {
        // On failure the outcome stays Failed, the struct's default, and error holds the store's
        // message.
        copyDataFile(source, result.target);
    } catch (const DbError& e) {
        result.error = e.message();
        return result;
    }
    result.outcome = AutomaticBackupResult::Written;
    // Pruning runs only after a new copy, so today's copy is among those counted.
    result.removed = pruneAutomaticCopies(folder);
    return result;
}

bool isSameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    // Equal device and inode identify one file through links or differently spelled paths; when
    // either path cannot be reached, such as a target not yet created, cleaned absolute paths are
    // compared instead, without following links.
    if (statOf(a, sa) && statOf(b, sb))
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString backupDataFile(const QString& dataFile, const QString& target) {
    // Tested first, so the data file is never copied onto itself.
    if (isSameFile(dataFile, target))
        return kMsgBackupTargetIsDataFile;
    const QFileInfo info(target);
    if (info.isDir())
        return QStringLiteral("请给备份文件起一个文件名：%1").arg(nativePath(target));
    const QFileInfo folder(info.absolutePath());
    // The target's folder must already exist; it is not created here.
    if (!folder.isDir() || !folder.isWritable())
        return QStringLiteral("不能在这里写入备份文件，数据没有备份：%1").arg(nativePath(target));
    try {
        copyDataFile(dataFile, target);
    } catch (const DbError& e) {
        return copyFailure(target, e);
    }
    return {};
}

void recordManualBackup(SettingsFile& settings, const QDate& day) {
    settings.setValue(QStringLiteral("System"), QStringLiteral("BakTipLastDate"),
                      day.toString(Qt::ISODate));
    settings.sync();
}

QString restoreSourceProblem(const QString& source, const QString& dataFile) {
    const QString shown = nativePath(source);
    struct stat st {};
    // A blank path or one stat cannot reach counts as missing; since stat follows links, a link to
    // a regular file passes the next test.
    if (source.trimmed().isEmpty() || !statOf(source, st))
        return QStringLiteral("找不到要恢复的数据文件：%1").arg(shown);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1不是一个普通文件，不能用来恢复。").arg(shown);
    if (isSameFile(source, dataFile))
        return kMsgRestoreSourceIsDataFile;
    const FileForm form = detectFileForm(source);
    const QString notOurs = QStringLiteral("%1不是本软件的数据文件，不能用来恢复。").arg(shown);
    // Only the two forms the store knows are accepted, judged from the file before it is opened.
    if (form != FileForm::Stored && form != FileForm::Plain)
        return notOurs;
    const QString damaged = QStringLiteral("%1已损坏（完整性检查没有通过），不能用来恢复。").arg(shown);
    std::optional<int> version;
    try {
        QSqlDatabase db = openDatabase(source, OpenMode::ReadOnly);
        // The inner try closes the database before rethrowing, so a failed version read does not
        // leave it open; the outer catch then sorts the error.
        try {
            version = storedSchemaVersion(db);
        } catch (const DbError&) {
            closeDatabase(db);
            throw;
        }
        closeDatabase(db);
    } catch (const DbError& e) {
        const int primary = e.nativeCode() & 0xff;
        // Corruption, a non-database file or a short read mean damage; any other failure, such as
        // being unable to open, is reported with the store's own message.
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
            e.nativeCode() == SQLITE_IOERR_SHORT_READ)
            return damaged;
        return QStringLiteral("不能读取%1：%2").arg(shown, e.message());
    }
    // No stored version means the file opened as SQLite but is not this program's.
    if (!version)
        return notOurs;
    // The version is kept in thousandths and shown with three decimals, so a stored 1550 appears
    // as 1.550.
    if (*version > kSchemaVersion)
        return QStringLiteral("%1是新版本软件的数据（数据版本%2），本软件不能使用。请先升级软件。")
            .arg(shown)
            .arg(*version / 1000.0, 0, 'f', 3);
    // The full integrity check runs last, only once the file has opened and its version is
    // supported.
    if (!checkIntegrity(source).passed)
        return damaged;
    return {};
}

QString stageRestore(const QString& source, const QString& givenDataFile) {
    // Staged beside the file itself (links resolved), so the rename stays on its file system.
    const QString dataFile = resolvedDataPath(givenDataFile);
    const QString staged = newWorkingFileName(dataFile);
    try {
        copyDataFile(source, staged);
    } catch (const DbError& e) {
        // A partial staged file is removed; the error is rethrown with a message for the user but
        // keeps the native code for callers that test it.
        QFile::remove(staged);
        const int primary = e.nativeCode() & 0xff;
        throw DbError(primary == SQLITE_FULL
                          ? QStringLiteral("磁盘空间不足，不能恢复数据。")
                          : QStringLiteral("不能复制要恢复的数据文件：%1").arg(e.message()),
                      e.nativeCode());
    }
    return staged;
}

QString completeRestore(const QString& staged, const QString& givenDataFile, const QString& safetyFolder,
                        const QDateTime& now) {
    // A data file reached through a symbolic link is replaced where it lives, as compaction
    // does; renaming over the link would leave the books split in two.
    const QString dataFile = resolvedDataPath(givenDataFile);
    // Chosen up front, but written only when a data file exists; the return value tests whether it
    // was.
    const QString kept = keptCopyPath(safetyFolder, now);
    // fail always throws, so no line after a call to it runs.
    auto fail = [&](const QString& reason) {
        QFile::remove(staged);
        throw DbError(reason);
    };
    // With no data file in place, nothing is kept and the staged copy is renamed straight in.
    if (QFileInfo::exists(dataFile)) {
        if (!QDir().mkpath(QFileInfo(kept).absolutePath()))
            fail(QStringLiteral("不能写入安全文件夹：%1").arg(nativePath(safetyFolder)));
        // Settled before the copy, so the kept file holds the rolled-back state and no journal
        // stays beside the new file.
        settleJournal(dataFile, kept);
        // The replaced file is kept byte for byte, damage included: it is closed by now.
        if (!QFile::copy(dataFile, kept) || !syncToDisk(kept)) {
            // A partial kept copy is removed before failing.
            QFile::remove(kept);
            fail(QStringLiteral("不能保留原来的数据文件：%1").arg(nativePath(kept)));
        }
    }
    // rename replaces the target in one step within one file system, which is why the staged copy
    // was placed beside the resolved file.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(dataFile).constData()) != 0)
        fail(QStringLiteral("不能替换数据文件：%1").arg(nativePath(dataFile)));
    // By now the restore has happened, so the sync's result does not change the outcome.
    syncToDisk(dataFile);
    return QFileInfo::exists(kept) ? kept : QString();
}

QString restoreFailedMessage(const QString& reason) {
    return QStringLiteral("数据没有恢复：%1\n原来的数据文件保持不变。").arg(reason);
}

QString newestGoodCopy(const AppPaths& paths, const QString& dataFile) {
    QList<QFileInfo> candidates;
    if (QFileInfo::exists(paths.closingCopy()))
        candidates << QFileInfo(paths.closingCopy());
    for (const QString& name : automaticCopies(paths.autoBackupFolder()))
        candidates << QFileInfo(paths.autoBackupFolder() + name);
    // Newest first by modification time; the stable sort keeps the closing copy ahead of a dated
    // copy of equal time, and dated copies of equal time in name order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    // Each candidate gets the full check, integrity included, until one passes, so a damaged
    // newest copy is skipped.
    for (const QFileInfo& c : candidates)
        if (restoreSourceProblem(c.absoluteFilePath(), dataFile).isEmpty())
            return c.absoluteFilePath();
    return {};
}

std::optional<int> overdueBackupDays(const SettingsFile& settings, const QDate& today) {
    if (!settings.boolean(QStringLiteral("System"), QStringLiteral("BakTip"), false))
        return std::nullopt;
    // A limit below 1 is raised to 1; a missing BakTipDay means 15.
    const int limit = std::max(1, settings.integer(QStringLiteral("System"), QStringLiteral("BakTipDay"), 15));
    const QDate last = settings.date(QStringLiteral("System"), QStringLiteral("BakTipLastDate"), today);
    // Example with limit 15: a last date 20 days back gives 20, one 14 days back gives nothing; a
    // date in the future gives negative days and so nothing.
    const qint64 days = last.daysTo(today);
    if (days < limit)
        return std::nullopt;
    return int(days);
}

} // namespace tavenor::app
