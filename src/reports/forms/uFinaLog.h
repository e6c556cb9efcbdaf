#pragma once
// TFinaLogPage: the journal of the bookkeeping page (记账). Two grids over the journal
// statements (reports/Journal.h) — gridFinaBatch in the account style, gridBusiBatch in the
// business style — switched by rbFinaStyle/rbBusiStyle; the quick views of "快捷一览"
// (cbFinaLog, hidden) and the date-range filter dtAcct1/dtAcct2 with cbFinaItemAcct,
// cbFinaInfoAcct, cbFinaInfoAcct2 (business style only) and cbOnlyMyAcct; the totals label
// lbFinaBatchSum; the journal menu on a double click.
//
// A run (runJournal) takes the tag of the control that asked: the quick-view combo gives its
// view 1..5, every other filter control 6. Quick views bring the date edits in line without
// running again. The row number is kept across runs (the last row when the result is shorter).
// The page runs nothing by itself until openAfterLogin(); the main window calls refresh() on
// message 1128, markRebuild() on 1129 and enterPage() when the page comes into view.
//
// The menu items whose functions live elsewhere (editing, deletion, repayment, correction,
// import) run the handler installed with setActionHandler(); without one they say that the
// function is coming. Export and print go through the grid's output hooks.

#include "ledger/LedgerDicts.h"
#include "reports/Journal.h"
#include "store/SettingsFile.h"
#include "store/UserPrompts.h"
#include "store/forms/DataGrid.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QRadioButton;
class QStackedLayout;
class QToolButton;

namespace tavenor::reports {

struct TJournalEnv {
    const QSqlDatabase& db;
    ledger::TLedgerDicts& dicts;
    store::SettingsFile* settings = nullptr;
    store::UserPrompts& prompts;
    const bool* closing = nullptr; // the program is shutting down: waits end
};

class TFinaLogPage : public QWidget {
    Q_OBJECT
public:
    TFinaLogPage(TJournalEnv env, QWidget* parent = nullptr);

    // Where the grids keep their column layouts (the settings file opens during the start).
    void setSettings(store::SettingsFile* settings);
    // After login: quick view 1 in the account style.
    void openAfterLogin();
    // Message 1128: the journal again for the quick view selected in cbFinaLog.
    void refresh();
    // Message 1129: the accounts changed; the journal is rebuilt at the next visit.
    void markRebuild() { rebuildPending_ = true; }
    // The page came into view: run when not open yet or a rebuild is pending, then refill the
    // account combos.
    void enterPage();

    void setStyle(JournalStyle style);
    JournalStyle style() const { return style_; }
    // "快捷一览" item n (1..5): selects cbFinaLog entry n and runs it.
    void chooseQuickView(int view);
    // The routine behind every filter control (the control that asked decides the tag).
    void runJournal(QObject* caller);

    store::DataGrid* currentGrid() const;
    // The current row of the shown grid (-1 when none) and a value of it.
    int currentRow() const;
    QVariant currentValue(const QString& field) const;
    int lastTag() const { return lastTag_; }

    // The journal menu's actions by object name, and their handlers.
    QAction* action(const QString& name) const { return actions_.value(name); }
    void setActionHandler(const QString& name, std::function<void()> handler);
    // Pops the journal menu up at a global position (a double click does).
    void popupMenu(const QPoint& globalPos);
    // Opens "设置列" for the shown grid and waits until it hides.
    void showColumnSettings();

Q_SIGNALS:
    // A filter control changed: entry windows hide before the journal runs.
    void filterChanging();
    // A click on the "详情" picture of a row, with the global mouse position.
    void detailRequested(int row, const QPoint& globalPos);
    // A run finished (rows, totals and label are new).
    void journalRan();
    // The journal menu is about to pop up: actions that depend on the row are enabled now.
    void menuOpening();

private:
    void buildControls();
    void buildMenu();
    void fillAccountCombos();
    void filterChanged(QObject* caller);
    void updateTotals();
    JournalFilter currentFilter(int tag) const;
    QStringList rowIdentity(int row) const;
    int rowOf(const QStringList& identity, int near) const;
    void resetCombos();

    TJournalEnv env_;
    JournalStyle style_ = JournalStyle::Account;
    int lastTag_ = 0;
    bool rebuildPending_ = false;
    bool quiet_ = false; // controls being set by the page itself

    QRadioButton* rbFinaStyle_;
    QRadioButton* rbBusiStyle_;
    QToolButton* RzMenuButton1_;
    QComboBox* cbFinaLog_;
    QDateEdit* dtAcct1_;
    QDateEdit* dtAcct2_;
    QComboBox* cbFinaItemAcct_;
    QComboBox* cbFinaInfoAcct_;
    QComboBox* cbFinaInfoAcct2_;
    QCheckBox* cbOnlyMyAcct_;
    QLabel* lbFinaBatchSum_;
    store::DataGrid* gridFinaBatch_;
    store::DataGrid* gridBusiBatch_;
    QStackedLayout* grids_;
    QMenu* pmFinaLog_;
    QHash<QString, QAction*> actions_;
    QHash<QString, std::function<void()>> handlers_;
};

} // namespace tavenor::reports
