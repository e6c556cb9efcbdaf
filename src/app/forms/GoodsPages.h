#pragma once
// Plugs the goods catalogue into the main window: the 商品管理 page (基础资料), the 商品库存 page
// (我的账户), the goods picker shared by the bills, the cashier and the goods queries, and the
// purchase and sale bill window, the cashier, and the
// handler of message 1135 (the picker's "增 加": open goods management and rebuild its tree).

namespace tavenor::store {
class ChangeHub;
}

namespace tavenor::trade {
enum class ImportKind;
class TGoodsBatchForm;
class TGoodsInfoSelectForm;
class TPosForm;
}

namespace tavenor::app {

class TDM;
class TfrmMain;

struct GoodsWindows {
    trade::TGoodsInfoSelectForm* goodsSelect = nullptr;
    // The purchase and sale bill window, docked on the 记账 page (采购, 销售, the journal's edit
    // of a bill).
    trade::TGoodsBatchForm* goodsBatch = nullptr;
    // The cashier (POS收银), a window of its own, created with the main window.
    trade::TPosForm* pos = nullptr;
};

// Opens the 导入数据 window of the kind (the goods page's 导入, the journal's 导入), modal and
// without waiting; the views hear of what it imported through the hub.
void openImportData(TfrmMain& window, TDM& dm, trade::ImportKind kind);

// `hub`: the change hub the goods views listen to.
GoodsWindows installGoodsPages(TfrmMain& window, TDM& dm, store::ChangeHub* hub);

} // namespace tavenor::app
