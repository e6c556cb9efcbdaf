#pragma once
// Purchase (采购, business type 12) and sale (销售, type 11) bills.
//
// A bill (tGoodsBatch) with its lines (tGoodsDetail, at most one per goods) moves three things
// that must agree, so a save lands whole in one unit of work or not at all:
//  - the stock and costing row of each goods (dGoodsStock), by the change of each line: the
//    tracker pairs the line as saved before with the line as it is now, by GoodsID, and only
//    the differences (dq, da) reach the stock;
//  - the bill row and its lines;
//  - the finance batches with GoodsBatchID = the bill, through the balance engine: the bill
//    record (SpeciID 0, on the counterpart, OccurBal = GoodsBal), and per payment made at a save
//    a counterpart payment (SpeciID 1, −paid) and a settlement payment (SpeciID 2, +paid), paid
//    signed by s = +1 for a sale, −1 for a purchase.
//
// Invariants after every save: GoodsBal = s × Σ line Amt; OccurBal = −Σ counterpart payments
// = Σ settlement payments; every batch of the bill sits on the bill's date, the bill record and
// the counterpart payments on the counterpart, the settlement payments on the settlement
// account (a change of date or account moves the earlier payments with the bill). Status of the
// bill record and of the counterpart payments is 1 exactly when |GoodsBal| = |OccurBal|.
//
// Amounts are exact: Amt = Price × OccurNum × Discount / 100 rounded half to even to four
// places; quantities take three decimals; every sum is kept in Money.
//
// Cost (PriceCompute) of a purchase line: the stock-weighted average (PriceCompute × Q0 + da) /
// Num when there was stock before (Q0 > 0) and a cost; else the line's Amt ÷ quantity; 0 when
// the stock ends at 0. Profit of a sale line: da − PriceCompute × dq (the discount is part of
// the amount, and a removed line gives its cost back).

#include "Goods.h"
#include "ledger/Posting.h"
#include "store/AmountInput.h"
#include "store/Moment.h"
#include "store/export/PrintDocument.h"
#include "store/Money.h"
#include "store/PickLists.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::trade {

using ledger::PostingOutcome;

inline constexpr int kSaleType = 11;
inline constexpr int kPurchaseType = 12;
// The built-in counterparts: 大众客户 (receivable) and 普通供应商 (payable). They take no debt.
inline constexpr int kGeneralCustomer = 101;
inline constexpr int kGeneralSupplier = 102;
inline constexpr int kBillQuantityDecimals = 3;
inline constexpr int kBillDiscountDecimals = 2;
// FinaInfo slots: counterpart and settlement account of the last new purchase, of the last sale.
inline constexpr int kPurchaseCounterpartSlot = 15;
inline constexpr int kPurchaseSettleSlot = 16;
inline constexpr int kSaleCounterpartSlot = 17;
inline constexpr int kSaleSettleSlot = 18;

inline const QString kMsgNoCounterpart = QStringLiteral("没有选择对方单位！");
inline const QString kMsgNoSettleAccount = QStringLiteral("没有选择结算账户！");
inline const QString kMsgBillNoLines = QStringLiteral("没有记账的数据! 请先录入!!");
inline const QString kMsgBillBlankLine = QStringLiteral("请把没有商品的行删除!!");
inline const QString kMsgBillZeroTotal = QStringLiteral("商品总金额不能为0!");
inline const QString kMsgNoDebt = QStringLiteral("不能欠款, 只有实名供应商或客户才能欠款!");
inline const QString kMsgBillDuplicateGoods = QStringLiteral("商品[%1]在单据中重复，请合并为一行！");
inline const QString kConfirmBillText = QStringLiteral("总货款:%1\n本次结算款:%2\n未结款:%3\n");
inline const QString kTipBillSaved = QStringLiteral("增加成功。继续增加下一单...");
// Checks of our own, after those above.
inline const QString kMsgBillLinePrefix = QStringLiteral("第%1行：");
inline const QString kMsgBillGoodsGone = QStringLiteral("第%1行的商品已不存在，可能已被删除！");
inline const QString kMsgBillGone = QStringLiteral("这张单据已不存在，可能已被删除！");
inline const QString kMsgCounterpartGone = QStringLiteral("对方单位已不存在，可能已被删除！");
inline const QString kMsgCounterpartType = QStringLiteral("对方单位必须是应收款或应付款账户！");
inline const QString kMsgCounterpartClosed = QStringLiteral("对方单位已销户，不能再记账！");
inline const QString kMsgSettleGone = QStringLiteral("结算账户已不存在，可能已被删除！");
inline const QString kMsgSettleType = QStringLiteral("结算账户必须是现金或银行账户！");
inline const QString kMsgSettleClosed = QStringLiteral("结算账户已销户，不能再记账！");
inline const QString kMsgBillTotalOutOfRange =
    QStringLiteral("合计金额超出范围！金额不能超过9000亿（900000000000）。");
inline const QString kMsgBillBadDate = QStringLiteral("发生日期不正确！");

