#pragma once
// "定期收支" (FinaLogTimerAction) on the 记账 page: the schedule list TFinaTimerForm docks above
// the journal; its editor TFinaTimerEditForm takes the list's place while a schedule is added
// or changed, and the list comes back after "确定". "取消" in the editor and "关闭" in the list
// hide both.

#include <QObject>

namespace tavenor::ledger {
class TFinaInfoSelectForm;
class TFinaItemSelectForm;
class TFinaTimerEditForm;
class TFinaTimerForm;
} // namespace tavenor::ledger

namespace tavenor::app {

class TBookkeepingPage;
class TDM;
class TfrmMain;

class TScheduleEntry : public QObject {
    Q_OBJECT
public:
    TScheduleEntry(TfrmMain& window, TDM& dm, ledger::TFinaInfoSelectForm* accounts,
                   ledger::TFinaItemSelectForm* items);

    ledger::TFinaTimerForm* list() const { return list_; }
    ledger::TFinaTimerEditForm* editor() const { return editor_; }
    // FinaLogTimerAction: the list, requeried, docked on the 记账 page.
    void open();

private:
    TBookkeepingPage* page_;
    ledger::TFinaTimerEditForm* editor_;
    ledger::TFinaTimerForm* list_;
};

} // namespace tavenor::app
