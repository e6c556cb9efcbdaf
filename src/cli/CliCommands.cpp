/*
 * Runs the tavenor-cli front end and a few commands of its own. runCli takes an optional leading
 * "--data FILE", or else the data.dat in the folder located from the program's folder. It then
 * finds the command by its first word in the cliCommands() table. Before the handler runs, it
 * checks that the data file exists, records where export working copies are noted, and, for
 * writing commands, takes the data file lock and clears stale working files. A DbError thrown by
 * any handler becomes exit 1, and usage errors exit 2. The commands defined here (info, verify,
 * recalc, query, export-plain, capitals, initials) sit beside those from the included headers.
 */
#include "CliCommands.h"

#include "BackupCommands.h"
#include "ExportCommands.h"
#include "BillCommands.h"
#include "PosCommands.h"
#include "GoodsCommands.h"
#include "LedgerCommands.h"
#include "ScheduleCommands.h"
#include "ReportCommands.h"
#include "InvestCommands.h"
#include "OverviewCommands.h"
#include "OrganizerCommands.h"
#include "PostingCommands.h"
#include "QueryCommands.h"

#include "ledger/BalanceEngine.h"
#include "store/AmountInput.h"
#include "store/AppPaths.h"
#include "store/ConfigStore.h"
#include "store/DataFile.h"
#include "store/DataFileLock.h"
#include "store/ScratchFiles.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoredForm.h"
#include "store/uFunc.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace tavenor::cli {

using namespace tavenor::store;

namespace {

// Inspection never writes: the file is opened read-only and in query-only mode.
QSqlDatabase openForReading(CliContext& ctx) { return openDatabase(ctx.dataFile, OpenMode::ReadOnly); }

// Table names come from sqlite_schema without SQLite's internal sqlite_ tables. They are ordered
// by name, so info prints them in a stable order.
QStringList userTables(const QSqlDatabase& db) {
    QStringList names;
    QSqlQuery q = exec(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND "
                                          "name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Prints the stored configuration, then the file's form, then one row count per table.
int cmdInfo(CliContext& ctx) {
    QSqlDatabase db = openForReading(ctx);
    const SysConfig cfg = readSysConfig(db);
    ctx.out << "schema version\t" << cfg.sqlVer << '\n';
    ctx.out << "title\t" << cfg.softTitle << '\n';
    // The form is detected from the file on disk, not through the open connection.
    const FileForm form = detectFileForm(ctx.dataFile);
    ctx.out << "form\t" << (form == FileForm::Stored ? "stored" : "plain") << '\n';
    for (const QString& table : userTables(db))
        ctx.out << "rows " << table << '\t'
                << scalar(db, QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table))
                       .toLongLong()
                << '\n';
    closeDatabase(db);
    return 0;
}

// Every batch's balance is the running sum of its account in (BusiDate, ID) order, and every
// account's balance the sum of its batches; the first offenders are named.
QStringList balanceFindings(const QSqlDatabase& db) {
    QStringList lines;
    // At most ten violations are asked for, so a badly broken file still gives a short report.
    for (const ledger::BalanceViolation& v : ledger::findBalanceViolations(db, 10)) {
        // A null stored balance prints as "null", so it stays distinct from a stored zero.
        const QString stored = v.storedIsNull ? QStringLiteral("null") : v.stored.toString(4);
        // A nonzero id marks a violation on one batch; a zero id marks an account whose balance
        // disagrees with the sum of its batches.
        if (v.id != 0)
            lines << QStringLiteral("balance: batch ID %1 (BatchNo %2, account %3, %4) holds %5, "
                                    "running sum %6")
                         .arg(v.id).arg(v.batchNo).arg(v.finaId).arg(v.busiDate, stored,
                                                                     v.expected.toString(4));
        else
            lines << QStringLiteral("balance: account %1 holds %2, its batches sum to %3")
                         .arg(v.finaId).arg(stored, v.expected.toString(4));
    }
    return lines;
}

// Every running balance is recomputed through the ledger. The database is closed before the two
// counts are printed.
int cmdRecalc(CliContext& ctx) {
    QSqlDatabase db = openDatabase(ctx.dataFile, OpenMode::ReadWrite);
    const ledger::RecalcResult r = ledger::RecalcAllBal(db);
    closeDatabase(db);
    ctx.out << "batches changed\t" << r.batchesChanged << '\n';
    ctx.out << "accounts changed\t" << r.accountsChanged << '\n';
    return 0;
}

int cmdVerify(CliContext& ctx) {
    QSqlDatabase db = openForReading(ctx);
    QStringList findings;
    // integrity_check yields the single row "ok" for a sound file; every other row it returns
    // becomes a finding.
    QSqlQuery check = exec(db, QStringLiteral("PRAGMA integrity_check"));
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            findings << QStringLiteral("integrity: ") + line;
    }
    const QStringList missing = missingSchemaParts(db);
    findings << missing;
    // Balance checks run only when no schema part is missing, so a file lacking tables reports
    // just the missing parts.
    if (missing.isEmpty())
        findings << balanceFindings(db);
    closeDatabase(db);
    for (const QString& f : findings)
        ctx.out << f << '\n';
    if (findings.isEmpty())
        ctx.out << "ok\n";
    // Any finding gives exit 1; a file with none prints "ok" and exits 0.
    return findings.isEmpty() ? 0 : 1;
}

// A blob prints as its byte count, so a 16-byte value shows as "[16 bytes]". Tabs and line breaks
// become spaces to keep the tab-separated columns aligned.
QString cellText(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("[%1 bytes]").arg(v.toByteArray().size());
    QString s = v.toString();
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

int cmdQuery(CliContext& ctx) {
    const QString outFile = takeOutOption(ctx.args);
    // After takeOutOption has been applied, exactly one argument, the SQL text, must remain.
    if (ctx.args.size() != 1) {
        ctx.err << "usage: tavenor-cli query SQL [--out FILE]\n";
        return 2;
    }
    QSqlDatabase db = openForReading(ctx);
    if (!outFile.isEmpty()) {
        int status = 0;
        {
            SqlRowSource rows(db, ctx.args.first(), {});
            status = writeRowsTo(ctx, rows, outFile, QString());
        }
        closeDatabase(db);
        return status;
    }
    // The header comes from the query's record, so a query with no rows still prints its header
    // line.
    QSqlQuery q = exec(db, ctx.args.first());
    const QSqlRecord rec = q.record();
    QStringList header;
    for (int i = 0; i < rec.count(); ++i)
        header << rec.fieldName(i);
    ctx.out << header.join(QLatin1Char('\t')) << '\n';
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < rec.count(); ++i)
            cells << cellText(q.value(i));
        ctx.out << cells.join(QLatin1Char('\t')) << '\n';
    }
    // finish() releases the statement before the connection is closed.
    q.finish();
    closeDatabase(db);
    return 0;
}

