#pragma once
// The ledger's lists that the data module keeps for every window: the account lists, the item
// lists of the entry dialogs, the income tree of the category page and the currency cache.
// Read at start; once follow() is called, the change hub keeps them current.

#include "Accounts.h"
#include "Currencies.h"
#include "FinaItems.h"
#include "store/ChangeHub.h"
#include "store/TreeNodeSort.h"

#include <QList>
#include <functional>
#include <QSqlDatabase>
#include <vector>

namespace tavenor::ledger {

class TLedgerDicts {
public:
    void load(const QSqlDatabase& db);

    // dicFinaInfo: open accounts of all four types. dicFinaInfo1 and dicFinaInfo2: open accounts
    // of the types a window sets (cash and bank until one does).
    void requeryAccounts(const QSqlDatabase& db);
    void setAccountTypes(const QSqlDatabase& db, const QList<int>& types1,
                         const QList<int>& types2);
    // dicFinaItem1, dicFinaItem2 and the tree dicFinaItem.
    void requeryItems(const QSqlDatabase& db);
    void reloadCurrencies(const QSqlDatabase& db) { currencies.load(db); }
    // From now on (while `context` lives) a change of accounts, items or currencies the hub
    // reports requeries the lists it touches, before the views hear of it when this is the
    // hub's first subscription. `readable` says whether `db` may be read now (default: open).
    void follow(store::ChangeHub& hub, const QSqlDatabase& db, QObject* context,
                std::function<bool()> readable = {});

    CurrencyCache currencies;
    QList<AccountRow> dicFinaInfo, dicFinaInfo1, dicFinaInfo2;
    QList<FinaItemRow> dicFinaItem1, dicFinaItem2;
    std::vector<store::TreeNode> dicFinaItem;

    // The currency as each list shows it: "单位:美元" in dicFinaInfo, the name in the others.
    QString unitText(int curType) const;

private:
    QList<int> types1_{kFinaTypeMoney, kFinaTypeBank};
    QList<int> types2_{kFinaTypeMoney, kFinaTypeBank};
};

} // namespace tavenor::ledger
