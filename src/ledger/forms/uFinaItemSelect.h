#pragma once
// TFinaItemSelectForm, "选择科目": the finance-item picker. Left the groups of a kind, right the
// items of the current group. Used bound to a field (the item combo) or as a modal choice for a
// line of an entry dialog. "设置科目" asks for the category page of the kind.

#include "PopupWindow.h"
#include "ledger/FinaItems.h"

#include <QSqlDatabase>
#include <optional>

class QTableWidget;
class QToolButton;

namespace tavenor::ledger {

class TFinaItemSelectForm : public TPopupWindow {
    Q_OBJECT
public:
    explicit TFinaItemSelectForm(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Bound use: confirming writes the item's FinaItemID into `field` and the group's name into
    // `groupName`; while the field is still empty, moving in the item list writes too.
    void showFor(int kind, TBoundField* field, QString* groupName, QWidget* at);
    // Modal use: positioned on `currentFinaItemId` when it is a live item; the chosen item, or
    // nothing when the picker closed without a choice.
    std::optional<ItemChoice> choose(int kind, QWidget* at, int currentFinaItemId);

    int kind() const { return kind_; }
    // Selects a group and an item by FinaItemID; false when either is not listed.
    bool locate(int groupFinaItemId, int finaItemId);

Q_SIGNALS:
    void setItemsRequested(int kind);

protected:
    void confirmChoice() override { confirm(); }

private:
    void loadGroups();
    void loadItems();
    std::optional<ItemChoice> currentGroup() const;
    std::optional<ItemChoice> currentItem() const;
    void confirm();
    void writeBound(const ItemChoice& item);

    // The data module's connection, not a copy: a copy held by a window outliving the
    // connection keeps it "in use" when the data module closes it at exit.
    const QSqlDatabase& db_;
    QTableWidget* gridGroup_;
    QTableWidget* gridItem_;
    QToolButton* btnOK_;
    QToolButton* btnCancel_;
    QToolButton* btnSetItem_;
    int kind_ = kExpenseKind;
    TBoundField* field_ = nullptr;
    QString* groupName_ = nullptr;
    std::optional<ItemChoice> chosen_;
};

} // namespace tavenor::ledger
