#include "DataFileLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavenor::store {

namespace {

struct HeldLock {
    int fd = -1;
    int users = 0;
};

std::mutex g_mutex;
QHash<QString, HeldLock>& heldLocks() {
    static QHash<QString, HeldLock> locks;
    return locks;
}

QString lockFolder() {
    // The user's runtime folder; without one (a bare session), the temporary folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
}

QString lockFilePath(const QString& key) { return lockFolder() + QLatin1Char('/') + key + QStringLiteral(".lock"); }

// What the holder wrote into the lock file: "program 1234" or "command 1234". A holder writes
// its line just after it takes the lock, so a line that is missing, or names a process other
// than one that holds the lock now, is read again for a moment; failing that the holder stays
// unnamed rather than guessed.
bool readHolder(const QString& key, DataFileLock::Holder& holder, qint64& pid) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (attempt > 0)
            QThread::msleep(4);
        QFile file(lockFilePath(key));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> words = file.readLine(200).trimmed().split(' ');
        if (words.size() < 2 || (words[0] != "command" && words[0] != "program"))
            continue;
        const qint64 named = words[1].toLongLong();
        // The process named must be alive (a line left by a holder that ended is stale).
        if (named <= 0 || (::kill(pid_t(named), 0) != 0 && errno == ESRCH))
            continue;
        holder = words[0] == "command" ? DataFileLock::Holder::Command : DataFileLock::Holder::Program;
        pid = named;
        return true;
    }
    return false;
}

QString refusalText(const QString& dataFile, bool known, DataFileLock::Holder holder, qint64 pid) {
    const QString name = QDir::toNativeSeparators(dataFile);
    if (!known)
        return QStringLiteral("另一个 Tavenor 程序或 tavenor-cli 命令正在使用数据文件 %1。请等它结束后再试。")
            .arg(name);
    const QString process = pid > 0 ? QStringLiteral("（进程 %1）").arg(pid) : QString();
    if (holder == DataFileLock::Holder::Command)
        return QStringLiteral("命令行工具 tavenor-cli 正在写入数据文件 %1%2。请等命令结束后再试。")
            .arg(name, process);
    return QStringLiteral("Tavenor 正在使用数据文件 %1%2。请先关闭程序，再做这件事。").arg(name, process);
}

} // namespace

QString resolvedDataPath(const QString& path) {
    QString p = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo link(p);
        if (!link.isSymLink())
            break;
        p = link.symLinkTarget(); // absolute, also when the target is missing
    }
    const QFileInfo file(p);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(p) : folder + QLatin1Char('/') + file.fileName();
}

QString DataFileLock::keyFor(const QString& dataFile) {
    const QByteArray path = QFile::encodeName(resolvedDataPath(dataFile));
    return QStringLiteral("tavenor-data-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(24));
}

QString DataFileLock::holderFileOf(const QString& dataFile) { return lockFilePath(keyFor(dataFile)); }

bool DataFileLock::heldInThisProcess(const QString& dataFile) {
    std::lock_guard guard(g_mutex);
    return heldLocks().contains(keyFor(dataFile));
}

DataFileLock::DataFileLock(const QString& dataFile, Holder holder) : key_(keyFor(dataFile)) {
    std::lock_guard guard(g_mutex);
    auto it = heldLocks().find(key_);
    if (it != heldLocks().end()) {
        ++it->users;
        held_ = true;
        return;
    }
    const QByteArray lockPath = QFile::encodeName(lockFilePath(key_));
    // The file stays in place after use: removing it would let two processes lock two
    // different files of one name.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        refusal_ = QStringLiteral("不能建立数据文件的锁 %1：%2")
                       .arg(QString::fromLocal8Bit(lockPath), QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        const bool known = readHolder(key_, otherHolder_, otherPid_);
        refusal_ = refusalText(resolvedDataPath(dataFile), known, otherHolder_, otherPid_);
        return;
    }
    const QByteArray who = (holder == Holder::Command ? QByteArray("command ") : QByteArray("program ")) +
                           QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    // Written over the old line, then cut to length: a reader never finds the file empty.
    if (::pwrite(fd, who.constData(), size_t(who.size()), 0) == who.size())
        [[maybe_unused]] auto n = ::ftruncate(fd, who.size());
    heldLocks().insert(key_, HeldLock{fd, 1});
    held_ = true;
}

DataFileLock::~DataFileLock() {
    if (!held_)
        return;
    std::lock_guard guard(g_mutex);
    auto it = heldLocks().find(key_);
    if (it == heldLocks().end() || --it->users > 0)
        return;
    ::close(it->fd); // releases the flock
    heldLocks().erase(it);
}

} // namespace tavenor::store
