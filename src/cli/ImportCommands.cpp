/*
 * Runs the two import commands. import-template writes a template for goods or records to a file.
 * import loads a sheet into the import work table and, unless --dry-run is given, posts it.
 * Loading and posting share one transaction that is committed only after a successful post, so a
 * dry run or a refusal commits nothing. A dry run prints the work table's columns and rows for
 * checking.
 */
#include "ImportCommands.h"

#include "store/Database.h"
#include "trade/SheetImport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace tavenor::cli {

using namespace tavenor::trade;

namespace {

constexpr int kRefused = 2;

// Maps the kind word exactly; any other word, including a different case, gives nullopt and so the
// usage text.
std::optional<ImportKind> kindOf(const QString& word) {
    if (word == QLatin1String("goods"))
        return ImportKind::Goods;
    if (word == QLatin1String("records"))
        return ImportKind::Records;
    return std::nullopt;
}

// The column names come from the work table itself and are quoted before being joined into the
// select. Rows follow ID order, and every cell prints through toString.
void printWorkTable(CliContext& ctx, const QSqlDatabase& db) {
    const QStringList columns = workTableColumns(db);
    ctx.out << columns.join(QLatin1Char('\t')) << '\n';
    QStringList quoted;
    for (const QString& c : columns)
        quoted << store::quoteIdentifier(c);
    QSqlQuery q = store::exec(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                                      .arg(quoted.join(QStringLiteral(", ")), kImportWorkTable));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << q.value(i).toString();
        ctx.out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

} // namespace

int cmdImportTemplate(CliContext& ctx) {
    // Exactly two arguments are required: the kind word and the output path.
    const std::optional<ImportKind> kind = ctx.args.size() == 2 ? kindOf(ctx.args[0]) : std::nullopt;
    if (!kind) {
        ctx.err << "usage: tavenor-cli import-template goods|records OUT\n";
        return kRefused;
    }
    // writeImportTemplate reports failure as text; an empty text means success.
    const QString problem = writeImportTemplate(*kind, ctx.args[1]);
    if (!problem.isEmpty()) {
        ctx.err << problem << '\n';
        return kRefused;
    }
    return 0;
}

int cmdImport(CliContext& ctx) {
    QStringList words = ctx.args;
    // --dry-run may appear anywhere and more than once. Removing every copy must leave exactly the
    // kind and FILE.
    const bool dryRun = words.removeAll(QStringLiteral("--dry-run")) > 0;
    const std::optional<ImportKind> kind = words.size() == 2 ? kindOf(words[0]) : std::nullopt;
    if (!kind) {
        ctx.err << "usage: tavenor-cli import goods|records FILE [--dry-run]\n";
        return kRefused;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    int status = 0;
    {
        // Everything lands together or not at all: the work table too.
        store::Transaction tx(db);
        const WorkTableLoad load = loadWorkTable(db, *kind, words[1]);
        if (!load.ok()) {
            ctx.err << load.message << '\n';
            status = kRefused;
        } else if (dryRun) {
            printWorkTable(ctx, db);
            ctx.out << QStringLiteral("工作表[%1]：%2行，其中%3行不能导入")
                           .arg(load.sheetName).arg(load.rows).arg(load.refused)
                    << '\n';
            // A dry run exits 2 when any row would be refused and 0 otherwise; it never commits.
            status = load.refused > 0 ? kRefused : 0;
        } else {
            const ImportOutcome outcome = postWorkTable(db, *kind);
            if (!outcome.ok()) {
                ctx.err << outcome.refusalText() << '\n';
                status = kRefused;
            } else {
                ctx.out << (*kind == ImportKind::Goods ? QStringLiteral("行\tGoodsID\t分类")
                                                       : QStringLiteral("行\tBatchNo"))
                        << '\n';
                for (const ImportedRow& r : outcome.imported) {
                    ctx.out << r.row << '\t' << r.key;
                    if (*kind == ImportKind::Goods)
                        ctx.out << '\t' << r.typeName;
                    ctx.out << '\n';
                }
                ctx.out << QStringLiteral("导入%1行").arg(outcome.imported.size());
                if (*kind == ImportKind::Goods)
                    ctx.out << QStringLiteral("，新建分类%1个").arg(outcome.typesCreated);
                ctx.out << '\n';
                // The commit is reached only after a successful post and its report. Every other
                // path leaves the transaction uncommitted when tx goes out of scope.
                tx.commit();
            }
        }
    }
    // The database is closed only after the transaction's scope has ended.
    store::closeDatabase(db);
    return status;
}

} // namespace tavenor::cli
