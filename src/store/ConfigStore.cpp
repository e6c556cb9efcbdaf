/*
 * Reads and writes the dSysCfg row, the user settings in dUserCfg and the ID counters in dIDInfo
 * through the exec, scalar and Transaction helpers. readSysConfig tolerates columns that older
 * files lack. protectStoredSecrets replaces clear-text secrets with hashes. readSetting stores the
 * default on a miss. nextIds hands out numbers beyond both the stored counter and the largest
 * number already used in the data tables.
 */
#include "ConfigStore.h"

#include "Database.h"
#include "PasswordHash.h"
#include "Template.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace tavenor::store {

SysConfig readSysConfig(const QSqlDatabase& db) {
    SysConfig cfg;
    QSqlQuery q = exec(db, QStringLiteral("SELECT * FROM dSysCfg LIMIT 1"));
    // The record is taken before next() because it describes the columns. With no row, the
    // defaults of SysConfig are returned.
    const QSqlRecord rec = q.record();
    if (!q.next())
        return cfg;
    // An absent column yields an invalid QVariant, so its field reads as an empty string or 0.
    auto value = [&](const char* name) {
        const int i = rec.indexOf(QString::fromLatin1(name));
        return i < 0 ? QVariant() : q.value(i);
    };
    cfg.loginPwd = value("LoginPwd").toString();
    cfg.pwdFoundEnabled = value("PwdFoundEnabled").toInt() != 0;
    cfg.pwdQuestion = value("PwdQuestion").toString();
    cfg.pwdAnswer = value("PwdAnswer").toString();
    cfg.sqlVer = value("SqlVer").toString();
    cfg.busiDate = Moment::fromStored(value("BusiDate"));
    // The has* flags tell a missing column apart from an empty value.
    cfg.hasUserName = rec.indexOf(QStringLiteral("UserName")) >= 0;
    cfg.userName = value("UserName").toString();
    cfg.hasSoftTitle = rec.indexOf(QStringLiteral("SoftTitle")) >= 0;
    cfg.softTitle = value("SoftTitle").toString();
    cfg.hasAppVer = rec.indexOf(QStringLiteral("AppVer")) >= 0;
    cfg.appVer = value("AppVer").toString();
    return cfg;
}

void writeBusiDate(const QSqlDatabase& db, Moment moment) {
    // There is no WHERE, so every row of dSysCfg gets the date.
    exec(db, QStringLiteral("UPDATE dSysCfg SET BusiDate = ?"), {moment.toStored()});
}

void writeAppVer(const QSqlDatabase& db, const QString& versionText) {
    exec(db, QStringLiteral("UPDATE dSysCfg SET AppVer = ?"), {versionText});
}

bool protectStoredSecrets(const QSqlDatabase& db) {
    const SysConfig cfg = readSysConfig(db);
    bool changed = false;
    // Both secret updates are committed in one transaction.
    Transaction tx(db);
    // The login trims what is typed, so the password is hashed trimmed (blanks around an old
    // clear password would otherwise lock its owner out for good); the recovery answer is
    // compared exactly and is hashed as stored. A password of blanks only becomes "no
    // password", as typing blanks at the login means.
    struct Secret {
        QString column, stored, secret;
    };
    for (const Secret& s : {Secret{QStringLiteral("LoginPwd"), cfg.loginPwd, cfg.loginPwd.trimmed()},
                            Secret{QStringLiteral("PwdAnswer"), cfg.pwdAnswer, cfg.pwdAnswer}}) {
        // Empty and already-hashed values are skipped, so a second run changes nothing and returns
        // false.
        if (s.stored.isEmpty() || isSecretHash(s.stored))
            continue;
        // The column name comes only from the two fixed entries above; only the value is bound.
        exec(db, QStringLiteral("UPDATE dSysCfg SET %1 = ?").arg(s.column), {hashSecret(s.secret)});
        changed = true;
    }
    tx.commit();
    return changed;
}

QString readSetting(const QSqlDatabase& db, const QString& group, const QString& item,
                    const QString& defaultValue) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT CfgText FROM dUserCfg WHERE CfgGroup = ? AND "
                                      "CfgItem = ? ORDER BY ID LIMIT 1"),
                       {group, item});
    // With duplicate rows, the lowest ID wins. A miss inserts the default, so a read can write.
    if (q.next())
        return q.value(0).toString();
    exec(db, QStringLiteral("INSERT INTO dUserCfg(CfgGroup, CfgItem, CfgText) VALUES(?, ?, ?)"),
         {group, item, defaultValue});
    return defaultValue;
}

