#pragma once
// What the special-business window starts from and what the journal offers on a business:
// the accounts a new business or a repayment entry begins with, and which loan, if any, a
// stored business is (its kind as stored, never its batches' names).

#include "Accounts.h"

#include <QList>
#include <QSqlDatabase>
#include <optional>

namespace tavenor::store {
class PickLists;
}

namespace tavenor::ledger {

struct SpeciAccounts {
    std::optional<int> dest; // first account; unset: none chosen
    std::optional<int> src;  // second account
};

// A new business of a kind: each side's remembered account (kinds 1-4 remember theirs) while
// its list still offers it, else the first offered account of the side's preselected type.
// `destOffered`/`srcOffered`: the open accounts each side offers for the kind.
SpeciAccounts newSpeciAccounts(int busiProp, const store::PickLists& remembered,
                               const QList<AccountRow>& destOffered, const QList<AccountRow>& srcOffered);
// A repayment entered from the side bar ("收款", "付款"): the first account of each list.
SpeciAccounts repaymentEntryAccounts(const QList<AccountRow>& destOffered,
                                     const QList<AccountRow>& srcOffered);

// The loan a stored business is: kSpeciPreOut (借出) or kSpeciPreIn (借入); 0 for any other
// kind or no such business.
int loanKindOf(const QSqlDatabase& db, int speciId);

} // namespace tavenor::ledger
