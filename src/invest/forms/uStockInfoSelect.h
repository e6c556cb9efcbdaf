#pragma once
// TStockInfoSelectForm "选择理财产品": the holdings picker under a trade line's 代码 cell. It
// lists the holdings of the trade's kind that have a quantity, by code; a double click (or
// Enter) chooses one, another window taking the focus closes it without a choice. Selected and
// focused cells are drawn red on the tooltip background.

#include "invest/Securities.h"
#include "ledger/forms/PopupWindow.h"

class QTableWidget;

namespace tavenor::invest {

class TStockInfoSelectForm : public ledger::TPopupWindow {
    Q_OBJECT
public:
    TStockInfoSelectForm(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Lists the holdings of `stockKind` and opens below `at`.
    void open(QWidget* at, const QString& stockKind);
    QTableWidget* grid() const { return grid_; }
    const QList<Holding>& holdings() const { return holdings_; }
    // Chooses the holding of that row.
    void choose(int row);

Q_SIGNALS:
    void picked(const tavenor::invest::Holding& holding);

protected:
    void confirmChoice() override;

private:
    QSqlDatabase db_;
    QTableWidget* grid_;
    QList<Holding> holdings_;
};

} // namespace tavenor::invest
