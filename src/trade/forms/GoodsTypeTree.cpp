/*
 * Turns a QTreeWidget into the goods type tree. rebuild refills it from the database, and user
 * actions on it (selection, in-place renames, drops of types or goods rows, F2, Del) go out as
 * signals. filling_ is set during rebuild so the item signals the refill causes stay silent, and
 * rebuild then emits currentTypeChanged once. Nothing here changes the data: the listening page
 * writes and calls rebuild.
 */
#include "GoodsTypeTree.h"

#include "store/forms/uFuncForms.h"
#include "trade/GoodsTypes.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

namespace tavenor::trade {

TGoodsTypeTree::TGoodsTypeTree(QWidget* parent) : QTreeWidget(parent) {
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Silent while rebuild refills, so a rebuild gives one currentTypeChanged, not one per item
    // touched.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_)
            Q_EMIT currentTypeChanged(currentKey());
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // itemChanged also fires while rebuild sets texts and flags, so only edits made outside a
        // refill count as renames, and only once in-place editing is on.
        if (!filling_ && inPlace_)
            Q_EMIT typeRenamed(item->data(0, Qt::UserRole).toLongLong(), item->text(0));
    });
}

void TGoodsTypeTree::enableInPlaceEditing() {
    inPlace_ = true;
    setEditTriggers(QAbstractItemView::SelectedClicked);
}

void TGoodsTypeTree::rebuild(const QSqlDatabase& db, qlonglong key) {
    // The wanted key is taken before the refill replaces every item; -1 asks for the previous
    // selection.
    const qlonglong keep = key >= 0 ? key : currentKey();
    filling_ = true;
    store::fillTreeWidget(this, store::buildTree(goodsTypeTreeRows(db)));
    expandAll();
    // Only nodes with a parent become editable, so the root's text cannot be changed in place.
    if (inPlace_)
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if ((*it)->parent())
                (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
    QTreeWidgetItem* selected = store::findTreeItemByKey(this, keep);
    // When the key is gone, for example a type that was just deleted, the first top-level node is
    // selected instead.
    if (!selected && topLevelItemCount() > 0)
        selected = topLevelItem(0);
    setCurrentItem(selected);
    filling_ = false;
    Q_EMIT currentTypeChanged(currentKey());
}

qlonglong TGoodsTypeTree::currentKey() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, Qt::UserRole).toLongLong() : -1;
}

bool TGoodsTypeTree::currentIsRoot() const {
    const QTreeWidgetItem* item = currentItem();
    return item && !item->parent();
}

void TGoodsTypeTree::enableDrops() {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void TGoodsTypeTree::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags from this tree itself or goods rows carrying kGoodsMime are accepted on entry.
    if (event->source() == this || event->mimeData()->hasFormat(QLatin1String(kGoodsMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGoodsTypeTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidget::dragMoveEvent(event);
    if (event->source() == this || event->mimeData()->hasFormat(QLatin1String(kGoodsMime)))
        event->acceptProposedAction();
}

void TGoodsTypeTree::dropEvent(QDropEvent* event) {
    const QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The page moves nothing by itself: it asks, writes and rebuilds.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop on empty space is accepted with IgnoreAction and emits nothing.
    if (!target)
        return;
    const qlonglong targetKey = target->data(0, Qt::UserRole).toLongLong();
    // A goods row is checked first; its payload is decimal text, which toLongLong reads as 0 when
    // it is not a number.
    if (event->mimeData()->hasFormat(QLatin1String(kGoodsMime))) {
        Q_EMIT goodsDropped(event->mimeData()->data(QLatin1String(kGoodsMime)).toLongLong(), targetKey);
        return;
    }
    if (event->source() == this && currentItem())
        Q_EMIT typeDropped(currentKey(), targetKey);
}

void TGoodsTypeTree::mousePressEvent(QMouseEvent* event) {
    // A right click selects the node under the mouse before its menu opens.
    if (event->button() == Qt::RightButton)
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    QTreeWidget::mousePressEvent(event);
}

void TGoodsTypeTree::keyPressEvent(QKeyEvent* event) {
    // F2 and Del are taken over only while a node is selected; otherwise QTreeWidget handles them.
    if (currentItem() && event->key() == Qt::Key_F2) {
        Q_EMIT renameRequested();
        return;
    }
    if (currentItem() && event->matches(QKeySequence::Delete)) {
        Q_EMIT deleteRequested();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace tavenor::trade
