#pragma once
// One running copy per program file. The first copy holds a lock file keyed by the program's
// path and listens on a local socket of the same key; a second start of the same program file
// asks the first to show itself and ends. Copies in other folders run side by side.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace tavenor::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programFile, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it now listens); false when another copy runs, which
    // has been asked to show itself.
    bool claim();

    // The lock file that marks a running copy of `programFile`.
    static QString lockFilePath(const QString& programFile);

Q_SIGNALS:
    void showRequested();

private:
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace tavenor::app
