#pragma once
// The empty data file delivered with the program: the current schema, its seed rows and a
// starter set of household categories and pick-lists. The build makes it; the program itself
// never creates a data file.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace tavenor::store {

// Finance items that postings refer to without the user choosing them; they carry business
// type 0, so neither the income nor the expense tree lists them, yet listings that join the
// items still show their lines.
inline constexpr int kBalanceCorrectionItemID = 999999; // "余额调整"
inline constexpr int kUnassignedItemID = 999998;        // "未分类"

// Fills a database that holds the current schema with the seed rows and the starter content.
void seedTemplate(const QSqlDatabase& db, const QDate& madeOn);

// Writes a complete template to `path` (which must not exist). Throws DbError.
void buildTemplateFile(const QString& path, const QDate& madeOn = QDate::currentDate());

} // namespace tavenor::store
