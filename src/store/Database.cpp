#include "Database.h"

#include "SqlFunctions.h"
#include "StoredForm.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

namespace tavenor::store {

namespace {

QAtomicInt g_connectionCounter;

const QString kMsgOneStatementOnly = QStringLiteral("一次只能执行一条SQL语句！");
const QString kMsgSumOutOfRange = QStringLiteral("合计超出范围，无法计算！请检查金额和汇率是否过大。");

[[noreturn]] void throwFrom(const QSqlError& error, const QString& context) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Two engine answers a user meets, said in words: Qt's driver runs one statement and
    // reports more as "not an error"; a sum beyond 64 bits is SQLite's "integer overflow".
    if (error.driverText().contains(QLatin1String("multiple statements")))
        text = kMsgOneStatementOnly;
    else if (text.contains(QLatin1String("integer overflow")))
        text = kMsgSumOutOfRange;
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw DbError(text, ok ? code : 0);
}

} // namespace

namespace {

QSqlDatabase openConnection(const QString& path, OpenMode mode) {
    const QString name = QStringLiteral("tavenor-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (mode == OpenMode::ReadOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    else
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throwFrom(error, QString());
    }
    sqlite3* handle = nativeHandle(db);
    registerSqlFunctions(handle);
    sqlite3_extended_result_codes(handle, 1);
    try {
        // A read of the schema tells a database from anything else right away.
        exec(db, QStringLiteral("PRAGMA schema_version"));
        exec(db, QStringLiteral("PRAGMA mmap_size=0"));
        if (mode == OpenMode::ReadOnly) {
            exec(db, QStringLiteral("PRAGMA query_only=1"));
        } else {
            // A posting must survive a power cut once it has been reported as saved.
            exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
            exec(db, QStringLiteral("PRAGMA cache_size=-32768"));
        }
    } catch (...) {
        closeDatabase(db);
        throw;
    }
    return db;
}

// A change cut short (a killed command, a power cut) leaves a hot journal that must be rolled
// back before anyone reads the file; a read-only connection cannot do that. Rolled back here
// the same way every connection that may write does it: by opening the file and reading it.
void finishInterruptedChange(const QString& path) {
    try {
        QSqlDatabase db = openConnection(path, OpenMode::ReadWrite);
        closeDatabase(db);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("数据文件 %1 中有一次没有完成的修改（%1-journal），必须先撤销它才能读取，"
                                     "但现在不能写入这个文件：%2。请用能写入它的账户运行一次 "
                                     "tavenor-cli recalc，或启动程序打开它，即可撤销这次修改。")
                          .arg(path, e.message()),
                      e.nativeCode());
    }
}

} // namespace

QSqlDatabase openDatabase(const QString& path, OpenMode mode) {
    registerStoredFormVfs();
    if (mode != OpenMode::Create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件不存在: %1").arg(path), SQLITE_CANTOPEN);
    // A pipe under the name would make the open wait for ever; devices and folders are no books.
    if (detectFileForm(path) == FileForm::NotRegular)
        throw DbError(QStringLiteral("不是普通文件（可能是管道、设备或文件夹），不能打开: %1").arg(path),
                      SQLITE_CANTOPEN);
    if (mode == OpenMode::ReadOnly && isWalModeFile(path) &&
        !(QFileInfo::exists(path + QStringLiteral("-wal")) && QFileInfo::exists(path + QStringLiteral("-shm"))))
        // A reader cannot remove the log files it would make beside the file.
        throw DbError(QStringLiteral("%1 是预写日志（WAL）模式的 SQLite 文件；只读打开会在它旁边留下 -wal 和 "
                                     "-shm 文件，所以没有打开。请先把它改为普通日志模式，例如："
                                     "sqlite3 文件名 \"PRAGMA journal_mode=DELETE\"。")
                          .arg(path),
                      SQLITE_CANTOPEN);
    if (mode != OpenMode::ReadOnly)
        return openConnection(path, mode);
    try {
        return openConnection(path, mode);
    } catch (const DbError& e) {
        if (e.nativeCode() != SQLITE_READONLY_ROLLBACK)
            throw;
    }
    finishInterruptedChange(path);
    return openConnection(path, mode);
}

void closeDatabase(QSqlDatabase& db) {
    if (!db.isValid())
        return;
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

sqlite3* nativeHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwFrom(query.lastError(), sql.left(200));
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds[i]);
    if (!query.exec())
        throwFrom(query.lastError(), sql.left(200));
    return query;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery query = exec(db, sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

QString quoteIdentifier(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool tableExists(const QSqlDatabase& db, const QString& table) {
    return scalar(db,
                  QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type IN "
                                 "('table','view') AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList columnNames(const QSqlDatabase& db, const QString& table) {
    QStringList names;
    QSqlQuery query =
        exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The outermost unit is a plain transaction that takes the write lock at once; inner units are
// savepoints. (A savepoint as the outermost unit would make the engine keep a statement
// journal for every big UPDATE, which costs a fifth of its time.)
Transaction::Transaction(const QSqlDatabase& db) : db_(db) {
    sqlite3* handle = nativeHandle(db_);
    if (handle && sqlite3_get_autocommit(handle)) {
        exec(db_, QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        name_ = QStringLiteral("unit%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
        exec(db_, QStringLiteral("SAVEPOINT ") + name_);
    }
}

Transaction::~Transaction() {
    if (done_)
        return;
    try {
        if (name_.isEmpty()) {
            exec(db_, QStringLiteral("ROLLBACK"));
        } else {
            exec(db_, QStringLiteral("ROLLBACK TO ") + name_);
            exec(db_, QStringLiteral("RELEASE ") + name_);
        }
    } catch (const DbError&) {
        // The engine already rolled the transaction back (e.g. after a full disk).
    }
}

void Transaction::commit() {
    exec(db_, name_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
    done_ = true;
}

} // namespace tavenor::store
