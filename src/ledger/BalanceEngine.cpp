#include "BalanceEngine.h"

#include "store/Database.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;

RecalcResult RecalcAllBal(const QSqlDatabase& db) {
    RecalcResult result;
    store::Transaction tx(db);
    exec(db, QStringLiteral("UPDATE tFinaBatch SET OccurBal = 0 WHERE OccurBal IS NULL AND "
                            "FinaID IN (SELECT FinaID FROM dFinaInfo)"));
    // Rows whose balance is already right are not written again.
    result.batchesChanged =
        exec(db, QStringLiteral(
                     "UPDATE tFinaBatch SET CurBal = r.bal FROM ("
                     " SELECT ID, sum(CAST(round(OccurBal * 10000) AS INTEGER)) OVER ("
                     "   PARTITION BY FinaID ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING"
                     " ) / 10000.0 AS bal"
                     " FROM tFinaBatch WHERE FinaID IN (SELECT FinaID FROM dFinaInfo)"
                     ") AS r WHERE tFinaBatch.ID = r.ID AND tFinaBatch.CurBal IS NOT r.bal"))
            .numRowsAffected();
    result.accountsChanged =
        exec(db, QStringLiteral(
                     "UPDATE dFinaInfo SET CurBal = s.total FROM ("
                     " SELECT f.FinaID, coalesce(sum(CAST(round(b.OccurBal * 10000) AS INTEGER)), 0)"
                     "   / 10000.0 AS total"
                     " FROM dFinaInfo f LEFT JOIN tFinaBatch b ON b.FinaID = f.FinaID"
                     " GROUP BY f.FinaID"
                     ") AS s WHERE dFinaInfo.FinaID = s.FinaID AND dFinaInfo.CurBal IS NOT s.total"))
            .numRowsAffected();
    tx.commit();
    return result;
}

} // namespace tavenor::ledger
