/*
 * Wraps stdin, stdout and stderr in text streams, passes the arguments after the program name and
 * the program's folder to runCli, then flushes both outputs and returns its status.
 */
#include "CliCommands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = tavenor::cli::runCli(QCoreApplication::arguments().mid(1),
                                            QCoreApplication::applicationDirPath(), in, out, err);
    out.flush();
    err.flush();
    return status;
}
