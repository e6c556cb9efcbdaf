/*
 * Fills and refreshes the shared ledger lists held in TLedgerDicts. load() reads the currency
 * cache first, then the account lists, then the item lists. follow() adds one change-hub
 * subscription that reruns only the requeries a reported change touches. The two type lists set
 * through setAccountTypes() decide what requeryAccounts() puts in dicFinaInfo1 and dicFinaInfo2.
 */
#include "LedgerDicts.h"

namespace tavenor::ledger {

void TLedgerDicts::load(const QSqlDatabase& db) {
    currencies.load(db);
    requeryAccounts(db);
    requeryItems(db);
}

void TLedgerDicts::requeryAccounts(const QSqlDatabase& db) {
    dicFinaInfo = activeAccounts(db, accountTypes());
    dicFinaInfo1 = activeAccounts(db, types1_);
    dicFinaInfo2 = activeAccounts(db, types2_);
}

void TLedgerDicts::setAccountTypes(const QSqlDatabase& db, const QList<int>& types1,
                                   const QList<int>& types2) {
    types1_ = types1;
    types2_ = types2;
    // The lists are requeried at once, so they match the new types without waiting for a change
    // from the hub.
    requeryAccounts(db);
}

void TLedgerDicts::requeryItems(const QSqlDatabase& db) {
    dicFinaItem1 = itemList(db, kIncomeKind);
    dicFinaItem2 = itemList(db, kExpenseKind);
    // Only income items get a tree; the expense items exist only as the flat dicFinaItem2.
    dicFinaItem = store::buildTree(itemTreeRows(db, kIncomeKind));
}

void TLedgerDicts::follow(store::ChangeHub& hub, const QSqlDatabase& db, QObject* context,
                          std::function<bool()> readable) {
    using store::DataKind;
    hub.subscribe(context, DataKind::Accounts | DataKind::Items | DataKind::Currencies,
                  [this, &db, readable = std::move(readable)](const store::DataChange& change) {
                      // Without a callback, an open db is enough to read. When a callback is
                      // given, it alone decides, even if db is open.
                      if (readable ? !readable() : !db.isOpen())
                          return;
                      if (change.touches(DataKind::Currencies))
                          reloadCurrencies(db);
                      // Currencies are reloaded above before the accounts are requeried, so when
                      // one change touches both, the account lists are rebuilt after the cache is
                      // current.
                      if (change.touches(DataKind::Accounts | DataKind::Currencies))
                          requeryAccounts(db);
                      if (change.touches(DataKind::Items))
                          requeryItems(db);
                  });
}

QString TLedgerDicts::unitText(int curType) const {
    // The label comes first and then the cached currency name; the other lists use
    // currencies.name() directly.
    return QStringLiteral("单位:") + currencies.name(curType);
}

} // namespace tavenor::ledger
