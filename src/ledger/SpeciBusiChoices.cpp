/*
 * Picks the starting accounts for special-business entries and reads the loan kind of a stored
 * business. newSpeciAccounts() prefers each side's remembered account while that side's offered
 * list still holds it. Otherwise it falls back to the first offered account of the side's
 * preselected type. Repayment entries just take the head of each list.
 */
#include "SpeciBusiChoices.h"

#include "SpeciBusiPosting.h"
#include "store/Database.h"
#include "store/PickLists.h"

namespace tavenor::ledger {

namespace {

// The ID comes back only when an offered row carries it, so a remembered account that the list no
// longer offers is dropped.
std::optional<int> offered(const QList<AccountRow>& list, int finaId) {
    for (const AccountRow& a : list)
        if (a.finaId == finaId)
            return finaId;
    return std::nullopt;
}

std::optional<int> firstOfType(const QList<AccountRow>& list, int type) {
    for (const AccountRow& a : list)
        if (a.finaTypeId == type)
            return a.finaId;
    return std::nullopt;
}

} // namespace

SpeciAccounts newSpeciAccounts(int busiProp, const store::PickLists& remembered,
                               const QList<AccountRow>& destOffered, const QList<AccountRow>& srcOffered) {
    const SpeciKind& kind = speciKind(busiProp);
    SpeciAccounts a;
    // Kinds with destSlot 0 keep no remembered accounts and go straight to the preselected types.
    if (kind.destSlot != 0) {
        a.dest = offered(destOffered, remembered.finaInfoSlot(kind.destSlot).toInt());
        a.src = offered(srcOffered, remembered.finaInfoSlot(kind.srcSlot).toInt());
    }
    // Each side falls back on its own, so a remembered first account can pair with a preselected
    // second one.
    if (!a.dest)
        a.dest = firstOfType(destOffered, kind.destPreselect);
    if (!a.src)
        a.src = firstOfType(srcOffered, kind.srcPreselect);
    return a;
}

SpeciAccounts repaymentEntryAccounts(const QList<AccountRow>& destOffered,
                                     const QList<AccountRow>& srcOffered) {
    auto first = [](const QList<AccountRow>& list) {
        // An empty list leaves that side unset.
        return list.isEmpty() ? std::optional<int>() : std::optional<int>(list.first().finaId);
    };
    return {first(destOffered), first(srcOffered)};
}

int loanKindOf(const QSqlDatabase& db, int speciId) {
    const int kind =
        store::scalar(db, QStringLiteral("SELECT BusiProp FROM tSpeciBusi WHERE SpeciID = ?"), {speciId}).toInt();
    // Any other stored kind, or a missing row whose value turns to 0 under toInt(), gives 0.
    return kind == kSpeciPreOut || kind == kSpeciPreIn ? kind : 0;
}

} // namespace tavenor::ledger
