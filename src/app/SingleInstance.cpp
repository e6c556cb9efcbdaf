#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace tavenor::app {

namespace {
QString keyOf(const QString& programFile) {
    const QByteArray path = QFileInfo(programFile).absoluteFilePath().toUtf8();
    return QStringLiteral("tavenor-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(20));
}
} // namespace

QString SingleInstance::lockFilePath(const QString& programFile) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + keyOf(programFile) + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& programFile, QObject* parent)
    : QObject(parent), key_(keyOf(programFile)) {
    lock_ = std::make_unique<QLockFile>(lockFilePath(programFile));
    lock_->setStaleLockTime(0); // stale only when its process is gone
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith("show"))
                    Q_EMIT showRequested();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_->isLocked())
        lock_->unlock();
}

bool SingleInstance::claim() {
    if (lock_->tryLock(0)) {
        QLocalServer::removeServer(key_); // a socket left by a crashed copy
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.listen(key_);
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (socket.waitForConnected(2000)) {
        socket.write("show\n");
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    return false;
}

} // namespace tavenor::app
