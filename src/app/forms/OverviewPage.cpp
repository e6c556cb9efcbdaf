/*
 * Registers the account overview page for its side-bar action and wires the page's three requests.
 * An action name shows the side-bar item that carries it. An account id opens that account in the
 * list page of its type. A report kind runs the narrative report modally. showAction finds the
 * action among the navigation groups, shows that group's page and selects the item there.
 */
#include "OverviewPage.h"

#include "app/Navigation.h"
#include "app/uDataModule.h"
#include "ledger/Accounts.h"
#include "ledger/forms/uFinaAcct.h"
#include "reports/forms/uFinaInfoShow.h"
#include "reports/forms/uFinaReport.h"
#include "store/SettingsFile.h"
#include "uBasePage.h"
#include "uMain.h"
#include "uNavPage.h"

namespace tavenor::app {

namespace {

// Shows the side-bar item of an action on its page; the page it is on, or -1.
int showAction(TfrmMain& window, const QString& action) {
    // Stops at the first group holding the action; gives -1 if no group holds it or the window
    // does not show the page.
    for (const NavGroup& g : navigationGroups())
        for (const NavItem& item : g.items)
            if (item.action == action) {
                if (!window.showPage(g.page))
                    return -1;
                if (TNavPage* nav = window.navPage(g.page))
                    nav->selectItem(action);
                return g.page;
            }
    return -1;
}

// Maps an account type id to the side-bar action of its list; any other id gives an empty string,
// which the account handler takes as nothing to open.
QString accountListAction(int finaTypeId) {
    switch (finaTypeId) {
    case 1: return QStringLiteral("FinaTypeMoneyAction");
    case 2: return QStringLiteral("FinaTypeBankAction");
    case 31: return QStringLiteral("FinaTypeDebitAction");
    case 32: return QStringLiteral("FinaTypeCreditAction");
    default: return {};
    }
}

} // namespace

void installOverviewPage(TfrmMain& window, TDM& dm) {
    window.setItemPage(QStringLiteral("FinaInfoShowAction"), [&window, &dm](QWidget* parent) {
        auto* page = new reports::TFinaInfoShowPage({dm.conn(), &dm.hub()});
        QObject::connect(page, &reports::TFinaInfoShowPage::actionRequested, page,
                         [&window](const QString& action) { showAction(window, action); });
        QObject::connect(page, &reports::TFinaInfoShowPage::accountRequested, page, [&window, &dm](int finaId) {
            const auto account = ledger::findAccount(dm.conn(), finaId);
            const QString action = account ? accountListAction(account->finaTypeId) : QString();
            if (action.isEmpty())
                return;
            // Any step may come out empty and end the handler silently: a missing account, an
            // unmapped type, a page not shown, or a host without a TFinaAcctPage child.
            const int at = showAction(window, action);
            TNavPage* nav = at < 0 ? nullptr : window.navPage(at);
            TBasePage* host = nav ? nav->itemPage(action) : nullptr;
            if (auto* list = host ? host->findChild<ledger::TFinaAcctPage*>() : nullptr)
                list->editAccountOf(finaId);
        });
        QObject::connect(page, &reports::TFinaInfoShowPage::reportRequested, page, [&window, &dm](int kind) {
            // Built on the stack with the main window as parent and run with exec(), so it is gone
            // when the handler returns.
            reports::TFinaReportForm report({dm.conn(), window.windowTitle(), dm.sysConfig().userName,
                                             store::contactMail(dm.settings()), store::siteUrl(dm.settings()),
                                             &window.prompts()},
                                            static_cast<reports::ReportKind>(kind), &window);
            report.exec();
        });
        return new TPageHost<reports::TFinaInfoShowPage>(page, parent);
    });
}

} // namespace tavenor::app
