/*
 * Registers the goods catalogue with the main window: the goods info and stock pages, the goods
 * picker, the purchase and sale bill window, the cashier and the import window. One TGoodsEnv,
 * built from the data module, the prompts and the given hub, is passed to every goods form. The
 * page factories given to setItemPage build pages only when their action runs. The bill and
 * cashier actions open a window and return nullptr instead of a page. The goods info page is
 * tracked through a shared QPointer, so the GoodsInfoAdd handler can reload it only while it still
 * exists. Deferred openings check dm.closing first.
 */
#include "GoodsPages.h"

#include "uBasePage.h"
#include "uBookkeepingPage.h"
#include "uMain.h"
#include "store/forms/DockHost.h"
#include "trade/forms/uGoodsBatch.h"
#include "trade/forms/uGoodsInfo.h"
#include "trade/forms/uGoodsInfoSelect.h"
#include "trade/forms/uGoodsStock.h"
#include "trade/forms/uImportData.h"
#include "trade/forms/uPos.h"

#include <QPointer>
#include <memory>

namespace tavenor::app {

namespace {
// Index of the main window's page that holds goods management, used with both showPage and
// navPage.
constexpr int kSysInfoPage = 4;
const QString kGoodsInfoAction = QStringLiteral("DefGoodsInfoAction");
const QString kGoodsStockAction = QStringLiteral("GoodsStockAction");
} // namespace

// The bill window docks on the 记账 page: "采购" and "销售" open a new bill there, the journal's
// edit of a type 11 or 12 batch opens its bill.
static void installBills(TfrmMain& window, TDM& dm, const trade::TGoodsEnv& env, GoodsWindows& w) {
    // The bill form belongs to the main window but sits in the bookkeeping page's dock host, and
    // finishing a bill hides every docked window.
    TBookkeepingPage* page = TBookkeepingPage::of(window);
    auto* form = new trade::TGoodsBatchForm(env, &window);
    w.goodsBatch = form;
    page->dock()->dock(form);
    QObject::connect(form, &trade::TGoodsBatchForm::finished, page->dock(), &store::TDockHost::hideAll);
    // Both actions share one factory body. kind = kind copies the structured binding into the
    // lambda, because a structured binding cannot be captured by name before C++20.
    for (const auto& [action, kind] : {std::pair{QStringLiteral("FinaLogGoodsBuyAction"), trade::BillKind::Purchase},
                                       std::pair{QStringLiteral("FinaLogGoodsSaleAction"), trade::BillKind::Sale}})
        window.setItemPage(action, [page, form, &dm, kind = kind](QWidget*) -> TBasePage* {
            // An opening queued by a click may come due while the program shuts down.
            if (!dm.closing)
                page->openDocked(form, [form, kind] { return form->openNew(kind); });
            return nullptr; // the 记账 page shows it
        });
    // The editor reports false both while shutting down and when openDocked refuses, so the
    // journal's edit can tell that nothing opened.
    page->setBillEditor([page, form, &dm](int goodsBatchId) {
        return !dm.closing && page->openDocked(form, [form, goodsBatchId] { return form->openBill(goodsBatchId); });
    });
}

void openImportData(TfrmMain& window, TDM& dm, trade::ImportKind kind) {
    if (dm.closing)
        return;
    // A fresh environment is built on each call, taking its hub from the data module rather than
    // from the hub passed to installGoodsPages.
    const trade::TGoodsEnv env{dm.conn(), dm.pickLists(), window.prompts(), dm.settings(), &dm.hub(), &dm.closing};
    auto* form = new trade::TImportDataForm(env, kind, &window);
    // Each import window deletes itself when closed, and show returns at once, so the caller never
    // waits for the import to finish.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}

GoodsWindows installGoodsPages(TfrmMain& window, TDM& dm, store::ChangeHub* hub) {
    const trade::TGoodsEnv env{dm.conn(), dm.pickLists(), window.prompts(), dm.settings(), hub, &dm.closing};
    GoodsWindows w;
    w.goodsSelect = new trade::TGoodsInfoSelectForm(env, &window);
    // Sharing one QPointer between the factory and the message handler lets the handler reach the
    // latest page built; the pointer becomes null once that page is deleted.
    auto infoPage = std::make_shared<QPointer<trade::TGoodsInfoPage>>();
    window.setItemPage(kGoodsInfoAction, [env, infoPage, &window, &dm](QWidget* parent) {
        auto* page = new trade::TGoodsInfoPage(env);
        *infoPage = page;
        // The connection is tied to the page as context, so it is dropped together with the page.
        QObject::connect(page, &trade::TGoodsInfoPage::importRequested, page,
                         [&window, &dm] { openImportData(window, dm, trade::ImportKind::Goods); });
        return new TPageHost<trade::TGoodsInfoPage>(page, parent);
    });
    window.setItemPage(kGoodsStockAction, [env](QWidget* parent) {
        return new TPageHost<trade::TGoodsStockPage>(new trade::TGoodsStockPage(env), parent);
    });
    QObject::connect(w.goodsSelect, &trade::TGoodsInfoSelectForm::addGoodsRequested, &window,
                     [&window] { postMainMessage(&window, MainMessage::GoodsInfoAdd); });
    // Stops if the page cannot be shown. Selecting the item may build the page through the factory
    // above, and only then is there a page to reload.
    window.setMessageHandler(MainMessage::GoodsInfoAdd, [&window, infoPage](const MainMessageEvent&) {
        if (!window.showPage(kSysInfoPage))
            return;
        if (TNavPage* nav = window.navPage(kSysInfoPage))
            nav->selectItem(kGoodsInfoAction);
        if (*infoPage)
            (*infoPage)->reload();
    });
    installBills(window, dm, env, w);
    // 商品 → POS收银 (and the welcome page's button) shows the cashier on its sale in progress.
    w.pos = new trade::TPosForm(env, &window);
    // The cashier window is created once here and reopened by every trigger of this action; no
    // page is returned.
    window.setItemPage(QStringLiteral("FinaLogGoodsPosAction"), [form = w.pos, &dm](QWidget*) -> TBasePage* {
        if (!dm.closing)
            form->open();
        return nullptr;
    });
    return w;
}

} // namespace tavenor::app
