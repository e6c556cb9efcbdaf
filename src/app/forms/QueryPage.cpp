#include "QueryPage.h"

#include "reports/forms/uQueryPage.h"
#include "uBasePage.h"
#include "uMain.h"
#include "uNavPage.h"

#include <QVBoxLayout>

namespace tavenor::app {

namespace {

constexpr int kQueryPage = 3;
const QStringList kQueryGroups{QStringLiteral("账户查询"), QStringLiteral("统计分析")};

// The query page as the page of the page frame: every visit runs the page's visit hooks, every
// side-bar item chooses its tab.
class TQueryHost : public TBasePage {
public:
    TQueryHost(reports::TQueryPage* page, TNavPage* nav) : TBasePage(nav), page_(page), nav_(nav) {
        setObjectName(QStringLiteral("pgQueryHost"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
    }
    void showItem(const QString& caption) override { page_->chooseEntry(caption); }

protected:
    void refresh() override {
        if (!page_->enterPage())
            return;
        // The first visit chose the first entry: the side bar shows it chosen.
        for (const NavGroup& g : navigationGroupsOfPage(kQueryPage))
            for (const NavItem& item : g.items)
                if (item.caption == reports::TQueryPage::firstEntry())
                    nav_->markItem(item.action, this);
    }

private:
    reports::TQueryPage* page_;
    TNavPage* nav_;
};

} // namespace

reports::TQueryPage* installQueryPage(TfrmMain& window, TDM& dm) {
    auto* page = new reports::TQueryPage(&dm.loggedIn);
    TNavPage* nav = window.navPage(kQueryPage);
    auto* host = new TQueryHost(page, nav);
    nav->setHomePage(host);
    for (const NavGroup& g : navigationGroupsOfPage(kQueryPage))
        if (kQueryGroups.contains(g.caption))
            for (const NavItem& item : g.items)
                window.setItemPage(item.action, [host](QWidget*) { return host; });
    return page;
}

} // namespace tavenor::app
