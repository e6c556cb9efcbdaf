#pragma once
// TBookkeepingPage: what the 记账 page shows for its entry actions: the docked entry windows on
// top (one visible at a time: income and expense, and every other entry window that docks in
// the same host), the journal below.

#include "uBasePage.h"

namespace tavenor::store {
class TDockHost;
}

class QVBoxLayout;

namespace tavenor::app {

class TBookkeepingPage : public TBasePage {
    Q_OBJECT
public:
    explicit TBookkeepingPage(QWidget* parent = nullptr);
    store::TDockHost* dock() const { return dock_; }
    // Places the journal below the entry windows.
    void setJournal(QWidget* journal);
    QWidget* journal() const { return journal_; }

private:
    QVBoxLayout* layout_;
    store::TDockHost* dock_;
    QWidget* journal_ = nullptr;
};

} // namespace tavenor::app