enum class BillKind { Purchase, Sale };
inline int typeOfKind(BillKind kind) { return kind == BillKind::Sale ? kSaleType : kPurchaseType; }
// s: +1 for a sale, −1 for a purchase.
inline int signOfKind(BillKind kind) { return kind == BillKind::Sale ? 1 : -1; }

// The rules of a line's typed numbers and of the payment field.
store::AmountRules billQuantityRules();
store::AmountRules billPriceRules();
store::AmountRules billDiscountRules(); // 0–100, two decimals
store::AmountRules billPaymentRules(BillKind kind); // "本次支付" / "本次收取"; negative: money back

struct BillLine {
    int goodsId = 0;
    Money quantity = Money::fromUnits(Money::kScale);
    Money price;
    Money discount = Money::fromUnits(100 * Money::kScale);
};

// Price × quantity × discount / 100, half to even to four places; nothing out of range.
std::optional<Money> lineAmount(const BillLine& line);
// Half to even to four places of num / den (den not 0), on whole ten-thousandths.
Money divideHalfEven(__int128 num, __int128 den);

struct BillDraft {
    BillKind kind = BillKind::Purchase;
    int goodsBatchId = 0; // 0: a new bill
    int counterpartId = 0; // CorpFinaID
    int settleId = 0;      // FinaID
    store::Moment busiDate;
    QString memo;
    QList<BillLine> lines;
    Money paidNow; // positive: paid (purchase) or received (sale) now

    bool isNew() const { return goodsBatchId == 0; }
};

// A new bill of the kind dated now, no lines, nothing paid.
BillDraft newBillDraft(BillKind kind, store::Moment now = store::Moment::now());

// A saved bill with its lines in RecNo order, and what it held when loaded.
struct SavedBill {
    BillDraft draft;
    Money goodsBal, occurBal; // signed, as stored
    QString batchName;
};
std::optional<SavedBill> loadBill(const QSqlDatabase& db, int goodsBatchId);

// What a save of the draft will write, for the confirmation: the bill's new GoodsBal and
// OccurBal (signed). refusal: the first failing check, in the window's order.
struct BillPlan {
    QString refusal;
    Money oldGoodsBal, oldOccurBal, newGoodsBal, newOccurBal;
    QString batchName;
    bool ok() const { return refusal.isEmpty(); }
};
BillPlan planBill(const QSqlDatabase& db, const BillDraft& draft);
// "总货款:120.00\n本次结算款:20.00\n未结款:100.00\n".
QString confirmationText(const BillPlan& plan);

// The bill's name from its goods: the first name; two names joined by ","; three or more
// lines: the first two followed by "等等".
QString billNameOf(const QStringList& goodsNames, int lineCount);

// Checks the draft (planBill's checks) and posts it in one unit of work: stock and lines, the
// remembered accounts (new bills), the bill row, the finance batches. key: the GoodsBatchID.
PostingOutcome postBill(const QSqlDatabase& db, const BillDraft& draft, store::PickLists& lists,
                        PickListWrite write = PickListWrite::InMemory,
                        store::Moment now = store::Moment::now());

// The remembered (counterpart, settlement account) of the last new bill of the kind, when they
// are among the offered accounts; else the first payable (purchase) or receivable (sale), and
// the first cash account; 0 where there is none.
struct BillAccountChoice {
    int finaId = 0;
    int finaTypeId = 0;
};
std::pair<int, int> defaultBillAccounts(BillKind kind, const store::PickLists& lists,
                                        const QList<BillAccountChoice>& counterparts,
                                        const QList<BillAccountChoice>& settleAccounts);

// The price a line proposes when it takes a goods: 进价 (PriceInRef) for a purchase, 售价
// (PriceOutRef) for a sale; 0 when the goods is gone.
Money proposedPrice(const QSqlDatabase& db, BillKind kind, int goodsId);

// The goods a text typed into a line names (GoodsQueries' billLineSearchStatement), at most
// `limit` of them: none, one (the line takes it) or several (the picker opens). An empty text
// names none.
QList<int> goodsNamedBy(const QSqlDatabase& db, const QString& text, int limit = 2);

// The saved lines of a bill with their goods' number and name, in RecNo order.
struct BillLineView {
    int recNo = 0;
    int goodsId = 0;
    QString goodsNo, goodsName;
    Money quantity, price, discount, amount;
};
QList<BillLineView> billLines(const QSqlDatabase& db, int goodsBatchId);

// The bill as the built-in layout prints it through the shared print model: the title (商品采购单
// or 商品销售单), the bill's number, date, counterpart, settlement account, remark and figures
// (金额 with its capitals, 实收付, 待收付) above the lines 序号 编号 品名 数量 价格 折扣% 金额 and a
// 合计 line. Nothing when the bill is gone.
std::optional<store::PrintDocument> billPrintDocument(const QSqlDatabase& db, int goodsBatchId);

// Deletes bill `goodsBatchId` (types 11/12): the stock figures reversed, every finance batch of
// the bill out of the balances and deleted, the bill and its lines deleted. Runs inside the
// caller's unit of work (the journal's deletion) or its own.
PostingOutcome removeGoodsBill(const QSqlDatabase& db, int goodsBatchId);

} // namespace tavenor::trade
