#pragma once
// TStockBatchForm "股票交易": one securities purchase or sale, new or saved (four states: new or
// changed purchase, new or changed sale). The window gathers a TradeDraft; the checks and the
// posting are the logic's (invest/Securities.h).
//
// Lines: 代码 (with the holdings picker behind "选择"), 名称, 数量, 价格, 金额 (computed), 费用; in
// a sale 代码 and 名称 are chosen from the holdings only. Typing a code in a purchase takes the
// holding's name, cost and quantity, or the code list's name. 数量, 价格 and 费用 are read exactly
// by their rules. The footers under the grid count the changes of 金额 and 费用 since the window
// opened; "合计金额:" is the trade's amount with the account's currency. A save or "取消" closes.

#include "invest/Securities.h"
#include "store/PickLists.h"
#include "store/UserPrompts.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavenor::invest {

class TStockInfoSelectForm;

struct TStockEnv {
    QSqlDatabase db;
    store::PickLists& pickLists;
    store::UserPrompts& prompts;
};

class TStockBatchForm : public QWidget {
    Q_OBJECT
public:
    enum Column { ColRecNo = 0, ColCode, ColName, ColQty, ColPrice, ColAmt, ColFare, ColCount };

    explicit TStockBatchForm(TStockEnv env, QWidget* parent = nullptr);

    bool openNew(TradeKind kind);
    // A saved trade; false after a warning when it is gone.
    bool openTrade(int batchNo);

    TradeKind kind() const { return draft_.kind; }
    bool isNewTrade() const { return draft_.isNew(); }
    QTableWidget* grid() const { return grid_; }
    TStockInfoSelectForm* picker();
    QString stockKind() const;
    void setStockKind(const QString& kind);

    void appendLine();
    void deleteCurrentLine();
    // Opens the holdings picker for the current line.
    void pickForCurrentLine();
    // The line takes the holding (code, name; in a sale also its cost and quantity).
    void takeHolding(int row, const Holding& holding);
    // False when a check refused.
    bool save();
    void cancel();

Q_SIGNALS:
    // Saved or cancelled: the caller closes the window.
    void finished();

private:
    void showDraft();
    void setLine(int row, const TradeLine& line);
    TradeLine lineOf(int row) const;
    void onItemChanged(int row, int column);
    void updateAmount(int row);
    void updateTotals();
    void updateTitle();
    TradeDraft gather() const;

    TStockEnv env_;
    TradeDraft draft_;
    Money savedAmounts_, savedFees_; // the lines' sums when the window opened
    bool filling_ = false;

    QLabel* lbTitle_;
    QDateTimeEdit* dtBusiDate_;
    QComboBox* cbFinaID_;
    QLabel* lbCurType_;
    QLineEdit* edMemo_;
    QGroupBox* rgBatchName_;
    QButtonGroup* kinds_;
    QTableWidget* grid_;
    QLabel* lbFooter_;
    QLabel* lbSumBal_;
    QPushButton* btnDelete_;
    TStockInfoSelectForm* picker_ = nullptr;
};

} // namespace tavenor::invest
