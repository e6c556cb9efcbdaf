#pragma once
// The empty data file delivered with the program: the current schema, its seed rows and a
// starter set of household categories and pick-lists. The build makes it; the program itself
// never creates a data file.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tavenor::store {

// Finance items that postings refer to without the user choosing them; they carry business
// type 0, so neither the income nor the expense tree lists them, yet listings that join the
// items still show their lines.
inline constexpr int kBalanceCorrectionItemID = 999999; // "余额调整"
inline constexpr int kUnassignedItemID = 999998;        // "未分类"

// Seed rows that older files receive when they are brought up to date, too.
void insertSeedCurrencies(const QSqlDatabase& db);   // 元, 港元, 美元, 日元
// The general customer (101, a receivable) and the ordinary supplier (102, a payable); an
// account number already in use is left to its account.
void insertCounterpartAccounts(const QSqlDatabase& db);
// The starter entries of a pick-list ("FinaDebit", "FinaCredit", …), empty for other lists.
QStringList starterPickList(const QString& list);

// Fills a database that holds the current schema with the seed rows and the starter content.
void seedTemplate(const QSqlDatabase& db, const QDate& madeOn);

// Writes a complete template to `path` (which must not exist). Throws DbError.
void buildTemplateFile(const QString& path, const QDate& madeOn = QDate::currentDate());

} // namespace tavenor::store
