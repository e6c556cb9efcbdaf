#include "GoodsPages.h"

#include "uBasePage.h"
#include "uComingSoon.h"
#include "uMain.h"
#include "trade/forms/uGoodsInfo.h"
#include "trade/forms/uGoodsInfoSelect.h"
#include "trade/forms/uGoodsStock.h"

#include <QPointer>
#include <memory>

namespace tavenor::app {

namespace {
constexpr int kSysInfoPage = 4;
const QString kGoodsInfoAction = QStringLiteral("DefGoodsInfoAction");
const QString kGoodsStockAction = QStringLiteral("GoodsStockAction");
} // namespace

GoodsWindows installGoodsPages(TfrmMain& window, TDM& dm, store::ChangeHub* hub) {
    const trade::TGoodsEnv env{dm.conn(), dm.pickLists(), window.prompts(), dm.settings(), hub, &dm.closing};
    GoodsWindows w;
    w.goodsSelect = new trade::TGoodsInfoSelectForm(env, &window);
    auto infoPage = std::make_shared<QPointer<trade::TGoodsInfoPage>>();
    window.setItemPage(kGoodsInfoAction, [env, infoPage, &window](QWidget* parent) {
        auto* page = new trade::TGoodsInfoPage(env);
        *infoPage = page;
        QObject::connect(page, &trade::TGoodsInfoPage::importRequested, page,
                         [&window] { window.prompts().info(kComingSoonText); });
        return new TPageHost<trade::TGoodsInfoPage>(page, parent);
    });
    window.setItemPage(kGoodsStockAction, [env](QWidget* parent) {
        return new TPageHost<trade::TGoodsStockPage>(new trade::TGoodsStockPage(env), parent);
    });
    QObject::connect(w.goodsSelect, &trade::TGoodsInfoSelectForm::addGoodsRequested, &window,
                     [&window] { postMainMessage(&window, MainMessage::GoodsInfoAdd); });
    window.setMessageHandler(MainMessage::GoodsInfoAdd, [&window, infoPage](const MainMessageEvent&) {
        if (!window.showPage(kSysInfoPage))
            return;
        if (TNavPage* nav = window.navPage(kSysInfoPage))
            nav->selectItem(kGoodsInfoAction);
        if (*infoPage)
            (*infoPage)->reload();
    });
    return w;
}

} // namespace tavenor::app