int cmdExportPlain(CliContext& ctx) {
    if (ctx.args.size() != 1) {
        ctx.err << "usage: tavenor-cli export-plain OUT\n";
        return 2;
    }
    // The target is made absolute, so the path printed on success names the file without reference
    // to the working directory.
    const QString target = QFileInfo(ctx.args.first()).absoluteFilePath();
    // An existing file is refused rather than overwritten.
    if (QFileInfo::exists(target)) {
        ctx.err << "tavenor-cli: " << target << " exists; choose a new file name\n";
        return 1;
    }
    copyDataFile(ctx.dataFile, target);
    // The copy is made first and then its header is switched to the plain form. A failure to
    // switch is exit 1.
    if (!switchHeader(target, FileForm::Plain)) {
        ctx.err << "tavenor-cli: could not write " << target << '\n';
        return 1;
    }
    ctx.out << target << '\n';
    return 0;
}

int cmdCapitals(CliContext& ctx) {
    // eachInputLine decides the exit status from what the lambda returns. A line that is not an
    // amount returns false after its message on err.
    return eachInputLine(ctx, [&](const QString& input, QTextStream& out) {
        // Read exactly, never through a double: "0.125" is twelve and a half fen.
        const std::optional<Money> amount = Money::parse(normalizedNumberText(input));
        if (!amount) {
            ctx.err << "tavenor-cli: not an amount: " << input << '\n';
            return false;
        }
        out << amountInCapitals(*amount);
        return true;
    });
}

int cmdInitials(CliContext& ctx) {
    return eachInputLine(ctx, [](const QString& input, QTextStream& out) {
        out << nameInitials(input);
        return true;
    });
}

// Usage lines are printed in table order, so help and lookup follow the same order.
void printUsage(QTextStream& s) {
    s << "usage: tavenor-cli [--data FILE] COMMAND [ARGS…]\n\ncommands:\n";
    for (const CliCommand& c : cliCommands())
        s << "  " << c.usage << '\n';
}

} // namespace

