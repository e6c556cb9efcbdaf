/*
 * Builds the category page: two radios pick income or expense, a tree shows that kind's groups
 * with their items, and one of two button panels either edits the tree or works on the recycle
 * view. Every change is written through the ledger functions and the tree is then rebuilt by
 * listItems, which keeps the selected key where it still exists and calls updateActions to enable
 * only what fits the current node. recycle_ swaps the panels and blocks editing, renaming and
 * drops, while filling_ stops renamedInPlace from taking the rebuild's own itemChanged signals for
 * user renames. The view never moves a dropped node itself; dropItem asks first and then moves it
 * in the database.
 */
#include "uFinaItemDef.h"

#include "store/forms/uFuncForms.h"

#include <QAction>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tavenor::ledger {

namespace {
// The node's key is stored in column 0 under Qt::UserRole; a null item gives -1.
qlonglong keyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toLongLong() : -1;
}
} // namespace

// Setting IgnoreAction and still accepting the event stops InternalMove from moving the node in
// the view, so the tree only changes when the page rebuilds it. The dragged node is taken as the
// current item; a drop on empty space has no target and does nothing.
void TFinaItemTree::dropEvent(QDropEvent* event) {
    const QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const QTreeWidgetItem* dragged = currentItem();
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (target && dragged)
        Q_EMIT itemDropped(keyOf(dragged), keyOf(target));
}

TFinaItemDefPage::TFinaItemDefPage(TLedgerEnv env, QWidget* parent)
    : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("tabFinaItem"));

    auto* kinds = new QHBoxLayout;
    radio1_ = new QRadioButton(QStringLiteral("收入"), this);
    radio1_->setObjectName(QStringLiteral("radioFinaItem1"));
    radio2_ = new QRadioButton(QStringLiteral("支出"), this);
    radio2_->setObjectName(QStringLiteral("radioFinaItem2"));
    // Income is checked first, so checkedKind() starts as kIncomeKind.
    radio1_->setChecked(true);
    kinds->addWidget(radio1_);
    kinds->addWidget(radio2_);
    kinds->addStretch();
    // A click lists its kind at once; later rebuilds read the same radios again through
    // checkedKind().
    connect(radio1_, &QRadioButton::clicked, this, [this] { listItems(kIncomeKind); });
    connect(radio2_, &QRadioButton::clicked, this, [this] { listItems(kExpenseKind); });

    tree_ = new TFinaItemTree(this);
    tree_->setObjectName(QStringLiteral("treeFinaItem"));
    tree_->header()->hide();
    // InternalMove lets the user drag nodes; TFinaItemTree turns each drop into itemDropped.
    tree_->setDragDropMode(QAbstractItemView::InternalMove);
    // Only the edit key starts editing in place; a double-click opens the rename box through
    // editItem instead.
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { editItem(); });
    // In-place edits arrive as itemChanged; setFont and setFlags in listItems raise it too, which
    // filling_ screens out.
    connect(tree_, &QTreeWidget::itemChanged, this, &TFinaItemDefPage::renamedInPlace);
    connect(tree_, &TFinaItemTree::itemDropped, this, &TFinaItemDefPage::dropItem);
    // Items written by another window or an import show here without 刷新.
    if (env_.hub)
        env_.hub->subscribe(this, store::DataKind::Items, [this](const store::DataChange&) { refresh(); });

    listAction_ = new QAction(QStringLiteral("列出分类"), this);
    listAction_->setObjectName(QStringLiteral("FinaItemListAction"));
    // The action's data holds the tag to list, income by default; a caller can set other data
    // before triggering it.
    listAction_->setData(kIncomeKind);
    connect(listAction_, &QAction::triggered, this, [this] { listItems(listAction_->data().toInt()); });
    addAction(listAction_);
    addGroupAction_ = makeAction("FinaItemAddGroupAction", "增加分类", &TFinaItemDefPage::addGroup);
    addAction_ = makeAction("FinaItemAddAction", "增加科目", &TFinaItemDefPage::addItem);
    editAction_ = makeAction("FinaItemEditAction", "修改", &TFinaItemDefPage::editItem);
    upAction_ = makeAction("FinaItemUpAction", "上移", &TFinaItemDefPage::moveUp);
    downAction_ = makeAction("FinaItemDownAction", "下移", &TFinaItemDefPage::moveDown);
    delAction_ = makeAction("FinaItemDelAction", "删除", &TFinaItemDefPage::softDelete);
    backDelAction_ = makeAction("FinaItemBackDelAction", "回收", &TFinaItemDefPage::enterRecycle);
    refreshAction_ = makeAction("FinaItemRefreshAction", "刷新", &TFinaItemDefPage::refreshLists);
    rebackAction_ = makeAction("FinaItemRebackAction", "还原", &TFinaItemDefPage::restore);
    delTrueAction_ = makeAction("FinaItemDelTrueAction", "删除", &TFinaItemDefPage::deleteForGood);
    delClearAction_ = makeAction("FinaItemDelClearAction", "清空", &TFinaItemDefPage::clearRecycle);

    // Each action gets a tool button named "btn" plus the action's object name, for example
    // btnFinaItemAddAction; setDefaultAction makes the button follow the action's text and enabled
    // state.
    auto panel = [this](const char* name, const QList<QAction*>& actions) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        for (QAction* a : actions) {
            auto* b = new QToolButton(frame);
            b->setObjectName(QStringLiteral("btn") + a->objectName());
            b->setDefaultAction(a);
            row->addWidget(b);
        }
        return frame;
    };
    panelFinaOper_ = panel("panelFinaOper", {addGroupAction_, addAction_, editAction_, upAction_,
                                             downAction_, delAction_, backDelAction_, refreshAction_});
    panelBackDel_ = panel("panelBackDel", {rebackAction_, delTrueAction_, delClearAction_});
    // A plain button outside the actions, so updateActions never disables the way back.
    auto* btnBack = new QPushButton(QStringLiteral("返回"), panelBackDel_);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    panelBackDel_->layout()->addWidget(btnBack);
    connect(btnBack, &QPushButton::clicked, this, &TFinaItemDefPage::leaveRecycle);
    // recycle_ starts false, so only the editing panel is shown at first.
    panelBackDel_->hide();
    // The stretch comes after the buttons, keeping them to the left; on the recycle panel the back
    // button was added before it.
    static_cast<QHBoxLayout*>(panelFinaOper_->layout())->addStretch();
    static_cast<QHBoxLayout*>(panelBackDel_->layout())->addStretch();

    auto* tip = new QLabel(QStringLiteral("提示: 您可以用鼠标拖动收入支出科目到其他分类中."), this);
    tip->setObjectName(QStringLiteral("lbTip"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addWidget(tree_, 1);
    layout->addWidget(panelFinaOper_);
    layout->addWidget(panelBackDel_);
    layout->addWidget(tip);
    // With the tree still empty only 增加分类 of the switched actions is on; 回收, 刷新 and the list
    // action are never switched by updateActions.
    updateActions();
}

QAction* TFinaItemDefPage::makeAction(const char* name, const char* caption,
                                      void (TFinaItemDefPage::*run)()) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, run);
    addAction(a);
    return a;
}

