/*
 * Runs the journal and statistics commands. cmdJournal parses its options into a JournalFilter, a
 * style and an optional sort, and checks how they combine. It then builds the journal statement
 * and either writes the shown columns to a file through an SqlRowSource, or prints a tab-separated
 * header, the rows and the totals text. cmdStats picks one of eight tables by its first argument,
 * checks the options against what that table reads and builds its statement and columns. It prints
 * every column, followed by a footer line of sums kept while the rows are read. Both open the data
 * file read-only only after every check, and each refusal prints the message with the command's
 * usage and returns 2.
 */
#include "ReportCommands.h"

#include "CliCells.h"

#include "ledger/BusinessTypes.h"
#include "ledger/Currencies.h"
#include "ledger/LedgerText.h"
#include "reports/Journal.h"
#include "ExportCommands.h"
#include "store/export/GridRowSource.h"
#include "reports/Statistics.h"
#include "store/Database.h"
#include "store/Money.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace tavenor::cli {

using namespace tavenor::reports;

namespace {

// Appended to every refusal in cmdJournal.
const char* const kJournalUsage =
    "usage: tavenor-cli journal [--view 1..5 | --from yyyy-MM-dd --to yyyy-MM-dd] "
    "[--group 所有收支|收入|支出|系统|转账|借贷|投资|商品] [--account FINAID] [--counterpart FINAID] "
    "[--only-my] [--style account|business] [--sort COLUMN[:desc]] [--out FILE]";

// A cell as the page shows it, but amounts exact and signed.
QString cellText(JournalStyle style, const store::GridColumn& c, const QSqlQuery& q) {
    // Two coded fields are shown as text. The business-type text also reads ShowType, and SpeciID
    // only in the account style.
    const QVariant v = q.value(c.field);
    if (c.field == QLatin1String("FinaItemType"))
        return journalTypeText(style, q.value(QStringLiteral("ShowType")),
                               style == JournalStyle::Account ? q.value(QStringLiteral("SpeciID")) : QVariant());
    if (c.field == QLatin1String("FinaTypeID"))
        return v.isNull() ? QString() : ledger::accountTypeText(v.toInt());
    return plainCell(v, c);
}

} // namespace

