#pragma once
// The schema of the data file, held once. Every column records the schema version that added
// it (and, for a column whose type or width changed, what it was before), so the current
// template, the upgrade of older files and the fixtures of older versions all come from this
// one table. Versions are the stored version text times 1000: "1.573" is 1573, "1.0" is 1000.
//
// Column types keep their Jet meaning: Currency is an exact four-decimal amount (stored as the
// canonical REAL of that value), DateTime is text "YYYY-MM-DD HH:MM:SS", Bit is 0 or 1, Text
// compares without regard to letter case. Widths are not enforced by the engine; the logic
// checks them with columnWidth() before it writes.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavenor::store {

inline constexpr int kSchemaVersion = 1573;
inline constexpr char kSchemaVersionText[] = "1.573";
inline constexpr int kOldestSchemaVersion = 1000;

enum class ColumnType { Counter, Integer, Currency, Double, DateTime, Text, Memo, Bit, Image };

struct ColumnDef {
    QString name;
    ColumnType type;
    int width = 0;          // characters, for Text
    QString defaultSql;     // SQL default expression, empty for none
    int since = kOldestSchemaVersion;
    int changedIn = 0;      // version that gave the column its present type and width
    ColumnType typeBefore = ColumnType::Text;
    int widthBefore = 0;
};

struct TableDef {
    QString name;
    int since = kOldestSchemaVersion;
    std::vector<ColumnDef> columns;
    const ColumnDef* column(const QString& name) const;
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
};

const std::vector<TableDef>& schemaTables();
const std::vector<IndexDef>& schemaIndexes();
const TableDef* findTable(const QString& name);

// The width of a text column, 0 when the column has none or is unknown.
int columnWidth(const QString& table, const QString& column);

// CREATE TABLE text of a table as it stood at `version` (empty when it did not exist yet),
// optionally with further column definitions and under another name (a table being remade).
QString createTableSql(const TableDef& table, int version = kSchemaVersion,
                       const QStringList& extraColumns = {}, const QString& asName = {});
// The definition of one column as it stood at `version` ("FinaName VARCHAR(50) COLLATE NOCASE").
QString columnDefinitionSql(const TableDef& table, const ColumnDef& column,
                            int version = kSchemaVersion);
// CREATE VIEW text of vFinaDetail at `version` (empty before the view existed).
QString finaDetailViewSql(int version = kSchemaVersion);

// Creates every table and the view as they stood at `version`, without rows.
void createSchema(const QSqlDatabase& db, int version = kSchemaVersion);
// Creates the indexes whose table and columns exist; existing ones are kept.
void ensureIndexes(const QSqlDatabase& db);

// The schema version stored in dSysCfg.SqlVer, nothing when it is missing or not a number.
std::optional<int> storedSchemaVersion(const QSqlDatabase& db);
int versionFromText(const QString& text, bool* ok = nullptr);

// Tables, columns and the view that the current schema has and the file lacks, one line each.
QStringList missingSchemaParts(const QSqlDatabase& db);

} // namespace tavenor::store
