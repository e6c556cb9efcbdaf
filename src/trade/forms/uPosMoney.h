#pragma once
// TPosMoneyForm "实收金额": the money of a till sale. "应收金额:" shows the due, "实收金额:" takes
// the amount received (two decimals, at most 99,999,999.99, so a barcode scanned here is refused)
// and "找零金额:" follows every change of it: (received − due) rounded half to even to the step,
// with what the rounding took ("抹零 0.04"). Enter accepts only when the change is ≥ 0, otherwise
// the tip "提示:请输入实收金额(大于等于应收金额)" shows and the entry keeps the focus; Esc cancels.

#include "store/Money.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tavenor::trade {

class TPosMoneyForm : public QDialog {
    Q_OBJECT
public:
    explicit TPosMoneyForm(QWidget* parent = nullptr);

    struct Answer {
        bool accepted = false;
        Money received, change;
    };
    // Shows the due with the proposed amount received and waits.
    Answer ask(Money due, Money proposed, Money step);

    // The amount typed, when it is one the window takes.
    std::optional<Money> typedAmount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recompute();
    void tryAccept();

    Money due_, step_;
    QLabel* lbDue_;
    QLineEdit* edReceived_;
    QLabel* lbChange_;
    QLabel* lbRounded_;
    QLabel* lbTip_;
};

} // namespace tavenor::trade
