/*
 * Builds the default LifecycleHooks: the schema upgrade with its progress box and refusal
 * messages, posting of due schedules, loading of the ledger dictionaries, rolling of period
 * balances, and the request for the automatic backup. The two helpers show their progress box only
 * once the work reports that it has started. They also pump the event loop between steps so the
 * window keeps painting.
 */
#include "StandardHooks.h"

#include "SchemaUpgrade.h"
#include "ledger/BalanceEngine.h"
#include "ledger/Schedules.h"

#include <QCoreApplication>

namespace tavenor::app {

namespace {

// The schema upgrade with its progress text; a file it refuses ends the program.
bool upgradeDataFile(TDM& dm, UserPrompts& ui) {
    UpgradeObserver observer;
    // The box is hidden only if started actually ran, so a file that needs no step shows and hides
    // nothing.
    bool progressShown = false;
    observer.started = [&] {
        ui.showProgress(kMsgUpgrading);
        progressShown = true;
        QCoreApplication::processEvents();
    };
    observer.betweenSteps = [] { QCoreApplication::processEvents(); };
    const UpgradeReport report = upgradeSchema(dm.conn(), dm.paths(), observer);
    if (progressShown)
        ui.hideProgress();
    // A newer file warns with the site address and opens the download page. Each other failure
    // shows the report's message, and false stops the run. UpToDate and Upgraded carry on.
    switch (report.outcome) {
    case UpgradeOutcome::NewerFile:
        ui.warn(kMsgNewerFile + store::siteUrl(dm.settings()));
        ui.openUrl(store::siteUrl(dm.settings(), QStringLiteral("download.html")));
        return false;
    case UpgradeOutcome::UnreadableVersion:
    case UpgradeOutcome::NoSafetyCopy:
    case UpgradeOutcome::StepFailed:
        ui.warn(report.message);
        return false;
    default:
        return true;
    }
}

// Every due date since the last run, with the waiting notice while anything is posted; the
// window keeps painting between schedules.
void postDueSchedules(TDM& dm, UserPrompts& ui) {
    // As with the upgrade, the notice is hidden only if the schedules reported that something was
    // being posted.
    bool noticeShown = false;
    ledger::runDueSchedules(
        dm.conn(), store::Moment::now(),
        [&] {
            ui.showProgress(ledger::kMsgScheduleRunning);
            noticeShown = true;
            QCoreApplication::processEvents();
        },
        [] { QCoreApplication::processEvents(); });
    if (noticeShown)
        ui.hideProgress();
}

} // namespace

LifecycleHooks standardHooks() {
    LifecycleHooks hooks;
    hooks.upgradeSchema = upgradeDataFile;
    hooks.postDueSchedules = postDueSchedules;
    hooks.loadDictionaries = [](TDM& dm) { dm.ledgerDicts.load(dm.conn()); };
    hooks.rollPeriodBalances = [](TDM& dm, const QDate& closingDay, const QDate& today) {
        ledger::RollFinaBal(dm.conn(), closingDay, today);
    };
    hooks.automaticBackup = [](TDM& dm) {
        dm.safetyCopies.requestAutomaticBackup(dm.paths(), QDate::currentDate());
    };
    return hooks;
}

} // namespace tavenor::app
