#include "Lifecycle.h"

#include "Login.h"

#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"
#include "store/ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace tavenor::app {

using namespace tavenor::store;

namespace {
template <typename Hook, typename... Args> void run(const Hook& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}
} // namespace

Lifecycle::Lifecycle(TDM& dm, UserPrompts& prompts, LifecycleHooks hooks)
    : dm_(dm), prompts_(prompts), hooks_(std::move(hooks)) {}

void Lifecycle::removeUpdateLeftovers() const {
    const AppPaths& p = dm_.paths();
    for (const QString& f : {p.programFile + QStringLiteral(".new"),
                             p.programFile + QStringLiteral(".old"),
                             p.programFolder + QStringLiteral("_deleteme.bat")})
        if (QFileInfo::exists(f))
            QFile::remove(f);
}

Stage1Result Lifecycle::stage1() {
    Stage1Result result;
    result.title = QStringLiteral("Tavenor");
    removeUpdateLeftovers();
    dm_.paths().prepareSafetyFolder();
    // Copies killed half-way leave working files as large as the books; those beside the data
    // file go when it is opened.
    removeStaleWorkingFiles(QFileInfo(dm_.paths().closingCopy()).absolutePath());
    removeStaleWorkingFiles(dm_.paths().autoBackupFolder());
    // Working copies of exports a killed run left in the folders the user chose.
    setScratchList(scratchListOf(dm_.paths()));
    removeStaleScratchFiles();
    dm_.openSettings();

    // Installed mode: the first start of a user gets the empty books from the template.
    QString seedError;
    if (!dm_.paths().seedBooks(&seedError))
        prompts_.warn(seedError);
    if (!QFileInfo::exists(dm_.paths().dataFile())) {
        result.message = kMsgNoDataFile;
        return result;
    }
    const OpenedDataFile opened = dm_.openDataFile();
    if (!opened.ok()) {
        prompts_.warn(opened.detail);
        result.message = kMsgCannotOpen;
        return result;
    }
    if (!opened.notice.isEmpty())
        prompts_.warn(opened.notice);
    offerRestore();
    if (!dm_.isOpen()) {
        result.message = kMsgCannotOpen;
        return result;
    }

    dm_.reloadSysConfig();
    const SysConfig& cfg = dm_.sysConfig();
    result.title = programTitle(cfg);
    // The settings table and the welcome settings came with version 1.55.
    if (versionFromText(cfg.sqlVer) >= 1550 && tableExists(dm_.conn(), QStringLiteral("dUserCfg")))
        dm_.setEditionWord(readSetting(dm_.conn(), QStringLiteral("System"),
                                       QStringLiteral("default"),
                                       QString::fromLatin1(kFinanceEdition)));
    result.prefillPassword = isFactoryPassword(cfg.loginPwd);
    result.recoveryEnabled = cfg.pwdFoundEnabled;
    result.ok = true;
    return result;
}

QString Lifecycle::restoreCandidate(const QDate& today) const {
    if (dm_.settings()->text(QStringLiteral("System"), QStringLiteral("AppVer")) ==
        QLatin1String(kAppVersionText))
        return {};
    QString candidate = dm_.paths().closingCopy();
    if (!QFileInfo::exists(candidate)) {
        candidate = dm_.paths().autoBackupFolder() + QStringLiteral("data_") +
                    today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".dat");
        if (!QFileInfo::exists(candidate))
            return {};
    }
    if (scalar(dm_.conn(), QStringLiteral("SELECT count(1) FROM tFinaBatch")).toInt() >= 10)
        return {};
    return candidate;
}

void Lifecycle::offerRestore() {
    const QString candidate = restoreCandidate();
    if (candidate.isEmpty() || !prompts_.ask(kMsgRestoreOffer))
        return;
    dm_.closeConnection();
    try {
        replaceFile(candidate, dm_.paths().dataFile());
    } catch (const DbError& e) {
        prompts_.warn(e.message());
    }
    const OpenedDataFile reopened = dm_.openDataFile();
    if (!reopened.ok())
        prompts_.warn(reopened.detail);
}

bool Lifecycle::startedFromArchive(const QString& programFolder) {
    // Archive programs extract into the temporary folder and start the program from there.
    if (!QDir::cleanPath(programFolder).startsWith(QDir::tempPath()))
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(::getppid()));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    const QString parent = QString::fromLocal8Bit(comm.readAll()).trimmed().toLower();
    for (const char* archiver : {"file-roller", "ark", "xarchiver", "engrampa", "peazip", "7zfm"})
        if (parent == QLatin1String(archiver))
            return true;
    return false;
}

