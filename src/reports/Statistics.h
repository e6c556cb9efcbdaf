#pragma once
// The statistics of the 查询统计 page: each one a statement for the shared grid (its rows in
// the order shown, its columns, titles and formats) plus the texts of its labels.
//
// Amounts in the home currency: every amount is converted line by line with the current
// `CurRate` of its batch's currency and rounded to ten-thousandths (as every converted amount
// of the program is, ledger/BusinessTypes.h convertAtRate); sums add those as whole
// ten-thousandths, so they are exact. A currency code missing from dCurInfo converts at rate 1,
// as the currency cache reads it. A result amount column holds the canonical REAL of its
// four-decimal value; empty (NULL) where nothing was summed.
//
// - Item statistics (收支科目统计): one row per live income (or expense) item and one per
//   group summing its live items, each group before its items; items without lines in the
//   period are listed with an empty amount and a count of 0. The ratio is the amount in percent
//   of the period's total over batches of the income (expense) business type; a total below
//   0.0001 divides by 1.
// - Comparison (收支对比分析): detail lines of the period by business type and item; income
//   types 1,3,5,7,9 fill AmtGet, expense types 2,4,6,8,10 AmtPay.
// - Distributions (收入分配分析, 支出分配分析): the detail lines of the income types
//   1,3,5,7,9,11 (expense 2,4,6,8,10,12) of the period, one row per line (table mode) or summed
//   by group and item name (chart mode).
// - Month and year statistics (月份收支统计, 年度收支统计): batch amounts of one account or all,
//   one row per day (month) or month (year) that has a batch in one of thirteen columns: a
//   column per business type, where 3, 4, 5 and 6 count only as "存款业务", "取款业务",
//   "借出业务", "借入业务" (a plain transfer counts nowhere).
// - Balance series (当月余额变化, 当年余额变化): the balance of one account, in its own
//   currency, after its last batch (by BusiDate, then ID) before each row's cut-off; 0 before
//   its first batch.
//
// Periods are ranges on the indexed BusiDate column, the dates of both ends included.

#include "store/GridQuery.h"
#include "store/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tavenor::reports {

enum class StatKind { Income = 1, Expense = 2 };

// "收入" / "支出".
QString statKindText(StatKind kind);

// ---- 收支科目统计 ------------------------------------------------------------------------
store::GridStatement itemStatStatement(StatKind kind, const QDate& from, const QDate& to);
QList<store::GridColumn> itemStatColumns();
// The shown name: groups (level 1) as they are, items with four spaces in front.
QString itemStatNameText(int level, const QString& name);

// ---- 收支对比分析 ------------------------------------------------------------------------
store::GridStatement compareStatement(const QDate& from, const QDate& to);
QList<store::GridColumn> compareColumns();
// "从2025-03-01至2025-03-31 收入:1200元 支出:80元 结余:1120元"
QString compareSumText(const QDate& from, const QDate& to, Money income, Money expense);

// ---- 收入分配分析 / 支出分配分析 ----------------------------------------------------------
enum class DistributionMode { Table, Chart };
store::GridStatement distributionStatement(StatKind kind, DistributionMode mode, const QDate& from,
                                           const QDate& to);
QList<store::GridColumn> distributionColumns(StatKind kind);
// "从2025-03-01至2025-03-31 总收入:1200元 " (总支出 for expenses).
QString distributionSumText(StatKind kind, const QDate& from, const QDate& to, Money total);
// The pie's title: "收入分配分析" / "支出分配分析".
QString distributionTitle(StatKind kind);

// A slice of a pie: the positive amounts only (a pie cannot show a negative share), biggest
// first; slices below `minShare` of the whole, and the smallest beyond `maxSlices` slices, are
// gathered into one slice "其他" at the end (when that gathers two or more; a single small slice
// keeps its name), and so is an item itself named "其他".
struct PieSlice {
    QString label;
    double value = 0;
};
inline const QString kOtherSlice = QStringLiteral("其他");
QList<PieSlice> pieSlices(const QList<PieSlice>& amounts, double minShare = 0.03, int maxSlices = 10);

// ---- 月份收支统计 / 年度收支统计 ----------------------------------------------------------
// finaId 0: every account ("所有").
store::GridStatement monthStatStatement(int year, int month, int finaId);
store::GridStatement yearStatStatement(int year, int finaId);
// month: "日期" (BusiDate, a day); year: "月份" (BusiMonth, 1..12). Then Bal0..Bal12 in the
// order shown (投资|收入 Bal10 before 投资|支出 Bal9), each with a sum footer; "合计" under the
// first column.
QList<store::GridColumn> periodStatColumns(bool month);
// The years the choosers offer ("2005年".."2030年") and the month list (" 1月".."12月").
QStringList statYearItems();
QStringList statMonthItems();
// The month number of a month-list item: its first two characters, trimmed.
int monthOfItem(const QString& item);

// ---- 当月余额变化 / 当年余额变化 ----------------------------------------------------------
struct BalanceRow {
    QDate date;   // the row's day
    QDate cutOff; // batches before this day count
    QString showX; // the chart's label: the day of the month, or the month and "月"
};
// Month series at `now`: the days from now minus one month to today, each up to its end.
QList<BalanceRow> monthBalanceRows(const QDateTime& now);
// Year series at `now`: s = the last day of the current month a year ago; n = the whole months
// from s (23:59:59) to now; the rows are s + 1 … s + n + 2 months (the day of s, clamped to
// shorter months), each up to the end of its month: a row counts the batches before the first
// day of the following month. The last row is the month after the current one.
QList<BalanceRow> yearBalanceRows(const QDateTime& now);
// ID (1..), BusiDate, CurBal, ShowX for the rows, in row order.
store::GridStatement balanceSeriesStatement(const QList<BalanceRow>& rows, int finaId);
QList<store::GridColumn> balanceColumns(bool month);
// "mm-dd(DDDD)": "12-13(星期日)".
QString balanceDayText(const QDate& day);

} // namespace tavenor::reports
