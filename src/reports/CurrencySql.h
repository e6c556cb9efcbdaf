#pragma once
// SQL pieces that convert amounts to the home currency inside a statement, shared by the
// statistics and the queries of the 查询统计 page.
//
// A statement joins the rates as `LEFT JOIN <kCurrencyRates> r ON a.CurType = r.CurType`: one row
// per currency code (the first row of a code, as the currency cache reads it), so a code listed
// twice never doubles a row, and a code missing from dCurInfo converts at rate 1. A converted
// amount is rounded to whole ten-thousandths line by line, as every converted amount of the
// program is (ledger/BusinessTypes.h convertAtRate); sums of them are exact.

#include <QString>

namespace tavenor::reports {

// The rate of each currency code: the first row of the code.
inline const QString kCurrencyRates =
    QStringLiteral("(SELECT CurType, CurRate, min(ID) AS FirstID FROM dCurInfo GROUP BY CurType)");

// An amount `column` converted with the rate of the joined rates `r`, in whole ten-thousandths.
inline QString convertedUnits(const QString& column) {
    return QStringLiteral("CAST(round(%1 * ifnull(r.CurRate, 1) * 10000) AS INTEGER)").arg(column);
}

// Whole ten-thousandths back to the stored REAL of the amount (exact: the division rounds once).
inline QString fromUnits(const QString& units) { return QStringLiteral("(%1) / 10000.0").arg(units); }

} // namespace tavenor::reports