int cmdJournal(CliContext& ctx) {
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n' << kJournalUsage << '\n';
        return 2;
    };
    const QString outFile = takeOutOption(ctx.args);
    JournalFilter f;
    JournalStyle style = JournalStyle::Account;
    QString sort;
    bool descending = false;
    // Tracks how the period was given, since a quick view and an explicit range exclude each
    // other.
    bool hasView = false, hasRange = false;
    const QStringList& a = ctx.args;
    for (int i = 0; i < a.size(); ++i) {
        const QString& o = a[i];
        // --only-my is the one flag without a value, so it is handled before the value check.
        if (o == QLatin1String("--only-my")) {
            f.onlyMyAccounts = true;
            continue;
        }
        if (i + 1 >= a.size())
            return refuse(QStringLiteral("缺少参数值：%1").arg(o));
        const QString v = a[++i];
        bool ok = true;
        if (o == QLatin1String("--view")) {
            f.tag = v.toInt(&ok);
            // A view outside 1..5 is stored but then refused through ok.
            ok = ok && f.tag >= 1 && f.tag <= 5;
            hasView = true;
        } else if (o == QLatin1String("--from") || o == QLatin1String("--to")) {
            const QDate d = QDate::fromString(v, Qt::ISODate);
            ok = d.isValid();
            (o == QLatin1String("--from") ? f.from : f.to) = d;
            hasRange = true;
        } else if (o == QLatin1String("--group")) {
            // A name outside the groups gives a negative index, which is refused.
            f.group = businessGroupIndex(v);
            ok = f.group >= 0;
        } else if (o == QLatin1String("--account") || o == QLatin1String("--counterpart")) {
            // Any integer is accepted for either id; only a non-number fails.
            const int id = v.toInt(&ok);
            (o == QLatin1String("--account") ? f.finaId : f.corpFinaId) = id;
        } else if (o == QLatin1String("--style")) {
            ok = v == QLatin1String("account") || v == QLatin1String("business");
            // Anything but business maps to the account style, but only the two exact words pass
            // ok.
            style = v == QLatin1String("business") ? JournalStyle::Business : JournalStyle::Account;
        } else if (o == QLatin1String("--sort")) {
            // X:desc sorts descending, while X and X:asc sort ascending; any other suffix is
            // refused.
            sort = v.section(QLatin1Char(':'), 0, 0);
            const QString dir = v.section(QLatin1Char(':'), 1);
            ok = dir.isEmpty() || dir == QLatin1String("desc") || dir == QLatin1String("asc");
            descending = dir == QLatin1String("desc");
        } else {
            return refuse(QStringLiteral("未知的选项：%1").arg(o));
        }
        if (!ok)
            return refuse(QStringLiteral("参数值不对：%1 %2").arg(o, v));
    }
    if (hasView && hasRange)
        return refuse(QStringLiteral("--view 与 --from/--to 只能选一种"));
    // A range needs both ends; only then is tag switched to kFilterTag.
    if (hasRange) {
        if (!f.from.isValid() || !f.to.isValid())
            return refuse(QStringLiteral("日期范围需要 --from 和 --to"));
        f.tag = kFilterTag;
    } else if (f.group != 0 || f.finaId != 0 || f.corpFinaId != 0) {
        return refuse(QStringLiteral("--group、--account、--counterpart 只用于日期范围"));
    }

    // The counterpart applies only in the business style, checked after the range rule.
    if (f.corpFinaId != 0 && style != JournalStyle::Business)
        return refuse(QStringLiteral("--counterpart 只用于业务风格"));

    const QList<store::GridColumn> columns = journalColumns(style);
    store::GridStatement s = journalStatement(style, f, QDate::currentDate());
    if (!sort.isEmpty()) {
        // The name must match a column that sortableColumn accepts; that column's field, not the
        // given name, goes into the statement.
        const store::GridColumn* sorted = sortableColumn(columns, sort);
        if (!sorted)
            return refuse(QStringLiteral("不能按此列排序：%1").arg(sort));
        s.sort = {sorted->field, descending};
    }

    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    // The currencies are used only for the totals text printed after the rows.
    ledger::CurrencyCache currencies;
    currencies.load(db);
    QList<store::GridColumn> shown;
    for (const store::GridColumn& c : columns)
        if (c.visible && c.kind != store::ColumnKind::Picture)
            shown << c;
    if (!outFile.isEmpty()) {
        // The file the journal's "导出" writes: the shown columns, codes as their texts.
        QList<store::SqlColumn> fileColumns;
        for (const store::GridColumn& c : shown) {
            // Each file column keeps the grid column's title and field, with its export kind taken
            // from exportKindOf.
            store::SqlColumn col{{c.title, store::exportKindOf(c.kind), true}, c.field, {}};
            // The two coded columns become text columns computed per row by cellText, so the file
            // carries the same texts as the printed rows.
            if (c.field == QLatin1String("FinaItemType") || c.field == QLatin1String("FinaTypeID")) {
                col.column.kind = store::ExportKind::Text;
                col.compute = [style, c](const QSqlQuery& q) { return QVariant(cellText(style, c, q)); };
            }
            fileColumns << col;
        }
        int status = 0;
        {
            store::SqlRowSource rows(db, s.selectAllSql(), s.binds, fileColumns);
            // The caption is the quick view at index tag-1, falling back to 当前记账数据 when that index
            // is outside quickViewItems().
            status = writeRowsTo(ctx, rows, outFile, quickViewItems().value(f.tag - 1, QStringLiteral("当前记账数据")));
        }
        store::closeDatabase(db);
        return status;
    }
    QStringList header;
    for (const store::GridColumn& c : shown)
        header << c.title;
    ctx.out << header.join(QLatin1Char('\t')) << '\n';
    {
        QSqlQuery q = store::exec(db, s.selectAllSql(), s.binds);
        while (q.next()) {
            QStringList cells;
            for (const store::GridColumn& c : shown)
                cells << cellText(style, c, q);
            ctx.out << cells.join(QLatin1Char('\t')) << '\n';
        }
    }
    // Totals are read in groups over the same statement under journalTotalsRule and formatted with
    // the loaded currencies.
    const QString totals = journalTotalsText(store::readTotalsGroups(db, s, journalTotalsRule()), currencies);
    // An empty totals text prints no line, unlike query-page, which always prints its label line.
    if (!totals.isEmpty())
        ctx.out << totals.trimmed() << '\n';
    store::closeDatabase(db);
    return 0;
}

