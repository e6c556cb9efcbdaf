#pragma once
// A program folder of its own for each test: a data file made from the template, a safety
// folder beside it, and a script of answers for the questions the run asks.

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

// Records what the run shows and answers its questions from a list (no when it runs out).
struct ScriptedPrompts : app::UserPrompts {
    QStringList infos, warnings, questions;
    QList<bool> answers;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { warnings << t; }
    bool ask(const QString& q) override {
        questions << q;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Input boxes: the prompts shown, answered from `inputs` (cancelled when it runs out).
    QStringList inputPrompts;
    QList<std::optional<QString>> inputs;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 bool hidden) override {
        inputPrompts << caption + QLatin1Char('|') + prompt;
        return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
    }
    // File dialogs: "kind|open or save|offered name" of each, answered from `files`
    // (cancelled when it runs out).
    QStringList fileRequests;
    QList<std::optional<QString>> files;
    std::optional<QString> chooseFile(const QString& kind, bool save,
                                      const QString& fileName) override {
        fileRequests << kind + (save ? QStringLiteral("|save|") : QStringLiteral("|open|")) + fileName;
        return files.isEmpty() ? std::nullopt : files.takeFirst();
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
