#pragma once
// Connections to the data file and the one write path.
//
// Every connection goes through Qt's SQLite driver (the system SQLite library), through the
// stored-form VFS, and carries the functions and collations of SqlFunctions.h. SQL text is
// never built from user text: values travel as bound parameters.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

struct sqlite3;

namespace tavenor::store {

// A failing statement. what() holds the engine's own message.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int nativeCode = 0)
        : std::runtime_error(message.toStdString()), nativeCode_(nativeCode) {}
    QString message() const { return QString::fromStdString(what()); }
    int nativeCode() const { return nativeCode_; } // SQLite's extended result code when known
private:
    int nativeCode_;
};

enum class OpenMode {
    ReadWrite, // the file must exist; it is never created here
    ReadOnly,  // query-only: nothing can be written, not even by mistake
    Create,    // a new database (the template builder, test fixtures)
};

// Opens a connection under a fresh connection name. Throws DbError when the file is missing
// (ReadWrite, ReadOnly) or cannot be opened.
QSqlDatabase openDatabase(const QString& path, OpenMode mode);
// Closes the connection and forgets its name. Safe on an invalid connection.
void closeDatabase(QSqlDatabase& db);

sqlite3* nativeHandle(const QSqlDatabase& db);

// Runs one statement with bound values (positional "?" or by order of named ones).
// Throws DbError on failure. The query is positioned before the first row.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});

// A table or column name as an SQL identifier: in double quotes, inner quotes doubled. Names
// that come from a file (a column an older program added) go into SQL text only this way.
QString quoteIdentifier(const QString& name);

bool tableExists(const QSqlDatabase& db, const QString& table);
QStringList columnNames(const QSqlDatabase& db, const QString& table);

// One unit of work: everything between construction and commit() lands whole, or nothing of
// it does (the destructor rolls back). Units nest: an inner unit becomes part of the outer one.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase db_;
    QString name_;
    bool done_ = false;
};

// Dates and times are stored as text "YYYY-MM-DD HH:MM:SS" so they sort and compare as text;
// they are read and written through store::Moment (Moment.h), never through QDateTime.

} // namespace tavenor::store
