#pragma once
// TGoodsBatchForm "商品交易": one purchase or sale bill, new or saved, in four kinds (new or
// changed purchase, new or changed sale). The window gathers a BillDraft; the checks, the
// confirmation figures and the posting are the logic's (trade/GoodsBills.h).
//
// Lines: typing into 编号 or 品名 looks the goods up (one match takes it, several open the goods
// picker with the text, none warns "没有这样的商品:"); a goods already on the bill adds 1 to its
// line instead of a second line. Enter walks 编号 → 数量 → 价格 → the next line. 数量, 价格 and
// 折扣% are read exactly by their rules; 金额 follows at once.
//
// "合计金额:" shows |saved total| + the change of the lines since the bill opened, with the
// settlement account's currency. After a new bill is saved the window stays on a fresh bill of
// the same kind with the tip "增加成功。继续增加下一单..."; a changed bill closes.

#include "GoodsEnv.h"
#include "trade/GoodsBills.h"

#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavenor::trade {

class TConfirmBuyForm;
class TGoodsInfoSelectForm;

class TGoodsBatchForm : public QWidget {
    Q_OBJECT
public:
    enum Column { ColNo = 0, ColName, ColSpecifi, ColNum, ColUnit, ColQty, ColPrice, ColDiscount, ColAmt, ColCount };

    explicit TGoodsBatchForm(TGoodsEnv env, QWidget* parent = nullptr);

    bool openNew(BillKind kind);
    // A saved bill; false after a warning when it is gone.
    bool openBill(int goodsBatchId);

    BillKind kind() const { return draft_.kind; }
    bool isNewBill() const { return draft_.isNew(); }
    QTableWidget* grid() const { return grid_; }
    TGoodsInfoSelectForm* picker();
    TConfirmBuyForm* confirmForm() const { return confirm_; }

    void appendLine();
    void deleteCurrentLine();
    // Saves after the confirmation; false when a check refused or the user cancelled.
    bool save();
    // The line takes the goods (or the goods' line gains 1 when it is already on the bill).
    void takeGoods(int row, int goodsId);
    // "打印单据": the bill on view, or on a fresh bill the one saved last, in the print preview.
    void printBill();
    int billToPrint() const;
    // The total as "合计金额:" shows it.
    Money shownTotal() const;

Q_SIGNALS:
    // A changed bill was saved or the window was cancelled: the caller closes it.
    void finished();

private:
    void buildAccounts();
    void showDraft();
    void setLine(int row, const BillLine& line);
    void onItemChanged(int row, int column);
    void lookUp(int row, const QString& text);
    void updateAmount(int row);
    void updateTotal();
    void editLater(int row, int column);
    std::optional<BillDraft> gather();
    int goodsOf(int row) const;
    BillLine lineOf(int row) const;

    TGoodsEnv env_;
    BillDraft draft_;
    Money savedTotal_;       // |GoodsBal| when the bill opened
    Money savedLinesAmount_; // the lines' amounts when the bill opened
    Money savedOccur_;
    bool filling_ = false;
    int pickerRow_ = -1;
    int lastSaved_ = 0; // the bill saved last in this window (continue mode)

    QLabel* lbTitle_;
    QDateTimeEdit* dtBusiDate_;
    QComboBox* cbFinaID_;
    QComboBox* cbCorpFinaID_;
    QLabel* lbCurType_;
    QLineEdit* edMemo_;
    QTableWidget* grid_;
    QLabel* lbSumBal_;
    QLabel* lbPay_;
    QLineEdit* editGoodsBal_;
    QLabel* lbOccur_;
    QLabel* lbOccurBal_;
    QLabel* lbTip_;
    QPushButton* btnDelete_;
    QPushButton* btnPrint_;
    TConfirmBuyForm* confirm_;
    TGoodsInfoSelectForm* picker_ = nullptr;
};

} // namespace tavenor::trade
