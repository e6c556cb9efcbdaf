#pragma once
// Settings kept inside the data file: the one row of dSysCfg, the grouped settings of dUserCfg
// and the counters of dIDInfo that hand out business identifiers.

#include "Moment.h"

#include <QSqlDatabase>
#include <QString>

namespace tavenor::store {

// The row of dSysCfg as read at start. Columns that an older file lacks stay empty and their
// has… flag is false.
struct SysConfig {
    QString loginPwd; // hash, or empty for "no password"
    bool pwdFoundEnabled = false;
    QString pwdQuestion;
    QString pwdAnswer; // hash, or empty
    QString userName;
    QString softTitle;
    QString sqlVer;
    QString appVer;
    Moment busiDate;
    bool hasUserName = false;
    bool hasSoftTitle = false;
    bool hasAppVer = false;
};

SysConfig readSysConfig(const QSqlDatabase& db);
void writeBusiDate(const QSqlDatabase& db, Moment moment);
void writeAppVer(const QSqlDatabase& db, const QString& versionText);
// Hashes a password or recovery answer that an older program left in the clear.
// Returns true when something was changed.
bool protectStoredSecrets(const QSqlDatabase& db);

// dUserCfg: reading a key that is missing stores its default, so it exists afterwards.
QString readSetting(const QSqlDatabase& db, const QString& group, const QString& item,
                    const QString& defaultValue);
void writeSetting(const QSqlDatabase& db, const QString& group, const QString& item,
                  const QString& value);
// Boolean texts of the settings: "true", "-1" and "1" are true; anything else false.
bool settingIsTrue(const QString& value);

// The next business identifier of a counter ("FinaID", "BatchNo", …): one past the larger of
// the counter's value and the largest number of the counter already in use, so a counter never
// goes back and never hands out a number in use (a counter without a row starts past the
// largest number in use, or at 1).
int nextId(const QSqlDatabase& db, const QString& counter);
// `count` identifiers of a counter in a row (a bulk import): the first of them, by the rule of
// nextId; the counter then holds the last.
int nextIds(const QSqlDatabase& db, const QString& counter, int count);

} // namespace tavenor::store
