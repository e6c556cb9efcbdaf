#include "InvestPages.h"

#include "LedgerPages.h"
#include "app/uDataModule.h"
#include "invest/forms/uFinaSave.h"
#include "invest/forms/uLifeInfo.h"
#include "invest/forms/uPropInfo.h"
#include "uBasePage.h"
#include "uMain.h"
#include "uNavPage.h"

namespace tavenor::app {

namespace {
constexpr int kInfoPage = 5; // 相关信息
}

void installInvestPages(TfrmMain& window, TDM& dm, const LedgerWindows& ledger) {
    ledger::TFinaInfoSelectForm* picker = ledger.finaInfoSelect;
    auto env = [&window, &dm, picker] {
        return invest::TInvestEnv{dm.conn(), dm.hub(), window.prompts(), &window,
                                  // "增加" on an empty register starts from the first open account.
                                  [&dm] {
                                      const auto& accounts = dm.ledgerDicts.dicFinaInfo;
                                      return accounts.isEmpty() ? 0 : accounts.first().finaId;
                                  },
                                  [&window] {
                                      if (!window.showPage(kInfoPage))
                                          return;
                                      if (TNavPage* nav = window.navPage(kInfoPage))
                                          nav->selectItem(QStringLiteral("InfoBankRateAction"));
                                  },
                                  picker};
    };
    window.setItemPage(QStringLiteral("FinaSaveAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TFinaSavePage>(new invest::TFinaSavePage(env()), parent);
    });
    window.setItemPage(QStringLiteral("PropInfoAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TPropInfoPage>(new invest::TPropInfoPage(env()), parent);
    });
    window.setItemPage(QStringLiteral("LifeInfoAction"), [env](QWidget* parent) {
        return new TPageHost<invest::TLifeInfoPage>(new invest::TLifeInfoPage(env()), parent);
    });
}

} // namespace tavenor::app
