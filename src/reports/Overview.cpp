/*
 * Computes the figures of the account overview: how money is spread across types with percentage
 * shares, the balance grid, the income and expense of today, this month and this year, and the
 * wealth summary line. countedAmount is the common reader: it runs one statement and takes a count
 * and an integer ten-thousandth sum from the first row. convertedAccounts and holdingsValue build
 * on it and add the rates join. Sums become Money through unitsOf, so the NULL sum of an empty set
 * counts as zero.
 */
#include "Overview.h"

#include "ConvertedAmounts.h"
#include "invest/Savings.h"
#include "ledger/Currencies.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QSqlQuery>
#include <cmath>

namespace tavenor::reports {

namespace {

const QString kRates = currencyRatesTable();

// A NULL value, as SQL sum gives over no rows, becomes 0 units.
Money unitsOf(const QVariant& v) { return Money::fromUnits(v.isNull() ? 0 : v.toLongLong()); }

Money absolute(Money m) { return m < Money() ? -m : m; }

// "0%": the share rounded to a whole percent, half away from zero.
QString shareText(Money amount, Money total) {
    // A zero total divides by one 元 in units, so every share of an all-zero set is 0%. Example: 25
    // 元 of 200 元 gives 12.5, which llround turns into "13%".
    const long double t = total.isZero() ? 1.0L * Money::kScale : (long double)total.units();
    const long double pct = (long double)amount.units() * 100.0L / t;
    return QString::number((long long)std::llround((double)pct)) + QLatin1Char('%');
}

CountedAmount property(const QSqlDatabase& db) {
    // PropNowAmt is scaled to ten-thousandths and rounded per row, with no currency conversion.
    return countedAmount(db, QStringLiteral("SELECT count(*), sum(CAST(round(PropNowAmt * 10000) AS INTEGER)) FROM dPropInfo"));
}

// Stock valued at the latest sale price, or the latest purchase price without one.
CountedAmount goodsStock(const QSqlDatabase& db) {
    // Example: PriceOutNew 0, PriceInNew 2.5, Num 4 gives 10 元, that is 100000 units.
    return countedAmount(db, QStringLiteral("SELECT count(*), sum(CAST(round(iif(PriceOutNew = 0, PriceInNew, PriceOutNew) * "
                                       "Num * 10000) AS INTEGER)) FROM dGoodsStock"));
}

// Any unlisted type, including asset accounts (4), gets the stock icon.
int iconOfType(int finaTypeId) {
    switch (finaTypeId) {
    case 1: return kIconCash;
    case 2: return kIconBank;
    case 31: return kIconDebit;
    case 32: return kIconCredit;
    default: return kIconStock;
    }
}

QString amountText(Money m) { return m.toString(2); }

} // namespace

CountedAmount countedAmount(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = store::exec(db, sql, binds);
    CountedAmount r;
    // Only the first row is read; with no row, count and sum stay 0.
    if (q.next()) {
        r.count = q.value(0).toLongLong();
        r.sum = unitsOf(q.value(1));
    }
    return r;
}

CountedAmount convertedAccounts(const QSqlDatabase& db, const QString& condition) {
    // An empty condition adds no WHERE at all, so closed accounts are counted too.
    return countedAmount(db, QStringLiteral("SELECT count(*), sum(%1) FROM dFinaInfo a LEFT JOIN %2 r ON a.CurType = r.CurType")
                                     .arg(convertedUnitsSql(QStringLiteral("a.CurBal")), kRates) +
                                 (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition));
}

CountedAmount holdingsValue(const QSqlDatabase& db) {
    return countedAmount(db, QStringLiteral("SELECT count(*), sum(%1) FROM dStockInfo a LEFT JOIN %2 r ON a.CurType = r.CurType")
                                 .arg(convertedUnitsSql(QStringLiteral("a.CurNum * a.Cost")), kRates));
}

QString shortAmount(Money amount) {
    QString text = amount.toString(2);
    // Trimming happens only after a decimal point, so "100" keeps its zeros while "12.50" becomes
    // "12.5" and "3.00" becomes "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A result of "-0" is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QList<DistributionEntry> distributionEntries(const QSqlDatabase& db) {
    QList<DistributionEntry> entries;
    QSqlQuery q = store::exec(
        db, QStringLiteral("SELECT a.FinaTypeID, b.FinaTypeName, sum(%1), count(*) FROM dFinaInfo a "
                           "INNER JOIN dFinaType b ON a.FinaTypeID = b.FinaTypeID LEFT JOIN %2 r ON a.CurType = r.CurType "
                           "WHERE a.FinaTypeID IN (1, 2, 31, 32, 4) AND a.Status = 0 "
                           "GROUP BY a.FinaTypeID, b.FinaTypeName ORDER BY a.FinaTypeID")
                .arg(convertedUnitsSql(QStringLiteral("a.CurBal")), kRates));
    // Type amounts are made absolute, so a negative payables balance still adds a positive slice.
    while (q.next())
        entries.append({q.value(1).toString(), absolute(unitsOf(q.value(2))), q.value(3).toLongLong(),
                        iconOfType(q.value(0).toInt()), {}});
    // The three fixed entries are appended even when their count is 0.
    const CountedAmount stock = holdingsValue(db), prop = property(db), goods = goodsStock(db);
    entries.append({kStockEntry, absolute(stock.sum), stock.count, kIconStock, {}});
    entries.append({kPropertyEntry, absolute(prop.sum), prop.count, kIconProperty, {}});
    entries.append({kGoodsEntry, absolute(goods.sum), goods.count, kIconGoods, {}});
    // The total is a sum of absolute amounts, so each share is measured against the whole pie.
    Money total;
    for (const DistributionEntry& e : entries)
        total += e.amount;
    for (DistributionEntry& e : entries)
        e.share = shareText(e.amount, total);
    return entries;
}

QString distributionCaption(const DistributionEntry& e) {
    return QStringLiteral("%1\r\n%2元").arg(e.name, shortAmount(e.amount));
}

QString distributionTooltip(const DistributionEntry& e) {
    return QStringLiteral("账户类型：%1\r\n账户数：%2\r\n金额：%3元\r\n占比：%4")
        .arg(e.name)
        .arg(e.count)
        .arg(shortAmount(e.amount), e.share);
}

QString distributionSliceLabel(const DistributionEntry& e) {
    return e.name + QStringLiteral(" \r\n") + shortAmount(e.amount) + QStringLiteral("元 ") + e.share;
}

QList<AccountBalanceRow> balanceRows(const QSqlDatabase& db) {
    // Subtotals and the total are converted to 元, while each account's own balance stays in its
    // currency. Sorting by type then FinaID puts a subtotal (FinaID 0) before its accounts and the
    // total row (99, 99) after types below 99. Asset accounts appear with no subtotal, but the
    // total includes them.
    const QString converted = convertedUnitsSql(QStringLiteral("a.CurBal"));
    // Balances leave the statement as whole ten-thousandths: subtotals and the total converted,
    // the accounts' own balances as stored.
    QSqlQuery q = store::exec(
        db, QStringLiteral(
                "SELECT * FROM (\n"
                "  SELECT a.FinaTypeID, 0 AS FinaID, b.FinaTypeName AS FinaName, sum(%1) AS Units, 0 AS CurType\n"
                "    FROM dFinaInfo a INNER JOIN dFinaType b ON a.FinaTypeID = b.FinaTypeID LEFT JOIN %2 r ON a.CurType = r.CurType\n"
                "    WHERE a.FinaTypeID IN (1, 2, 31, 32) AND a.Status = 0 GROUP BY a.FinaTypeID, b.FinaTypeName\n"
                "  UNION ALL\n"
                "  SELECT a.FinaTypeID, a.FinaID, '    ' || a.FinaName, CAST(round(a.CurBal * 10000) AS INTEGER), a.CurType\n"
                "    FROM dFinaInfo a WHERE a.Status = 0\n"
                "  UNION ALL\n"
                "  SELECT 99, 99, '合计', sum(%1), 0 FROM dFinaInfo a LEFT JOIN %2 r ON a.CurType = r.CurType WHERE a.Status = 0\n"
                ") ORDER BY FinaTypeID, FinaID")
                .arg(converted, kRates));
    QList<AccountBalanceRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), unitsOf(q.value(3)),
                     q.value(4).toInt()});
    return rows;
}

