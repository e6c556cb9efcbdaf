#pragma once
// The account overview of the 我的账户 page (账户信息): how the money is spread (distribution
// entries), the balance of every open account by type, the income and expense of today, this
// month and this year, and the one-line wealth summary "  【快讯】".
//
// Amounts in 元: each account balance, holding, deposit or batch amount is converted at the
// rate of its currency and rounded to ten-thousandths before it is summed
// (reports/ConvertedAmounts.h), so every sum is exact; a currency code missing from dCurInfo
// converts at rate 1. Holdings (dStockInfo) are converted at their own currency's rate like
// everything else. Empty sums count 0.

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tavenor::reports {

using tavenor::Money;

// Icon numbers of the distribution view.
enum OverviewIcon { kIconCash = 3, kIconBank = 4, kIconDebit = 5, kIconCredit = 6, kIconStock = 7,
                    kIconProperty = 8, kIconGoods = 9 };

inline const QString kStockEntry = QStringLiteral("理财产品");
inline const QString kPropertyEntry = QStringLiteral("私家财物");
inline const QString kGoodsEntry = QStringLiteral("商品库存");

struct DistributionEntry {
    QString name;
    Money amount;    // absolute, in 元
    qint64 count = 0;
    int icon = 0;    // OverviewIcon; asset accounts (type 4) show the 理财产品 picture
    QString share;   // "0%" of the sum of all amounts (a sum of 0 counts as 1)
};

// One entry per account type present among the open accounts (1, 2, 4, 31, 32, by type number),
// then 理财产品, 私家财物 and 商品库存.
QList<DistributionEntry> distributionEntries(const QSqlDatabase& db);

// "%s\r\n%s元": the icon's caption; the tooltip of an icon.
QString distributionCaption(const DistributionEntry& e);
QString distributionTooltip(const DistributionEntry& e);
// The pie's label of a slice: name + " \r\n" + amount + "元 " + share.
QString distributionSliceLabel(const DistributionEntry& e);
// An amount as "0.##" shows it: at most two decimals, no trailing zeros.
QString shortAmount(Money amount);

// A row of the balance grid (gridFinaShow): a type's subtotal (FinaID 0, converted), an open
// account (its name indented by four spaces, in its own currency), or the total (type and
// FinaID 99, converted). Types 1, 2, 31, 32 have subtotal rows; asset accounts have none.
struct AccountBalanceRow {
    int finaTypeId = 0;
    int finaId = 0;
    QString name;
    Money balance;
    int curType = 0;
    bool isSubtotal() const { return finaId == 0; }
    bool isTotal() const { return finaId == 99 && finaTypeId == 99; }
};
inline constexpr int kBalanceTotalId = 99;
QList<AccountBalanceRow> balanceRows(const QSqlDatabase& db);

// A row of the period grid (gridFinaStat): 1 today, 2 this month, 3 this year. Income is the
// converted amount of the odd business types, expense the converted absolute amount of the
// even ones, on cash and bank accounts, business types 1, 2 and 5 to 12, business date from
// the period's first day up to (not including) tomorrow 00:00.
struct PeriodRow {
    int recNo = 0;
    QString period; // "2025年03月14日", "2025年03月合计", "    2025年累计"
    Money income;
    Money expense;
    QString report; // "财务日报", "财务月报", "财务年报"
};
QList<PeriodRow> periodRows(const QSqlDatabase& db, const QDate& today);

// A count of rows and their sum in 元 (an empty sum is 0).
struct CountedAmount {
    qint64 count = 0;
    Money sum;
};
// The first row of a statement giving a count and a sum in ten-thousandths.
CountedAmount countedAmount(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// The accounts of a condition on dFinaInfo `a` (fixed text of the caller, no user text) and
// their balance converted to 元.
CountedAmount convertedAccounts(const QSqlDatabase& db, const QString& condition = {});
// The holdings (dStockInfo) and their value CurNum × Cost, each at its own currency's rate.
CountedAmount holdingsValue(const QSqlDatabase& db);

// The summary line of lbFinaInfoTotal.
struct WealthFigures {
    Money owned;     // a: every account, closed ones too
    Money available; // a1: cash and bank
    Money lent;      // a2: receivables
    Money borrowed;  // a3: payables
    Money deposits;  // b: fixed deposits (loans are not deposits)
    Money holdings;  // c
    Money property;  // d
    Money goods;     // e
};
WealthFigures wealthFigures(const QSqlDatabase& db);
QString wealthSummaryText(const WealthFigures& f);

} // namespace tavenor::reports
