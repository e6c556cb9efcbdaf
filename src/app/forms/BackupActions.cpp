/*
 * Wires the backup and restore entries of the main window, and the integrity-check warning, to the
 * backup functions. A manual backup or a restore copies in the background under the wait cursor
 * while user input is held back. A restore stages a checked copy, closes the main window, puts the
 * copy in place and then ends the run through endProgram. installBackupActions also fills the
 * backupReminder hook and wraps the automaticBackup hook. The wrapped hook delivers a good-copy
 * offer that was held in the shared pendingOffer string because no user was logged in when the
 * check failed.
 */
#include "BackupActions.h"

#include "../Backup.h"
#include "uMain.h"
#include "uRestoreData.h"
#include "store/Database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace tavenor::app {

namespace {

// Shown through the main window's message, or at once while the program closes (the message
// would arrive after the window is gone).
void tell(TDM& dm, UserPrompts& prompts, const QString& text) {
    if (dm.closing || !dm.mainWindow)
        prompts.info(text);
    else
        postCopyData(dm.mainWindow, kCopyDataShowText, text);
}

// Puts `source` (checked) in place of the data file: a checked copy beside it first, then the
// main window closes in order, then the copy is renamed over the data file and the run ends.
void restoreAndEnd(TfrmMain& window, TDM& dm, const QString& source,
                   const std::function<void()>& endProgram) {
    UserPrompts& prompts = window.prompts();
    const QString dataFile = dm.paths().dataFile();
    QString staged;
    // The cursor is restored on both paths. A failed staging leaves the data file and the window
    // as they were.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        staged = runInBackground([&] { return stageRestore(source, dataFile); },
                                 QEventLoop::ExcludeUserInputEvents);
    } catch (const store::DbError& e) {
        QApplication::restoreOverrideCursor();
        prompts.warn(restoreFailedMessage(e.message()));
        return;
    }
    QApplication::restoreOverrideCursor();

    // Quit-on-last-window is turned off so that closing the main window does not end the
    // application before the staged copy replaces the data file. The old setting is put back on
    // every path out.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // If the window refuses to close, the staged copy is deleted and the run goes on unchanged.
    if (!window.close()) {
        QFile::remove(staged);
        QApplication::setQuitOnLastWindowClosed(quitOnClose);
        return;
    }
    try {
        // endProgram runs whether the replacement succeeded or failed; the user is told which it
        // was first.
        completeRestore(staged, dataFile, dm.paths().safetyFolder);
        prompts.info(kMsgRestoreDone);
    } catch (const store::DbError& e) {
        prompts.warn(restoreFailedMessage(e.message()));
    }
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    endProgram();
}

void openRestore(TfrmMain& window, TDM& dm, const std::function<void()>& endProgram) {
    if (!dm.loggedIn) {
        window.prompts().warn(kMsgLoginFirst);
        return;
    }
    TRestoreDataForm form(dm.paths(), window.prompts(), &window);
    // Only an accepted dialog goes on to the restore; its source() is the file the user picked.
    if (form.exec() != QDialog::Accepted)
        return;
    restoreAndEnd(window, dm, form.source(), endProgram);
}

QString damageText(const QStringList& findings) {
    // The first finding names the damage. With no findings, a generic "integrity check did not
    // pass" text is used.
    return kMsgDamagedFile.arg(findings.isEmpty() ? QStringLiteral("完整性检查没有通过")
                                                  : findings.first());
}

