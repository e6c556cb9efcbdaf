#pragma once
// TFinaBatchForm, "收支管理" in business mode ("商务模式"): one income or expense batch of
// several lines, each an item, an amount and a note, entered in the grid DBGridEh1. The total
// follows every amount, with the account's currency. Lines stay in the window until "保存".
//
// Keys: Tab moves from cell to cell; Enter on the note of a line starts the next line; F4 or
// the item column's "..." opens the item picker; Ctrl+I adds a line, Ctrl+D deletes the current
// one, Ctrl+S saves.

#include "FinaEntryForm.h"

class QAction;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace tavenor::ledger {

class TFinaBatchForm : public TFinaEntryForm {
    Q_OBJECT
public:
    enum Column { ColRecNo = 0, ColItem = 1, ColAmount = 2, ColMemo = 3 };

    TFinaBatchForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    // Appends a blank line and starts typing its item.
    void appendLine();
    void deleteCurrentLine();
    // Opens the item picker for the current line.
    void pickItemForCurrentLine();
    // The line numbers follow the rows; the total follows the amounts.
    void renumber();

protected:
    void clearLines() override;
    void showLines(const QList<FinaBatchLine>& lines) override;
    std::optional<QList<FinaBatchLine>> gatherLines(QString& problem) override;
    void focusLines() override;
    int lineCount() const override;
    void reloadItemLists() override;
    void gatherExtra(FinaBatchDraft& draft) const override;
    void showTotal() override;

private:
    friend class TFinaBatchLineDelegate;
    void setLine(int row, const FinaBatchLine& line);
    void editCell(int row, int column);
    // Enter in an editor: the next field of the line, or a new line after the note.
    void advanceFrom(int row, int column);

    QLineEdit* edMemo_;
    QTableWidget* grid_;
    QLabel* lbSumBal_;
    QAction* action1_;
    QAction* action2_;
    QAction* action3_;
    QToolButton* btnPickItem_;
};

} // namespace tavenor::ledger