bool Lifecycle::stage2(store::Moment now) {
    const QSqlDatabase& db = dm_.conn();
    if (startedFromArchive(dm_.paths().programFolder))
        prompts_.info(kMsgRunFromArchive);

    if (hooks_.upgradeSchema) {
        dm_.upgrading = true;
        const bool goOn = hooks_.upgradeSchema(dm_, prompts_);
        dm_.upgrading = false;
        if (!goOn)
            return false;
    }
    ensureIndexes(db);
    protectStoredSecrets(db);
    dm_.reloadSysConfig();

    // Daily roll: only a later calendar day rolls; a BusiDate in the future changes nothing.
    const store::Moment busiDate = dm_.sysConfig().busiDate;
    if (busiDate.isNull() || now.date() > busiDate.date()) {
        Transaction tx(db);
        if (!busiDate.isNull())
            run(hooks_.rollPeriodBalances, dm_, busiDate.date(), now.date());
        writeBusiDate(db, now);
        tx.commit();
    }

    if (dm_.sysConfig().hasAppVer && dm_.sysConfig().appVer != QLatin1String(kAppVersionText))
        writeAppVer(db, QString::fromLatin1(kAppVersionText));
    dm_.settings()->setValue(QStringLiteral("System"), QStringLiteral("AppVer"),
                             QString::fromLatin1(kAppVersionText));
    dm_.settings()->sync();
    dm_.reloadSysConfig();

    run(hooks_.postDueSchedules, dm_, prompts_);
    return true;
}

void Lifecycle::stage3(const QDate& today) {
    const QSqlDatabase& db = dm_.conn();
    dm_.pickLists().load(db);
    dm_.pickListsLoaded_ = true;
    run(hooks_.loadDictionaries, dm_);
    run(hooks_.prepareWindows, dm_);

    dm_.checkIdle = settingIsTrue(
        readSetting(db, QStringLiteral("Param"), QStringLiteral("NeedCheckInput"), QStringLiteral("0")));
    bool ok = false;
    const int idle = readSetting(db, QStringLiteral("Param"), QStringLiteral("WaitInputTime"),
                                 QStringLiteral("120"))
                         .trimmed()
                         .toInt(&ok);
    dm_.idleSeconds = ok && idle > 0 ? idle : 120;

    SettingsFile& settings = *dm_.settings();
    if (!settings.contains(QStringLiteral("System"), QStringLiteral("BakTipLastDate"))) {
        settings.setValue(QStringLiteral("System"), QStringLiteral("BakTipLastDate"),
                          today.toString(Qt::ISODate));
        settings.sync();
    }
    dm_.started = true;
    // The full check reads the whole file: it starts once the file is in its shape for the run.
    if (dm_.isOpen())
        dm_.safetyCopies.startCheck(dm_.paths(), dm_.conn());
}

void Lifecycle::afterLogin() {
    dm_.loggedIn = true;
    run(hooks_.openWorkingFace, dm_);
    run(hooks_.automaticBackup, dm_);
}

void Lifecycle::shutdown() {
    dm_.closing = true;
    const bool wasOpen = dm_.isOpen();
    if (wasOpen)
        run(hooks_.backupReminder, dm_);
    try {
        dm_.close();
    } catch (const DbError& e) {
        // The pick-lists could not be saved; the books themselves are safe.
        dm_.closeConnection();
        prompts_.warn(e.message());
    }
    run(hooks_.saveWindowLayouts, dm_);
    // The closing copy only of a file that passed its check in this run: a damaged file must
    // not overwrite the last good closing copy.
    if (wasOpen && dm_.safetyCopies.settleBeforeClose(dm_.paths())) {
        try {
            copyDataFile(dm_.paths().dataFile(), dm_.paths().closingCopy());
        } catch (const DbError&) {
            // No closing copy this time; the previous one stays whole.
        }
    }
    if (dm_.settings())
        dm_.settings()->sync();
    // On Linux a replaced program file can go at once.
    const QString old = dm_.paths().programFile + QStringLiteral(".old");
    if (QFileInfo::exists(old))
        QFile::remove(old);
}

} // namespace tavenor::app
