/*
 * Builds the secretary's report as lines of text, one step of the reading at a time.
 * reportStepLines decides what each step says: step 1 is the opening, steps 2, 7 and 11 are
 * headings, step 4 is the cash-and-bank total, step 6 is the breakdown by account type with the
 * debt hints and holdings, step 9 is the period counts, step 13 is the day details or the
 * month/year distribution, and step 20 is the closing; every other step says nothing. reportLines
 * joins the greeting with steps 1 to 20 in order. Each period query binds the half-open range from
 * periodRange, and amounts arrive as converted ten-thousandth units that are shown with two
 * decimals.
 */
#include "NarrativeReport.h"

#include "ConvertedAmounts.h"
#include "Overview.h"
#include "QuickDates.h"
#include "ledger/BusinessTypes.h"
#include "ledger/Currencies.h"
#include "store/Database.h"
#include "store/Moment.h"
#include "store/Money.h"

#include <QSqlQuery>
#include <optional>

namespace tavenor::reports {

namespace {

using tavenor::Money;

// Name of the rates table, fixed once at static initialisation and spliced into every LEFT JOIN on
// CurType below.
const QString kRates = currencyRatesTable();

QString f2(Money m) { return m.toString(2); }


// The business-date range of the report's period.
DayRange periodRange(const ReportRequest& r) {
    // Half-open ranges: a day report for 2024-03-05 covers [03-05, 03-06); a month report for any
    // day of 2024-12 covers [2024-12-01, 2025-01-01); a year report covers Jan 1 up to the next
    // Jan 1.
    switch (r.kind) {
    case ReportKind::Day: return {r.period, r.period.addDays(1)};
    case ReportKind::Month: {
        const QDate first(r.period.year(), r.period.month(), 1);
        return {first, first.addMonths(1)};
    }
    case ReportKind::Year: return {QDate(r.period.year(), 1, 1), QDate(r.period.year() + 1, 1, 1)};
    }
    // Reached only for a value outside the three kinds; gives an empty range.
    return {};
}

// Both ends go in as day-start text, matching the ">= ? AND < ?" pair used by every period query
// in this file.
QVariantList rangeBinds(const DayRange& d) { return {store::dayStartText(d.from), store::dayStartText(d.toExclusive)}; }

QString accountLine(const QString& lead, const CountedAmount& c) {
    return lead + QStringLiteral("您目前共有[%1]个账户。 总余额是：%2 元。 ").arg(c.count).arg(f2(c.sum));
}

// The caller's condition is joined with AND, so it must be a non-empty condition on alias a.
CountedAmount openAccounts(const QSqlDatabase& db, const QString& where) {
    return convertedAccounts(db, QStringLiteral("a.Status = 0 AND ") + where);
}

QStringList accountTotal(const QSqlDatabase& db) {
    // Cash (1) and bank (2) accounts only; debts and assets are left out of this total.
    return {accountLine(QStringLiteral("    "), openAccounts(db, QStringLiteral("a.FinaTypeID IN (1, 2)")))};
}

QStringList accountsByType(const QSqlDatabase& db) {
    CountedAmount cash, bank, debt, invest;
    // One row per account type among the open accounts, each with its count and converted balance
    // in units.
    QSqlQuery q = store::exec(db, QStringLiteral("SELECT a.FinaTypeID, count(*), sum(%1) FROM dFinaInfo a LEFT JOIN %2 r "
                                                 "ON a.CurType = r.CurType WHERE a.Status = 0 GROUP BY a.FinaTypeID ORDER BY a.FinaTypeID")
                                      .arg(convertedUnitsSql(QStringLiteral("a.CurBal")), kRates));
    while (q.next()) {
        CountedAmount* group = nullptr;
        // Types 31 and 32 both accumulate into the debt group, which is why the loop adds with +=
        // instead of assigning; any type not listed is skipped by the continue below.
        switch (q.value(0).toInt()) {
        case 1: group = &cash; break;
        case 2: group = &bank; break;
        case 31:
        case 32: group = &debt; break;
        case 4: group = &invest; break;
        default: break;
        }
        if (!group)
            continue;
        group->count += q.value(1).toLongLong();
        group->sum += Money::fromUnits(q.value(2).toLongLong());
    }
    QStringList lines{QStringLiteral("    其中： ")};
    const std::pair<const CountedAmount*, QString> groups[] = {{&cash, QStringLiteral("      现金账户： ")},
                                                         {&bank, QStringLiteral("      银行账户： ")},
                                                         {&debt, QStringLiteral("      债务账户： ")},
                                                         {&invest, QStringLiteral("      投资账户： ")}};
    // Groups are printed in the order cash, bank, debt, invest, and a group with no accounts is
    // left out.
    for (const auto& [group, lead] : groups)
        if (group->count > 0)
            lines << accountLine(lead, *group);
    // The hints appear only when some debt account exists: lent counts type 31 accounts with a
    // positive balance, borrowed counts type 32 accounts with a negative balance, and that sum is
    // passed on without being made absolute.
    if (debt.count > 0) {
        lines << QStringLiteral("      ----------提示--------");
        const CountedAmount lent = openAccounts(db, QStringLiteral("a.FinaTypeID = 31 AND a.CurBal > 0"));
        if (lent.count > 0)
            lines << QStringLiteral("      债务方面，您借钱出去（应收款）： 目前共有[%1]个账户。 总余额是：%2 元。 ")
                         .arg(lent.count)
                         .arg(f2(lent.sum));
        const CountedAmount borrowed = openAccounts(db, QStringLiteral("a.FinaTypeID = 32 AND a.CurBal < 0"));
        if (borrowed.count > 0)
            lines << QStringLiteral("      债务方面，您借钱进来（应付款）： 目前共有[%1]个账户。 总余额是：%2 元。 ")
                         .arg(borrowed.count)
                         .arg(f2(borrowed.sum));
    }
    // Holdings at their own currency's rate.
    const CountedAmount stock = holdingsValue(db);
    // holdingsValue counts every dStockInfo row, so the line appears whenever any holding is
    // registered.
    if (stock.count > 0)
        lines << QStringLiteral("      您登记的投资产品（如股票，基金，债券，外汇，期货，黄金，房屋等等）： 目前共有[%1]个产品。 总价值是：%2 元。 ")
                     .arg(stock.count)
                     .arg(f2(stock.sum));
    return lines;
}

QStringList periodCounts(const QSqlDatabase& db, const ReportRequest& r) {
    const bool day = r.kind == ReportKind::Day;
    // The day counts go by the recording date over every account (the first line without the
    // openings); the month and year counts by the business date over cash and bank accounts.
    const QString column = day ? QStringLiteral("a.OccurDate") : QStringLiteral("a.BusiDate");
    // abs(OccurBal) makes incoming and outgoing batches both add positively; the base ends at the
    // date range so that further conditions can be appended with AND.
    const QString base = QStringLiteral("SELECT count(*), sum(%1) FROM tFinaBatch a INNER JOIN dFinaInfo c ON a.FinaID = c.FinaID "
                                        "LEFT JOIN %2 r ON a.CurType = r.CurType WHERE %3 >= ? AND %3 < ?")
                             .arg(convertedUnitsSql(QStringLiteral("abs(a.OccurBal)")), kRates, column);
    const QString own = QStringLiteral(" AND c.FinaTypeID IN (1, 2)");
    const QVariantList binds = rangeBinds(periodRange(r));
    // The first line drops batches named '开户'; for the day report it spans every account, while
    // month and year keep only cash and bank.
    const CountedAmount all = countedAmount(db, base + (day ? QString() : own) + QStringLiteral(" AND a.BatchName <> '开户'"), binds);
    // Odd FinaItemType counts as income and even as expense, always on cash and bank accounts; a
    // type 0 batch therefore lands in expense.
    const CountedAmount income = countedAmount(db, base + own + QStringLiteral(" AND a.FinaItemType % 2 = 1"), binds);
    const CountedAmount expense = countedAmount(db, base + own + QStringLiteral(" AND a.FinaItemType % 2 = 0"), binds);
    // Picks the word for the period, for example "这月" for a month report.
    const QString which = day ? QStringLiteral("这天") : r.kind == ReportKind::Month ? QStringLiteral("这月") : QStringLiteral("这年");
    return {QStringLiteral("    您%1记录了[%2]个单据。 总金额是：%3 元。 ").arg(which).arg(all.count).arg(f2(all.sum)),
            QStringLiteral("      收入：[%1]个单据。 总金额是：%2 元。 ").arg(income.count).arg(f2(income.sum)),
            QStringLiteral("      支出：[%1]个单据。 总金额是：%2 元。 ").arg(expense.count).arg(f2(expense.sum))};
}

Money absolute(Money m) { return m < Money() ? -m : m; }

// One sentence per detail line of the day's cash and bank batches, in detail ID order.
QStringList dayDetails(const QSqlDatabase& db, const ReportRequest& r) {
    ledger::CurrencyCache currencies;
    currencies.load(db);
    QSqlQuery q = store::exec(db,
                              QStringLiteral("SELECT a.FinaItemType, c.FinaItemName, d.OccurBal, a.CurType, b.FinaName "
                                             "FROM tFinaBatch a INNER JOIN tFinaDetail d ON a.BatchNo = d.BatchNo "
                                             "INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID "
                                             "INNER JOIN dFinaItemInfo c ON d.FinaItemID = c.FinaItemID "
                                             "WHERE a.BusiDate >= ? AND a.BusiDate < ? AND b.FinaTypeID IN (1, 2) ORDER BY d.ID"),
                              rangeBinds(periodRange(r)));
    QStringList lines;
    int n = 0;
    while (q.next()) {
        ++n;
        const int type = q.value(0).toInt();
        // The detail amount is shown without its sign; the sentence form carries the direction.
        const QString amount = f2(absolute(Money::fromVariant(q.value(2))));
        const QString currency = currencies.name(q.value(3).toInt());
        // Odd types 1 to 12 read as income and even ones as spending; other types print nothing
        // but still advance n, so rows of types 1, 0, 2 are numbered [1] and [3].
        if (type >= 1 && type <= 12 && type % 2 == 1)
            lines << QStringLiteral("    [%1]: 您通过%2获得%3%4收入，存入到%5账户。 ")
                         .arg(n)
                         .arg(q.value(1).toString(), amount, currency, q.value(4).toString());
        else if (type >= 1 && type <= 12)
            lines << QStringLiteral("    [%1]: 您从%2账户中取出%3%4用于%5。 ")
                         .arg(n)
                         .arg(q.value(4).toString(), amount, currency, q.value(1).toString());
    }
    // n counts rows read, so this message appears only when the query returned no rows at all.
    if (n == 0)
        lines << QStringLiteral("   这天还没有记账哦。");
    return lines;
}

QStringList distribution(const QSqlDatabase& db, const ReportRequest& r) {
    // Each half of the UNION has its own two placeholders, so the range is bound twice (four
    // values).
    const QVariantList range = rangeBinds(periodRange(r));
    // Detail lines by business type and item, then one row per special-business or goods type
    // from the batches; listed by business type, then item.
    QSqlQuery q = store::exec(
        db,
        QStringLiteral("SELECT a.FinaItemType, c.FinaItemID, c.FinaItemName, sum(%1) AS Units\n"
                       "  FROM tFinaBatch a INNER JOIN tFinaDetail d ON a.BatchNo = d.BatchNo\n"
                       "    INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID INNER JOIN dFinaItemInfo c ON d.FinaItemID = c.FinaItemID\n"
                       "    INNER JOIN dFinaItemInfo c2 ON c.FinaItemGroup = c2.FinaItemID LEFT JOIN %3 r ON a.CurType = r.CurType\n"
                       "  WHERE a.BusiDate >= ? AND a.BusiDate < ? AND b.FinaTypeID IN (1, 2)\n"
                       "  GROUP BY a.FinaItemType, c.FinaItemID, c.FinaItemName\n"
                       "UNION\n"
                       "SELECT a.FinaItemType, 0, '', sum(%2)\n"
                       "  FROM tFinaBatch a INNER JOIN dFinaInfo b ON a.FinaID = b.FinaID LEFT JOIN %3 r ON a.CurType = r.CurType\n"
                       "  WHERE a.BusiDate >= ? AND a.BusiDate < ? AND b.FinaTypeID IN (1, 2)\n"
                       "    AND a.FinaItemType IN (3, 4, 5, 6, 7, 8, 9, 10, 11, 12)\n"
                       "  GROUP BY a.FinaItemType\n"
                       "ORDER BY 1, 2, 3")
            .arg(convertedUnitsSql(QStringLiteral("d.OccurBal")), convertedUnitsSql(QStringLiteral("a.OccurBal")), kRates),
        range + range);
    QStringList lines;
    int n = 0;
    while (q.next()) {
        ++n;
        const int type = q.value(0).toInt();
        // The signed sum is made absolute after grouping, so a group whose amounts cancel out
        // shows 0.00.
        const QString amount = f2(absolute(Money::fromUnits(q.value(3).toLongLong())));
        // Types 1 and 2 are phrased per item; every other type, including its per-item rows from
        // the first half, is phrased by its business-type text.
        if (type == 1)
            lines << QStringLiteral("    [%1]: 您获得%2的%3元收入。 ").arg(n).arg(q.value(2).toString(), amount);
        else if (type == 2)
            lines << QStringLiteral("    [%1]: 您支出%2元用于%3。 ").arg(n).arg(amount, q.value(2).toString());
        else
            lines << QStringLiteral("    [%1]: 您用于%2方面%3元。 ").arg(n).arg(ledger::businessTypeText(type), amount);
    }
    // Only month and year reports reach this, because step 13 sends day reports to dayDetails.
    if (n == 0)
        lines << (r.kind == ReportKind::Month ? QStringLiteral("   这月还没有记账哦。") : QStringLiteral("   这年还没有记账哦。"));
    return lines;
}

QString longDate(const QDate& d) { return d.toString(QStringLiteral("yyyy年M月d日")); }

} // namespace

QString reportCaption(ReportKind kind) {
    switch (kind) {
    case ReportKind::Day: return QStringLiteral("财务日报");
    case ReportKind::Month: return QStringLiteral("财务月报");
    case ReportKind::Year: return QStringLiteral("财务年报");
    }
    return {};
}

// Matching is exact and case-sensitive; any other word gives no kind.
std::optional<ReportKind> reportKindOf(const QString& word) {
    if (word == QLatin1String("day"))
        return ReportKind::Day;
    if (word == QLatin1String("month"))
        return ReportKind::Month;
    if (word == QLatin1String("year"))
        return ReportKind::Year;
    return std::nullopt;
}

QString reportGreeting(const ReportRequest& r) {
    return QStringLiteral("尊贵的[%1]%2总设计师，我是您最贴心能干的秘书Tibbe，先向您问好！").arg(r.caption, r.userName.trimmed());
}

QStringList reportStepLines(const QSqlDatabase& db, const ReportRequest& r, int step) {
    // Maps Day, Month and Year (1 to 3) to 0 to 2 for the per-kind text arrays below.
    const int k = int(r.kind) - 1;
    // Steps not listed return an empty list, which the paced window treats as a step that only
    // waits.
    switch (step) {
    case 1: {
        const QString when[] = {QStringLiteral("。这天是") + r.period.toString(QStringLiteral("yyyy年M月d日.")),
                                QStringLiteral("。这月是") + r.period.toString(QStringLiteral("M月.")),
                                QStringLiteral("。这年是") + r.period.toString(QStringLiteral("yyyy年."))};
        return {QStringLiteral("很幸运能为您汇报") + r.caption + when[k]};
    }
    // The leading empty string yields a blank line before the heading.
    case 2: return {QString(), QStringLiteral("先汇报一下账户总体情况：")};
    case 4: return accountTotal(db);
    case 6: return accountsByType(db);
    case 7: {
        const QString which[] = {QStringLiteral("这天"), QStringLiteral("这月"), QStringLiteral("这年")};
        return {QString(), QStringLiteral("现在汇报%1账本总体情况：").arg(which[k])};
    }
    case 9: return periodCounts(db, r);
    case 11: {
        const QString text[] = {QStringLiteral("现在回顾下这天账务明细："), QStringLiteral("现在回顾下这月账务开支分布："),
                                QStringLiteral("现在回顾下今年账务开支分布：")};
        return {QString(), text[k]};
    }
    case 13: return r.kind == ReportKind::Day ? dayDetails(db, r) : distribution(db, r);
    // The year report names a different office from the day and month reports.
    case 20: {
        const QString place = r.kind == ReportKind::Year ? QStringLiteral("于总书记办公室，汇报人：Tibbe。")
                                                         : QStringLiteral("于") + r.userName.trimmed() +
                                                               QStringLiteral("总设计师办公室，汇报人：Tibbe。");
        return {QString(), QStringLiteral("    公元：") + longDate(r.today) + place, QString()};
    }
    default: return {};
    }
}

QStringList reportLines(const QSqlDatabase& db, const ReportRequest& r) {
    QStringList lines{reportGreeting(r)};
    for (int step = kReportFirstStep; step <= kReportLastStep; ++step)
        lines += reportStepLines(db, r, step);
    return lines;
}

QStringList reportFarewell(const QString& userName, const QString& contactMail, const QString& webSite) {
    return {userName.trimmed() + QStringLiteral("总设计师您慢慢审阅，Tibbe先告辞了。您对此有什么指示请给我发邮件：") + contactMail +
                QStringLiteral(" 或者访问") + webSite + QStringLiteral("告诉我哦。"),
            QStringLiteral("总设计师，bye-bye！")};
}

QList<int> reportYears(const QSqlDatabase& db, int thisYear) {
    // The fixed span 2009 to 2038 only widens: an earliest batch year of 2005 and thisYear 2040
    // give 2005 to 2040.
    int first = 2009, last = 2038;
    const store::Moment earliest = store::Moment::fromStored(store::scalar(db, QStringLiteral("SELECT min(BusiDate) FROM tFinaBatch")));
    // When the stored minimum gives a null moment, the lower bound stays at 2009.
    if (!earliest.isNull())
        first = std::min(first, earliest.date().year());
    last = std::max(last, thisYear);
    QList<int> years;
    for (int y = first; y <= last; ++y)
        years << y;
    return years;
}

} // namespace tavenor::reports
