/*
 * Carries out the password rules declared in Login.h against the single dSysCfg row and the
 * settings table. LoginGate keeps only a counter and leaves the secret comparison to
 * passwordMatches and recoveryAnswerMatches. Every dSysCfg write here goes through writeSysCfg,
 * which updates the row or recreates it.
 */
#include "Login.h"

#include "store/Database.h"
#include "store/PasswordHash.h"

namespace tavenor::app {

using namespace tavenor::store;

namespace {
// dSysCfg has one row; a file that lost it gets it back on the first write.
void writeSysCfg(const QSqlDatabase& db, const QString& column, const QVariant& value) {
    Transaction tx(db);
    // The column name is spliced into the statement text and only the value is bound. Zero rows
    // updated means the row is gone, and the INSERT recreates it with just this column set.
    if (exec(db, QStringLiteral("UPDATE dSysCfg SET %1 = ?").arg(column), {value})
            .numRowsAffected() == 0)
        exec(db, QStringLiteral("INSERT INTO dSysCfg(%1) VALUES(?)").arg(column), {value});
    tx.commit();
}
} // namespace

LoginOutcome LoginGate::press(const QString& storedHash, const QString& typed) {
    // A CloseProgram return leaves the counter at 4 or more, so every later press also returns
    // CloseProgram.
    if (++attempts_ >= 4)
        return LoginOutcome::CloseProgram;
    if (!passwordMatches(storedHash, typed))
        return LoginOutcome::WrongPassword;
    attempts_ = 0;
    return LoginOutcome::Accepted;
}

LoginOutcome LoginGate::answer(const SysConfig& cfg, const QString& typedAnswer) {
    // Shares attempts_ with press. From a fresh start, one wrong password and then one wrong
    // answer bring it to 3, so the next try of either kind closes the program.
    if (++attempts_ >= 4)
        return LoginOutcome::CloseProgram;
    if (!recoveryAnswerMatches(cfg, typedAnswer))
        return LoginOutcome::WrongPassword;
    attempts_ = 0;
    return LoginOutcome::Accepted;
}

bool passwordMatches(const QString& storedHash, const QString& typed) {
    return verifySecret(storedHash, typed.trimmed());
}

Outcome changePassword(const QSqlDatabase& db, const QString& oldTyped, const QString& newTyped) {
    if (!passwordMatches(readSysConfig(db).loginPwd, oldTyped))
        return {false, kMsgWrongOldPassword};
    setPassword(db, newTyped);
    return {true, kMsgPasswordChanged};
}

void setPassword(const QSqlDatabase& db, const QString& newPassword) {
    writeSysCfg(db, QStringLiteral("LoginPwd"), hashSecret(newPassword.trimmed()));
}

bool recoveryAnswerMatches(const SysConfig& cfg, const QString& answer) {
    return cfg.pwdFoundEnabled && !cfg.pwdAnswer.isEmpty() && verifySecret(cfg.pwdAnswer, answer);
}

Outcome saveRecoverySettings(const QSqlDatabase& db, bool enabled, const QString& question,
                             const QString& answer) {
    // Read before any write, so an answer stored earlier lets recovery be switched on with the
    // answer box left empty.
    const bool hasStoredAnswer = !readSysConfig(db).pwdAnswer.isEmpty();
    if (enabled && question.trimmed().isEmpty())
        return {false, kMsgRecoveryNeedsQuestion};
    if (enabled && answer.isEmpty() && !hasStoredAnswer)
        return {false, kMsgRecoveryNeedsAnswer};
    // Switching recovery off skips both checks. The question is still written as given, untrimmed
    // and even when empty.
    Transaction tx(db);
    writeSysCfg(db, QStringLiteral("PwdFoundEnabled"), enabled ? 1 : 0);
    writeSysCfg(db, QStringLiteral("PwdQuestion"), question);
    if (!answer.isEmpty())
        writeSysCfg(db, QStringLiteral("PwdAnswer"), hashSecret(answer));
    tx.commit();
    return {true, kMsgRecoverySaved};
}

bool saveUserName(const QSqlDatabase& db, const QString& field) {
    // The length is tested before trimming. A name of 20 characters plus one trailing blank is
    // refused, though it would be stored as 20.
    if (field.size() > kMaxUserNameLength)
        return false;
    writeSysCfg(db, QStringLiteral("UserName"), field.trimmed());
    return true;
}

QString programTitle(const store::SysConfig& cfg) {
    return cfg.hasSoftTitle && !cfg.softTitle.trimmed().isEmpty() ? cfg.softTitle : QStringLiteral("Tavenor");
}

QString titleWithUserName(const QString& caption, const QString& userName) {
    // Keeps the text before the first "-", or the whole caption when it has none. So "Tavenor-【A】"
    // with name "B" gives "Tavenor-【B】", and repeated calls replace the name instead of stacking
    // it.
    QString title = caption.section(QLatin1Char('-'), 0, 0);
    const QString name = userName.trimmed();
    if (!name.isEmpty())
        title += QStringLiteral("-【") + name + QStringLiteral("】");
    return title;
}

void saveIdleSettings(const QSqlDatabase& db, bool protect, int minutes) {
    Transaction tx(db);
    writeSetting(db, QStringLiteral("Param"), QStringLiteral("NeedCheckInput"),
                 protect ? QStringLiteral("-1") : QStringLiteral("0"));
    writeSetting(db, QStringLiteral("Param"), QStringLiteral("WaitInputTime"),
                 QString::number(qMax(1, minutes) * 60));
    tx.commit();
}

} // namespace tavenor::app