const QList<CliCommand>& cliCommands() {
    // The table is built once, on the first call. runCli searches it in this order and runs the
    // first entry whose name equals the command word.
    static const QList<CliCommand> commands = {
        {"info", "info                 schema version, title and the row count of every table",
         cmdInfo},
        {"verify", "verify               integrity, schema and running balances (exit 1 on a finding)",
         cmdVerify},
        {"recalc", "recalc               recompute every running balance; prints how many batches and accounts changed",
         cmdRecalc, true, true},
        {"query", "query SQL [--out FILE]  a read-only query; a header line, then tab-separated rows;\n"
                  "                       with --out the rows go to FILE (.xls .xlsx .htm .rtf .txt .csv)",
         cmdQuery},
        {"accounts", "accounts             every account: type, name, currency, balance, balance in 元, status",
         cmdAccounts},
        {"items", "items                the income and expense items, indented under their groups; deleted ones marked",
         cmdItems},
        {"income", "income --account FINAID --line ITEMID:AMOUNT[:NOTE]… [--date \"YYYY-MM-DD HH:MM:SS\"] [--memo TEXT]   posts an income; prints its BatchNo (exit 2 when refused)",
         cmdIncome, true, true},
        {"expense", "expense (the options of income)   posts an expense; prints its BatchNo (exit 2 when refused)",
         cmdExpense, true, true},
        {"business", "business KIND --first FINAID --second FINAID --amount A [--amount2 B] [--date D] [--memo T]\n"
                     "                       a special business of kind 1-8 (存款 取款 借出 借入 付款 收款 转账 兑换); prints its SpeciID",
         cmdBusiness, true, true},
        {"schedules", "schedules            the scheduled income and expense as the window lists them",
         cmdSchedules},
        {"run-schedules", "run-schedules [--today YYYY-MM-DD]   posts every scheduled date due since the last run, as a start does",
         cmdRunSchedules, true, true},
        {"delete", "delete --batch BATCHNO | --business SPECIID | --bill GOODSBATCHID\n"
                   "                       deletes a batch, a special business or a goods bill, restoring every balance\n"
                   "                       (and the stock) it touched",
         cmdDelete, true, true},
        {"adjust", "adjust --account FINAID --date YYYY-MM-DD --balance AMOUNT [--memo T]\n"
                   "                       sets the balance at the end of the day with a 修改余额 batch; prints its BatchNo\n"
                   "       adjust --batch BATCHNO [--date YYYY-MM-DD] --balance AMOUNT [--memo T]\n"
                   "                       edits an opening or correction batch so its balance becomes AMOUNT",
         cmdAdjust, true, true},
        {"detail", "detail --batch BATCHNO | --business SPECIID\n"
                   "                       the sentences and account lines that explain a batch or a business",
         cmdDetail},
        {"journal", "journal [--view 1..5 | --from D --to D] [--group G] [--account ID] [--counterpart ID] [--only-my]\n"
                    "                       [--style account|business] [--sort COLUMN[:desc]]\n"
                    "                       the journal's rows as the 记账 page lists them, then its totals line",
         cmdJournal},
        {"stats", "stats items|compare|income|expense|month|year|balance-month|balance-year\n"
                  "                       [--from D --to D] [--year Y] [--month M] [--account ID] [--kind 收入|支出] [--chart]\n"
                  "                       the table of a statistics tab of the 查询统计 page, then its 合计 line",
         cmdStats},
        {"query-page", "query-page N [options] [--out FILE]   the rows of query tab N of the 查询统计 page, then its totals:\n"
                       "                       1 账户变动查询 [--from D --to D] [--account-type 0|1|2|31|32 | --account ID] [--text T]\n"
                       "                       2 指定科目查询 [--from D --to D] [--item ID | --group ID] [--text T]\n"
                       "                       3 按业务查询 [--from D --to D] [--type 0..12]\n"
                       "                       4 历史交易查询 [--day D]",
         cmdQueryPage},
        {"bill", "bill buy|sale --counterpart ID --settle ID --line GOODSID:QTY[:PRICE[:DISCOUNT]]... [--paid A]\n"
                 "                       [--date D] [--memo T] [--dry-run]   posts a purchase or sale bill; prints its\n"
                 "                       GoodsBatchID (--dry-run: the three lines of the confirmation, nothing written)\n"
                 "       bill edit N [--line ...]... [--paid A] [--date D] [--counterpart ID] [--settle ID] [--memo T]\n"
                 "                       changes bill N; lines given replace its lines\n"
                 "       bill show N      the bill row, then 序号 GoodsID 编号 品名 数量 价格 折扣% 金额",
         cmdBill, true, true},
        {"bill-print", "bill-print N --out FILE.txt   bill N as it prints: title, header lines, its lines, the 合计 line",
         cmdBillPrint},
        {"sale", "sale [--settle ID] [--counterpart ID] [--received A] [--date D] [--take] [--receipt F.txt]\n"
                 "                       CODE[*QTY][@PRICE]...   one till sale, each CODE looked up as the cashier's input box\n"
                 "                       does; --take posts the oldest held sale (the codes given are held first);\n"
                 "                       prints GoodsBatchID 应收金额 实收金额 找零金额",
         cmdSale, true, true},
        {"hold", "hold CODE[*QTY][@PRICE]...   holds a till sale (挂单); prints 挂单数：N单", cmdHold, true, true},
        {"held", "held                 the held till sales, oldest first: 序号 挂单时间 行数 金额", cmdHeld, true, true},
        {"pos-settings", "pos-settings [ITEM=VALUE...]   sets cashier settings (checked as the settings window does);\n"
                         "                       prints item, value and default of each",
         cmdPosSettings, true, true},
        {"goods-types", "goods-types          the goods types in tree order, the root first: ID 编码 名称 级别 序号",
         cmdGoodsTypes, true, true},
        {"goods-type", "goods-type add [--parent CODE] --name N    a new type; prints its code\n"
                       "       goods-type rename CODE --name N | delete CODE [--with-goods] | up CODE | down CODE\n"
                       "       goods-type move CODE --to CODE|root   prints the old and new code of each moved type",
         cmdGoodsType, true, true},
        {"goods-add", "goods-add --type CODE --name N [--no N] [--spec S] [--unit U] [--barcode B] [--price-in A]\n"
                      "                       [--price-out A] [--price-batch A] [--price-member A] [--stock Q] …   prints the GoodsID",
         cmdGoodsAdd, true, true},
        {"goods-edit", "goods-edit GOODSID [the options of goods-add]   --stock sets 库存数",
         cmdGoodsEdit, true, true},
        {"goods-delete", "goods-delete GOODSID  deletes the goods and its stock row",
         cmdGoodsDelete, true, true},
        {"goods", "goods [--type CODE | --search T] [--out FILE]   the goods of a type (all without --type)",
         cmdGoods},
        {"stock", "stock [--type CODE | --search T] [--costing] [--out FILE]   the stock of a type's whole subtree",
         cmdStock},
        {"export-plain", "export-plain OUT     a plain SQLite copy of the data file for other tools",
         cmdExportPlain},
        {"backup", "backup OUT           a consistent copy of the data file in stored form (it may be open)",
         cmdBackup},
        {"restore", "restore FROM         put a checked copy in place of the data file; the old file is kept in the safety folder",
         cmdRestore, false, true},
        {"capitals", "capitals [AMOUNT…]   amounts in Chinese capitals, one line each (stdin without AMOUNT)",
         cmdCapitals, false},
        {"initials", "initials [TEXT…]     the initials of names for quick search (stdin without TEXT)",
         cmdInitials, false},
        {"lunar", "lunar [DATE…]        the Chinese calendar of dates YYYY-MM-DD, one line each (stdin without DATE)",
         cmdLunar, false},
        {"diary", "diary set|show|search|export|weeks   the notes of the 记事 page:\n"
                  "                       set --kind 日记|周记|月记|年记 --date D [--plan T] [--facts T]   prints the stored LogDate or \"deleted\"\n"
                  "                       show --kind K --date D [--today D]   the title, the plan and the facts\n"
                  "                       search TEXT   the notes holding TEXT: 类型, 日期\n"
                  "                       export --from D --to D --kinds 日记,… --content 计划愿景,事实总结 --out FILE\n"
                  "                       weeks --year Y   the week list of a year",
         cmdDiary},
        {"reminders", "reminders add|list|state|delete|due|run   reminders and timed tasks:\n"
                      "                       add --title T --kind 11|12|13|21|22|23 [--date D] [--end D] [--every N --unit 分钟|小时|天]\n"
                      "                           [--freq 每天|每周|每月|每年] [--weekday 1-7] [--monthday 1-31] [--advance N --advance-unit U]\n"
                      "                           [--no-warn] [--paused] [--program FILE --params P]   prints the ID\n"
                      "                       list [--today D]   ID 日期 时间 标题 状态, in the order of the list\n"
                      "                       state ID 开始|暂停 | delete ID\n"
                      "                       due --now D [--since D]   what a program started at --since (default 00:00 of\n"
                      "                           that day) acts on up to --now: 时间 类型 ID 执行时间 标题\n"
                      "                       run --now D [--since D]   starts those tasks, records them, prints the tip lines",
         cmdReminders},
        {"search", "search TEXT          the data search of the desktop panel: 结果 ID Type", cmdSearch},
        {"savings", "savings              the deposits and loans: ID 账户 存贷 名称 年利率(%) 金额 币种 开始日期 年利息 备注, then the totals",
         cmdSavings},
        {"savings-add", "savings-add [--account FINAID] [--type 存款|贷款] [--name T] [--rate PERCENT] [--amount A] [--date D] [--memo T]\n"
                        "                       adds a deposit or loan (missing options as \"增加\" fills them); prints its ID",
         cmdSavingsAdd, true, true},
        {"savings-delete", "savings-delete ID    deletes a deposit or loan", cmdSavingsDelete, true, true},
        {"property", "property             the private property: ID 类型 财物名称 购买日期 购买金额 状态 当前价值 处理办法 备注, then the totals",
         cmdProperty},
        {"property-add", "property-add [--type T] [--name T] [--buy-date D] [--buy-amount A] [--status T] [--now-amount A] [--step T] [--memo T]\n"
                         "                       adds a property row (type and status from the last row, else 家电 必用); prints its ID",
         cmdPropertyAdd, true, true},
        {"property-delete", "property-delete ID   deletes a property row", cmdPropertyDelete, true, true},
        {"life-plan", "life-plan [--init --birth YYYY-MM-DD --sex 男|女 | --clear] [--yes]\n"
                      "                       without options prints the plan; --init writes the 100 rows, --clear empties it\n"
                      "                       (an existing plan needs --yes: without it the question is printed, exit 2)",
         cmdLifePlan},
        {"overview", "overview distribution|balances|periods|summary [--today YYYY-MM-DD]\n"
                     "                       the account overview: distribution (名称 金额 数量 占比), balances (类型 FinaID 账户 余额 币种),\n"
                     "                       periods (序号 时间段 收入(元) 支出(元) 报表) or the 【快讯】 summary line",
         cmdOverview},
        {"report", "report day --date D | month --year Y --month M | year --year Y [--today D]\n"
                   "                       the narrative report (财务日报, 财务月报, 财务年报), one line each, greeting first",
         cmdReport},
        {"loan-schedule", "loan-schedule --amount P --rate PERCENT --months N --method 等额本息|等额本金 [--start D]\n"
                          "                       the repayment table: 期数 还款日 还款额 本金 利息 剩余本金, then the 合计 line",
         cmdLoanSchedule, false},
    };
    return commands;
}

