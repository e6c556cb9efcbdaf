#pragma once
// TPosForm "POS销售": the cashier's till window over a PosTill (trade/PosTill.h). Everything is
// done from the keyboard: codes are typed or scanned into the input box `edGoods` and looked up
// on Enter; the actions run on their hot keys (stored as in the "Pos" settings, mapped to Qt's
// keys; a held key's auto-repeat does not run an action twice) and on the buttons. After every
// action the focus is back in `edGoods`.
//
// While goods names and 规格 are not matched (the defaults) the input box switches the input
// method off, so a keyboard-wedge scanner's digits and Enter never land in a Chinese input method.
//
// The sale in progress and the held sales live in the data file; closing the window holds an
// unfinished sale instead of discarding it, and the window reopens on them after a crash.
// A checkout asks TPosMoneyForm for the money, posts the sale, and prints the receipt when
// "打印小票" is set; a printer failure leaves the sale posted, says so, and "打印" prints again.

#include "GoodsEnv.h"
#include "trade/PosTill.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace tavenor::trade {

class TGoodsInfoSelectForm;
class TPosMoneyForm;
class TPosSetForm;

class TPosForm : public QWidget {
    Q_OBJECT
public:
    enum Column { ColNo = 0, ColName, ColSpecifi, ColNum, ColUnit, ColQty, ColPrice, ColDiscount, ColAmt, ColPlace, ColCount };

    explicit TPosForm(TGoodsEnv env, QWidget* parent = nullptr);
    ~TPosForm() override;

    // Shows the window on the sale in progress (a new one when there is none); the first opening
    // opens the till on the books.
    void open();
    PosTill& till() { return *till_; } // after open()
    QTableWidget* grid() const { return grid_; }
    TPosMoneyForm* moneyForm() const { return money_; }
    TPosSetForm* settingsForm();
    TGoodsInfoSelectForm* picker();

    void runAction(PosAction action);
    void lookUp(const QString& text);
    void checkout();
    void printLast();
    void showSettings();

    // Where receipts go: by default the printer of the settings; the problem, or empty when
    // printed. Tests print into a PDF file.
    using ReceiptPrinter = std::function<QString(const QList<ReceiptEntry>&, int paperWidthMm)>;
    void setReceiptPrinter(ReceiptPrinter printer) { printer_ = std::move(printer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildAccounts();
    void applySettings();
    void showLines();
    void afterAction();
    void editCell(int row, int column);
    void saveLayout();
    void restoreLayout();
    void chooseColumns();
    void printReceiptEntries(const QList<ReceiptEntry>& receipt);

    TGoodsEnv env_;
    std::unique_ptr<PosTill> till_;
    ReceiptPrinter printer_;
    bool filling_ = false;

    QWidget* pnlInput_;
    QWidget* pnlAccount_;
    QWidget* pnlButtons_;
    QLineEdit* edGoods_;
    QComboBox* cbFinaID_;
    QComboBox* cbCorpFinaID_;
    QTableWidget* grid_;
    QLabel* lbTotal_;
    QLabel* lbLast_;
    QStatusBar* status_;
    QLabel* lbHeld_;
    QLabel* lbClock_;
    QTimer* clock_;
    QMenu* gridMenu_;
    TPosMoneyForm* money_;
    TPosSetForm* settingsForm_ = nullptr;
    TGoodsInfoSelectForm* picker_ = nullptr;
};

} // namespace tavenor::trade