QString copyDescription(const QString& path) {
    // The good copy is described by its file's last-modified time, to the minute.
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

bool runManualBackup(TDM& dm, UserPrompts& prompts, QWidget* owner, const QDate& today) {
    if (!dm.isOpen())
        return false;
    // The offered name is data_ followed by today's month and day, in the home folder.
    const QString offered = QDir::homePath() + QStringLiteral("/data_") +
                            today.toString(QStringLiteral("MMdd")) + QStringLiteral(".dat");
    const std::optional<QString> target = prompts.chooseFile(QStringLiteral("BACKUP"), true, offered);
    if (!target)
        return false;
    const QString dataFile = dm.paths().dataFile();
    // Writing the backup over the data file itself is refused before anything is copied.
    if (isSameFile(*target, dataFile)) {
        prompts.warn(kMsgBackupTargetIsDataFile);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // backupDataFile gives an empty string on success, otherwise the text to warn with.
    const QString problem = runInBackground(
        [&] { return backupDataFile(dataFile, *target); }, QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    Q_UNUSED(owner);
    if (!problem.isEmpty()) {
        prompts.warn(problem);
        return false;
    }
    // The day is recorded only when settings are open; overdueBackupDays counts the reminder from
    // it.
    if (dm.settings())
        recordManualBackup(*dm.settings(), today);
    tell(dm, prompts, backupDoneMessage(*target));
    return true;
}

void installBackupActions(TfrmMain& window, TDM& dm, std::function<void()> endProgram) {
    // With no endProgram given, the run ends by quitting the application.
    if (!endProgram)
        endProgram = [] { QCoreApplication::quit(); };
    UserPrompts& prompts = window.prompts();

    QAction* backup = window.findChild<QAction*>(QStringLiteral("BackupAction"));
    QAction* restore = window.findChild<QAction*>(QStringLiteral("RestoreAction"));
    if (backup) {
        backup->setStatusTip(QStringLiteral("把当前正在使用的数据备份到某个文件夹中."));
        backup->setToolTip(backup->statusTip());
        // The login is checked again at trigger time, because the action can also be triggered
        // while the menu's enabled state is stale.
        QObject::connect(backup, &QAction::triggered, &window, [&window, &dm] {
            if (!dm.loggedIn) {
                window.prompts().warn(kMsgLoginFirst);
                return;
            }
            runManualBackup(dm, window.prompts(), &window);
        });
    }
    if (restore) {
        restore->setStatusTip(QStringLiteral("从以前备份过的文件夹中取出数据. 进行恢复."));
        restore->setToolTip(restore->statusTip());
        QObject::connect(restore, &QAction::triggered, &window,
                         [&window, &dm, endProgram] { openRestore(window, dm, endProgram); });
    }
    // The entries work only for a logged-in user, like the other actions of the window.
    if (auto* menu = window.findChild<QMenu*>(QStringLiteral("pmVersion")))
        QObject::connect(menu, &QMenu::aboutToShow, &window, [&dm, backup, restore] {
            // Both entries follow the login state each time the menu opens; a missing action is
            // passed over.
            for (QAction* a : {backup, restore})
                if (a)
                    a->setEnabled(dm.loggedIn);
        });

    LifecycleHooks& hooks = window.lifecycle().hooks();
    // The question is asked only when overdueBackupDays returns a count, and a yes runs the same
    // manual backup as the menu entry.
    hooks.backupReminder = [&window, &prompts](TDM& dm) {
        if (!dm.settings())
            return;
        const QDate today = QDate::currentDate();
        if (const std::optional<int> days = overdueBackupDays(*dm.settings(), today))
            if (prompts.ask(backupReminderQuestion(*days)))
                runManualBackup(dm, prompts, &window, today);
    };

    // A failed check is told at once; the good copy is offered to a logged-in user (after the
    // login when the check fails before it).
    auto pendingOffer = std::make_shared<QString>();
    // A yes restores from goodCopy and ends the run, while a no leaves everything as it is.
    auto offer = [&window, &dm, endProgram](const QString& text, const QString& goodCopy) {
        if (window.prompts().ask(text + kMsgOfferGoodCopy.arg(QDir::toNativeSeparators(goodCopy),
                                                              copyDescription(goodCopy))))
            restoreAndEnd(window, dm, goodCopy, endProgram);
    };
    // While a typed password is being checked the outcome waits for the login's: one box,
    // the offer when the login succeeds, not a warning followed by the offer.
    auto onFailed = std::make_shared<std::function<void(const QStringList&, const QString&)>>();
    *onFailed = [&window, &dm, offer, pendingOffer, retry = std::weak_ptr(onFailed)](
                    const QStringList& findings, const QString& goodCopy) {
                         // While a login is being checked, the handler calls itself again every 50
                         // ms until the login is over. It does this through a weak pointer to its
                         // own function, so it does not keep itself alive, and the retry does
                         // nothing once the function is gone.
                         if (dm.loggingIn) {
                             QTimer::singleShot(50, &window, [retry, findings, goodCopy] {
                                 if (const auto again = retry.lock())
                                     (*again)(findings, goodCopy);
                             });
                             return;
                         }
                         const QString text = damageText(findings);
                         // There are three cases. With no good copy, the user gets a warning.
                         // While closing or logged out, the warning names the copy, and unless the
                         // program is closing the copy is kept for the offer after login.
                         // Otherwise the offer is made at once.
                         if (goodCopy.isEmpty()) {
                             window.prompts().warn(text + kMsgNoGoodCopy);
                         } else if (dm.closing || !dm.loggedIn) {
                             window.prompts().warn(text + kMsgGoodCopyAtHand.arg(
                                                              QDir::toNativeSeparators(goodCopy)));
                             if (!dm.closing)
                                 *pendingOffer = goodCopy;
                         } else {
                             offer(text, goodCopy);
                         }
                     };
    QObject::connect(&dm.safetyCopies, &SafetyCopies::checkFailed, &window,
                     [onFailed](const QStringList& findings, const QString& goodCopy) {
                         (*onFailed)(findings, goodCopy);
                     });
    // Runs the previous automaticBackup hook first, then offers the held-back copy once. The copy
    // is cleared before the question so a later call cannot repeat the offer, and the findings are
    // read again from the latest check result.
    hooks.automaticBackup = [previous = hooks.automaticBackup, &dm, offer, pendingOffer](TDM& d) {
        if (previous)
            previous(d);
        if (pendingOffer->isEmpty())
            return;
        const QString goodCopy = *pendingOffer;
        pendingOffer->clear();
        offer(damageText(dm.safetyCopies.checkResult().findings), goodCopy);
    };
}

} // namespace tavenor::app
