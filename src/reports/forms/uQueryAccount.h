#pragma once
// TQueryAccountTab, "账户变动查询" (position 0 of pgQuery): the batches of a period on an
// account, an account type or all accounts, searched by text (reports/AccountQueries.h).
//
// Controls: the account field cbFinaInfo (read-only; a click on it or its button opens the
// account picker, which returns a type or one account; "所有账户" at start), the text field
// edQrMemo, the dates dt11..dt12 with the "日期" menu, the button btnqry1, the result grid
// DBGridEh1 (the "账户" column only while the field holds a type), the detail grid DBGridEh8
// and the totals label lbQuery1Sum. A change of the account field runs the query; Enter in the
// text field too.

#include "reports/AccountQueries.h"
#include "uQueryTab.h"

class QLineEdit;

namespace tavenor::ledger {
class TFinaInfoSelectForm;
}

namespace tavenor::reports {

class TQueryAccountTab : public TQueryTab {
    Q_OBJECT
public:
    // `picker` opens from the account field; nullptr: the field stays as it is.
    TQueryAccountTab(TQueryEnv env, ledger::TFinaInfoSelectForm* picker, QWidget* parent = nullptr);

    // The account field as the picker fills it: a type or an account, and its text. Runs the query.
    void setAccount(const AccountChoice& choice, const QString& text);
    const AccountChoice& account() const { return account_; }
    // Opens the picker at the field (what a click on it does); runs the query on a choice.
    void chooseAccount();

    QString printSubtitle() const override;

protected:
    store::GridStatement statement() const override;
    void prepareRun() override;
    void updateTotals() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ledger::TFinaInfoSelectForm* picker_;
    AccountChoice account_;
    QLineEdit* cbFinaInfo_;
    QLineEdit* edQrMemo_;
};

} // namespace tavenor::reports
