#pragma once
// The one password of the program and what hangs on it: the login with its attempt counter,
// the change of password, the recovery of a forgotten one, the recovery question, the user's
// name in the window title and the idle-lock settings.
//
// Secrets are kept only as hashes (store/PasswordHash.h): the password and the recovery answer
// can be checked, never shown. A right recovery answer therefore lets the user set a new
// password instead of reading the old one. An empty stored password means "no password".

#include "store/ConfigStore.h"

#include <QSqlDatabase>
#include <QString>

namespace tavenor::app {

inline const QString kMsgWrongPassword = QStringLiteral("您输入的密码不对，请重试！");
inline const QString kMsgWrongOldPassword = QStringLiteral("原密码不对!");
inline const QString kMsgPasswordChanged = QStringLiteral("密码修改完成! ");
inline const QString kMsgWrongAnswer = QStringLiteral("答案不正确!");
inline const QString kMsgRecoverySaved = QStringLiteral("密码提示设置完成! ");
inline const QString kMsgRecoveryNeedsAnswer = QStringLiteral("请填写问题的答案！");
inline const QString kMsgRecoveryNeedsQuestion = QStringLiteral("请填写找回密码的问题！");
inline const QString kMsgUserNameSaved = QStringLiteral("用户名设置完成! ");
inline const QString kMsgIdleSaved = QStringLiteral("离开安全设置成功!");
inline const QString kRecoveryCaption = QStringLiteral("找回密码");
inline const QString kRecoveryNewPasswordPrompt =
    QStringLiteral("答案正确。请输入新的登录密码（不填则不设密码）：");
inline const QString kMsgRecoveredPasswordSet =
    QStringLiteral("新密码设置完成! 请用新密码登录。");
// The ideographic spaces keep the question clear of the input box's edge.
inline const QString kRecoveryPromptPadding = QStringLiteral("\u3000\u3000\u3000\u3000");
inline constexpr int kMaxUserNameLength = 20;

enum class LoginOutcome { Accepted, WrongPassword, CloseProgram };

// The attempt counter of the login panel. A fresh start begins at 1, so the third press of the
// button ends the program; a successful login sets it to 0, so after an idle lock the fourth
// press does. The counter is tested before the password: a right password on that press still
// ends the program.
//
// A recovery answer is a try like a press of the button: it counts on the same counter, so
// nobody at the locked window can guess answers without end. A right answer proves the user
// as a right password does and sets the counter to 0 likewise, so the login with the new
// password that follows is not refused.
class LoginGate {
public:
    LoginOutcome press(const QString& storedHash, const QString& typed);
    // WrongPassword stands for a wrong answer here.
    LoginOutcome answer(const store::SysConfig& cfg, const QString& typedAnswer);
    int attempts() const { return attempts_; }

private:
    int attempts_ = 1;
};

// Leading and trailing blanks of a typed password never count; blanks inside do.
bool passwordMatches(const QString& storedHash, const QString& typed);

struct Outcome {
    bool ok = false;
    QString message; // shown in either case
};

// Needs the old password; an empty new one removes the password.
Outcome changePassword(const QSqlDatabase& db, const QString& oldTyped, const QString& newTyped);
// Stores the trimmed password as its hash (empty: no password).
void setPassword(const QSqlDatabase& db, const QString& newPassword);

// Whether recovery is switched on and `answer` is the stored answer, compared exactly (no
// trimming). With no stored answer nothing matches, so an empty answer can never open the books.
bool recoveryAnswerMatches(const store::SysConfig& cfg, const QString& answer);
// Saves the recovery switch, question and answer (untrimmed, as its hash). An empty answer
// keeps the stored one; switching recovery on needs a question and an answer.
Outcome saveRecoverySettings(const QSqlDatabase& db, bool enabled, const QString& question,
                             const QString& answer);

// False (and nothing stored) when the field holds more than 20 characters.
bool saveUserName(const QSqlDatabase& db, const QString& field);
// The program's caption: the books' own title when they have one, else "Tavenor".
QString programTitle(const store::SysConfig& cfg);
// The caption up to its first "-", then "-【name】" when the trimmed name is not empty.
QString titleWithUserName(const QString& caption, const QString& userName);

// The idle lock: on or off, and the idle time in whole minutes (at least 1).
void saveIdleSettings(const QSqlDatabase& db, bool protect, int minutes);

} // namespace tavenor::app
