/*
 * Prints the account overview tables and the narrative report from a read-only connection. Both
 * commands split their words through commandOptions and refuse with the usage text and kRefused
 * when it yields nothing. Both then resolve --today through todayOption before the data file is
 * opened. The database is closed on every path once it has been opened.
 */
#include "OverviewCommands.h"

#include "CliCells.h"
#include "app/Login.h"
#include "ledger/Currencies.h"
#include "ledger/LedgerText.h"
#include "reports/NarrativeReport.h"
#include "reports/Overview.h"
#include "store/ConfigStore.h"
#include "store/Database.h"

namespace tavenor::cli {

using namespace tavenor::reports;

namespace {

// The exit status of every refusal in this file.
constexpr int kRefused = 2;
const QChar kTab(QLatin1Char('\t'));

// There is no length check here; any text QDate parses with this format after trimming is
// accepted.
std::optional<QDate> dayOf(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// "--today D" when given, else the machine's date; nothing (with the message) when invalid.
std::optional<QDate> todayOption(CliContext& ctx, const QHash<QString, QString>& o) {
    if (!o.contains(QStringLiteral("--today")))
        return QDate::currentDate();
    const auto d = dayOf(o.value(QStringLiteral("--today")));
    // The message is written here, so callers only return kRefused on nullopt.
    if (!d)
        ctx.err << QStringLiteral("日期不对，应为 yyyy-MM-dd：%1").arg(o.value(QStringLiteral("--today"))) << '\n';
    return d;
}

} // namespace

int cmdOverview(CliContext& ctx) {
    static const char* usage = "usage: tavenor-cli overview distribution|balances|periods|summary [--today YYYY-MM-DD]";
    const QString what = ctx.args.value(0);
    const auto o = commandOptions(ctx.args.mid(1), {QStringLiteral("--today")});
    const QStringList parts = {QStringLiteral("distribution"), QStringLiteral("balances"), QStringLiteral("periods"),
                               QStringLiteral("summary")};
    // An unknown part, or no result from commandOptions, prints the usage text.
    if (!parts.contains(what) || !o) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    // --today is checked for every part, though only periods uses it.
    const std::optional<QDate> today = todayOption(ctx, *o);
    if (!today)
        return kRefused;
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    if (what == QLatin1String("distribution")) {
        ctx.out << QStringLiteral("名称\t金额\t数量\t占比\n");
        for (const DistributionEntry& e : distributionEntries(db))
            ctx.out << oneLine(e.name) << kTab << e.amount.toString(2) << kTab << e.count << kTab << e.share << '\n';
    } else if (what == QLatin1String("balances")) {
        // Currency names are loaded once, before the rows, so each row's curType can be turned
        // into a name.
        ledger::CurrencyCache currencies;
        currencies.load(db);
        ctx.out << QStringLiteral("类型\tFinaID\t账户\t余额\t币种\n");
        for (const AccountBalanceRow& r : balanceRows(db))
            ctx.out << r.finaTypeId << kTab << r.finaId << kTab << oneLine(r.name) << kTab << r.balance.toString(2)
                    << kTab << currencies.name(r.curType) << '\n';
    } else if (what == QLatin1String("periods")) {
        ctx.out << QStringLiteral("序号\t时间段\t收入(元)\t支出(元)\t报表\n");
        for (const PeriodRow& r : periodRows(db, *today))
            ctx.out << r.recNo << kTab << r.period << kTab << r.income.toString(2) << kTab << r.expense.toString(2)
                    << kTab << r.report << '\n';
    } else {
        ctx.out << wealthSummaryText(wealthFigures(db)) << '\n';
    }
    store::closeDatabase(db);
    return 0;
}

int cmdReport(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli report day --date D | month --year Y --month M | year --year Y [--today D]";
    const std::optional<ReportKind> kind = reportKindOf(ctx.args.value(0));
    const auto o = commandOptions(ctx.args.mid(1), {QStringLiteral("--date"), QStringLiteral("--year"),
                                                    QStringLiteral("--month"), QStringLiteral("--today")});
    if (!kind || !o) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    // The test below requires that day has --date and no --year, month has --year and --month, and
    // year has --year and no --month.
    const bool day = *kind == ReportKind::Day, month = *kind == ReportKind::Month;
    // Each kind takes exactly its own period options.
    if (o->contains(QStringLiteral("--date")) != day || o->contains(QStringLiteral("--year")) == day ||
        o->contains(QStringLiteral("--month")) != month) {
        ctx.err << usage << '\n';
        return kRefused;
    }
    const std::optional<QDate> today = todayOption(ctx, *o);
    if (!today)
        return kRefused;
    // The database opens before the period is checked, because the valid years come from
    // reportYears.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    ReportRequest r;
    r.kind = *kind;
    r.today = *today;
    QString refusal;
    if (day) {
        const auto d = dayOf(o->value(QStringLiteral("--date")));
        if (d)
            r.period = *d;
        else
            refusal = QStringLiteral("日期不对，应为 yyyy-MM-dd：%1").arg(o->value(QStringLiteral("--date")));
    } else {
        bool yearOk = false, monthOk = true;
        const int year = o->value(QStringLiteral("--year")).trimmed().toInt(&yearOk);
        // A year report fixes the month at 1, so its period is the first day of January of that
        // year.
        const int m = month ? o->value(QStringLiteral("--month")).trimmed().toInt(&monthOk) : 1;
        // The year must be one of those reportYears returns for today's year, not merely an
        // integer.
        if (!yearOk || !reportYears(db, today->year()).contains(year))
            refusal = QStringLiteral("年份不对：%1").arg(o->value(QStringLiteral("--year")));
        else if (!monthOk || m < 1 || m > 12)
            refusal = QStringLiteral("月份应为 1 到 12：%1").arg(o->value(QStringLiteral("--month")));
        else
            r.period = QDate(year, m, 1);
    }
    // A refused period still closes the already-open database before returning.
    if (!refusal.isEmpty()) {
        store::closeDatabase(db);
        ctx.err << refusal << '\n';
        return kRefused;
    }
    // userName is trimmed for the request but passed as stored to titleWithUserName.
    const store::SysConfig cfg = store::readSysConfig(db);
    r.userName = cfg.userName.trimmed();
    r.caption = app::titleWithUserName(app::programTitle(cfg), cfg.userName);
    for (const QString& line : reportLines(db, r))
        ctx.out << line << '\n';
    store::closeDatabase(db);
    return 0;
}

} // namespace tavenor::cli
