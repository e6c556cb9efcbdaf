/*
 * Pulls the --out FILE pair out of a command's arguments and writes rows to that file through the
 * grid export, choosing the export format from the file's extension.
 */
#include "ExportCommands.h"

#include "store/export/GridExport.h"

namespace tavenor::cli {

QString takeOutOption(QStringList& args) {
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    // A trailing --out with no path after it counts as absent and is left in the arguments.
    if (at < 0 || at + 1 >= args.size())
        return {};
    const QString path = args[at + 1];
    args.remove(at, 2);
    return path;
}

int writeRowsTo(CliContext& ctx, store::RowSource& rows, const QString& path,
                const QString& sheetName) {
    const std::optional<store::ExportFormat> format = store::exportFormatForPath(path);
    if (!format) {
        ctx.err << "tavenor-cli: " << path
                << ": the name must end in .xls, .xlsx, .htm, .rtf, .txt or .csv\n";
        // An unknown extension exits 2 before exportRows is called; a failed write exits 1.
        return 2;
    }
    const store::ExportOutcome outcome = store::exportRows(rows, path, *format, sheetName);
    if (!outcome.ok) {
        ctx.err << "tavenor-cli: writing " << path << " failed: " << outcome.error << '\n';
        return 1;
    }
    ctx.out << outcome.rows << " rows written to " << path << '\n';
    return 0;
}

} // namespace tavenor::cli
