#pragma once
// The 商品库存 page: the goods types (treeGoodsStock, fully expanded, the first node selected)
// and the stock of every goods in the selected type's whole subtree (gridGoodsStock; the root
// lists every goods), or of a search by number, name, initials or specification. 库存金额 and
// the footer come from SQL. "导出" and "打印" write the grid titled "商品库存信息". The page
// follows every change of goods through the change hub.

#include "GoodsEnv.h"

#include <QWidget>

class QAction;
class QLineEdit;

namespace tavenor::store {
class DataGrid;
}

namespace tavenor::trade {

class TGoodsTypeTree;

class TGoodsStockPage : public QWidget {
    Q_OBJECT
public:
    explicit TGoodsStockPage(TGoodsEnv env, QWidget* parent = nullptr);

    void load();
    void refresh();
    // "列出分类": rebuilds the tree (selection kept) and re-reads the grid.
    void reload();
    void requery();
    void search();
    void exportStock();
    void printStock();

    TGoodsTypeTree* tree() const { return tree_; }
    store::DataGrid* grid() const { return grid_; }

private:
    TGoodsEnv env_;
    TGoodsTypeTree* tree_;
    store::DataGrid* grid_;
    QLineEdit* edQuery_;
    QString searchText_;
    bool searching_ = false;
};

} // namespace tavenor::trade