void writeSetting(const QSqlDatabase& db, const QString& group, const QString& item,
                  const QString& value) {
    Transaction tx(db);
    // Only the lowest-ID row is updated, the same row readSetting reads. When no row matches, the
    // insert follows inside the same transaction.
    QSqlQuery q = exec(db,
                       QStringLiteral("UPDATE dUserCfg SET CfgText = ? WHERE ID = (SELECT ID FROM "
                                      "dUserCfg WHERE CfgGroup = ? AND CfgItem = ? ORDER BY ID "
                                      "LIMIT 1)"),
                       {value, group, item});
    if (q.numRowsAffected() == 0)
        exec(db,
             QStringLiteral("INSERT INTO dUserCfg(CfgGroup, CfgItem, CfgText) VALUES(?, ?, ?)"),
             {group, item, value});
    tx.commit();
}

// After trimming, "true" in any case, "-1" and "1" are true; "yes", "0" and an empty value are
// false.
bool settingIsTrue(const QString& value) {
    const QString v = value.trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v == QLatin1String("-1") || v == QLatin1String("1");
}

namespace {

// Where the numbers of each counter are used. A number in use is never handed out again, even
// when the counter's row is missing or behind (an older program reset it). Numbers from
// `reservedFrom` on belong to built-in rows of fixed number and do not move the counter.
struct CounterUse {
    const char* counter;
    const char* table;
    const char* column;
    // 0 means nothing is reserved. Otherwise only values below reservedFrom count, as with
    // FinaItemID below the smaller of the two built-in item IDs.
    qint64 reservedFrom = 0;
};
// BatchNo appears three times, so its counter must exceed the largest number in any of the three
// tables.
constexpr CounterUse kCounterUses[] = {
    {"FinaID", "dFinaInfo", "FinaID"},
    {"FinaItemID", "dFinaItemInfo", "FinaItemID", std::min(kUnassignedItemID, kBalanceCorrectionItemID)},
    {"BatchNo", "tFinaBatch", "BatchNo"},
    {"BatchNo", "tFinaDetail", "BatchNo"},
    {"BatchNo", "tStockDetail", "BatchNo"},
    {"SpeciID", "tSpeciBusi", "SpeciID"},
    {"goodsBatchID", "tGoodsBatch", "GoodsBatchID"},
    {"GoodsID", "dGoodsInfo", "GoodsID"},
    {"ImgID", "dImageInfo", "ImgID"},
    {"WarnInfo", "dWarnInfo", "ID"},
};

// Takes the maximum over all uses of the counter, with a case-insensitive match. It gives 0 when
// no table holding the counter exists or none holds a row.
qint64 largestInUse(const QSqlDatabase& db, const QString& counter) {
    qint64 largest = 0;
    for (const CounterUse& use : kCounterUses) {
        if (counter.compare(QLatin1String(use.counter), Qt::CaseInsensitive) != 0)
            continue;
        const QString table = QString::fromLatin1(use.table), column = QString::fromLatin1(use.column);
        if (!columnNames(db, table).contains(column, Qt::CaseInsensitive))
            continue; // an older file without the table
        const QString below = use.reservedFrom > 0
                                  ? QStringLiteral(" WHERE %1 < %2").arg(quoteIdentifier(column)).arg(use.reservedFrom)
                                  : QString();
        largest = std::max(largest, scalar(db, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                                       .arg(quoteIdentifier(column), quoteIdentifier(table)) +
                                                   below)
                                        .toLongLong());
    }
    return largest;
}

} // namespace

int nextId(const QSqlDatabase& db, const QString& counter) { return nextIds(db, counter, 1); }

// Example: a stored value of 41 and a largest in use of 45 give 46; with count 3, last is 48, the
// counter is stored as 48, and the caller owns 46 to 48. A count below 1 is taken as 1.
int nextIds(const QSqlDatabase& db, const QString& counter, int count) {
    Transaction tx(db);
    const qint64 stored =
        scalar(db, QStringLiteral("SELECT coalesce(max(IDValue), 0) FROM dIDInfo WHERE IDType = ?"), {counter})
            .toLongLong();
    const int value = int(std::max(stored, largestInUse(db, counter)) + 1);
    const int last = value + std::max(count, 1) - 1;
    // A missing counter row is inserted; the read and the write share one transaction.
    if (exec(db, QStringLiteral("UPDATE dIDInfo SET IDValue = ? WHERE IDType = ?"), {last, counter})
            .numRowsAffected() == 0)
        exec(db, QStringLiteral("INSERT INTO dIDInfo(IDType, IDValue) VALUES(?, ?)"), {counter, last});
    tx.commit();
    return value;
}

} // namespace tavenor::store
