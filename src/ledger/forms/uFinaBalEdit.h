#pragma once
// TFinaBalEditForm ("调整余额"): the balance-correction dialog. A new correction sets the
// balance of an account at the end of a day; an edit changes an opening or a correction batch.
// The date field recomputes 当前余额 and resets 调整后余额 to it; "确定" hands the draft to the
// posting logic and shows its refusal, "取消" closes without writing.

#include "ledger/BatchCorrection.h"
#include "store/UserPrompts.h"

#include <QDialog>
#include <QSqlDatabase>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavenor::ledger {

class TFinaBalEditForm : public QDialog {
    Q_OBJECT
public:
    TFinaBalEditForm(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent = nullptr);

    // A new correction on the account and day; false (after the warning) when the account is
    // gone.
    bool openNew(int finaId, const QDate& day);
    // An edit of the type-0 batch; false (after the warning) when it is gone or not type 0.
    bool openEdit(int batchNo);
    // What the last "确定" wrote (key 0: nothing needed writing).
    const PostingOutcome& outcome() const { return outcome_; }

private:
    void show(const CorrectionStart& start);
    void dateChanged();
    void confirm();

    const QSqlDatabase& db_;
    store::UserPrompts& prompts_;
    CorrectionStart start_;
    store::ShownAmount shownTarget_; // what 调整后余额 showed: left as is, it is the stored value
    PostingOutcome outcome_;
    bool loading_ = false;

    QLabel* lbFinaName_;
    QDateEdit* dtBusiDate_;
    QLineEdit* edCurBal_;
    QLineEdit* edNewBal_;
    QPlainTextEdit* edMemo_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};

} // namespace tavenor::ledger
