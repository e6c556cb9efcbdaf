#pragma once
// Bringing a data file written by an older program up to the current schema.
//
// The file's version (dSysCfg.SqlVer, "1.55" → 1550) is compared with the program's (1573).
// Every step whose threshold is above the file's version runs, in ascending order. A step runs
// as one unit of work: the first statement that fails ends the step and undoes what the step
// had done, so a step is either done whole or not at all (a step whose first statement finds
// its work already done — a column or table that exists — is skipped this way). The version
// stamp is written in any case, so a skipped step never runs again.
//
// Before the first step a consistent copy of the file goes into the safety folder
// (bakdata/data_before_upgrade_<version>_<moment>.dat), so a wrong transformation can be undone;
// without that copy nothing is changed. A table remake that fails is no "work already done":
// it fails its step, the upgrade stops there, and the file is stamped with the version it has
// really reached, so the next start tries again.
//
// A file from a newer program, or one whose version is not a number, is refused and left
// untouched: the program ends rather than guess at a layout it does not know.

#include "store/AppPaths.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tavenor::app {

inline const QString kMsgUpgrading = QStringLiteral("正在新版本的数据升级.");
inline const QString kMsgNewerFile = QStringLiteral("您目前使用的版本比较旧！需要下载新的版本。");

enum class UpgradeOutcome {
    UpToDate,
    Upgraded,
    NewerFile,
    UnreadableVersion,
    NoSafetyCopy, // the copy before the first step could not be taken; nothing was changed
    StepFailed,   // a table remake failed: its step is undone, the upgrade stopped there
};

struct UpgradeReport {
    UpgradeOutcome outcome = UpgradeOutcome::UpToDate;
    int fileVersion = 0;
    QList<int> stepsDone;    // thresholds whose work landed
    QList<int> stepsSkipped; // thresholds whose statement failed, undone
    QList<int> stepsFailed;  // the threshold whose table remake failed
    QString message;         // for a refused file or a failed step
    QString safetyCopy;      // the copy of the file taken before the first step
};

// Called around the work so the window can show progress and stay responsive.
struct UpgradeObserver {
    std::function<void()> started;      // before the first step
    std::function<void()> betweenSteps; // after every step
};

// The thresholds that carry schema work, ascending.
const QList<int>& upgradeSteps();

UpgradeReport upgradeSchema(const QSqlDatabase& db, const store::AppPaths& paths,
                            const UpgradeObserver& observer = {});

} // namespace tavenor::app
