#pragma once
// Copies of the books: the dated automatic copy after the first login of a day, the manual
// backup, the restore of a copy, and the reminder of a manual backup. No windows here; the
// windows (TRestoreDataForm, the reminder group, the menus) call these functions.
//
// Every copy of the data file is a consistent snapshot taken through SQLite's backup API into a
// working file that is flushed and renamed (store::copyDataFile), so a copy on disk is always
// whole and in stored form, even while the program writes.
//
//   automatic copies   safety folder/autobackup/data_YYYYMMDD.dat, the first login of a day
//                      wins; the ten newest dated copies stay. Only names of that form are ever
//                      deleted: a file a user put into the folder is left alone.
//   restore            the chosen file must be a data file of this program, whole (integrity
//                      check) and not from a newer program. It is first copied beside data.dat
//                      (staged); after the program has closed, the data file it replaces is
//                      kept in safety folder/bakdata/ under a dated name and the staged copy is
//                      renamed over data.dat in one step.

#include "store/AppPaths.h"
#include "store/SettingsFile.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QThread>
#include <exception>
#include <memory>
#include <optional>

namespace tavenor::app {

inline constexpr int kAutomaticCopiesKept = 10;

inline const QString kNoticeFileName = QStringLiteral("数据备份文件夹勿删.txt");
inline const QString kNoticeText = QStringLiteral(
    "文件夹autobackup是自动数据备份文件夹, 保存最近10天的数据文件, 当工作数据data.dat丢失时可以"
    "找到最近的数据进行恢复. 勿删!");

inline const QString kMsgBackupTargetIsDataFile =
    QStringLiteral("目标数据文件不能就是当前使用的数据文件");
inline const QString kMsgRestoreSourceIsDataFile =
    QStringLiteral("原来备份过的数据文件不能就是当前使用的数据文件");
inline const QString kMsgChooseRestoreFile = QStringLiteral("请先选择要恢复的数据文件.");
inline const QString kMsgRestoreQuestion = QStringLiteral(
    "恢复数据适用于软件升级, 在多台电脑共用资料等场合. 确实要恢复吗?");
inline const QString kMsgRestoreDone = QStringLiteral("数据恢复成功, 您需要重新打开软件!");
inline const QString kMsgBakTipSaved = QStringLiteral("手工备份提醒设置成功!");

// "数据备份成功 [path] !"
QString backupDoneMessage(const QString& target);
// "您有N天没有手工备份数据了，现在备份吗？"
QString backupReminderQuestion(int days);

// The name of the automatic copy of a day: "data_20100628" + the source's extension.
QString automaticCopyName(const QDate& day, const QString& sourceFile);
// Whether `fileName` is one of the program's dated copies (data_ + eight digits + extension).
bool isAutomaticCopyName(const QString& fileName);

struct AutomaticBackupResult {
    enum Outcome { Written, AlreadyToday, Failed } outcome = Failed;
    QString target;
    QStringList removed; // old copies deleted by the retention
    QString error;
};

// Makes safety folder/autobackup (with its notice file) when missing, writes today's copy of
// `source` unless there is one, then keeps the newest kAutomaticCopiesKept dated copies.
AutomaticBackupResult runAutomaticBackup(const QString& source, const store::AppPaths& paths,
                                         const QDate& today);
// Deletes the oldest dated copies of `folder` (by name, so by day) beyond `keep`; returns the
// names deleted. Other files are neither counted nor touched.
QStringList pruneAutomaticCopies(const QString& folder, int keep = kAutomaticCopiesKept);
// The dated copies of the folder, oldest first.
QStringList automaticCopies(const QString& folder);

// Whether two paths name the same file (links followed; a missing file by its clean path).
bool isSameFile(const QString& a, const QString& b);

// The data file of the program copied to `target` (the manual backup and `tavenor-cli
// backup`). Empty on success, else the message for the user. Refuses the data file itself.
QString backupDataFile(const QString& dataFile, const QString& target);
// Notes a manual backup of `day` in the settings file (System/BakTipLastDate).
void recordManualBackup(store::SettingsFile& settings, const QDate& day);

// Why `source` cannot replace `dataFile`, or empty when it can: missing, not a regular file,
// the data file itself, not a data file of this program, damaged, or from a newer program.
QString restoreSourceProblem(const QString& source, const QString& dataFile);

// The first half of a restore, done while the program still runs: a checked copy of `source`
// beside `dataFile` under a hidden working name. Throws store::DbError with a message.
QString stageRestore(const QString& source, const QString& dataFile);
// The second half, once nothing has the data file open: keeps the present `dataFile` as
// bakdata/data_YYYYMMDD_HHMMSS.dat of the safety folder, then renames the staged copy over it.
// Returns the kept copy's path (empty when there was no data file). Throws store::DbError
// (the data file is then unchanged; the staged copy is removed).
QString completeRestore(const QString& staged, const QString& dataFile, const QString& safetyFolder,
                        const QDateTime& now = QDateTime::currentDateTime());
// The message shown when a restore failed after the program closed.
QString restoreFailedMessage(const QString& reason);

// The newest copy in the safety folder (the closing copy or a dated automatic copy) that would
// pass restoreSourceProblem for `dataFile`; empty when there is none.
QString newestGoodCopy(const store::AppPaths& paths, const QString& dataFile);

// Days since the last manual backup when the reminder is on and they reach its limit, else
// nothing (System/BakTip, System/BakTipDay, System/BakTipLastDate; a missing date counts as
// today).
std::optional<int> overdueBackupDays(const store::SettingsFile& settings, const QDate& today);

// Runs `work` on a thread of its own and returns its result, processing the events of the
// calling thread meanwhile (windows keep painting; `flags` may hold back user input).
// Exceptions of `work` are rethrown here.
template <typename Work>
auto runInBackground(Work work, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
    using Result = std::invoke_result_t<Work>;
    std::optional<Result> result;
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    if (!thread->isFinished())
        loop.exec(flags);
    thread->wait();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

} // namespace tavenor::app
