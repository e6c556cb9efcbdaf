#pragma once
// TConfirmBuyForm "确认商品交易": the three figures of a bill before it is saved (总货款,
// 本次结算款, 未结款), with "确定" and "取消"; "取消" returns to the bill unchanged.

#include <QDialog>

class QLabel;

namespace tavenor::trade {

class TConfirmBuyForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfirmBuyForm(QWidget* parent = nullptr);
    // Shows the text and waits for the answer: true on "确定".
    bool confirm(const QString& text);
    QLabel* textLabel() const { return lbText_; }

private:
    QLabel* lbText_;
};

} // namespace tavenor::trade
