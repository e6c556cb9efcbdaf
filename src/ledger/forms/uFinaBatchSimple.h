#pragma once
// TFinaBatchSimpleForm, "收支管理" in simple mode ("简洁模式"): one income or expense of one
// line: item, amount and note. The Chinese-calendar date of the chosen day shows in labelCN.
//
// Keys: the item combo has the focus on opening; Tab or Enter moves on to the amount and the
// note; Enter on the note saves, as Ctrl+S does anywhere. F4 opens the item picker.

#include "FinaEntryForm.h"

class QLineEdit;
class QToolButton;

namespace tavenor::ledger {

class TFinaBatchSimpleForm : public TFinaEntryForm {
    Q_OBJECT
public:
    TFinaBatchSimpleForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent = nullptr);

protected:
    void clearLines() override;
    void showLines(const QList<FinaBatchLine>& lines) override;
    std::optional<QList<FinaBatchLine>> gatherLines(QString& problem) override;
    void focusLines() override;
    int lineCount() const override { return 1; }
    void reloadItemLists() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickItem();

    TQuickFindCombo* comboItem_;
    QToolButton* btnPickItem_;
    QLineEdit* edCurBal_;
    QLineEdit* edMemo_;
};

} // namespace tavenor::ledger
