#pragma once
// One running copy per data file. The first copy holds the data file's lock (DataFileLock.h)
// and listens on a local socket of the same key; a second start on the same data file asks the
// first to show itself and ends. Copies on other data files run side by side. While a
// tavenor-cli command writes the data file, the program does not start on it.

#include "store/DataFileLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

namespace tavenor::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFile, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        First,          // this copy runs on the data file and now listens
        OtherCopy,      // another copy runs on it and has been asked to show itself
        Refused,        // a tavenor-cli command writes it, or no copy answers while the
                        // lock is taken; refusal() says why
    };
    Claim claim();
    // Why the program cannot start now (Refused), in Chinese.
    QString refusal() const { return refusal_; }

Q_SIGNALS:
    void showRequested();

private:
    QString dataFile_;
    QString key_;
    QString refusal_;
    std::unique_ptr<store::DataFileLock> lock_;
    QLocalServer server_;
};

} // namespace tavenor::app
