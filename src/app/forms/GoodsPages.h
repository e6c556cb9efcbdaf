#pragma once
// Plugs the goods catalogue into the main window: the 商品管理 page (基础资料), the 商品库存 page
// (我的账户), the goods picker shared by the bills, the cashier and the goods queries, and the
// handler of message 1135 (the picker's "增 加": open goods management and rebuild its tree).

namespace tavenor::store {
class ChangeHub;
}

namespace tavenor::trade {
class TGoodsInfoSelectForm;
}

namespace tavenor::app {

class TDM;
class TfrmMain;

struct GoodsWindows {
    trade::TGoodsInfoSelectForm* goodsSelect = nullptr;
};

// `hub`: the change hub the goods views listen to.
GoodsWindows installGoodsPages(TfrmMain& window, TDM& dm, store::ChangeHub* hub);

} // namespace tavenor::app
