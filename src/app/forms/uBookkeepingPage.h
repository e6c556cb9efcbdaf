#pragma once
// TBookkeepingPage: the 记账 page as one page. The entry windows dock on top (income and
// expense, special businesses, the schedules, the balance correction: one visible at a time),
// the journal fills the rest below. A filter of the journal that changes hides the docked
// window before the journal runs; every visit of the page runs the journal's page entry.

#include "uBasePage.h"

#include <functional>

namespace tavenor::reports {
class TFinaLogPage;
}
namespace tavenor::store {
class TDockHost;
}

class QVBoxLayout;

namespace tavenor::app {

class TfrmMain;

class TBookkeepingPage : public TBasePage {
    Q_OBJECT
public:
    explicit TBookkeepingPage(QWidget* parent = nullptr);

    // The page of the main window's 记账 tab, made (and set as that tab's home page) the first
    // time it is asked for.
    static TBookkeepingPage* of(TfrmMain& window);

    store::TDockHost* dock() const { return dock_; }
    // Places the journal below the entry windows.
    void setJournal(reports::TFinaLogPage* journal);
    reports::TFinaLogPage* journal() const { return journal_; }

    // Brings the page into view and docks `window` on top of the journal, every other docked
    // window hidden; then runs `open`, and hides the window again when it refuses to open.
    bool openDocked(QWidget* window, const std::function<bool()>& open);
    // An item of the page whose window is still being built: its placeholder docks on top,
    // and the journal stays.
    void openComingSoon(const QString& caption);
    // The journal's edit of a goods bill (types 11, 12): the bill window docked here, when one is
    // installed; false otherwise.
    void setBillEditor(std::function<bool(int goodsBatchId)> editor) { billEditor_ = std::move(editor); }
    bool editBill(int goodsBatchId) { return billEditor_ && billEditor_(goodsBatchId); }
    bool hasBillEditor() const { return bool(billEditor_); }
    // The journal's edit of a securities trade (types 9, 10): the trade window docked here.
    void setTradeEditor(std::function<bool(int batchNo)> editor) { tradeEditor_ = std::move(editor); }
    bool editTrade(int batchNo) { return tradeEditor_ && tradeEditor_(batchNo); }
    bool hasTradeEditor() const { return bool(tradeEditor_); }

protected:
    void refresh() override;

private:
    QVBoxLayout* layout_;
    store::TDockHost* dock_;
    reports::TFinaLogPage* journal_ = nullptr;
    std::function<void()> bringUp_;
    std::function<bool(int)> billEditor_;
    std::function<bool(int)> tradeEditor_;
    class TComingSoonPage* comingSoon_ = nullptr;
};

} // namespace tavenor::app
