#include "uBookkeepingPage.h"

#include "store/forms/DockHost.h"

#include <QVBoxLayout>

namespace tavenor::app {

TBookkeepingPage::TBookkeepingPage(QWidget* parent) : TBasePage(parent) {
    setObjectName(QStringLiteral("pageBookkeeping"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    dock_ = new store::TDockHost(this);
    layout_->addWidget(dock_);
    layout_->addStretch(1);
}

void TBookkeepingPage::setJournal(QWidget* journal) {
    if (journal_ || !journal)
        return;
    journal_ = journal;
    journal->setParent(this);
    // The journal takes the room the stretch held.
    delete layout_->takeAt(layout_->count() - 1);
    layout_->addWidget(journal, 1);
}

} // namespace tavenor::app
