#pragma once
// TFinaTimerForm ("定期收支"): the list of the scheduled income and expense, with the buttons
// to add an income or an expense schedule, change or delete the current one, and close. The
// list shows only schedules whose account and item still exist; income is blue, expense red.

#include "LedgerEnv.h"
#include "store/UserPrompts.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace tavenor::ledger {

class TFinaTimerEditForm;

class TFinaTimerForm : public QWidget {
    Q_OBJECT
public:
    TFinaTimerForm(TLedgerEnv env, store::UserPrompts& prompts, TFinaTimerEditForm& editor,
                   QWidget* parent = nullptr);

    // Requeries the list (message 1224), keeping the current schedule when it is still there.
    void refreshList();
    qint64 currentId() const;
    QTableWidget* grid() const { return grid_; }

Q_SIGNALS:
    // The editor is to be shown in place of the list; the list comes back after it.
    void editorOpened();
    void closed();
    // The list was read again.
    void listed();

private:
    void openEditor(int finaItemType);
    void editCurrent();
    void deleteCurrent();

    TLedgerEnv env_;
    store::UserPrompts& prompts_;
    TFinaTimerEditForm& editor_;
    QTableWidget* grid_;
    QPushButton* btnEdit_;
    QPushButton* btnDelete_;
    bool listed_ = false;          // opened once: from then on the hub brings it again
    qint64 chooseAfterReload_ = 0; // the schedule the editor saved: chosen when the list comes again
};

} // namespace tavenor::ledger
