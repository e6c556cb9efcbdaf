/*
 * Hosts the 记账 tab as one page: a dock for entry windows on top and, once setJournal has run, the
 * journal filling the space below. of() creates the page lazily as the tab's home page and stores
 * a bringUp_ callback that switches to the tab. openDocked calls that callback before it docks a
 * window and runs its opener. A change of the journal's filter hides every docked window, and each
 * refresh re-enters the journal.
 */
#include "uBookkeepingPage.h"

#include "reports/forms/uFinaLog.h"
#include "store/forms/DockHost.h"
#include "uComingSoon.h"
#include "uMain.h"
#include "uNavPage.h"

#include <QVBoxLayout>

namespace tavenor::app {

namespace {
constexpr int kBookkeepingTab = 2;
}

TBookkeepingPage::TBookkeepingPage(QWidget* parent) : TBasePage(parent) {
    setObjectName(QStringLiteral("pageBookkeeping"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    dock_ = new store::TDockHost(this);
    layout_->addWidget(dock_);
    // This stretch stays the layout's last item until setJournal removes it.
    layout_->addStretch(1);
}

TBookkeepingPage* TBookkeepingPage::of(TfrmMain& window) {
    TNavPage* nav = window.navPage(kBookkeepingTab);
    if (!nav)
        return nullptr;
    if (auto* page = qobject_cast<TBookkeepingPage*>(nav->homePage()))
        return page;
    auto* page = new TBookkeepingPage(nav);
    page->bringUp_ = [&window, nav, page] {
        window.showPage(kBookkeepingTab);
        nav->showContent(page);
    };
    nav->setHomePage(page);
    return page;
}

void TBookkeepingPage::setJournal(reports::TFinaLogPage* journal) {
    // Only the first non-null journal is taken, so the stretch is removed at most once; later
    // calls leave the layout as it is.
    if (journal_ || !journal)
        return;
    journal_ = journal;
    journal->setParent(this);
    // The journal takes the room the stretch held.
    delete layout_->takeAt(layout_->count() - 1);
    layout_->addWidget(journal, 1);
    connect(journal, &reports::TFinaLogPage::filterChanging, dock_, &store::TDockHost::hideAll);
}

bool TBookkeepingPage::openDocked(QWidget* window, const std::function<bool()>& open) {
    if (bringUp_)
        bringUp_();
    dock_->showDocked(window);
    if (open && !open()) {
        dock_->hideAll();
        return false;
    }
    return true;
}

void TBookkeepingPage::openComingSoon(const QString& caption) {
    if (!comingSoon_)
        comingSoon_ = new TComingSoonPage(caption, this);
    comingSoon_->setCaption(caption);
    openDocked(comingSoon_, {});
}

void TBookkeepingPage::refresh() {
    if (journal_)
        journal_->enterPage();
}

} // namespace tavenor::app
