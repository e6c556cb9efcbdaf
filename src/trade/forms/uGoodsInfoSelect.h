#pragma once
// TGoodsInfoSelectForm "选择商品": the goods picker of the bill lines, the cashier and the goods
// queries. A drop-down below the calling control (kept inside the screen) with the type tree
// (fully expanded, first node selected), the goods grid (layout "gridGoodsInfoSelect", every
// goods of the selected type, every goods for the root), a search box with "查找", "设置列" and
// the label "增 加", which asks for the 商品管理 page and hides the picker.
//
// A typed text is searched at once and the grid gets the focus. Double click or Enter on a goods
// chooses it; a double click on a type chooses the type only when the caller allows types; Esc
// or another window taking the focus closes the picker without a choice.

#include "GoodsEnv.h"
#include "ledger/forms/PopupWindow.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace tavenor::store {
class DataGrid;
}

namespace tavenor::trade {

class TGoodsTypeTree;

struct GoodsPick {
    enum class Kind { Goods, Type };
    Kind kind = Kind::Goods;
    int goodsId = 0;   // a goods: its GoodsID
    qint64 typeId = 0; // a type: its row ID
    QString name;      // GoodsName or GoodsTypeName
    bool operator==(const GoodsPick&) const = default;
};

class TGoodsInfoSelectForm : public ledger::TPopupWindow {
    Q_OBJECT
public:
    explicit TGoodsInfoSelectForm(TGoodsEnv env, QWidget* parent = nullptr);

    // Opens below `at` with the typed text; the answer comes with picked() or when it hides.
    void open(QWidget* at, const QString& typed, bool allowType = false);
    // Opens and waits until the picker hides; nothing when it closed without a choice.
    std::optional<GoodsPick> choose(QWidget* at, const QString& typed, bool allowType = false);
    std::optional<GoodsPick> result() const { return pick_; }

    void search(const QString& text);
    void chooseCurrentGoods();
    void chooseCurrentType();

    TGoodsTypeTree* tree() const { return tree_; }
    store::DataGrid* grid() const { return grid_; }

Q_SIGNALS:
    void picked(const tavenor::trade::GoodsPick& pick);
    // "增 加": open the 商品管理 page.
    void addGoodsRequested();

protected:
    void confirmChoice() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listType();
    void showColumnSettings();

    TGoodsEnv env_;
    TGoodsTypeTree* tree_;
    store::DataGrid* grid_;
    QLineEdit* edQuery_;
    QLabel* lbAdd_;
    bool allowType_ = false;
    std::optional<GoodsPick> pick_;
};

} // namespace tavenor::trade