void TFinaItemDefPage::load() { listItems(checkedKind()); }
// Also run on every Items change from the hub; in the recycle view it stays there instead of
// jumping back to a kind.
void TFinaItemDefPage::refresh() { listItems(recycle_ ? kRecycleView : checkedKind()); }

int TFinaItemDefPage::checkedKind() const { return radio2_->isChecked() ? kExpenseKind : kIncomeKind; }

// Recycle mode is left first so the panels and radios come back before the radio of the kind is
// checked and listed.
void TFinaItemDefPage::showKind(int kind) {
    if (recycle_)
        leaveRecycle();
    (kind == kExpenseKind ? radio2_ : radio1_)->setChecked(true);
    listItems(kind);
}

// The key kept here survives the rebuild: if it is gone (deleted or moved to another tag) the
// first top-level node is selected, and on an empty tree the current item becomes null.
void TFinaItemDefPage::listItems(int tag) {
    const qlonglong keep = store::selectedKey(tree_);
    filling_ = true;
    store::fillTreeWidget(tree_, store::buildTree(itemTreeRows(env_.db, tag)));
    QTreeWidgetItemIterator it(tree_);
    for (; *it; ++it) {
        QTreeWidgetItem* item = *it;
        QFont font = item->font(0);
        // Bold only for nodes with children, so a group that has no items yet looks like an item.
        font.setBold(item->childCount() > 0);
        item->setFont(0, font);
        Qt::ItemFlags flags = item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
        // Every node can be dragged; in the recycle view none can be renamed in place.
        item->setFlags(recycle_ ? flags & ~Qt::ItemIsEditable : flags);
    }
    tree_->expandAll();
    QTreeWidgetItem* selected = store::findTreeItemByKey(tree_, keep);
    if (!selected && tree_->topLevelItemCount() > 0)
        selected = tree_->topLevelItem(0);
    tree_->setCurrentItem(selected);
    filling_ = false;
    updateActions();
}

