#include "StandardHooks.h"

#include "SchemaUpgrade.h"
#include "ledger/BalanceEngine.h"

#include <QCoreApplication>

namespace tavenor::app {

namespace {

// The schema upgrade with its progress text; a file it refuses ends the program.
bool upgradeDataFile(TDM& dm, UserPrompts& ui) {
    UpgradeObserver observer;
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

} // namespace

LifecycleHooks standardHooks() {
    LifecycleHooks hooks;
    hooks.upgradeSchema = upgradeDataFile;
    hooks.loadDictionaries = [](TDM& dm) { dm.ledgerDicts.load(dm.conn()); };
    hooks.rollPeriodBalances = [](TDM& dm, const QDate& closingDay, const QDate& today) {
        ledger::RollFinaBal(dm.conn(), closingDay, today);
    };
    return hooks;
}

} // namespace tavenor::app
