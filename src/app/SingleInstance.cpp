/*
 * Claims the data file for this copy of the program. The first copy to take the file's lock also
 * listens on a local socket named by the lock's key. Any later start on the same file connects to
 * that socket, sends "show" and reports OtherCopy. The server's connection handler turns each
 * incoming "show" into showRequested. The lock kept in lock_ is held for as long as this object
 * lives.
 */
#include "SingleInstance.h"

#include <QLocalSocket>

namespace tavenor::app {

using store::DataFileLock;

SingleInstance::SingleInstance(const QString& dataFile, QObject* parent)
    : QObject(parent), dataFile_(dataFile), key_(DataFileLock::keyFor(dataFile)) {
    // All pending connections are drained in one pass. Each peer deletes itself when it
    // disconnects, and any read that starts with "show" raises showRequested.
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

SingleInstance::~SingleInstance() { server_.close(); }

SingleInstance::Claim SingleInstance::claim() {
    // Inside one process the lock is shared, so a copy already claimed here counts as running.
    if (!DataFileLock::heldInThisProcess(dataFile_)) {
        auto lock = std::make_unique<DataFileLock>(dataFile_, DataFileLock::Holder::Program);
        if (lock->isHeld()) {
            lock_ = std::move(lock);
            QLocalServer::removeServer(key_); // a socket left by a crashed copy
            server_.setSocketOptions(QLocalServer::UserAccessOption);
            server_.listen(key_);
            return Claim::First;
        }
        refusal_ = lock->refusal();
        // A lock held by a command, or by a holder whose process id is 0, has no socket that could
        // answer, so the start is refused without trying to connect.
        if (lock->otherHolder() == DataFileLock::Holder::Command || lock->otherPid() == 0)
            return Claim::Refused;
    }
    QLocalSocket socket;
    socket.connectToServer(key_);
    // With no answer within two seconds, a recorded refusal makes this a refusal; with none
    // recorded, it counts as another copy.
    if (!socket.waitForConnected(2000))
        return refusal_.isEmpty() ? Claim::OtherCopy : Claim::Refused;
    socket.write("show\n");
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return Claim::OtherCopy;
}

} // namespace tavenor::app