int runCli(const QStringList& arguments, const QString& programFolder, QTextStream& in,
           QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    // Without --data, the books folder located from the program folder is used, with data.dat
    // appended.
    QString dataFile = locateBooks(programFolder).folder + QStringLiteral("data.dat");
    // --data is recognized only as the first two words; one placed after the command word is
    // passed to the command as its own argument.
    if (args.size() >= 2 && args.first() == QLatin1String("--data")) {
        dataFile = args[1];
        args = args.mid(2);
    }
    // No arguments prints usage on err and exits 2; "help" or "--help" prints it on out and exits
    // 0.
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("help")) {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    for (const CliCommand& c : cliCommands()) {
        if (args.first() != QLatin1String(c.name))
            continue;
        // The existence check applies only to commands that need the data file, so commands
        // without it run with no books present.
        if (c.needsData && !QFileInfo::exists(dataFile)) {
            err << "tavenor-cli: no data file: " << dataFile << '\n';
            return 1;
        }
        // The command's arguments exclude the command word itself.
        CliContext ctx{dataFile, args.mid(1), in, out, err};
        // Export working copies are noted where the program's start looks for them.
        if (c.needsData && scratchList().isEmpty())
            setScratchList(scratchListOf(AppPaths::forProgram(programFolder + QStringLiteral("/tavenor"))));
        // For a writing command the lock is held in this optional, which lives until the command
        // returns.
        std::optional<DataFileLock> lock;
        if (c.writes) {
            lock.emplace(dataFile, DataFileLock::Holder::Command);
            // If the lock cannot be taken, the command does not run; the lock's refusal is printed
            // and the exit is 1.
            if (!lock->isHeld()) {
                err << "tavenor-cli: " << lock->refusal() << '\n';
                return 1;
            }
            // Working files of a command killed before (a staged restore) go, as at a start.
            removeStaleWorkingFiles(QFileInfo(QFileInfo(dataFile).canonicalFilePath()).absolutePath());
        }
        // Only DbError is turned into exit 1 here; the handler's own return value is the exit
        // status otherwise.
        try {
            return c.run(ctx);
        } catch (const DbError& e) {
            err << "tavenor-cli: " << e.message() << '\n';
            return 1;
        }
    }
    // A word that names no command prints the message and the full usage on err, exit 2.
    err << "tavenor-cli: unknown command " << args.first() << '\n';
    printUsage(err);
    return 2;
}

} // namespace tavenor::cli
