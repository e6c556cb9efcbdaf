#pragma once
// TRegisterPage: what the three register pages share. An editable grid (DataGrid) over one
// register table, a remark box bound to the current row's memo column, buttons, and a totals
// label.
//
// - The grid and the remark box are re-read on every visit and on every change the hub
//   reports for the register's data kind, keeping the current row (by ID).
// - A typed cell is stored when its editor closes (Enter, another cell, leaving the grid); the
//   remark box is stored when it loses the focus or another row becomes current. A refused
//   text is shown with its message and nothing is written.
// - A double click on the remark box opens the larger memo viewer on it.

#include "ledger/LedgerText.h"
#include "store/ChangeHub.h"
#include "store/UserPrompts.h"
#include "store/forms/DataGrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;

namespace tavenor::ledger {
class TFinaInfoSelectForm;
}

namespace tavenor::invest {

struct TInvestEnv {
    QSqlDatabase db;
    store::ChangeHub& hub;
    store::UserPrompts& prompts;
    // The window the memo viewer is centred on.
    QWidget* mainWindow = nullptr;
    // The current account of the data module's list of all open accounts (0: none).
    std::function<int()> currentAccount = [] { return 0; };
    // Opens the bank-rate information page ("最新银行利率").
    std::function<void()> openRatePage;
    // The account picker the account column opens (none: the column is not typed into).
    ledger::TFinaInfoSelectForm* accountPicker = nullptr;
};

// The in-grid editor: a line box, an editable pick list for columns that have one, or a window
// of its own (the account picker) for a column that is chosen rather than typed.
class TRegisterDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Pick lists by field; `fixed` lists take only their entries.
    void setPickList(const QString& field, const QStringList& items, bool fixed = false);
    // A field chosen in a window: an edit of its cell calls `choose` (once the edit request has
    // returned) instead of opening an editor.
    void setChooser(const QString& field, std::function<void(const QModelIndex&)> choose);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QString fieldOf(const QModelIndex& index) const;
    QHash<QString, std::pair<QStringList, bool>> pickLists_;
    QHash<QString, std::function<void(const QModelIndex&)>> choosers_;
};

class TRegisterPage : public QWidget {
    Q_OBJECT
public:
    TRegisterPage(TInvestEnv env, const QString& memoField, store::DataKind kind,
                  QWidget* parent = nullptr);

    store::DataGrid* grid() const { return grid_; }
    QPlainTextEdit* memo() const { return memo_; }
    QLabel* totalsLabel() const { return totals_; }

    // First show and every later visit: read the register again, keeping the current row.
    void load() { reload(); }
    void refresh() { reload(); }
    void reload();
    // The ID of the current row; nothing without rows.
    std::optional<qint64> currentId() const;
    // Makes the row with that ID current (the first row when it is gone).
    void selectId(std::optional<qint64> id, int column = 0);
    // Stores a pending remark (the box differs from the row's memo).
    void postMemo();

protected:
    // Stores one typed cell of a row; the refusal or empty.
    virtual QString storeField(qint64 id, const QString& field, const QString& text) = 0;
    // The fields typed into the grid; each goes through storeField().
    void setEditable(const QStringList& fields);
    // After "增加": the refusal, or the new row current with its second cell open for typing.
    void showAdded(const ledger::ActionResult& added);
    // "删除": the current row removed once `question` is answered Yes.
    void deleteCurrent(const QString& question, const std::function<void(qint64)>& remove);
    virtual void updateTotals() {}
    // After a reload: enable what needs rows.
    virtual void rowsChanged(bool hasRows) { Q_UNUSED(hasRows); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    TInvestEnv env_;
    store::DataGrid* grid_;
    TRegisterDelegate* delegate_;
    QPlainTextEdit* memo_;
    QLabel* totals_;
    QHBoxLayout* buttons_;

private:
    void showMemo();
    QString memoField_;
    std::optional<qint64> memoRow_; // the row the remark box shows
    bool loading_ = false;
};

} // namespace tavenor::invest
