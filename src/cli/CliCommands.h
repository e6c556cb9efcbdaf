#pragma once
// The commands of tavenor-cli. Each command takes its arguments and the data file (when it
// needs one), reads standard input from `in` when it works on lines, writes its output to
// `out`, its complaints to `err`, and returns the exit status. Subsystems add their commands to
// the table in CliCommands.cpp.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tavenor::cli {

// A date option or argument that is not a date (the expected form in the message).
inline const QString kMsgCliBadMoment = QStringLiteral("日期格式不对：%1（应为 YYYY-MM-DD HH:MM:SS）");
inline const QString kMsgCliBadDay = QStringLiteral("日期格式不对：%1（应为 YYYY-MM-DD）");

struct CliContext {
    QString dataFile;
    QStringList args; // the words after the command name
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

struct CliCommand {
    const char* name;
    const char* usage;
    int (*run)(CliContext&);
    bool needsData = true; // false: the command runs without a data file
    // true: the command changes the data file. It then runs only under the data file's lock
    // (store/DataFileLock.h): never while the program or another writing command has the file,
    // and the program does not start (and never compacts) while it runs. Every command that
    // writes or replaces the file (postings, restore) sets this.
    bool writes = false;
};

const QList<CliCommand>& cliCommands();

// One result line per argument, or per line of standard input when there is no argument.
// `convert` writes the line's text and returns false for an input it refused (the exit status
// becomes 1; the line stays, empty, so output lines keep matching input lines).
template <typename Convert>
int eachInputLine(CliContext& ctx, Convert convert) {
    int status = 0;
    auto one = [&](const QString& input) {
        if (!convert(input, ctx.out))
            status = 1;
        ctx.out << '\n';
    };
    if (!ctx.args.isEmpty()) {
        for (const QString& arg : ctx.args)
            one(arg);
        return status;
    }
    QString line;
    while (ctx.in.readLineInto(&line))
        one(line);
    return status;
}

// Parses "[--data FILE] COMMAND ARGS…" and runs the command; the default data file is the
// one the program in `programFolder` uses (store::locateBooks).
int runCli(const QStringList& arguments, const QString& programFolder, QTextStream& in,
           QTextStream& out, QTextStream& err);

} // namespace tavenor::cli
