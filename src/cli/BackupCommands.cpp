/*
 * Two tavenor-cli commands on the context's data file: backup writes a copy to a new file, restore
 * replaces the data file with a checked source. Both return 2 for a wrong argument count, 1 with a
 * message on err for any problem, and 0 with the resulting paths on out.
 */
#include "BackupCommands.h"

#include "app/Backup.h"
#include "store/AppPaths.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>

namespace tavenor::cli {

int cmdBackup(CliContext& ctx) {
    if (ctx.args.size() != 1) {
        ctx.err << "usage: tavenor-cli backup OUT\n";
        return 2;
    }
    const QString target = QFileInfo(ctx.args.first()).absoluteFilePath();
    // An existing file that is not the data file stops the command before anything is written.
    if (QFileInfo::exists(target) && !app::isSameFile(target, ctx.dataFile)) {
        ctx.err << "tavenor-cli: " << target << " exists; choose a new file name\n";
        return 1;
    }
    const QString problem = app::backupDataFile(ctx.dataFile, target);
    if (!problem.isEmpty()) {
        ctx.err << "tavenor-cli: " << problem << '\n';
        return 1;
    }
    ctx.out << target << '\n';
    return 0;
}

int cmdRestore(CliContext& ctx) {
    if (ctx.args.size() != 1) {
        ctx.err << "usage: tavenor-cli restore FROM\n";
        return 2;
    }
    const QString source = QFileInfo(ctx.args.first()).absoluteFilePath();
    const QString dataFile = QFileInfo(ctx.dataFile).absoluteFilePath();
    // The source is checked before anything is staged, so a refused source leaves the data file
    // untouched.
    if (const QString problem = app::restoreSourceProblem(source, dataFile); !problem.isEmpty()) {
        ctx.err << "tavenor-cli: " << problem << '\n';
        return 1;
    }
    // The safety folder of the program that keeps this data file.
    const store::AppPaths paths =
        store::AppPaths::forProgram(QFileInfo(dataFile).absolutePath() + QStringLiteral("/tavenor"));
    try {
        const QString staged = app::stageRestore(source, dataFile);
        // A non-empty result names the copy that was kept, and it is printed before the restored
        // line.
        const QString kept = app::completeRestore(staged, dataFile, paths.safetyFolder);
        if (!kept.isEmpty())
            ctx.out << "kept\t" << QDir::toNativeSeparators(kept) << '\n';
        ctx.out << "restored\t" << QDir::toNativeSeparators(dataFile) << '\n';
    } catch (const store::DbError& e) {
        ctx.err << "tavenor-cli: " << app::restoreFailedMessage(e.message()) << '\n';
        return 1;
    }
    return 0;
}

} // namespace tavenor::cli