QList<PeriodRow> periodRows(const QSqlDatabase& db, const QDate& today) {
    // Tomorrow 00:00 is the shared exclusive upper end, so batches dated after today are left out
    // of all three rows.
    const QDate tomorrow = today.addDays(1);
    const struct {
        QString period, report;
        QDate from;
    } periods[] = {
        {today.toString(QStringLiteral("yyyy年MM月dd日")), QStringLiteral("财务日报"), today},
        {today.toString(QStringLiteral("yyyy年MM月合计")), QStringLiteral("财务月报"), QDate(today.year(), today.month(), 1)},
        {today.toString(QStringLiteral("    yyyy年累计")), QStringLiteral("财务年报"), QDate(today.year(), 1, 1)},
    };
    // One range on the indexed business date per row; the upper end (tomorrow 00:00) is out.
    const QString sql = QStringLiteral(
        "SELECT sum(iif(a.FinaItemType % 2 = 1, %1, 0)), sum(iif(a.FinaItemType % 2 = 0, %2, 0))\n"
        "  FROM tFinaBatch a INNER JOIN dFinaInfo c ON a.FinaID = c.FinaID LEFT JOIN %3 r ON a.CurType = r.CurType\n"
        "  WHERE a.BusiDate >= ? AND a.BusiDate < ? AND a.FinaItemType IN (1, 2, 5, 6, 7, 8, 9, 10, 11, 12)\n"
        "    AND c.FinaTypeID IN (1, 2)")
                            .arg(convertedUnitsSql(QStringLiteral("a.OccurBal")),
                                 convertedUnitsSql(QStringLiteral("abs(a.OccurBal)")), kRates);
    QList<PeriodRow> rows;
    int recNo = 0;
    // One query per period, numbered 1 to 3 in the order today, month, year.
    for (const auto& p : periods) {
        QSqlQuery q = store::exec(db, sql, {store::dayStartText(p.from), store::dayStartText(tomorrow)});
        PeriodRow row{++recNo, p.period, {}, {}, p.report};
        if (q.next()) {
            row.income = unitsOf(q.value(0));
            row.expense = unitsOf(q.value(1));
        }
        rows.append(row);
    }
    return rows;
}

