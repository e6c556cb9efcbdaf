#pragma once
// TFinaSavePage: the 定期存贷 page. The deposits and loans in gridFinaSave (type and amount
// drawn red for loans, blue for deposits; the account chosen in the account picker, the
// currency following it), the remark box, "增加", "删除", the link "最新银行利率", the totals
// label in 元, and the repayment table of the current loan.

#include "uRegisterPage.h"

#include <memory>

class QDialog;
class QPushButton;
class QSpinBox;
class QComboBox;

namespace tavenor::invest {

inline const QString kMsgScheduleLoansOnly =
    QStringLiteral("还款计划只适用于贷款，请选择一笔贷款！");

class TFinaSavePage : public TRegisterPage {
    Q_OBJECT
public:
    explicit TFinaSavePage(TInvestEnv env, QWidget* parent = nullptr);

    void addRow();
    void deleteRow();
    // The repayment table of the current row (a loan) over the chosen months and method.
    void showSchedule();
    // The account of a row from the account picker; the currency follows it.
    void chooseAccount(int row);
    // The table's window (gridSchedule), not yet shown; nothing when refused (with its message).
    std::unique_ptr<QDialog> scheduleDialog();

protected:
    QString storeField(qint64 id, const QString& field, const QString& text) override;
    void updateTotals() override;
    void rowsChanged(bool hasRows) override;

private:
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* schedule_;
    QSpinBox* months_;
    QComboBox* method_;
};

} // namespace tavenor::invest
