#include "uDataModule.h"

#include "store/Database.h"

#include <QElapsedTimer>

namespace tavenor::app {

TDM::TDM(const store::AppPaths& paths, QObject* parent) : QObject(parent), paths_(paths) {
    setObjectName(QStringLiteral("DM"));
    // Before stage 3 the lists are not read yet; it reads them afresh.
    ledgerDicts.follow(hub_, conn_, this, [this] { return isOpen() && started; });
}

TDM::~TDM() { closeConnection(); }

store::OpenedDataFile TDM::openDataFile() {
    closeConnection();
    QElapsedTimer timer;
    timer.start();
    store::OpenedDataFile opened = store::openDataFile(paths_.dataFile());
    lastOpenNs_ = timer.nsecsElapsed();
    if (opened.ok()) {
        conn_ = opened.db;
        hub_.attach(conn_);
        // Another file (or the same one restored) under the windows: everything changed.
        if (openedBefore_)
            hub_.report(store::kAllData);
        openedBefore_ = true;
    }
    return opened;
}

void TDM::close() {
    if (isOpen() && pickListsLoaded_)
        pickLists_.save(conn_);
    closeConnection();
}

void TDM::closeConnection() {
    hub_.detach();
    store::closeDatabase(conn_);
    pickListsLoaded_ = false;
}

void TDM::openSettings() { settings_ = std::make_unique<store::SettingsFile>(paths_.settingsFile()); }

void TDM::reloadSysConfig() { sysConfig_ = store::readSysConfig(conn_); }

} // namespace tavenor::app
