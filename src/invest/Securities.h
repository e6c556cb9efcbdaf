#pragma once
// Securities trades: purchases (买入, business type 10) and sales (卖出, type 9) of investment
// products paid through one account.
//
// A trade is one finance batch (tFinaBatch, BatchName = the product kind) with its lines
// (tStockDetail, RecNo = the line's position, Amt = Price × OccurNum). A save moves three things
// that must agree, so it lands whole in one unit of work or not at all:
//  - the holdings (dStockInfo, one row per code): a changed trade first takes its saved lines
//    back out, then the lines are applied in order;
//  - the trade's lines and its batch row: OccurBal = Σ Amt − Σ Fare for a sale,
//    −(Σ Amt + Σ Fare) for a purchase;
//  - the account's balances through the balance engine.
//
// Holding rules, each result rounded half away from zero to four decimals when written, and the
// next step reading the stored value:
//  - purchase of q for A: Q = CurNum + q; Cost = (Cost × CurNum + A) / Q (0 when Q is 0);
//  - sale of q for A: StockGetMoney += A − Cost × q; CurNum −= q; Cost unchanged;
//  - taking a saved trade back (an edit, a deletion), per code with the summed quantity and
//    amount of its lines: a sale gives q back and A − Cost × q out of the gain at the cost of
//    now; a purchase takes q out and Cost = (Cost × CurNum − A) / (CurNum − q), 0 when nothing
//    is left.
// Fees move the account only: they never enter the cost or the gain.

#include "ledger/FinaBatchPosting.h"
#include "ledger/Posting.h"
#include "store/AmountInput.h"
#include "store/GridQuery.h"
#include "store/Moment.h"
#include "store/Money.h"
#include "store/PickLists.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::invest {

using ledger::PickListWrite;
using ledger::PostingOutcome;

inline constexpr int kStockSellType = 9;
inline constexpr int kStockBuyType = 10;
// FinaInfo slots: the account of the last sale, of the last purchase.
inline constexpr int kStockSellAccountSlot = 11;
inline constexpr int kStockBuyAccountSlot = 12;
inline constexpr int kStockNoMaxChars = 6;
inline constexpr int kStockNameMaxChars = 10;
inline constexpr int kTradeQuantityDecimals = 2;
inline constexpr int kTradePriceDecimals = 3;

inline const QString kDefaultStockKind = QStringLiteral("股票");
inline const QString kHoldingRating = QStringLiteral("高");

// Checks of our own, after "没有选择账户！" and "没有记账的数据! 请先录入!!".
inline const QString kMsgTradeKind = QStringLiteral("投资理财种类不正确！");
inline const QString kMsgTradeCodeTooLong = QStringLiteral("第%1行：代码不能超过%2个字符！");
inline const QString kMsgTradeNameTooLong = QStringLiteral("第%1行：名称不能超过%2个字符！");
inline const QString kMsgTradeNotHeld = QStringLiteral("没有持有代码为[%1]的理财产品，不能卖出！");
inline const QString kMsgTradeOversold = QStringLiteral("[%1]只持有%2，不能卖出%3！");
inline const QString kMsgTradeAccountBuiltIn = QStringLiteral("该账户不能用于结算，请选择其它账户！");

enum class TradeKind { Buy, Sell };
inline int typeOfTrade(TradeKind kind) { return kind == TradeKind::Sell ? kStockSellType : kStockBuyType; }

// The fourteen product kinds, in the window's order.
const QStringList& stockKinds();
// The window's title: the kind and 买入 or 卖出, a space after each character ("股 票 买 入 ").
QString tradeTitle(const QString& stockKind, TradeKind kind);

// The rules of a line's typed numbers.
store::AmountRules tradeQuantityRules(); // positive, two decimals
store::AmountRules tradePriceRules();    // not negative, three decimals (0: bonus shares)
store::AmountRules tradeFeeRules();      // not negative

struct TradeLine {
    QString code;
    QString name;
    Money quantity;
    Money price;
    Money fee;
    bool isBlank() const { return code.trimmed().isEmpty(); }
};

// Price × quantity, half away from zero to four places; nothing out of range.
std::optional<Money> tradeLineAmount(const TradeLine& line);

struct TradeDraft {
    TradeKind kind = TradeKind::Buy;
    int batchNo = 0; // 0: a new trade
    QString stockKind = kDefaultStockKind;
    int finaId = 0;
    store::Moment busiDate;
    QString memo;
    QList<TradeLine> lines; // lines without a code are dropped at the save
    int currentLine = -1;   // the window's current line (a blank one refuses the save), -1: none

    bool isNew() const { return batchNo == 0; }
};

TradeDraft newTradeDraft(TradeKind kind, store::Moment now = store::Moment::now());
// A saved trade with its lines in RecNo order; nothing when batch `batchNo` is no trade.
std::optional<TradeDraft> loadTrade(const QSqlDatabase& db, int batchNo);
// The saved trade's signed OccurBal (0 for a new one or a trade gone).
Money savedTradeAmount(const QSqlDatabase& db, int batchNo);

// The signed amount of the draft's lines: sale Σ Amt − Σ fees, purchase −(Σ Amt + Σ fees);
// nothing when an amount leaves the range of the books.
std::optional<Money> tradeAmount(const TradeDraft& draft);

// The first failing check of a save, in the window's order; empty when the draft may be saved.
QString tradeRefusal(const QSqlDatabase& db, const TradeDraft& draft);

