#pragma once
// A data file's lock held by another process (test-lock-holder), as the running program or a
// writing tavenor-cli command holds it, for as long as this object lives.

#include <QProcess>
#include <QString>

namespace tavenor::testing {

class LockHolder {
public:
    enum Kind { Program, Command };
    // `runtimeFolder`: the XDG_RUNTIME_DIR the holder runs with (empty: the one of the test).
    LockHolder(const QString& dataFile, Kind kind, const QString& runtimeFolder = {}) {
        if (!runtimeFolder.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
            process_.setProcessEnvironment(env);
        }
        process_.start(QStringLiteral(TAVENOR_LOCK_HOLDER),
                       {dataFile, kind == Command ? QStringLiteral("command") : QStringLiteral("program")});
        if (process_.waitForStarted(10000))
            while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
            }
        answer_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return answer_ == QLatin1String("held"); }
    QString answer() const { return answer_; }
    qint64 pid() const { return process_.processId(); }
    void release() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    QString answer_;
};

} // namespace tavenor::testing
