#pragma once
// TStockCalcPage: the 股票计算器 page. The buy price, lots and sell price, the rates and minimum
// fees (defaults filled in) and the trade type; every exit from an input and every change of the
// type recomputes the nine results and the two explanations (invest/StockCalc.h). A value that
// is not a number is refused with its message and the results are emptied.

#include "invest/StockCalc.h"
#include "store/UserPrompts.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace tavenor::invest {

class TStockCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit TStockCalcPage(store::UserPrompts& prompts, QWidget* parent = nullptr);

    void load() {}
    void refresh() {}
    void recompute();
    // The input box of a title ("买入价", …) or the result box ("成本价", …, "买入说明", "卖出说明").
    QLineEdit* field(const QString& title) const;

private:
    store::UserPrompts& prompts_;
    QComboBox* cbType_;
    QList<QPair<QString, QLineEdit*>> inputs_, results_;
};

} // namespace tavenor::invest