// Checks the draft and posts it in one unit of work: holdings, lines, the batch row, the
// remembered account (slot 12 after a purchase, 11 after a sale), the balance engine.
// key: the BatchNo.
PostingOutcome postTrade(const QSqlDatabase& db, const TradeDraft& draft, store::PickLists& lists,
                         PickListWrite write = PickListWrite::InMemory,
                         store::Moment now = store::Moment::now());

// Deletes trade `batchNo` (types 9, 10): the holdings taken back, the batch out of the balances
// and deleted with its lines. The journal's deletion router calls it inside its unit of work.
PostingOutcome removeTrade(const QSqlDatabase& db, int batchNo);

// The account a new trade starts with: the remembered one of the kind when offered, else the
// first bank account, else none (0).
int defaultTradeAccount(TradeKind kind, const store::PickLists& lists,
                        const QList<ledger::AccountChoice>& offered);

// ---- Holdings ------------------------------------------------------------------------------

struct Holding {
    qint64 id = 0;
    QString stockNo, stockName, stockType;
    Money curNum, cost, gain; // CurNum, Cost, StockGetMoney
    store::Moment stockDate;
    int curType = 0;
    QString profit, safe, memo;
    Money amount() const; // CurNum × Cost, half away from zero to four places
};

std::optional<Holding> findHolding(const QSqlDatabase& db, const QString& stockNo);
// The sale picker: holdings of the kind with a quantity, by code.
QList<Holding> heldOfKind(const QSqlDatabase& db, const QString& stockKind);
// All holdings in the holdings page's order (kind, then ID); one kind when `stockKind` is given.
QList<Holding> allHoldings(const QSqlDatabase& db, const QString& stockKind = {});

// What a line takes when a code is typed or picked: a holding of the kind gives its name, its
// cost as the price and its quantity; else the code list gives the name (type A股 for 股票, 国债
// for 债券, none otherwise); else the name stays empty.
struct ProposedLine {
    QString name;
    bool fromHolding = false;
    Money price, quantity;
};
ProposedLine proposedLine(const QSqlDatabase& db, const QString& stockKind, const QString& code);

// Totals of the holdings page (of one kind when given): Σ CurNum × Cost and Σ StockGetMoney, each
// converted by its currency's rate; and the label "  【合计】 持仓总成本: %f 元 当前总收益:%f 元"
// with two decimals.
struct HoldingTotals {
    Money cost, gain;
};
HoldingTotals holdingTotals(const QSqlDatabase& db, const QString& stockKind = {});
QString holdingTotalsText(const HoldingTotals& totals);

// ---- The holdings page ("理财产品"): the grid edits the holdings directly ----------------------

inline const QString kMsgDeleteHolding = QStringLiteral("您确实要删除此条记录吗?");
inline const QString kHoldingsWarning =
    QStringLiteral("友情提醒:理财产品以投资为手段,以增值为目标。追逐利润，警惕风险！");
inline const QString kMsgHoldingCodeTooLong = QStringLiteral("代码不能超过%1个字符！");
inline const QString kMsgHoldingNameTooLong = QStringLiteral("名称不能超过%1个字符！");
inline const QString kMsgHoldingTextTooLong = QStringLiteral("%1不能超过%2个字！");
inline const QString kMsgHoldingGone = QStringLiteral("该记录已不存在，可能已被删除！");

// "select * from dStockInfo order by StockType, ID", with StockAmt = CurNum × Cost.
store::GridStatement holdingsStatement();
enum class HoldingField { Code, Name, Type, Quantity, Cost, Gain, Profit, Safe, Memo };
// The field of a grid column (StockNo, StockName, …); nothing for a column not typed into.
std::optional<HoldingField> holdingFieldOf(const QString& column);
// Stores one typed value of a holding; the refusal (nothing written) or empty.
QString setHoldingField(const QSqlDatabase& db, qint64 id, HoldingField field, const QString& text);
// "增加": a holding with neutral values, kind 股票, assessments 高; returns its ID.
qint64 addHolding(const QSqlDatabase& db);
void deleteHolding(const QSqlDatabase& db, qint64 id);

// ---- The security code list ("股票查询"): read only ------------------------------------------

inline const QString kMsgStockQueryEmpty = QStringLiteral("请先输入要查询的股票代码.");
inline const QString kStockQuotePage = QStringLiteral("fina/hq.aspx");
inline const QString kStockAdvicePage = QStringLiteral("fina/tzjy.aspx");
inline const QString kStockStudyPage = QStringLiteral("fina/stock.aspx");

// Codes containing T or names starting with T (typed % and _ taken literally), with the link
// columns HQ "行情" and TZJY "投资建议".
store::GridStatement securitiesSearchStatement(const QString& text);
// One market ("sh", "sz") and type ("A股", "B股", "基金"), by code.
store::GridStatement securitiesMarketStatement(const QString& market, const QString& type);
// The page of the site about one security: "fina/hq.aspx?market=sh&stockNo=600000".
QString stockInfoPage(const QString& page, const QString& market, const QString& stockNo);

// ---- Helpers of exact arithmetic -----------------------------------------------------------

// num / den, half away from zero, on whole units (den not 0).
Money divideHalfAway(__int128 num, __int128 den);
// a × b of two four-decimal values, half away from zero to four places.
Money multiplyHalfAway(Money a, Money b);

} // namespace tavenor::invest
