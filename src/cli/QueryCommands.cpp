/*
 * Runs one of four query tabs from the command line. The page number picks a PageDef from pages();
 * its option list gates which options are accepted, and its make function turns them into a
 * PageRun holding the tab's statement, columns and totals label. cmdQueryPage then opens the data
 * file read-only and either writes the shown columns to a file through a GridModel and
 * GridRowSource, or prints a tab-separated header, one line per row of the statement's full
 * select, and the totals label computed by a second GridModel over the same statement. Every
 * option refusal prints the message and the usage text and returns 2.
 */
#include "QueryCommands.h"

#include "CliCells.h"

#include "ExportCommands.h"
#include "ledger/LedgerText.h"
#include "reports/AccountQueries.h"
#include "reports/ItemQueries.h"
#include "store/Database.h"
#include "store/GridModel.h"
#include "store/Money.h"
#include "store/export/GridRowSource.h"

#include <QSqlQuery>
#include <functional>

namespace tavenor::cli {

using namespace tavenor::reports;

namespace {

// Printed after the message of each refusal in cmdQueryPage, so its option lists should match
// those in pages().
const char* const kUsage =
    "usage: tavenor-cli query-page N [options] [--out FILE]\n"
    "  1 账户变动查询  [--from yyyy-MM-dd --to yyyy-MM-dd] [--account-type 0|1|2|31|32 | --account FINAID] [--text T]\n"
    "  2 指定科目查询  [--from yyyy-MM-dd --to yyyy-MM-dd] [--item FINAITEMID | --group FINAITEMID] [--text T]\n"
    "  3 按业务查询    [--from yyyy-MM-dd --to yyyy-MM-dd] [--type 0..12]\n"
    "  4 历史交易查询  [--day yyyy-MM-dd]";

// One query tab run from the command line: what it lists and how its label reads.
struct PageRun {
    // Passed to writeRowsTo as the exported file's caption; the printed output does not use it.
    QString caption;
    store::GridStatement statement;
    QList<store::GridColumn> columns; // all columns; the shown ones are printed
    // Builds the label from a model over the same statement; called once, after the rows are
    // printed.
    std::function<QString(const store::GridModel&)> totalsText;
};

// The options a page reads: name → value (flags have an empty value).
using Options = QHash<QString, QString>;

// Returns otherwise when the option is absent. When present, an invalid date clears *ok, which
// callers start at true and only ever AND into, so one bad date among several is still caught.
QDate dateOption(const Options& o, const char* name, const QDate& otherwise, bool* ok) {
    const QString key = QString::fromLatin1(name);
    if (!o.contains(key))
        return otherwise;
    const QDate d = QDate::fromString(o.value(key), Qt::ISODate);
    *ok = *ok && d.isValid();
    return d;
}

// --from and --to, both days included; by default the current month, as the tabs start.
bool periodOptions(const Options& o, QDate& from, QDate& to, QString& refusal) {
    const QDate today = QDate::currentDate();
    // The defaults span the current month: for the 10th of February in a leap year, from is the
    // 1st and to is the 29th, the day before the next month's first.
    const QDate first(today.year(), today.month(), 1);
    bool ok = true;
    from = dateOption(o, "--from", first, &ok);
    to = dateOption(o, "--to", first.addMonths(1).addDays(-1), &ok);
    if (!ok) {
        refusal = QStringLiteral("日期不对，应为 yyyy-MM-dd");
        return false;
    }
    // Checked only after both dates parse; an equal from and to gives a single-day range.
    if (from > to) {
        refusal = QStringLiteral("开始日期晚于结束日期");
        return false;
    }
    return true;
}

// Each page: its options, and the run of a set of options (or the message of a refusal).
struct PageDef {
    int number;
    QStringList options;
    // On options that do not make a run, fills refusal and returns nullopt.
    std::function<std::optional<PageRun>(const Options&, QString& refusal)> make;
};

std::optional<PageRun> accountChangePage(const Options& o, QString& refusal) {
    AccountChangeFilter f;
    if (!periodOptions(o, f.from, f.to, refusal))
        return std::nullopt;
    bool ok = true;
    // Both options set the same account choice, so giving both is refused rather than letting one
    // win.
    if (o.contains(QStringLiteral("--account-type")) && o.contains(QStringLiteral("--account"))) {
        refusal = QStringLiteral("--account-type 与 --account 只能选一种");
        return std::nullopt;
    }
    // With neither option, f.account keeps the default that AccountChangeFilter gives it.
    if (o.contains(QStringLiteral("--account-type"))) {
        const int type = o.value(QStringLiteral("--account-type")).toInt(&ok);
        if (!ok || !QList<int>{0, 1, 2, 31, 32}.contains(type)) {
            refusal = QStringLiteral("账户类型应为 0、1、2、31 或 32");
            return std::nullopt;
        }
        f.account = {kChoiceType, type};
    } else if (o.contains(QStringLiteral("--account"))) {
        const int finaId = o.value(QStringLiteral("--account")).toInt(&ok);
        if (!ok) {
            refusal = QStringLiteral("账户应为账户编号（FinaID）");
            return std::nullopt;
        }
        f.account = {kChoiceAccount, finaId};
    }
    f.text = o.value(QStringLiteral("--text"));
    QList<store::GridColumn> columns = accountChangeColumns();
    // The FinaName column is visible only when accountColumnShown allows it for this choice, so
    // which columns print depends on the filter.
    for (store::GridColumn& c : columns)
        if (c.field == QLatin1String("FinaName"))
            c.visible = accountColumnShown(f.account);
    return PageRun{QStringLiteral("账户变动查询"), accountChangeStatement(f), columns,
                   [](const store::GridModel& m) { return changeTotalsText(changeTotals(m)); }};
}

std::optional<PageRun> historyPage(const Options& o, QString& refusal) {
    bool ok = true;
    // With no --day the page lists the current day.
    const QDate day = dateOption(o, "--day", QDate::currentDate(), &ok);
    if (!ok) {
        refusal = QStringLiteral("日期不对，应为 yyyy-MM-dd");
        return std::nullopt;
    }
    return PageRun{QStringLiteral("历史交易查询"), historyStatement(day), historyColumns(),
                   [](const store::GridModel& m) { return changeTotalsText(changeTotals(m)); }};
}

std::optional<PageRun> itemPage(const Options& o, QString& refusal) {
    QDate from, to;
    if (!periodOptions(o, from, to, refusal))
        return std::nullopt;
    if (o.contains(QStringLiteral("--item")) && o.contains(QStringLiteral("--group"))) {
        refusal = QStringLiteral("--item 与 --group 只能选一种");
        return std::nullopt;
    }
    ItemChoice item; // "所有"
    // Both options share this parsing; since giving both was refused above, at most one of them
    // sets the choice.
    for (const auto& [option, kind] :
         {std::pair{"--item", ItemChoice::Kind::Item}, std::pair{"--group", ItemChoice::Kind::Group}}) {
        const QString key = QString::fromLatin1(option);
        if (!o.contains(key))
            continue;
        bool ok = false;
        item.kind = kind;
        // A non-number is refused; any integer, 0 or negative included, is passed on.
        item.finaItemId = o.value(key).toInt(&ok);
        if (!ok) {
            refusal = QStringLiteral("科目应为科目编号（FinaItemID）");
            return std::nullopt;
        }
    }
    // The label is built from the row count and the footer values of the AmtGet2 and AmtPay2
    // columns.
    return PageRun{kItemQueryCaption, itemQueryStatement(item, from, to, o.value(QStringLiteral("--text"))),
                   itemQueryColumns(), [](const store::GridModel& m) {
                       // Without lines the tab keeps its label: nothing new to print.
                       return itemQuerySumText(
                                  m.rowCount(), Money::fromVariant(m.footerValue(m.columnOf(QStringLiteral("AmtGet2")))),
                                  Money::fromVariant(m.footerValue(m.columnOf(QStringLiteral("AmtPay2")))))
                           .value_or(QString());
                   }};
}

std::optional<PageRun> businessPage(const Options& o, QString& refusal) {
    QDate from, to;
    if (!periodOptions(o, from, to, refusal))
        return std::nullopt;
    bool ok = true;
    // The business combo starts on "收入".
    const int type = o.contains(QStringLiteral("--type")) ? o.value(QStringLiteral("--type")).toInt(&ok) : 1;
    // Types 0 to 12 inclusive pass; a non-number fails through ok.
    if (!ok || type < 0 || type > 12) {
        refusal = QStringLiteral("业务类型应为 0 到 12");
        return std::nullopt;
    }
    return PageRun{kBusinessQueryCaption, businessQueryStatement(type, from, to), businessQueryColumns(),
                   [](const store::GridModel& m) {
                       // The label comes from the OccurBalTran column's footer alone.
                       return businessQuerySumText(
                           Money::fromVariant(m.footerValue(m.columnOf(QStringLiteral("OccurBalTran")))));
                   }};
}

// Built on first call. Each entry's list is the full set of options cmdQueryPage accepts for that
// page, besides --out.
const QList<PageDef>& pages() {
    static const QList<PageDef> defs{
        {1,
         {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--account-type"), QStringLiteral("--account"),
          QStringLiteral("--text")},
         accountChangePage},
        {2, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--item"), QStringLiteral("--group"),
             QStringLiteral("--text")},
         itemPage},
        {3, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--type")}, businessPage},
        {4, {QStringLiteral("--day")}, historyPage},
    };
    return defs;
}

// A cell as the tab shows it, but amounts exact and signed.
QString cellText(const store::GridColumn& c, const QSqlQuery& q) {
    // Only the business-type column becomes text, using the row's BatchName as well; every other
    // field goes through plainCell.
    const QVariant v = q.value(c.field);
    if (c.field == QLatin1String("FinaItemType"))
        return businessTypeCell(v, q.value(QStringLiteral("BatchName")).toString());
    return plainCell(v, c);
}

} // namespace

int cmdQueryPage(CliContext& ctx) {
    // Every refusal adds the usage text and exits 2.
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n' << kUsage << '\n';
        return 2;
    };
    QStringList a = ctx.args;
    if (a.isEmpty())
        return refuse(QStringLiteral("缺少查询页编号"));
    bool numeric = false;
    const int number = a.takeFirst().toInt(&numeric);
    // Numbers outside 1..4 are refused here together with the usage; a number in range without a
    // PageDef gets the shorter message below.
    if (!numeric || number < 1 || number > 4)
        return refuse(QStringLiteral("查询页编号应为 1 到 4"));
    const auto def = std::find_if(pages().begin(), pages().end(), [number](const PageDef& p) { return p.number == number; });
    if (def == pages().end()) {
        ctx.err << QStringLiteral("查询页 %1 尚未提供").arg(number) << '\n';
        return 2;
    }
    Options options;
    QString outFile;
    // Every option here, --out included, takes a value, and a trailing one is refused. A repeated
    // option keeps the last value, since insert replaces.
    for (int i = 0; i < a.size(); ++i) {
        const QString& o = a[i];
        if (i + 1 >= a.size())
            return refuse(QStringLiteral("缺少参数值：%1").arg(o));
        const QString v = a[++i];
        if (o == QLatin1String("--out")) {
            outFile = v;
            continue;
        }
        // --out is accepted for every page; any other option must be in the page's own list.
        if (!def->options.contains(o))
            return refuse(QStringLiteral("%1 不用于查询页 %2").arg(o).arg(number));
        options.insert(o, v);
    }
    QString refusal;
    const std::optional<PageRun> run = def->make(options, refusal);
    if (!run)
        return refuse(refusal);

