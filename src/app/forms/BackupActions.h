#pragma once
// Plugs the copies of the books into the main window: "数据备份" and "数据恢复" of the version
// menu (usable once logged in), the reminder question at close, and the warning when the
// integrity check of the run fails, with the offer of the newest good copy.

#include <QDate>
#include <functional>

class QWidget;

namespace tavenor::store {
class UserPrompts;
}

namespace tavenor::app {

class TDM;
class TfrmMain;

inline const QString kMsgDamagedFile = QStringLiteral(
    "数据文件检查发现损坏：%1\n为保护已有的备份，本次运行不再自动备份，关闭时也不覆盖关闭备份。");
inline const QString kMsgOfferGoodCopy = QStringLiteral(
    "\n\n最近的完好备份是：%1（%2）。\n现在用它恢复数据吗？当前的数据文件会先另存到安全文件夹的bakdata中。");
inline const QString kMsgGoodCopyAtHand =
    QStringLiteral("\n\n最近的完好备份是：%1，可以用“数据恢复”恢复。");
inline const QString kMsgNoGoodCopy = QStringLiteral(
    "\n\n没有找到完好的备份。请用“数据备份”把现在的数据另存一份，并检查磁盘。");

// `endProgram` ends the run after a restore (the application's quit by default).
void installBackupActions(TfrmMain& window, TDM& dm, std::function<void()> endProgram = {});

// The manual backup: the save dialog, the refusal of the data file itself, the copy, the
// message and System/BakTipLastDate. True when a copy was written.
bool runManualBackup(TDM& dm, store::UserPrompts& prompts, QWidget* owner,
                     const QDate& today = QDate::currentDate());

} // namespace tavenor::app
