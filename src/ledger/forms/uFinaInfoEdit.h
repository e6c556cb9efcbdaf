#pragma once
// TFinaInfoEditForm, "财务信息": the account dialog, one instance, shown inside the page that
// asked for it. A new account is opened for a type; an existing one for editing, with the page's
// type for the hints. "确定" saves through the ledger logic (the balance as a batch of its own)
// and reports the account; "取消" leaves everything as it was.

#include "LedgerEnv.h"
#include "ledger/Accounts.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavenor::ledger {

// The dialog keeps one width for every type: the long hints wrap under their fields instead of
// widening it or being cut off.
inline constexpr int kFinaInfoEditWidth = 380;

class TFinaInfoEditForm : public QWidget {
    Q_OBJECT
public:
    explicit TFinaInfoEditForm(TLedgerEnv env, QWidget* parent = nullptr);

    void openNew(int finaTypeId);
    // False (with the message shown) when the account no longer exists.
    bool openEdit(int finaId, int hintTypeId);
    bool isNewAccount() const { return draft_.finaId == 0; }
    // The currency dialog, modal; how the tests answer it.
    void setCurrencyDialogRunner(std::function<void(QWidget* parent)> run) {
        runCurrencyDialog_ = std::move(run);
    }

Q_SIGNALS:
    // After a save: the new account's number, 0 when an existing account was edited.
    void saved(int newFinaId);
    void cancelled();

protected:
    // Enter saves as "确定" does, Esc leaves as "取消" does (the memo keeps Enter for new lines).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyHints(int finaTypeId);
    void fillCurrencies(int keepCode);
    void save();

    TLedgerEnv env_;
    AccountDraft draft_;
    QLabel* lbTitle_;
    QButtonGroup* rgFinaType_;
    QComboBox* cbFinaName_;
    QLineEdit* edCurBal_;
    QComboBox* cbCurtype_;
    QPushButton* lbCurSet_;
    QPlainTextEdit* memo_;
    QCheckBox* chkStatus_;
    QLabel* labelTip_;
    QLabel* labelNameTip_;
    QLabel* labelCurBalTip_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
    std::function<void(QWidget*)> runCurrencyDialog_;
};

} // namespace tavenor::ledger
