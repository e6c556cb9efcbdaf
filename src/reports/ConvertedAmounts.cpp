#include "ConvertedAmounts.h"

namespace tavenor::reports {

QString currencyRatesTable() {
    // SQLite takes the bare CurRate from the row that holds min(ID).
    return QStringLiteral("(SELECT CurType, CurRate, min(ID) AS FirstID FROM dCurInfo GROUP BY CurType)");
}

QString convertedUnitsSql(const QString& column) {
    return QStringLiteral("CAST(round(%1 * ifnull(r.CurRate, 1) * 10000) AS INTEGER)").arg(column);
}

QString unitsToAmountSql(const QString& units) { return QStringLiteral("(%1) / 10000.0").arg(units); }

} // namespace tavenor::reports
