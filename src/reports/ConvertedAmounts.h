#pragma once
// SQL pieces that convert batch and detail amounts to the home currency (元) inside a statement,
// so that footers and totals stay one aggregate over the listed rows.
//
// The rate of a currency code is the CurRate of its first dCurInfo row, as the currency cache
// reads it; a code missing from dCurInfo converts at rate 1. A converted amount is rounded to
// whole ten-thousandths (half away from zero, as ledger::convertAtRate rounds), so sums of
// converted amounts are exact.

#include <QString>

namespace tavenor::reports {

// A derived table (CurType, CurRate) with one row per currency code; join it as
// "LEFT JOIN <currencyRatesTable()> r ON a.CurType = r.CurType".
QString currencyRatesTable();

// The amount `column` times the rate of the joined rates `r`, in whole ten-thousandths (an
// INTEGER expression).
QString convertedUnitsSql(const QString& column);

// Whole ten-thousandths back to the stored REAL of the amount (exact: the division rounds once).
QString unitsToAmountSql(const QString& units);

} // namespace tavenor::reports