    // The database is opened only after all options are checked, so no refusal touches the file.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    // The full column list still goes to the models; the shown subset decides what is output.
    const QList<store::GridColumn> shown = store::visibleColumns(run->columns);
    if (!outFile.isEmpty()) {
        // The file the tab's "导出" writes: the shown columns, codes as their texts.
        int status = 0;
        {
            // The model and row source live in this block so they are destroyed before
            // closeDatabase below.
            store::GridModel model;
            model.setDatabase(db);
            model.setColumns(run->columns);
            // The text hook is set only for the file; the printed rows get their texts from
            // cellText instead.
            model.setTextHook(businessTypeTextHook());
            model.setStatement(run->statement);
            store::GridRowSource rows(model, shown);
            status = writeRowsTo(ctx, rows, outFile, run->caption);
        }
        store::closeDatabase(db);
        return status;
    }
    QStringList header;
    for (const store::GridColumn& c : shown)
        header << c.title;
    ctx.out << header.join(QLatin1Char('\t')) << '\n';
    {
        // Printed rows come straight from the statement's select-all SQL rather than through a
        // GridModel.
        QSqlQuery q = store::exec(db, run->statement.selectAllSql(), run->statement.binds);
        while (q.next()) {
            QStringList cells;
            for (const store::GridColumn& c : shown)
                cells << cellText(c, q);
            ctx.out << cells.join(QLatin1Char('\t')) << '\n';
        }
    }
    {
        // The label from the same footers the tab reads.
        store::GridModel model;
        model.setDatabase(db);
        model.setColumns(run->columns);
        model.setStatement(run->statement);
        // trimmed drops whitespace around the label; an empty label still prints an empty line.
        ctx.out << run->totalsText(model).trimmed() << '\n';
    }
    store::closeDatabase(db);
    return 0;
}

} // namespace tavenor::cli
