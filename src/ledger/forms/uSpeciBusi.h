#pragma once
// TSpeciBusiForm: the special-business dialog, one instance, docked in the bookkeeping page.
// It enters and edits all eight kinds (deposit, withdrawal, lending, borrowing, paying,
// collecting, transfer, exchange): each kind brings its captions, colours, hint, account lists
// and preselected accounts. "确定" hands the draft to the posting logic and shows its refusal,
// or hides and reports the saved business; "取消" hides without writing.

#include "LedgerEnv.h"
#include "ledger/SpeciBusiPosting.h"
#include "store/UserPrompts.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavenor::ledger {

class TFinaDBComboBox;
class TFinaInfoSelectForm;

class TSpeciBusiForm : public QWidget {
    Q_OBJECT
public:
    TSpeciBusiForm(TLedgerEnv env, store::UserPrompts& prompts, QWidget* parent = nullptr);

    // The account picker behind both account combos (none: the combos only show names).
    void setAccountPicker(TFinaInfoSelectForm* picker);
    // The Chinese-calendar text of a day, shown in labelCN under the date.
    void setLunarText(std::function<QString(const QDate&)> lunar);

    // A new business of a kind, with remembered or preselected accounts; false (after the
    // warning) when there is no account to take the money from.
    bool openNew(int busiProp);
    // The repayment entries "收款" (6) and "付款" (5): the first account of each list, the
    // kind's name as note; the radio group keeps its visibility.
    bool openRepaymentEntry(int busiProp);
    // A stored business for editing; false (after the warning) when it is gone.
    bool openEdit(int speciId);
    // The repayment of a stored loan: its accounts and amounts, the first account and amount
    // locked; false (after the warning) when it is not a loan.
    bool openRepaymentOf(int loanSpeciId);

    int busiProp() const { return draft_.busiProp; }
    // The draft as the controls hold it now (amounts as far as they parse).
    const SpeciBusiDraft& draft() const { return draft_; }

Q_SIGNALS:
    // After a save: the business and the accounts touched (the host posts message 1128).
    void saved(int speciId);
    void cancelled();

private:
    void buildControls();
    void applyKind(int busiProp, bool withRadio);
    void setAccounts(std::optional<int> dest, std::optional<int> src);
    void showDraft();
    void showCurrencies();
    void refreshFee();
    void firstAmountLeft();
    void save();
    QString readAmount(QLineEdit* edit, Money& target);
    void setLocked(bool locked);

    TLedgerEnv env_;
    store::UserPrompts& prompts_;
    std::function<QString(const QDate&)> lunar_;
    TFinaInfoSelectForm* picker_ = nullptr;
    SpeciBusiDraft draft_;
    bool firstAmountEdited_ = false;

    QLabel* lbTitle_;
    QDateTimeEdit* edBusiDate_;
    QLabel* labelCN_;
    QLabel* lbActDest_;
    QLabel* lbActSrc_;
    TFinaDBComboBox* comboFinaAcctDest_;
    TFinaDBComboBox* comboFinaAcctSrc_;
    QLabel* lbBalDest_;
    QLabel* lbBalSrc_;
    QLineEdit* edCurBal_;
    QLineEdit* edCurBal2_;
    QLabel* lbCurDest_;
    QLabel* lbCurSrc_;
    QLabel* lbFare_;
    QLineEdit* edMyMemo_;
    QGroupBox* rgBusiProp_;
    QButtonGroup* busiPropButtons_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
    QLabel* statusBar_;
};

} // namespace tavenor::ledger