// leaf means no children, so a group that still holds items can't be deleted, restored or deleted
// for good. sibling(step) finds the neighbour among the same parent's children or the top level,
// null past either end: for the first of three nodes sibling(-1) is null, so 上移 is off, and
// sibling(1) is the second.
void TFinaItemDefPage::updateActions() {
    QTreeWidgetItem* node = tree_->currentItem();
    const bool leaf = node && node->childCount() == 0;
    const bool hasNodes = tree_->topLevelItemCount() > 0;
    auto sibling = [node](int step) -> QTreeWidgetItem* {
        if (!node)
            return nullptr;
        QTreeWidgetItem* parent = node->parent();
        QTreeWidget* tree = node->treeWidget();
        const int index = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
        const int other = index + step;
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (other < 0 || other >= count)
            return nullptr;
        return parent ? parent->child(other) : tree->topLevelItem(other);
    };
    addGroupAction_->setEnabled(!recycle_);
    // Adding an item takes its group from a node, so it needs a non-empty tree.
    addAction_->setEnabled(!recycle_ && hasNodes);
    editAction_->setEnabled(!recycle_ && node);
    upAction_->setEnabled(!recycle_ && sibling(-1));
    downAction_->setEnabled(!recycle_ && sibling(1));
    delAction_->setEnabled(!recycle_ && leaf);
    rebackAction_->setEnabled(recycle_ && leaf);
    delTrueAction_->setEnabled(recycle_ && leaf);
    delClearAction_->setEnabled(recycle_ && hasNodes);
}

std::optional<ActionResult> TFinaItemDefPage::askName(
    const QString& caption, const QString& prompt, QString value,
    const std::function<std::optional<ActionResult>(const QString&)>& save) {
    for (;;) {
        const std::optional<QString> typed = env_.prompts.input(caption, prompt, false, value);
        if (!typed)
            return std::nullopt;
        const std::optional<ActionResult> r = save(*typed);
        // r goes back as it is, so on success the caller finds the new or renamed row's key in
        // r->key.
        if (!r || r->ok())
            return r;
        env_.prompts.warn(r->message);
        value = *typed; // the box opens again with what was typed
    }
}

void TFinaItemDefPage::addGroup() {
    const std::optional<ActionResult> r =
        askName(QStringLiteral("增加分类"), QStringLiteral("分类：     "), QString(),
                [this](const QString& name) { return addItemGroup(env_.db, checkedKind(), name); });
    if (!r)
        return;
    listItems(checkedKind());
    // The rebuild selects the old key; this then moves the cursor onto the group just added.
    tree_->setCurrentItem(store::findTreeItemByKey(tree_, r->key));
}

void TFinaItemDefPage::addItem() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node)
        return;
    // A node with a parent is treated as an item and its parent is the group; a top-level node is
    // the group itself. With an item under 工资 selected, the new item goes into 工资 too.
    QTreeWidgetItem* group = node->parent() ? node->parent() : node;
    const qlonglong groupKey = keyOf(group);
    const std::optional<ActionResult> r =
        askName(QStringLiteral("增加科目"), QStringLiteral("所在种类：") + group->text(0), QString(),
                [this, groupKey](const QString& name) {
                    return ledger::addItem(env_.db, checkedKind(), groupKey, name);
                });
    if (!r)
        return;
    listItems(checkedKind());
    tree_->setCurrentItem(store::findTreeItemByKey(tree_, r->key));
}

void TFinaItemDefPage::editItem() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node || recycle_)
        return;
    const QString old = node->text(0);
    const qlonglong key = keyOf(node);
    QString saved;
    const std::optional<ActionResult> r =
        askName(QStringLiteral("修改科目名称"), QString(), old,
                [this, key, &old, &saved](const QString& name) -> std::optional<ActionResult> {
                    // Returning nothing ends askName at once, so an unchanged name writes nothing
                    // and leaves the node as it was.
                    if (name.trimmed() == old)
                        return std::nullopt; // unchanged: nothing to write
                    // The database gets the name as typed, while the node shows the trimmed text
                    // kept here.
                    saved = name.trimmed();
                    return renameItem(env_.db, key, name);
                });
    if (!r)
        return;
    // Without the blocker setText would raise itemChanged and renamedInPlace would rename a second
    // time.
    const QSignalBlocker quiet(tree_);
    node->setText(0, saved);
}

