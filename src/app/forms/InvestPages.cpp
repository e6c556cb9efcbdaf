#include "InvestPages.h"

#include "app/uDataModule.h"
#include "invest/forms/uFinaSave.h"
#include "invest/forms/uLifeInfo.h"
#include "invest/forms/uPropInfo.h"
#include "uBasePage.h"
#include "uMain.h"
#include "uNavPage.h"

#include <QVBoxLayout>

namespace tavenor::app {

namespace {

constexpr int kInfoPage = 5; // 相关信息

class TRegisterPageHost : public TBasePage {
public:
    TRegisterPageHost(invest::TRegisterPage* page, QWidget* parent) : TBasePage(parent), page_(page) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
    }

protected:
    void load() override { page_->load(); }
    void refresh() override { page_->refresh(); }

private:
    invest::TRegisterPage* page_;
};

} // namespace

void installInvestPages(TfrmMain& window, TDM& dm, store::ChangeHub& hub) {
    auto env = [&window, &dm, &hub] {
        return invest::TInvestEnv{dm.conn(), hub, window.prompts(), &window,
                                  [&dm] {
                                      const auto& accounts = dm.ledgerDicts.dicFinaInfo;
                                      return accounts.isEmpty() ? 0 : accounts.first().finaId;
                                  },
                                  [&window] {
                                      if (window.showPage(kInfoPage) && window.navPage(kInfoPage))
                                          window.navPage(kInfoPage)->selectItem(QStringLiteral("InfoBankRateAction"));
                                  }};
    };
    window.setItemPage(QStringLiteral("FinaSaveAction"), [env](QWidget* parent) {
        return new TRegisterPageHost(new invest::TFinaSavePage(env()), parent);
    });
    window.setItemPage(QStringLiteral("PropInfoAction"), [env](QWidget* parent) {
        return new TRegisterPageHost(new invest::TPropInfoPage(env()), parent);
    });
    window.setItemPage(QStringLiteral("LifeInfoAction"), [env](QWidget* parent) {
        return new TRegisterPageHost(new invest::TLifeInfoPage(env()), parent);
    });
}

} // namespace tavenor::app
