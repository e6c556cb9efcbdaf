#pragma once
// The life of a run, from the opening of the data file to the closing copy, in a fixed order:
//
//   stage 1  leftovers of a self-update removed; safety folder and settings file; the books
//            seeded from the template on an installed program's first start; data file
//            opened and compacted (or the run stays on its welcome face with a message);
//            restore offer; dSysCfg read; edition word
//   stage 2  archive warning; schema upgrade; daily roll of period balances; version stamp;
//            scheduled postings
//   stage 3  dictionaries and pick-lists; idle and backup-reminder settings; started flag;
//            the full integrity check starts on a worker (SafetyCopies.h)
//   login    logged-in state; working face; automatic backup (once the check has passed)
//   close    closing flag; backup reminder; pick-lists saved; connection closed; grid layouts;
//            wait for the check; closing copy bakdata/data.dat when it passed; settings file
//            written; update leftovers removed
//
// Steps that belong to other parts of the program are named hooks filled by those parts; an
// empty hook does nothing. The windows of the main frame call these functions and show what
// they report; nothing here touches a widget.

#include "uDataModule.h"

#include "store/UserPrompts.h"
#include "store/Moment.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace tavenor::app {

using tavenor::store::UserPrompts;

struct LifecycleHooks {
    // Brings an older schema up to date; false ends the program (a file from a newer program).
    std::function<bool(TDM&, UserPrompts&)> upgradeSchema;
    // Closes the period balances of changed accounts with `closingDay` as their last day and
    // opens the next period on `today`.
    std::function<void(TDM&, const QDate& closingDay, const QDate& today)> rollPeriodBalances;
    // Posts the scheduled income and expense due since the last run, with a waiting notice.
    std::function<void(TDM&, UserPrompts&)> postDueSchedules;
    // Account lists, item trees and the currency cache of the data module.
    std::function<void(TDM&)> loadDictionaries;
    // Hot keys, docked entry windows, calendar, desktop windows, grid layouts, function rights.
    std::function<void(TDM&)> prepareWindows;
    // After a successful login: journal, first page, window shape.
    std::function<void(TDM&)> openWorkingFace;
    std::function<void(TDM&)> automaticBackup;
    // At close: the reminder of a manual backup, and saving the grid layouts.
    std::function<void(TDM&)> backupReminder;
    std::function<void(TDM&)> saveWindowLayouts;
};

inline const QString kMsgNoDataFile = QStringLiteral("没有数据文件:data.dat! ");
inline const QString kMsgCannotOpen = QStringLiteral("无法打开数据文件:data.dat! ");
inline const QString kMsgRestoreOffer = QStringLiteral(
    "您有历史备份数据，但发现当前使用数据是新的。您是否要恢复历史记账数据？");
inline const QString kMsgRunFromArchive =
    QStringLiteral("建议您先解压，再运行。只有解压后运行数据才能保存。");
inline const QString kWelcomeHint = QStringLiteral(
    "欢迎您使用让您心动的理财软件！您可以感受记账的快乐与理财的挑战，命运的主宰！请先到右上角登录。");
// The same welcome once logged in, without the request to log in.
inline const QString kWelcomeHintLoggedIn = QStringLiteral(
    "欢迎您使用让您心动的理财软件！您可以感受记账的快乐与理财的挑战，命运的主宰！");

struct Stage1Result {
    bool ok = false;
    QString message;           // the failure message of the welcome face
    QString title;             // application and window title
    bool prefillPassword = false; // the factory password still opens the books
    bool recoveryEnabled = false;
};

class Lifecycle {
public:
    Lifecycle(TDM& dm, UserPrompts& prompts, LifecycleHooks hooks = {});

    Stage1Result stage1();
    // False when the program must end (the schema upgrade refused the file).
    bool stage2(store::Moment now = store::Moment::now());
    void stage3(const QDate& today = QDate::currentDate());
    void afterLogin();
    // A close request is refused while the schema upgrade runs.
    bool canClose() const { return !dm_.upgrading; }
    void shutdown();

    LifecycleHooks& hooks() { return hooks_; }

    // The safety copy that a restore would bring back, or empty when none is offered.
    QString restoreCandidate(const QDate& today = QDate::currentDate()) const;
    // Whether this run was started from inside an archive program's temporary folder.
    static bool startedFromArchive(const QString& programFolder);

private:
    void offerRestore();
    void removeUpdateLeftovers() const;

    TDM& dm_;
    UserPrompts& prompts_;
    LifecycleHooks hooks_;
};

} // namespace tavenor::app
