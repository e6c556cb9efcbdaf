#include "BalanceEngine.h"

#include "store/Database.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;

RecalcResult RecalcAllBal(const QSqlDatabase& db) {
    RecalcResult result;
    store::Transaction tx(db);
    // One pass over the batches in account order: a missing amount becomes 0 and every row
    // whose balance is not already right is written.
    result.batchesChanged =
        exec(db, QStringLiteral(
                     "UPDATE tFinaBatch SET CurBal = r.bal, OccurBal = coalesce(OccurBal, 0) FROM ("
                     " SELECT ID, sum(CAST(round(coalesce(OccurBal, 0) * 10000) AS INTEGER)) OVER ("
                     "   PARTITION BY FinaID ORDER BY BusiDate, ID ROWS UNBOUNDED PRECEDING"
                     " ) / 10000.0 AS bal"
                     " FROM tFinaBatch WHERE FinaID IN (SELECT FinaID FROM dFinaInfo)"
                     ") AS r WHERE tFinaBatch.ID = r.ID"
                     " AND (tFinaBatch.CurBal IS NOT r.bal OR tFinaBatch.OccurBal IS NULL)"))
            .numRowsAffected();
    // An account's total is the running balance after its last batch.
    result.accountsChanged =
        exec(db, QStringLiteral(
                     "UPDATE dFinaInfo SET CurBal = s.total FROM ("
                     " SELECT f.FinaID, coalesce((SELECT b.CurBal FROM tFinaBatch b"
                     "   WHERE b.FinaID = f.FinaID ORDER BY b.BusiDate DESC, b.ID DESC LIMIT 1), 0)"
                     "   AS total FROM dFinaInfo f"
                     ") AS s WHERE dFinaInfo.FinaID = s.FinaID AND dFinaInfo.CurBal IS NOT s.total"))
            .numRowsAffected();
    tx.commit();
    return result;
}

} // namespace tavenor::ledger
