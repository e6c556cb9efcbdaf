#pragma once
// tavenor-cli run in-process for the command-line tests: its exit status and what it printed.

#include "cli/CliCommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tavenor::store::test {

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList& args, const QString& programFolder = QString(),
                     QString standardInput = QString()) {
    CliRun run;
    QTextStream in(&standardInput, QIODevice::ReadOnly);
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = cli::runCli(args, programFolder, in, out, err);
    out.flush();
    err.flush();
    return run;
}

// The same run on a data file.
inline CliRun runCliOn(const QString& dataFile, const QStringList& args) {
    return runCli(QStringList{QStringLiteral("--data"), dataFile} + args);
}

} // namespace tavenor::store::test
