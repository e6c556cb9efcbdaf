#pragma once
// The point-of-sale till: one cashier's session of sales over the counter, without windows.
//
// A code typed or scanned into the input box is looked up by the "Pos" matching settings (bound
// conditions: exact, LIKE with "%", "_" and "\" literal, a barcode's last six characters); one
// goods adds a line or 1 to its line, several go to the picker, none says "没有这样的商品:" +
// the text. The lines are a sale bill's lines (one per goods, Amt = Price × OccurNum × Discount /
// 100, half to even to four places).
//
// Nothing is lost: the sale being rung up (slot 0) and the held sales (slots 1, 2, … oldest
// first) live in the work table tmpPosSale of the data file, written at every change, so a
// crashed or closed till reopens on the same sale with the same held sales.
//
// Checkout posts a new sale bill (type 11) through the bills' posting in one unit of work with
// the emptying of slot 0: counterpart 101 大众客户 unless another is chosen, paid now = the due
// (a till sale is always settled), the accounts remembered in FinaInfo slots 17 and 18. The
// change is (received − due) rounded half to even to the step (0.1 元 by default); a sale is
// accepted when that rounded change is ≥ 0.

#include "GoodsBills.h"
#include "PosSettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tavenor::trade {

inline const QString kMsgNoSuchGoods = QStringLiteral("没有这样的商品:");
inline const QString kMsgSeveralGoods = QStringLiteral("有多个商品符合:");
inline const QString kMsgChooseCustomer = QStringLiteral("请先选择客户!");
inline const QString kMsgChooseSettle = QStringLiteral("请先选择结算账户!");
inline const QString kMsgReceivedTip = QStringLiteral("提示:请输入实收金额(大于等于应收金额)");
inline const QString kMsgDueTooSmall = QStringLiteral("应收金额太小，不用收银!");
inline const QString kMsgNoHeld = QStringLiteral("没有挂单!");
inline const QString kMsgHeldGoodsGone = QStringLiteral("商品[%1]已不存在，已从挂单中去掉！");
inline const QString kTextHeldCount = QStringLiteral("挂单数：%1单");
inline const QString kTextTotal = QStringLiteral("合 计：%1 元");
inline const QString kTextRoundedOff = QStringLiteral("抹零 %1");
// The largest amount received the money window takes (a barcode scanned there is refused).
inline const Money kMaxReceived = Money::fromUnits(999'999'999'900LL);

struct PosLine {
    int goodsId = 0;
    QString goodsNo, goodsName, specifi, unit, place;
    double stock = 0; // dGoodsStock.Num when the line took the goods
    Money quantity = Money::fromUnits(Money::kScale);
    Money price;
    Money discount = Money::fromUnits(100 * Money::kScale);
    Money amount;
};

struct PosHeldSale {
    store::Moment heldAt;
    QList<PosLine> lines;
    Money amount() const;
};

struct PosScan {
    enum class Kind { Nothing, Added, Several, NotFound };
    Kind kind = Kind::Nothing;
    QString message; // NotFound: "没有这样的商品:" + the text
};

// The change of a sale: received − due rounded half to even to the step.
struct PosChange {
    Money exact;    // received − due
    Money rounded;  // what is handed back
    bool accepted = false; // rounded ≥ 0 and the amount received within range
    Money roundedOff() const { return exact - rounded; } // "抹零"
};
PosChange posChange(Money due, Money received, Money step = Money::fromUnits(1000));
// Half to even to a multiple of step (step > 0).
Money roundHalfEvenTo(Money value, Money step);

// One printed entry of a receipt: at x = xChars × W and y = yRows × H (W the width of "字", H
// the text height); the first entry (the shop name) prints at size 14, the others at 9, bold.
struct ReceiptEntry {
    int xChars = 0;
    int yRows = 0;
    QString text;
};
struct ReceiptData {
    QString title, footer;
    QList<PosLine> lines;
    Money due, received, change;
    store::Moment at;
};
QList<ReceiptEntry> receiptEntries(const ReceiptData& data);
// The text padded with spaces to `bytes` GBK bytes, on the right (left = false) or the left.
QString padGbk(const QString& text, int bytes, bool left);
// A quantity as entered: up to three decimals, trailing zeros dropped ("1.25", "3", "0").
QString quantityText(Money quantity);

// The lookup of a code by the matching settings: the statement (GoodsID, GoodsNo of at most
// `limit` goods, by GoodsNo) and its bound values; an empty statement when nothing is matched.
struct PosLookupStatement {
    QString sql;
    QVariantList binds;
};
PosLookupStatement posLookupStatement(const PosSettings& settings, const QString& text, int limit = 2);

struct PosCheckout {
    QString refusal;
    int goodsBatchId = 0;
    Money due, received, change;
    QList<ReceiptEntry> receipt;
    bool ok() const { return refusal.isEmpty(); }
};

class PosTill {
public:
    // Where the sale being rung up lives: in the work table (the cashier window: it survives a
    // crash), or only in this object (a one-shot sale from tavenor-cli, which leaves the window's
    // sale in progress alone). Held sales are always in the work table.
    enum class SaleKept { InDataFile, InMemory };
    // Opens the session: makes the work table on first use and takes back the sale in progress
    // (InDataFile) and the held sales it holds.
    PosTill(const QSqlDatabase& db, PosSettings settings, SaleKept kept = SaleKept::InDataFile);

    const PosSettings& settings() const { return settings_; }
    void setSettings(const PosSettings& settings) { settings_ = settings; }

    // ---- Lines -----------------------------------------------------------------------------
    const QList<PosLine>& lines() const { return lines_; }
    int current() const { return current_; } // -1 without lines
    void setCurrent(int row);
    // Looks the trimmed text up; one goods is added.
    PosScan scan(const QString& text);
    // The goods the text names by the matching settings, at most `limit` (GoodsIDs by GoodsNo).
    QList<int> lookUp(const QString& text, int limit = 2) const;
    // Adds the goods (a line, or 1 to its line); false when the goods is gone.
    bool addGoods(int goodsId);
    // 修改数量 / 修改单价 of the current line from the typed number: the refusal's message, or
    // empty when set (and nothing to do without lines).
    QString setQuantity(const QString& text);
    QString setPrice(const QString& text);
    // Sets a line's quantity, price or discount as edited in the grid.
    QString editLine(int row, const QString& quantity, const QString& price, const QString& discount);
    void deleteCurrent();
    void clear();
    void up();
    void down();
    // 定位 n: the first line and n further (0 the first); false unless the text is a whole number.
    bool locate(const QString& text);
    Money due() const;

    // ---- Held sales ------------------------------------------------------------------------
    // 挂单: false without lines.
    bool hold(store::Moment now = store::Moment::now());
    // 取单: false when nothing is held; `dropped` names the goods left out (gone from the catalogue).
    bool takeBack(QString* dropped = nullptr, store::Moment now = store::Moment::now());
    int heldCount() const;
    QList<PosHeldSale> heldSales() const;

    // ---- Accounts and checkout -------------------------------------------------------------
    int settleId() const { return settleId_; }
    int counterpartId() const { return counterpartId_; }
    void setSettleId(int id) { settleId_ = id; }
    void setCounterpartId(int id) { counterpartId_ = id; }
    // The settlement account of the last sale (slot 18) when it is offered, else the first offered.
    void chooseDefaultSettle(const store::PickLists& lists, const QList<int>& offered);
    // Before the money window: the first problem (no counterpart, no settlement account); empty
    // when the sale may go on. dueTooSmall: |due| ≤ 0.1 (nothing to do).
    QString checkoutProblem() const;
    bool dueTooSmall() const;
    // Posts the sale with the amount received; on success slot 0 is empty and the receipt built.
    PosCheckout checkout(Money received, store::PickLists& lists, PickListWrite write = PickListWrite::InMemory,
                         store::Moment now = store::Moment::now());
    // The amount received at the previous checkout (the money window's proposal), 0 at first.
    Money lastReceived() const { return lastReceived_; }
    const QList<ReceiptEntry>& lastReceipt() const { return lastReceipt_; }

private:
    std::optional<PosLine> lineOfGoods(int goodsId) const;
    QString setField(const QString& text, bool price);
    void recompute(PosLine& line) const;
    void save();
    void writeSlot(int slot, const QList<PosLine>& lines, store::Moment heldAt);
    QList<PosLine> readSlot(int slot, QStringList* dropped) const;

    QSqlDatabase db_;
    PosSettings settings_;
    QList<PosLine> lines_;
    int current_ = -1;
    int settleId_ = 0;
    int counterpartId_ = kGeneralCustomer;
    SaleKept kept_ = SaleKept::InDataFile;
    Money lastReceived_;
    QList<ReceiptEntry> lastReceipt_;
};

} // namespace tavenor::trade