namespace {

const char* const kStatsUsage =
    "usage: tavenor-cli stats items|compare|income|expense|month|year|balance-month|balance-year\n"
    "         [--from yyyy-MM-dd --to yyyy-MM-dd] [--year YYYY] [--month 1..12] [--account FINAID]\n"
    "         [--kind 收入|支出] [--chart] [--today yyyy-MM-dd]";

// A statistics cell as the tab shows it, amounts exact and signed.
QString statCellText(const QString& table, const store::GridColumn& c, const QSqlQuery& q) {
    // Chooses the text by table and field. Item names are combined with their level by
    // itemStatNameText and kept on one line. The compare table's business type becomes text.
    // balance-year dates keep their first seven characters.
    const QVariant v = q.value(c.field);
    if (table == QLatin1String("items") && c.field == QLatin1String("FinaItemName"))
        return oneLine(itemStatNameText(q.value(QStringLiteral("FinaItemLevel")).toInt(), v.toString()));
    if (table == QLatin1String("compare") && c.field == QLatin1String("FinaItemType"))
        return v.isNull() ? QString() : ledger::businessTypeText(v.toInt());
    if (table == QLatin1String("balance-year") && c.field == QLatin1String("BusiDate"))
        return v.toString().left(7);
    // Number columns, and ints that carry a format, use the display formatting; every other column
    // goes through plainCell.
    if (c.kind == store::ColumnKind::Number || (c.kind == store::ColumnKind::Int && !c.format.isEmpty()))
        return store::displayText(v, c.kind, c.format);
    return plainCell(v, c);
}

} // namespace

