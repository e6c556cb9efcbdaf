#pragma once
// The category page "科目定义": the income or expense tree of finance items with its editing
// actions (groups, items, renaming, order, moving by drag and drop, soft deletion) and the
// recycle view (restore, delete for good, clear).

#include "LedgerEnv.h"

#include <QTreeWidget>
#include <functional>
#include <optional>
#include <QWidget>

class QAction;
class QFrame;
class QRadioButton;

namespace tavenor::ledger {

// The tree: items dropped on a node are handed to the page instead of moved by the view.
class TFinaItemTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
Q_SIGNALS:
    void itemDropped(qlonglong draggedKey, qlonglong targetKey);

protected:
    void dropEvent(QDropEvent* event) override;
};

class TFinaItemDefPage : public QWidget {
    Q_OBJECT
public:
    explicit TFinaItemDefPage(TLedgerEnv env, QWidget* parent = nullptr);

    void load();
    void refresh();
    // Checks the radio button of the kind (1 income, 2 expense) and lists it.
    void showKind(int kind);
    // Lists kind 1, 2 or the recycle view (-1), keeping the selected node when it still exists.
    void listItems(int tag);
    // What a drop of node `draggedKey` on node `targetKey` does.
    void dropItem(qlonglong draggedKey, qlonglong targetKey);
    bool recycleMode() const { return recycle_; }

private:
    QAction* makeAction(const char* name, const char* caption, void (TFinaItemDefPage::*run)());
    int checkedKind() const;
    // The input box for a name, handed to `save` until it is taken or the box is cancelled;
    // after a refusal the warning is shown and the box opens again with what was typed.
    // Nothing when cancelled or when `save` had nothing to do.
    std::optional<ActionResult> askName(
        const QString& caption, const QString& prompt, QString value,
        const std::function<std::optional<ActionResult>(const QString&)>& save);
    void updateActions();
    void addGroup();
    void addItem();
    void editItem();
    void moveUp();
    void moveDown();
    void moveBy(int step);
    void softDelete();
    void enterRecycle();
    void restore();
    void deleteForGood();
    void clearRecycle();
    void leaveRecycle();
    void refreshLists();
    void renamedInPlace(QTreeWidgetItem* item);

    TLedgerEnv env_;
    QRadioButton* radio1_;
    QRadioButton* radio2_;
    TFinaItemTree* tree_;
    QFrame* panelFinaOper_;
    QFrame* panelBackDel_;
    QAction* listAction_;
    QAction* addGroupAction_;
    QAction* addAction_;
    QAction* editAction_;
    QAction* upAction_;
    QAction* downAction_;
    QAction* delAction_;
    QAction* backDelAction_;
    QAction* rebackAction_;
    QAction* delTrueAction_;
    QAction* delClearAction_;
    QAction* refreshAction_;
    bool recycle_ = false;
    bool filling_ = false;
};

} // namespace tavenor::ledger
