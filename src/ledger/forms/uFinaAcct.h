#pragma once
// The accounts page "账户管理" of one account type: the accounts (closed ones greyed, last), the
// total in 元, and adding, editing and deleting accounts. The account dialog docks beside the
// list while it is open.

#include "LedgerEnv.h"

#include <QWidget>

class QAction;
class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace tavenor::ledger {

class TFinaInfoEditForm;

class TFinaAcctPage : public QWidget {
    Q_OBJECT
public:
    TFinaAcctPage(TLedgerEnv env, int finaTypeId, TFinaInfoEditForm* editForm,
                  QWidget* parent = nullptr);

    int finaTypeId() const { return finaTypeId_; }
    void load() { requery(); }
    void refresh() { requery(); }
    // Lists the accounts again, keeping the row number.
    void requery();
    // Makes the account of that FinaID current and opens it in the docked account dialog; false
    // when the list does not hold it.
    bool editAccountOf(int finaId);

Q_SIGNALS:
    // The list was read again.
    void listed();
    // An account was deleted: the journal and the data module's lists are out of date.
    void accountDeleted(int finaId);

private:
    void addAccount();
    void editAccount();
    void deleteCurrent();
    void dockEditForm();
    int currentFinaId() const;

    TLedgerEnv env_;
    int finaTypeId_;
    TFinaInfoEditForm* editForm_;
    QLabel* lbFinaAcct_;
    QTableWidget* grid_;
    QLabel* lbFinaInfoSum_;
    QAction* addAction_;
    QAction* editAction_;
    QAction* delAction_;
    QVBoxLayout* dock_;
};

} // namespace tavenor::ledger
