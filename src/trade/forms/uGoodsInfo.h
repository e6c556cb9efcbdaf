#pragma once
// The 商品管理 page: the goods types (treeGoodsType) on the left, the goods of the selected type
// or of a search (gridGoodsInfo, the shared grid) on the right, a search box with "查找"
// (btnGoodsQuery), the type and goods actions on a toolbar and in the menus of the tree and the
// grid, and the goods window (TGoodsInfoEditForm) inside the page.
//
// Actions and when they are enabled: 增加分类 always; 增加同级, 修改分类 (F2, double click), 上移 /
// 下移 on a type with a parent (上移 / 下移 only with a previous / next sibling); 删除分类 (Del) on a
// type below the root; 增加商品 on a type below the root; 修改 (double click on a goods) and 删除
// when the grid has rows; 列出分类, 导入, 导出, 打印, 设置列 always. While the goods window is open,
// 增加商品 and 修改 do nothing.
//
// Drag and drop: a type dropped on another type (not itself, not its parent) is asked about and
// re-parented; a goods row dropped on a type below the root is asked about and re-filed.
//
// The page subscribes to the change hub for goods: any change, from here or elsewhere, rebuilds
// the tree (selection kept) and re-reads the grid (row position kept).

#include "GoodsEnv.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tavenor::store {
class DataGrid;
}

namespace tavenor::trade {

class TGoodsInfoEditForm;
class TGoodsTypeTree;

class TGoodsInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit TGoodsInfoPage(TGoodsEnv env, QWidget* parent = nullptr);

    void load();
    void refresh();
    // Rebuilds the tree (the type `selectKey` selected when given) and re-reads the grid.
    void reload(qlonglong selectKey = -1);
    // The goods of the selected type, or of the search text when searching.
    void requery();
    void search();

    TGoodsTypeTree* tree() const { return tree_; }
    store::DataGrid* grid() const { return grid_; }
    TGoodsInfoEditForm* editForm() const { return editForm_; }
    // The GoodsID of the grid's current row, 0 when none.
    int currentGoodsId() const;

    // The drops, as the tree hands them on (also for tests).
    void dropType(qlonglong draggedKey, qlonglong targetKey);
    void dropGoods(qlonglong goodsRowId, qlonglong targetKey);

Q_SIGNALS:
    // 导入: the spreadsheet import of goods.
    void importRequested();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeAction(const char* name, const char* caption, void (TGoodsInfoPage::*run)());
    void updateActions();
    void changed(qlonglong selectKey = -1);
    void addType();
    void addSibling();
    void editType();
    void deleteType();
    void moveUp();
    void moveDown();
    void listTypes();
    void addGoodsAction();
    void editGoodsAction();
    void deleteGoodsAction();
    void importGoods();
    void exportGoods();
    void printGoods();
    void setColumns();
    void stepGoods(int step);
    void startGoodsDrag();

    TGoodsEnv env_;
    TGoodsTypeTree* tree_;
    store::DataGrid* grid_;
    QLineEdit* edGoodsQuery_;
    QPushButton* btnGoodsQuery_;
    TGoodsInfoEditForm* editForm_;
    QMenu* typeMenu_;
    QMenu* goodsMenu_;
    QHash<QString, QAction*> actions_;
    QString searchText_; // the search the grid shows; empty: the selected type's goods
    bool searching_ = false;
    QPoint dragFrom_;
    qlonglong pendingSelect_ = -1;
};

} // namespace tavenor::trade