void TFinaItemDefPage::renamedInPlace(QTreeWidgetItem* item) {
    if (filling_ || recycle_)
        return;
    // The stored row is the reference: no row, or text equal to its name, means nothing to write.
    const std::optional<FinaItemRow> row = findItemRow(env_.db, keyOf(item));
    if (!row || item->text(0) == row->name)
        return;
    const ActionResult r = renameItem(env_.db, row->id, item->text(0));
    const QSignalBlocker quiet(tree_);
    // A refused name puts the stored name back in the node and warns; signals are blocked so
    // neither setText comes back here.
    if (!r.ok()) {
        item->setText(0, row->name);
        env_.prompts.warn(r.message);
        return;
    }
    item->setText(0, item->text(0).trimmed());
}

void TFinaItemDefPage::moveUp() { moveBy(-1); }
void TFinaItemDefPage::moveDown() { moveBy(1); }

void TFinaItemDefPage::moveBy(int step) {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node)
        return;
    QTreeWidgetItem* parent = node->parent();
    // child() and topLevelItem() return null for an index out of range, so moving past either end
    // does nothing. Moving the node at 2 up swaps it with the node at 1.
    const int index = (parent ? parent->indexOfChild(node) : tree_->indexOfTopLevelItem(node)) + step;
    QTreeWidgetItem* other = parent ? parent->child(index) : tree_->topLevelItem(index);
    if (!other)
        return;
    swapItems(env_.db, keyOf(node), keyOf(other));
    // swapItems only changes the database; the rebuild shows the new order and keeps the moved
    // node selected by its key.
    listItems(checkedKind());
}

void TFinaItemDefPage::dropItem(qlonglong draggedKey, qlonglong targetKey) {
    if (recycle_)
        return;
    const std::optional<FinaItemRow> item = findItemRow(env_.db, draggedKey);
    // dropTargetGroup gets both keys and decides which group the drop means; when it finds none,
    // or the dragged row is gone, nothing happens.
    const std::optional<FinaItemRow> group = dropTargetGroup(env_.db, draggedKey, targetKey);
    if (!item || !group)
        return;
    if (!env_.prompts.ask(QStringLiteral("您要把科目[%1]直接移到[%2]分类下吗?")
                              .arg(item->name, group->name)))
        return;
    moveItemToGroup(env_.db, item->id, group->id);
    listItems(checkedKind());
}

void TFinaItemDefPage::softDelete() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node || node->childCount() > 0)
        return;
    softDeleteItem(env_.db, keyOf(node));
    // The node is removed from the tree without a rebuild; updateActions then reads whatever node
    // is now current.
    delete node;
    updateActions();
}

void TFinaItemDefPage::enterRecycle() {
    // recycle_ is set before listing so the nodes come out non-editable; the radios are disabled
    // since the recycle view is listed by kRecycleView, not by kind.
    recycle_ = true;
    panelFinaOper_->hide();
    panelBackDel_->show();
    radio1_->setEnabled(false);
    radio2_->setEnabled(false);
    listItems(kRecycleView);
}

void TFinaItemDefPage::restore() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node || node->childCount() > 0)
        return;
    restoreItem(env_.db, keyOf(node));
    // Relisting the recycle view drops the restored item from it.
    listItems(kRecycleView);
}

void TFinaItemDefPage::deleteForGood() {
    QTreeWidgetItem* node = tree_->currentItem();
    if (!node || node->childCount() > 0)
        return;
    deleteItemForGood(env_.db, keyOf(node));
    listItems(kRecycleView);
}

void TFinaItemDefPage::clearRecycle() {
    clearRecycledItems(env_.db);
    // The tree is emptied directly instead of relisting, which leaves 还原, 删除 and 清空 disabled.
    tree_->clear();
    updateActions();
}

void TFinaItemDefPage::leaveRecycle() {
    // recycle_ is cleared before listing so the nodes become editable again.
    recycle_ = false;
    panelFinaOper_->show();
    panelBackDel_->hide();
    radio1_->setEnabled(true);
    radio2_->setEnabled(true);
    listItems(checkedKind());
}

// 刷新 does not rebuild the tree here; it only has env_.dicts requery the items from the database.
void TFinaItemDefPage::refreshLists() { env_.dicts.requeryItems(env_.db); }

} // namespace tavenor::ledger
