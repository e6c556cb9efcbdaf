/*
 * Keeps a shared list file of scratch paths that only changes under an exclusive flock, so several
 * processes can note and drop entries without losing each other's edits. A ScratchFile adds its
 * absolute path when built and takes its entry out when destroyed, and meanwhile keeps the scratch
 * file itself open with a non-blocking flock. removeStaleScratchFiles walks the same list, deletes
 * each file it can lock and keeps the entries whose file is still locked by someone. Until
 * setScratchList has given a path, every edit returns at once and nothing is noted.
 */
#include "ScratchFiles.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace tavenor::store {

namespace {

// Process-wide and empty until setScratchList runs; an empty path makes editList return without
// touching the disk.
QString& listPath() {
    static QString path;
    return path;
}

// Scratch names are ours alone: a list that was tampered with removes nothing else.
bool isScratchName(const QString& path) {
    return QFileInfo(path).fileName().startsWith(QLatin1String(".tavenor-"));
}

// Runs `change` on the lines of the list under its lock and writes back what it returns.
void editList(const std::function<QStringList(QStringList)>& change) {
    const QString list = scratchList();
    if (list.isEmpty())
        return;
    QDir().mkpath(QFileInfo(list).absolutePath());
    // O_CREAT lets the first note create the list, readable only by its owner.
    const int fd = ::open(QFile::encodeName(list).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::flock(fd, LOCK_EX);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    // SkipEmptyParts means the trailing newline written below adds no empty entry.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList kept = change(lines);
    // An unchanged list is left alone; otherwise the file is cut to zero and rewritten from offset
    // 0, and an empty list leaves an empty file.
    if (kept != lines) {
        const QByteArray out = kept.isEmpty() ? QByteArray()
                                              : (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0)
            [[maybe_unused]] auto w = ::write(fd, out.constData(), size_t(out.size()));
    }
    ::close(fd);
}

} // namespace

void setScratchList(const QString& listFile) { listPath() = listFile; }

QString scratchList() { return listPath(); }

QString scratchListOf(const AppPaths& paths) {
    return paths.safetyFolder + QStringLiteral("ini/scratch.lst");
}

ScratchFile::ScratchFile(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {
    // The lock lasts while fd_ stays open; it is what keeps removeStaleScratchFiles from deleting
    // this file while the owner still uses it.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0)
        ::flock(fd_, LOCK_EX | LOCK_NB);
    editList([this](QStringList lines) {
        lines << path_;
        return lines;
    });
}

ScratchFile::~ScratchFile() {
    // The entry goes before fd_ is closed, so a clean-up running in between still finds the file
    // locked and keeps it.
    editList([this](QStringList lines) {
        // removeAll also drops duplicate entries of the same path.
        lines.removeAll(path_);
        return lines;
    });
    if (fd_ >= 0)
        ::close(fd_);
}

int removeStaleScratchFiles() {
    int removed = 0;
    editList([&removed](const QStringList& lines) {
        QStringList kept;
        for (const QString& path : lines) {
            // Entries for vanished files or names without the prefix leave the list without
            // anything being deleted.
            if (!QFileInfo::exists(path) || !isScratchName(path))
                continue;
            // With O_NOFOLLOW a symbolic link fails to open, and like any other open failure its
            // entry is dropped, not kept.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            // A live export holds its scratch file locked: it stays on the list.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                // A failed removal is neither counted nor kept on the list.
                if (QFile::remove(path))
                    ++removed;
            } else {
                kept << path;
            }
            ::close(fd);
        }
        return kept;
    });
    return removed;
}

} // namespace tavenor::store