int cmdStats(CliContext& ctx) {
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n' << kStatsUsage << '\n';
        return 2;
    };
    const QStringList tables{QStringLiteral("items"), QStringLiteral("compare"), QStringLiteral("income"),
                             QStringLiteral("expense"), QStringLiteral("month"), QStringLiteral("year"),
                             QStringLiteral("balance-month"), QStringLiteral("balance-year")};
    // The table name must come first and be one of the eight; the options follow it.
    if (ctx.args.isEmpty() || !tables.contains(ctx.args.first()))
        return refuse(ctx.args.isEmpty() ? QStringLiteral("缺少统计名称")
                                         : QStringLiteral("未知的统计：%1").arg(ctx.args.first()));
    const QString table = ctx.args.first();
    // today0 stays the real date, while today can be moved by --today for the balance series.
    const QDate today0 = QDate::currentDate();
    // Defaults are the current month for from and to, and the current year and month.
    QDate from(today0.year(), today0.month(), 1), to = from.addMonths(1).addDays(-1), today = today0;
    int year = today0.year(), month = today0.month(), finaId = 0;
    StatKind kind = StatKind::Income;
    bool chart = false, hasAccount = false;
    QStringList given;
    const QStringList a = ctx.args.mid(1);
    for (int i = 0; i < a.size(); ++i) {
        const QString& o = a[i];
        // --chart takes no value, but it is still recorded in given so that tables which do not
        // read it refuse it.
        if (o == QLatin1String("--chart")) {
            chart = true;
            given << o;
            continue;
        }
        if (i + 1 >= a.size())
            return refuse(QStringLiteral("缺少参数值：%1").arg(o));
        const QString v = a[++i];
        bool ok = true;
        if (o == QLatin1String("--from") || o == QLatin1String("--to") || o == QLatin1String("--today")) {
            const QDate d = QDate::fromString(v, Qt::ISODate);
            ok = d.isValid();
            (o == QLatin1String("--from") ? from : o == QLatin1String("--to") ? to : today) = d;
        } else if (o == QLatin1String("--year")) {
            year = v.toInt(&ok);
            // Year and month are range-checked here; whether the table reads them is checked after
            // the loop.
            ok = ok && year >= 1 && year <= 9998;
        } else if (o == QLatin1String("--month")) {
            month = v.toInt(&ok);
            ok = ok && month >= 1 && month <= 12;
        } else if (o == QLatin1String("--account")) {
            finaId = v.toInt(&ok);
            hasAccount = true;
        } else if (o == QLatin1String("--kind")) {
            ok = v == QStringLiteral("收入") || v == QStringLiteral("支出");
            kind = v == QStringLiteral("支出") ? StatKind::Expense : StatKind::Income;
        } else {
            return refuse(QStringLiteral("未知的选项：%1").arg(o));
        }
        if (!ok)
            return refuse(QStringLiteral("参数值不对：%1 %2").arg(o, v));
        // Only options that passed are recorded, repeats included, for the allowed check below.
        given << o;
    }
    // Which options each table reads; any other is refused rather than silently ignored.
    QStringList allowed;
    // The last branch covers the two balance tables.
    if (table == QLatin1String("items"))
        allowed = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--kind")};
    else if (table == QLatin1String("compare"))
        allowed = {QStringLiteral("--from"), QStringLiteral("--to")};
    else if (table == QLatin1String("income") || table == QLatin1String("expense"))
        allowed = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--chart")};
    else if (table == QLatin1String("month"))
        allowed = {QStringLiteral("--year"), QStringLiteral("--month"), QStringLiteral("--account")};
    else if (table == QLatin1String("year"))
        allowed = {QStringLiteral("--year"), QStringLiteral("--account")};
    else
        allowed = {QStringLiteral("--account"), QStringLiteral("--today")};
    for (const QString& o : given)
        if (!allowed.contains(o))
            return refuse(QStringLiteral("%1 不用于 stats %2").arg(o, table));
    // With the defaults from is always before to, so only given dates can fail this check.
    if (from > to)
        return refuse(QStringLiteral("开始日期晚于结束日期"));
    const bool balance = table.startsWith(QLatin1String("balance-"));
    // Both balance series need an account; the other tables keep finaId 0 when none was given.
    if (balance && !hasAccount)
        return refuse(QStringLiteral("余额变化需要 --account"));

    store::GridStatement s;
    QList<store::GridColumn> columns;
    if (table == QLatin1String("items")) {
        s = itemStatStatement(kind, from, to);
        columns = itemStatColumns();
    } else if (table == QLatin1String("compare")) {
        s = compareStatement(from, to);
        columns = compareColumns();
    } else if (table == QLatin1String("income") || table == QLatin1String("expense")) {
        const StatKind k = table == QLatin1String("income") ? StatKind::Income : StatKind::Expense;
        s = distributionStatement(k, chart ? DistributionMode::Chart : DistributionMode::Table, from, to);
        columns = distributionColumns(k);
    } else if (table == QLatin1String("month")) {
        s = monthStatStatement(year, month, finaId);
        columns = periodStatColumns(true);
    } else if (table == QLatin1String("year")) {
        s = yearStatStatement(year, finaId);
        columns = periodStatColumns(false);
    } else {
        // A moved --today gets noon as its time; the real today keeps the current time.
        const QDateTime now(today, today == today0 ? QTime::currentTime() : QTime(12, 0));
        const bool monthSeries = table == QLatin1String("balance-month");
        s = balanceSeriesStatement(monthSeries ? monthBalanceRows(now) : yearBalanceRows(now), finaId);
        columns = balanceColumns(monthSeries);
    }

    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    QStringList header;
    for (const store::GridColumn& c : columns)
        header << c.title;
    ctx.out << header.join(QLatin1Char('\t')) << '\n';
    // One running sum per column, added to only for columns with a Sum footer.
    QList<Money> sums(columns.size());
    bool anyFooter = false;
    {
        QSqlQuery q = store::exec(db, s.selectAllSql(), s.binds);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < columns.size(); ++c) {
                cells << statCellText(table, columns[c], q);
                if (columns[c].footer == store::FooterKind::Sum)
                    sums[c] += Money::fromVariant(q.value(columns[c].field));
            }
            ctx.out << cells.join(QLatin1Char('\t')) << '\n';
        }
    }
    QStringList footer;
    for (int c = 0; c < columns.size(); ++c) {
        const bool sum = columns[c].footer == store::FooterKind::Sum;
        anyFooter = anyFooter || sum;
        // The first column shows 合计 unless it is itself summed, and other non-sum columns stay
        // empty. With three columns and only the last summed, the line reads 合计, empty, then the
        // sum.
        footer << (sum ? ledger::plainAmount(sums[c]) : c == 0 ? QStringLiteral("合计") : QString());
    }
    // Tables with no Sum column print no footer line.
    if (anyFooter)
        ctx.out << footer.join(QLatin1Char('\t')) << '\n';
    store::closeDatabase(db);
    return 0;
}

} // namespace tavenor::cli