WealthFigures wealthFigures(const QSqlDatabase& db) {
    WealthFigures f;
    // No condition, so owned includes closed accounts, while lent and borrowed sum types 31 and 32
    // with their signs.
    f.owned = convertedAccounts(db).sum;
    f.available = convertedAccounts(db, QStringLiteral("a.FinaTypeID IN (1, 2)")).sum;
    f.lent = convertedAccounts(db, QStringLiteral("a.FinaTypeID IN (31)")).sum;
    f.borrowed = convertedAccounts(db, QStringLiteral("a.FinaTypeID IN (32)")).sum;
    // The deposits as the 定期存贷 page totals them; loans are debts, not deposits.
    ledger::CurrencyCache currencies;
    // The currency cache is needed by savingTotals to total the deposits.
    currencies.load(db);
    f.deposits = invest::savingTotals(db, currencies).deposits;
    f.holdings = holdingsValue(db).sum;
    f.property = property(db).sum;
    f.goods = goodsStock(db).sum;
    return f;
}

QString wealthSummaryText(const WealthFigures& f) {
    // The deposits' share of the money owned, in percent with two decimals (a = 0 counts as 1).
    const long double owned = f.owned.isZero() ? 1.0L * Money::kScale : (long double)f.owned.units();
    const Money share = Money::fromUnits(std::llround((double)((long double)f.deposits.units() * 100.0L / owned * Money::kScale)));
    // Assets are holdings, property and goods; the total household wealth adds them to owned.
    const Money assets = f.holdings + f.property + f.goods;
    return QStringLiteral("  【快讯】") +
           QStringLiteral("  一、拥有资金:%1 元. 其中 ").arg(amountText(f.owned)) +
           QStringLiteral("（1）可用资金:%1 元; ").arg(amountText(f.available)) +
           QStringLiteral("（2）借出资金:%1 元; ").arg(amountText(f.lent)) +
           QStringLiteral("（3）借入资金:%1 元; ").arg(amountText(f.borrowed)) +
           QStringLiteral("（4）定期存款:%1 元; 占拥有资金的:%2%").arg(amountText(f.deposits), amountText(share)) +
           QStringLiteral("  二、理财资产持仓:%1 元; ").arg(amountText(f.holdings)) +
           QStringLiteral("  三、私家财物当前市值:%1 元; ").arg(amountText(f.property)) +
           QStringLiteral("  四、商品库存当前市值:%1 元; ").arg(amountText(f.goods)) +
           QStringLiteral("  【合计】总家产：%1元.  其中资产:%2 元; ").arg(amountText(f.owned + assets), amountText(assets));
}

} // namespace tavenor::reports
