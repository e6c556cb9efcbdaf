#pragma once
// The goods type tree of the goods windows (商品管理, 商品库存, the picker): built from the
// coded tree with the root on top, fully expanded, the previous selection kept. On the 商品管理
// page it also takes drops: a type dragged within the tree, or a goods row dragged from the grid
// (kGoodsMime, the goods' row ID), handed on as signals; the page asks and acts.

#include <QSqlDatabase>
#include <QTreeWidget>

namespace tavenor::trade {

// The drag of a goods row from the goods grid: the row ID of dGoodsInfo as decimal text.
inline constexpr char kGoodsMime[] = "application/x-tavenor-goods-row";

class TGoodsTypeTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TGoodsTypeTree(QWidget* parent = nullptr);

    // Rebuilds the tree (the root made when missing), selects `key` when given and present,
    // else the type selected before, else the first node. Emits currentTypeChanged once.
    void rebuild(const QSqlDatabase& db, qlonglong key = -1);
    // The row ID of the selected type; -1 when none.
    qlonglong currentKey() const;
    bool currentIsRoot() const;
    // Accept drops of types and goods rows.
    void enableDrops();
    // Node texts below the root can be edited in place (a click on the selected node); a
    // changed text is handed on as typeRenamed.
    void enableInPlaceEditing();

Q_SIGNALS:
    void currentTypeChanged(qlonglong key);
    void typeDropped(qlonglong draggedKey, qlonglong targetKey);
    void goodsDropped(qlonglong goodsRowId, qlonglong targetKey);
    void typeRenamed(qlonglong key, const QString& text);
    // F2 and Del on a node: rename and delete through the page's questions.
    void renameRequested();
    void deleteRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool filling_ = false;
    bool inPlace_ = false;
};

} // namespace tavenor::trade
