#pragma once
// Data files that open normally yet fail the integrity check, as found in the field: an index
// that misses rows of its table. The compaction at start copies index pages as they are, so
// this damage survives it; only PRAGMA integrity_check sees it.

#include "store/Database.h"

#include <QString>
#include <QVariant>

namespace tavenor::testing {

// Adds `count` batches to tFinaBatch that its index on BatchName never hears of.
inline void damageIndex(const QString& path, int count = 3) {
    using namespace tavenor::store;
    QSqlDatabase db = openDatabase(path, OpenMode::ReadWrite);
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ixDamage ON tFinaBatch(BatchName)"));
    const QVariant root = scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'ixDamage'"));
    const QVariant sql = scalar(db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'ixDamage'"));
    // Hide the index from the schema, write rows, then show it again.
    exec(db, QStringLiteral("PRAGMA writable_schema=ON"));
    exec(db, QStringLiteral("DELETE FROM sqlite_schema WHERE name = 'ixDamage'"));
    closeDatabase(db);
    db = openDatabase(path, OpenMode::ReadWrite);
    for (int i = 0; i < count; ++i)
        exec(db, QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, FinaItemType, "
                                "BatchName, OccurBal, CurBal, SpeciID) VALUES(?, '2024-01-02 08:00:00', "
                                "'2024-01-02 08:00:00', 1001, 1, '损坏', 1, 1, 0)"),
             {900000 + i});
    closeDatabase(db);
    db = openDatabase(path, OpenMode::ReadWrite);
    exec(db, QStringLiteral("PRAGMA writable_schema=ON"));
    exec(db, QStringLiteral("INSERT INTO sqlite_schema(type, name, tbl_name, rootpage, sql) "
                            "VALUES('index', 'ixDamage', 'tFinaBatch', ?, ?)"),
         {root, sql});
    closeDatabase(db);
}

} // namespace tavenor::testing
