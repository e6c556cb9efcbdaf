#pragma once
// Running balances of the accounts.
//
// Within an account, batches count in ascending BusiDate, ties broken by ascending ID. A
// batch's CurBal is the account's balance right after it: the sum of the OccurBal of every
// batch of the account up to and including it. An account's dFinaInfo.CurBal is the sum of all
// its batches. Sums are taken over exact four-decimal amounts (whole ten-thousandths), so the
// stored values are the canonical four-decimal ones and a full recomputation matches an
// incremental posting exactly.

#include <QSqlDatabase>

namespace tavenor::ledger {

struct RecalcResult {
    int batchesChanged = 0;
    int accountsChanged = 0;
};

// The full recomputation: every batch of every account of dFinaInfo gets its running balance
// and every account its total, in one set-based pass and one unit of work. A missing OccurBal
// counts as, and is stored as, 0. Batches of accounts that do not exist are left alone.
RecalcResult RecalcAllBal(const QSqlDatabase& db);

} // namespace tavenor::ledger
