#pragma once
// TDM, the data module: created before the main window and alive until shut-down. It owns the
// one connection to the data file, the change hub on it, the settings file, the pick-lists and
// the row of dSysCfg read at start, and the process-wide flags of the run. Windows and services
// receive it through their constructors.
//
// The hub is attached to every connection this module opens and detached before it closes; a
// file opened again (a restore at start) is reported as a change of every kind. The ledger's
// lists are requeried by the module's own subscription, made before any window's, so a view
// that hears of a change reads lists that already hold it.

#include "SafetyCopies.h"
#include "ledger/LedgerDicts.h"
#include "store/AppPaths.h"
#include "store/ChangeHub.h"
#include "store/ConfigStore.h"
#include "store/DataFile.h"
#include "store/PickLists.h"
#include "store/SettingsFile.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <memory>

namespace tavenor::app {

// The version text of the program, written into the data file and the settings file.
inline constexpr char kAppVersionText[] = "newest version:2.2.0.4";
// The edition word of the finance face; others choose the goods face or the tool faces.
inline constexpr char kFinanceEdition[] = "orlisk";
// The edition word of the goods face (purchases, sales and stock first).
inline constexpr char kGoodsEdition[] = "goods";

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(const store::AppPaths& paths, QObject* parent = nullptr);
    ~TDM() override;

    const store::AppPaths& paths() const { return paths_; }

    // The connection; valid only while the data file is open.
    const QSqlDatabase& conn() const { return conn_; }
    bool isOpen() const { return conn_.isValid() && conn_.isOpen(); }
    // Opens (and compacts) the data file of the program folder; closes any open one first.
    store::OpenedDataFile openDataFile();
    // How long the last openDataFile() took, compaction included (for the start-up figures).
    qint64 lastOpenNs() const { return lastOpenNs_; }
    // Saves the pick-lists back and closes the connection.
    void close();
    // Closes the connection without saving anything (before a restore replaces the file).
    void closeConnection();

    store::SettingsFile* settings() const { return settings_.get(); }
    void openSettings();

    // Every committed write on the connection, once per turn of the event loop.
    store::ChangeHub& hub() { return hub_; }

    store::PickLists& pickLists() { return pickLists_; }
    const store::SysConfig& sysConfig() const { return sysConfig_; }
    void reloadSysConfig();

    QString editionWord() const { return editionWord_; }
    void setEditionWord(const QString& word) { editionWord_ = word; }

    // Process-wide flags of the run.
    bool closing = false;   // shut-down has begun; every wait loop ends
    bool started = false;   // stage 3 is done
    bool loggedIn = false;  // the working face is open
    bool loggingIn = false; // a typed password is being checked (the window keeps painting)
    bool upgrading = false; // the schema upgrade runs; a close request is ignored
    bool checkIdle = false; // idle lock switched on
    int idleSeconds = 120;  // idle time before the lock

    // The ledger's lists: accounts, finance items, the currency cache.
    ledger::TLedgerDicts ledgerDicts;

    // The integrity check of the run and the automatic backup.
    SafetyCopies safetyCopies;

    // Where messages for the main window go (MainMessages.h); empty before it exists.
    QPointer<QObject> mainWindow;

private:
    store::AppPaths paths_;
    QSqlDatabase conn_;
    store::ChangeHub hub_;
    bool openedBefore_ = false;
    std::unique_ptr<store::SettingsFile> settings_;
    store::PickLists pickLists_;
    store::SysConfig sysConfig_;
    QString editionWord_ = QString::fromLatin1(kFinanceEdition);
    bool pickListsLoaded_ = false;
    qint64 lastOpenNs_ = 0;
    friend class Lifecycle;
};

} // namespace tavenor::app
