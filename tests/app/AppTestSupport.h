#pragma once
// A program folder of its own for each test: a data file made from the template, a safety
// folder beside it, and a script of answers for the questions the run asks.

#include "../support/ScriptedPrompts.h"
#include "app/Lifecycle.h"
#include "store/AppPaths.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace tavenor::testing {

struct ProgramFolder {
    QTemporaryDir dir;
    store::AppPaths paths;

    explicit ProgramFolder(bool withDataFile = true) {
        paths = store::AppPaths::with(dir.path() + QStringLiteral("/prog/tavenor"),
                                      dir.path() + QStringLiteral("/safety"));
        QDir().mkpath(dir.path() + QStringLiteral("/prog"));
        if (withDataFile)
            store::buildTemplateFile(paths.dataFile());
    }
    QByteArray dataBytes() const {
        QFile f(paths.dataFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Adds `count` plain batches to a closed data file.
inline void addBatches(const QString& path, int count) {
    QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
    for (int i = 1; i <= count; ++i)
        store::exec(db,
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, "
                                   "FinaItemType, BatchName, OccurBal, CurBal, SpeciID) "
                                   "VALUES(?, '2024-01-01 08:00:00', '2024-01-01 08:00:00', 1001, "
                                   "1, '工资', 10, 10, 0)"),
                    {i});
    store::closeDatabase(db);
}

inline int countRows(const QString& path, const QString& table) {
    QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadOnly);
    const int n = store::scalar(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    store::closeDatabase(db);
    return n;
}

} // namespace tavenor::testing
