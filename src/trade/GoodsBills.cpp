/*
 * Saves, checks, loads, prints and removes goods bills (sales and purchases), and keeps the stock
 * rows and the finance batches in step with them. check() runs every refusal in a fixed order and
 * works out the bill's new totals. planBill returns that plan, and postBill runs the same checks
 * again inside one transaction before it writes. A save pairs each stored line with the draft's
 * line for the same goods in a tracker. postEntry then moves the stock row and the line row by the
 * difference, the header row is written, and the bill's finance batches go through
 * ledger::UpdateBatchBal. removeGoodsBill undoes the stock figures line by line and deletes the
 * bill with its batches; amounts and quantities are exact Money counts of ten-thousandths, and
 * every division here rounds half to even.
 */
#include "GoodsBills.h"

#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "GoodsQueries.h"
#include "ledger/LedgerText.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/uFunc.h"

#include <QSqlQuery>

namespace tavenor::trade {

using store::exec;
using store::scalar;
using store::Moment;

namespace {

// Units per whole of a Money value. A product of two unit counts carries this factor twice, so the
// sums below multiply a lone term by it or divide a product by it.
constexpr std::int64_t kScale = Money::kScale;
// The pick-list that holds the remembered counterpart and settle accounts. postBill writes back
// only this list, and only when asked to save.
const QString kFinaInfoList = QStringLiteral("FinaInfo");

// Absolute value of a 128-bit integer, used on remainders and in the overflow guard.
__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

// Size of an amount. Bills store signed totals, while the checks and texts compare or show
// magnitudes.
Money absMoney(Money m) { return m < Money() ? -m : m; }

// A stored quantity (a double column) as an exact count of ten-thousandths.
Money quantityOf(const QVariant& v) { return Money::fromDouble(v.toDouble()); }

// One entry of the change tracker: the line as saved before and as it is now, by goods.
struct TrackerEntry {
    // The goods the entry is keyed by; draft lines find their entry through it.
    int goodsId = 0;
    // hasOld means a stored line exists and hasNew means the draft keeps a line. Old only is a
    // removed line; new only is an added one.
    bool hasOld = false, hasNew = false;
    // The stored line. All zero when hasOld is false, so the differences of an added line count
    // from nothing.
    Money oldQty, oldPrice, oldDiscount, oldAmt;
    // The draft's line, with the amount from lineAmount. All zero when the draft drops the goods,
    // so the differences undo the stored line.
    Money newQty, newPrice, newDiscount, newAmt;
    // Position the line is written at: the draft line's index plus one.
    int recNo = 0;
    // Quantity change of the save. Example: stored 3 and draft 5 give 2; a removed line of 3 gives
    // -3.
    Money dq() const { return newQty - oldQty; }
    // Amount change. Summed over all entries, it is how far the bill's goods total moves.
    Money da() const { return newAmt - oldAmt; }
};

// The bill's header row from tGoodsBatch. found is false when no row carries the GoodsBatchID, and
// the other fields then keep their defaults.
struct StoredBillRow {
    bool found = false;
    int type = 0;
    int finaId = 0, corpFinaId = 0;
    Moment busiDate;
    Money goodsBal, occurBal;
    QString batchName;
    QString memo;
};

// Reads the bill's first header row (lowest ID). type is its FinaItemType, which check and
// loadBill compare against the sale and purchase types.
StoredBillRow storedBillRow(const QSqlDatabase& db, int goodsBatchId) {
    StoredBillRow r;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT FinaItemType, FinaID, CorpFinaID, BusiDate, GoodsBal, "
                                      "OccurBal, BatchName, MyMemo FROM tGoodsBatch WHERE "
                                      "GoodsBatchID = ? ORDER BY ID LIMIT 1"),
                       {goodsBatchId});
    if (!q.next())
        return r;
    r.found = true;
    r.type = q.value(0).toInt();
    r.finaId = q.value(1).toInt();
    r.corpFinaId = q.value(2).toInt();
    r.busiDate = Moment::fromStored(q.value(3));
    r.goodsBal = Money::fromVariant(q.value(4));
    r.occurBal = Money::fromVariant(q.value(5));
    r.batchName = q.value(6).toString();
    r.memo = q.value(7).toString();
    return r;
}

// The tracker: one entry per stored line (old values), then the draft's lines (new values).
QList<TrackerEntry> buildTracker(const QSqlDatabase& db, const BillDraft& d,
                                 const QList<Money>& amounts) {
    QList<TrackerEntry> entries;
    // A new bill has no stored lines, so every entry starts with hasOld false.
    if (!d.isNew()) {
        QSqlQuery q = exec(db,
                           QStringLiteral("SELECT GoodsID, OccurNum, Price, Discount, Amt FROM "
                                          "tGoodsDetail WHERE GoodsBatchID = ? ORDER BY RecNo, ID"),
                           {d.goodsBatchId});
        while (q.next()) {
            TrackerEntry e;
            e.goodsId = q.value(0).toInt();
            e.hasOld = true;
            // OccurNum is a double column; quantityOf turns it into an exact count, so differences
            // with the draft come out exact.
            e.oldQty = quantityOf(q.value(1));
            e.oldPrice = Money::fromVariant(q.value(2));
            e.oldDiscount = Money::fromDouble(q.value(3).toDouble());
            e.oldAmt = Money::fromVariant(q.value(4));
            entries << e;
        }
    }
    // Each draft line joins the entry of its goods, or opens a new entry when the bill did not
    // hold that goods before.
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const BillLine& line = d.lines[i];
        // If stored lines repeat a goods, the draft line joins the first of them.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const TrackerEntry& e) { return e.goodsId == line.goodsId; });
        if (it == entries.end()) {
            entries << TrackerEntry{};
            it = entries.end() - 1;
            it->goodsId = line.goodsId;
        }
        it->hasNew = true;
        it->newQty = line.quantity;
        it->newPrice = line.price;
        it->newDiscount = line.discount;
        // amounts runs parallel to d.lines, so it must hold one amount per draft line, in the same
        // order.
        it->newAmt = amounts[i];
        it->recNo = int(i + 1);
    }
    return entries;
}

// Name from the goods' first catalogue row. It is empty when the goods no longer exists.
QString goodsName(const QSqlDatabase& db, int goodsId) {
    return scalar(db, QStringLiteral("SELECT GoodsName FROM dGoodsInfo WHERE GoodsID = ? ORDER BY ID LIMIT 1"),
                  {goodsId})
        .toString();
}

// True while the goods still has a stock row. The scalar is invalid when the query yields no row.
bool hasStockRow(const QSqlDatabase& db, int goodsId) {
    return scalar(db, QStringLiteral("SELECT 1 FROM dGoodsStock WHERE GoodsID = ? LIMIT 1"), {goodsId}).isValid();
}

// What a passing check hands postBill: the plan, the stored header, one amount per draft line, and
// both accounts as found inside the transaction.
struct Checked {
    BillPlan plan;
    StoredBillRow stored;
    QList<Money> amounts;
    ledger::AccountRow counterpart, settle;
};

// Empty when the value keeps its rules. Otherwise it is the field's problem text, prefixed with
// the line's number counted from one.
QString lineProblem(qsizetype i, Money value, const store::AmountRules& rules) {
    const store::AmountProblem p = store::checkAmount(value, rules);
    return p == store::AmountProblem::None
               ? QString()
               : kMsgBillLinePrefix.arg(i + 1) + store::amountProblemText(p, rules);
}

// Every check of a save, in the window's order first, then what may have changed meanwhile.
Checked check(const QSqlDatabase& db, const BillDraft& d) {
    // Every exit returns c. After a refusal only plan.refusal has meaning; the other parts may be
    // partly filled.
    Checked c;
    BillPlan& plan = c.plan;
    // Sets the refusal and yields c, so each check reads as a single return.
    auto refuse = [&](const QString& message) {
        plan.refusal = message;
        return c;
    };
    // The user sees only the first failing check, so the window's own checks come before those
    // that read the database.
    if (d.counterpartId == 0)
        return refuse(kMsgNoCounterpart);
    if (d.settleId == 0)
        return refuse(kMsgNoSettleAccount);
    // An empty bill and a bill whose only line has no goods get the same message. A blank goods
    // among several lines gets its own message.
    if (d.lines.isEmpty())
        return refuse(kMsgBillNoLines);
    for (const BillLine& line : d.lines)
        if (line.goodsId == 0)
            return refuse(d.lines.size() == 1 ? kMsgBillNoLines : kMsgBillBlankLine);
    // The numbers of each line against their fields' rules, then the payment.
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const BillLine& line = d.lines[i];
        // Quantity, price and discount are checked in that order against their fields' rules; the
        // first problem ends the check.
        for (const auto& [value, rules] :
             {std::pair{line.quantity, billQuantityRules()}, std::pair{line.price, billPriceRules()},
              std::pair{line.discount, billDiscountRules()}})
            if (const QString p = lineProblem(i, value, rules); !p.isEmpty())
                return refuse(p);
    }
    // The payment's label follows the kind, so its message names 本次收取 for a sale and 本次支付
    // otherwise.
    const store::AmountRules paymentRules = billPaymentRules(d.kind);
    if (const auto p = store::checkAmount(d.paidNow, paymentRules); p != store::AmountProblem::None)
        return refuse(store::amountProblemText(p, paymentRules));
    // One line per goods: the tracker is keyed by goods.
    for (qsizetype i = 0; i < d.lines.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (d.lines[i].goodsId == d.lines[j].goodsId)
                return refuse(kMsgBillDuplicateGoods.arg(goodsName(db, d.lines[i].goodsId)));

    // Sums the line amounts with overflow checks. A line whose amount cannot be computed
    // (lineAmount empty) is refused like an out-of-range total.
    Money total;
    for (const BillLine& line : d.lines) {
        const std::optional<Money> amt = lineAmount(line);
        const std::optional<Money> sum = amt ? total.checkedAdd(*amt) : std::nullopt;
        if (!sum || !sum->inRange())
            return refuse(kMsgBillTotalOutOfRange);
        // c.amounts gets one amount per line, in line order, as buildTracker expects.
        c.amounts << *amt;
        total = *sum;
    }

    // An edited bill must still exist and still be of the draft's kind; otherwise it is treated as
    // gone.
    if (!d.isNew()) {
        c.stored = storedBillRow(db, d.goodsBatchId);
        if (!c.stored.found || c.stored.type != typeOfKind(d.kind))
            return refuse(kMsgBillGone);
    }
    // For a new bill, stored keeps its defaults. Both old totals are then zero, so the new totals
    // come from the draft alone.
    plan.oldGoodsBal = c.stored.goodsBal;
    plan.oldOccurBal = c.stored.occurBal;
    // The new total moves by the change of every line, from what the file holds.
    Money change;
    // Example: stored lines A 100 and B 50, draft lines A 120 and C 30. The changes 20, -50 and 30
    // sum to 0, so GoodsBal stays as it was.
    for (const TrackerEntry& e : buildTracker(db, d, c.amounts))
        change += e.da();
    // The kind's sign gives direction to the stored totals and to the payment added to them.
    const int s = signOfKind(d.kind);
    const std::optional<Money> newGoodsBal =
        plan.oldGoodsBal.checkedAdd(s > 0 ? change : -change);
    const std::optional<Money> newOccurBal =
        plan.oldOccurBal.checkedAdd(s > 0 ? d.paidNow : -d.paidNow);
    // A bill is refused if either sum overflows or leaves the allowed range.
    if (!newGoodsBal || !newOccurBal || !newGoodsBal->inRange() || !newOccurBal->inRange())
        return refuse(kMsgBillTotalOutOfRange);
    plan.newGoodsBal = *newGoodsBal;
    plan.newOccurBal = *newOccurBal;
    // A total smaller than 0.01 in size is refused. Example: 0.0049 is 49 units, below 100.
    if (absMoney(plan.newGoodsBal) < Money::fromUnits(100)) // below 0.01
        return refuse(kMsgBillZeroTotal);

    // Looked up before the checks on what changed meanwhile, because the no-debt check needs the
    // account's name.
    const std::optional<ledger::AccountRow> counterpart = ledger::findAccount(db, d.counterpartId);
    // The general customer and supplier may not carry a debt: total and payment may differ by at
    // most 0.1. Example: total 50.00 with 49.95 paid passes; with 49.80 paid it is refused.
    if (counterpart && (d.counterpartId == kGeneralCustomer || d.counterpartId == kGeneralSupplier) &&
        absMoney(plan.newGoodsBal - plan.newOccurBal) > Money::fromUnits(1000)) // above 0.1
        return refuse(counterpart->name + kMsgNoDebt);

    // What may have changed since the window opened.
    if (!counterpart)
        return refuse(kMsgCounterpartGone);
    // A counterpart must be a debit or a credit account.
    if (counterpart->finaTypeId != ledger::kFinaTypeDebit && counterpart->finaTypeId != ledger::kFinaTypeCredit)
        return refuse(kMsgCounterpartType);
    // A changed bill may stay on an account closed since.
    if (counterpart->status == ledger::kAccountClosed && (d.isNew() || c.stored.corpFinaId != d.counterpartId))
        return refuse(kMsgCounterpartClosed);
    const std::optional<ledger::AccountRow> settle = ledger::findAccount(db, d.settleId);
    if (!settle)
        return refuse(kMsgSettleGone);
    // Only money or bank accounts may settle, and a built-in one is refused.
    if ((settle->finaTypeId != ledger::kFinaTypeMoney && settle->finaTypeId != ledger::kFinaTypeBank) ||
        settle->status == ledger::kAccountBuiltIn)
        return refuse(kMsgSettleType);
    // As with the counterpart, a closed settle account is refused for a new bill, or when the
    // draft switches to it.
    if (settle->status == ledger::kAccountClosed && (d.isNew() || c.stored.finaId != d.settleId))
        return refuse(kMsgSettleClosed);
    // Filled only when the account checks pass. postBill takes finaId and curType from these for
    // the batches.
    c.counterpart = *counterpart;
    c.settle = *settle;
    // A goods whose line changes needs its stock row; a line kept as it was may name a goods
    // deleted since.
    const QList<TrackerEntry> tracker = buildTracker(db, d, c.amounts);
    // Every draft line has an entry in the tracker, so the search below always finds one.
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const auto e = std::find_if(tracker.begin(), tracker.end(),
                                    [&](const TrackerEntry& t) { return t.goodsId == d.lines[i].goodsId; });
        // Added lines, and lines whose quantity or amount differs, need the stock row. The message
        // numbers the line from one.
        const bool changes = !e->hasOld || !e->dq().isZero() || !e->da().isZero();
        if (changes && !hasStockRow(db, d.lines[i].goodsId))
            return refuse(kMsgBillGoodsGone.arg(i + 1));
    }
    // The memo is measured with characterCount against kMemoMaxChars.
    if (ledger::characterCount(d.memo) > ledger::kMemoMaxChars)
        return refuse(ledger::kMsgMemoTooLong.arg(ledger::kMemoMaxChars));
    // A null date cannot be saved; newBillDraft dates a fresh draft with the current moment.
    if (d.busiDate.isNull())
        return refuse(kMsgBillBadDate);

    // Only the first two goods names are fetched, since billNameOf uses no more than two names
    // plus the count.
    QStringList names;
    for (qsizetype i = 0; i < d.lines.size() && i < 2; ++i)
        names << goodsName(db, d.lines[i].goodsId);
    plan.batchName = billNameOf(names, int(d.lines.size()));
    return c;
}

// Step 1 for one entry: the stock and costing row, then the line row.
void postEntry(const QSqlDatabase& db, BillKind kind, int goodsBatchId, const TrackerEntry& e) {
    // The goods' first stock row (lowest ID). A missing row skips the stock update, but the line
    // row is still written.
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT ID, Num, NumInAll, NumOutAll, AmtInAll, AmtOutAll, "
                                      "PriceCompute, SaleProfit, PriceInNew, PriceOutNew FROM "
                                      "dGoodsStock WHERE GoodsID = ? ORDER BY ID LIMIT 1"),
                       {e.goodsId});
    // The line's quantity and amount changes. For a removed line both are minus the stored line.
    const Money dq = e.dq(), da = e.da();
    // A line saved again as it was leaves its stock row alone.
    const bool moves = !dq.isZero() || !da.isZero() || (e.hasNew && (!e.hasOld || e.newPrice != e.oldPrice));
    // The row also moves on an added line or a changed price, so the last in or out price follows
    // the draft.
    if (q.next() && moves) {
        const qint64 id = q.value(0).toLongLong();
        const Money q0 = quantityOf(q.value(1));
        Money numInAll = quantityOf(q.value(2)), numOutAll = quantityOf(q.value(3));
        Money amtInAll = Money::fromVariant(q.value(4)), amtOutAll = Money::fromVariant(q.value(5));
        Money cost = Money::fromVariant(q.value(6));
        Money profit = Money::fromDouble(q.value(7).toDouble());
        Money priceInNew = Money::fromVariant(q.value(8)), priceOutNew = Money::fromVariant(q.value(9));
        // Releases the SELECT before the UPDATE on the same row.
        q.finish();
        Money num;
        // A purchase adds dq to stock and to the quantity bought, da to the amount bought, and the
        // draft's price becomes the last purchase price.
        if (kind == BillKind::Purchase) {
            num = q0 + dq;
            numInAll += dq;
            amtInAll += da;
            if (e.hasNew)
                priceInNew = e.newPrice;
            // The cost (PriceCompute) after a purchase is zero when stock comes to exactly zero.
            if (num.isZero()) {
                cost = Money();
            } else if (num > Money()) {
                // With stock and a cost before, the new cost is (cost × old stock + da) / new
                // stock. Example: cost 10 on 5 in stock, plus 5 bought for 60, gives 110 / 10 =
                // 11. Otherwise it is the line's own amount per unit, and then, if the cost is
                // still zero, the last purchase price.
                if (q0 > Money() && !cost.isZero())
                    cost = divideHalfEven(__int128(cost.units()) * q0.units() + __int128(da.units()) * kScale,
                                          num.units());
                else if (e.hasNew && e.newQty > Money())
                    cost = divideHalfEven(__int128(e.newAmt.units()) * kScale, e.newQty.units());
                else if (cost.isZero())
                    cost = priceInNew;
            }
            // Stock below zero keeps the cost it had: there is nothing in stock to weigh.
        } else {
            // A sale takes dq out of stock and adds it to the quantity sold; the cost stays as it
            // was.
            num = q0 - dq;
            numOutAll += dq;
            amtOutAll += da;
            if (e.hasNew)
                priceOutNew = e.newPrice;
            // Profit grows by the amount change less its cost at the current PriceCompute.
            // Example: 2 sold for 30 at cost 11 adds 30 - 22 = 8; a removed sale line subtracts
            // the same way.
            profit += da - divideHalfEven(__int128(cost.units()) * dq.units(), kScale);
        }
        // Quantities and profit are written as doubles and amounts in their stored form, matching
        // how the columns were read above.
        exec(db,
             QStringLiteral("UPDATE dGoodsStock SET Num = ?, NumInAll = ?, NumOutAll = ?, AmtInAll = ?, "
                            "AmtOutAll = ?, PriceCompute = ?, SaleProfit = ?, PriceInNew = ?, "
                            "PriceOutNew = ? WHERE ID = ?"),
             {num.toDouble(), numInAll.toDouble(), numOutAll.toDouble(), amtInAll.toStored(),
              amtOutAll.toStored(), cost.toStored(), profit.toDouble(), priceInNew.toStored(),
              priceOutNew.toStored(), id});
    }
    // A goods the draft no longer lists loses its line row.
    if (!e.hasNew) {
        exec(db, QStringLiteral("DELETE FROM tGoodsDetail WHERE GoodsBatchID = ? AND GoodsID = ?"),
             {goodsBatchId, e.goodsId});
        return;
    }
    // recNo is written for kept lines too, so the stored lines follow the draft's order.
    const QVariantList values{e.newQty.toDouble(), e.newPrice.toStored(), e.newDiscount.toDouble(),
                              e.newAmt.toStored(), e.recNo, goodsBatchId, e.goodsId};
    // Stored lines are updated in place by bill and goods; added lines are inserted.
    if (e.hasOld)
        exec(db,
             QStringLiteral("UPDATE tGoodsDetail SET OccurNum = ?, Price = ?, Discount = ?, Amt = ?, "
                            "RecNo = ? WHERE GoodsBatchID = ? AND GoodsID = ?"),
             values);
    else
        exec(db,
             QStringLiteral("INSERT INTO tGoodsDetail(OccurNum, Price, Discount, Amt, RecNo, "
                            "GoodsBatchID, GoodsID) VALUES(?, ?, ?, ?, ?, ?, ?)"),
             values);
}

// A finance batch of the bill, new: the row, then the engine.
qint64 insertBillBatch(const QSqlDatabase& db, int batchNo, int goodsBatchId, int type, int speciId,
                       const ledger::AccountRow& account, const Moment& busiDate, Money amount,
                       const QString& batchName, int status, const Moment& now) {
    // The row starts with CurBal 0 and an empty MyMemo, and its ID comes from the insert.
    const qint64 id = exec(db,
                           QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                                          "FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, "
                                          "CurType, GoodsBatchID, Status) "
                                          "VALUES(?, ?, ?, ?, ?, ?, ?, 0, '', ?, ?, ?, ?)"),
                           {batchNo, now.toStored(), busiDate.toStored(), account.finaId, type, batchName,
                            amount.toStored(), speciId, account.curType, goodsBatchId, status})
                          .lastInsertId()
                          .toLongLong();
    // Passed to UpdateBatchBal as a new batch, with its account, date and amount plus the kind,
    // batch number, name and currency.
    ledger::TBusiOper oper = ledger::TBusiOper::newBatch(id, account.finaId, busiDate, amount);
    oper.finaItemType = type;
    oper.batchNo = batchNo;
    oper.batchName = batchName;
    oper.newCurType = account.curType;
    ledger::UpdateBatchBal(db, oper);
    return id;
}

// Adds a nonzero account ID once; used to build the list of accounts a save touches.
void appendOnce(QList<int>& list, int v) {
    if (v != 0 && !list.contains(v))
        list << v;
}

} // namespace

// Bill quantities use store's quantity rules with the bill's quantity decimals.
store::AmountRules billQuantityRules() { return store::quantityRules(kBillQuantityDecimals); }

store::AmountRules billPriceRules() { return store::priceRules(); }

// A discount is a percent: not negative, at most 100, with the bill's discount decimals. 100 means
// the full price × quantity.
store::AmountRules billDiscountRules() {
    store::AmountRules r;
    r.decimals = kBillDiscountDecimals;
    r.allowNegative = false;
    r.max = Money::fromUnits(100 * kScale);
    r.label = QStringLiteral("折扣");
    return r;
}

// Payments use money decimals; the other bounds are the AmountRules defaults.
store::AmountRules billPaymentRules(BillKind kind) {
    store::AmountRules r;
    r.decimals = store::kMoneyDecimals;
    r.label = kind == BillKind::Sale ? QStringLiteral("本次收取") : QStringLiteral("本次支付");
    return r;
}

// Divides and rounds half to even, with the sign carried by num. Examples: 5/2 gives 2, 7/2 gives
// 4, -7/2 gives -4, 7/3 gives 2.
Money divideHalfEven(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // C++ division truncates toward zero, so the remainder takes num's sign and the rounding step
    // moves away from zero.
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 twice = abs128(r) * 2;
    // Rounds up in size past one half, or at exactly one half when the truncated quotient is odd.
    if (twice > den || (twice == den && (q % 2) != 0))
        q += num < 0 ? -1 : 1;
    return Money::fromUnits(std::int64_t(q));
}

// Returns price × quantity × discount% in ten-thousandths, or nothing when the amount cannot be
// held.
std::optional<Money> lineAmount(const BillLine& line) {
    // Any zero factor gives a zero amount, and such lines skip the overflow guard.
    if (line.discount.isZero() || line.quantity.isZero() || line.price.isZero())
        return Money();
    // Example: price 2.5 (25000 units) × quantity 3 (30000) is 750,000,000. With discount 100
    // (1,000,000 units), dividing by 10^10 yields 75000, which is 7.5.
    const __int128 pq = __int128(line.price.units()) * line.quantity.units();
    // Beyond this the amount exceeds the range whatever the (non-zero) discount.
    if (abs128(pq) > __int128(10'000'000'000'000'000LL) * 1'000'000'000'000'000LL)
        return std::nullopt;
    // price × quantity × discount in units of 10^-12 × 10^-2; the amount in ten-thousandths.
    const Money amount = divideHalfEven(pq * line.discount.units(), __int128(10'000'000'000LL));
    // Rounded amounts beyond Money's range are refused.
    if (!amount.inRange())
        return std::nullopt;
    return amount;
}

// A fresh draft with only the kind and the date set; every other field keeps its default.
BillDraft newBillDraft(BillKind kind, Moment now) {
    BillDraft d;
    d.kind = kind;
    d.busiDate = now;
    return d;
}

// Loads a stored bill, with its totals, as a draft to edit. It is empty when the header is missing
// or is neither a sale nor a purchase.
std::optional<SavedBill> loadBill(const QSqlDatabase& db, int goodsBatchId) {
    const StoredBillRow row = storedBillRow(db, goodsBatchId);
    if (!row.found || (row.type != kSaleType && row.type != kPurchaseType))
        return std::nullopt;
    SavedBill b;
    b.draft.kind = row.type == kSaleType ? BillKind::Sale : BillKind::Purchase;
    b.draft.goodsBatchId = goodsBatchId;
    b.draft.counterpartId = row.corpFinaId;
    b.draft.settleId = row.finaId;
    b.draft.busiDate = row.busiDate;
    b.draft.memo = row.memo;
    b.goodsBal = row.goodsBal;
    b.occurBal = row.occurBal;
    b.batchName = row.batchName;
    // Lines come back in RecNo order. Their amounts are not read, so check works them out again
    // from quantity, price and discount.
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT GoodsID, OccurNum, Price, Discount FROM tGoodsDetail "
                                      "WHERE GoodsBatchID = ? ORDER BY RecNo, ID"),
                       {goodsBatchId});
    while (q.next()) {
        BillLine line;
        line.goodsId = q.value(0).toInt();
        line.quantity = quantityOf(q.value(1));
        line.price = Money::fromVariant(q.value(2));
        // Discount is a double column, read through fromDouble like the quantities.
        line.discount = Money::fromDouble(q.value(3).toDouble());
        b.draft.lines << line;
    }
    return b;
}

// Examples: [A] with 1 line gives A; [A,B] with 2 gives A,B; [A,B] with 5 gives A,B等等. No names
// give an empty name.
QString billNameOf(const QStringList& goodsNames, int lineCount) {
    if (goodsNames.isEmpty())
        return {};
    QString name = goodsNames.first();
    if (lineCount >= 2 && goodsNames.size() >= 2)
        name += QLatin1Char(',') + goodsNames[1];
    if (lineCount >= 3)
        name += QStringLiteral("等等");
    return name;
}

// Returns the plan alone, as check makes it, outside a transaction; postBill checks again before
// it writes.
BillPlan planBill(const QSqlDatabase& db, const BillDraft& draft) { return check(db, draft).plan; }

// Total, payment and what is left, as magnitudes with two decimals. Example: total -120 and paid
// -100 show 120.00, 100.00 and 20.00.
QString confirmationText(const BillPlan& plan) {
    return kConfirmBillText.arg(absMoney(plan.newGoodsBal).toString(2),
                                absMoney(plan.newOccurBal).toString(2),
                                absMoney(plan.newGoodsBal - plan.newOccurBal).toString(2));
}

// Saves a new or edited bill in one transaction: stock and lines, then the header, then the
// finance batches.
PostingOutcome postBill(const QSqlDatabase& db, const BillDraft& d, store::PickLists& lists,
                        PickListWrite write, Moment now) {
    // Checked inside the unit of work, so nothing changes between the checks and the writes.
    store::Transaction tx(db);
    // A refusal returns before the first write.
    const Checked c = check(db, d);
    if (!c.plan.ok())
        return PostingOutcome::refused(c.plan.refusal);
    const BillPlan& plan = c.plan;
    const int type = typeOfKind(d.kind);
    const int s = signOfKind(d.kind);
    // A new bill draws its ID from the goodsBatchID counter. An edit keeps its ID, so its stored
    // lines and batches stay linked.
    const int goodsBatchId = d.isNew() ? store::nextId(db, QStringLiteral("goodsBatchID")) : d.goodsBatchId;
    // The name is cut to 50 characters for the stored rows; plan.batchName keeps the full text.
    const QString batchName = ledger::characterCount(plan.batchName) > 50 ? plan.batchName.left(50)
                                                                         : plan.batchName;

    // 1. Stock and lines, entry by entry; the remembered accounts of a new bill.
    for (const TrackerEntry& e : buildTracker(db, d, c.amounts))
        postEntry(db, d.kind, goodsBatchId, e);
    // The caller's lists change only after the commit, so a save that stops early leaves them as
    // they were.
    store::PickLists remembered = lists;
    // Only a new bill remembers its counterpart and settle account; defaultBillAccounts reads them
    // back for the next bill of the same kind.
    if (d.isNew()) {
        const bool sale = d.kind == BillKind::Sale;
        remembered.setFinaInfoSlot(sale ? kSaleCounterpartSlot : kPurchaseCounterpartSlot,
                                   QString::number(d.counterpartId));
        remembered.setFinaInfoSlot(sale ? kSaleSettleSlot : kPurchaseSettleSlot, QString::number(d.settleId));
        // WithSave writes the FinaInfo list inside the same transaction.
        if (write == PickListWrite::WithSave)
            remembered.saveLists(db, {kFinaInfoList});
    }

    // 2. The bill row.
    const QVariantList billValues{batchName, d.busiDate.toStored(), type, plan.newGoodsBal.toStored(),
                                  plan.newOccurBal.toStored(), d.memo, d.settleId, c.settle.curType,
                                  d.counterpartId, goodsBatchId};
    // A new bill also stores its creation moment, while an edit keeps the stored OccurDate.
    // billValues ends with GoodsBatchID, which is the insert's last column and the update's WHERE.
    if (d.isNew())
        exec(db,
             QStringLiteral("INSERT INTO tGoodsBatch(BatchName, BusiDate, FinaItemType, GoodsBal, OccurBal, "
                            "MyMemo, FinaID, CurType, CorpFinaID, GoodsBatchID, OccurDate) "
                            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             billValues + QVariantList{now.toStored()});
    else
        exec(db,
             QStringLiteral("UPDATE tGoodsBatch SET BatchName = ?, BusiDate = ?, FinaItemType = ?, GoodsBal = ?, "
                            "OccurBal = ?, MyMemo = ?, FinaID = ?, CurType = ?, CorpFinaID = ? "
                            "WHERE GoodsBatchID = ?"),
             billValues);

    // 3. The finance batches. Each goes to the engine with its own old and new account, date
    //    and amount, so earlier payments follow a moved bill.
    const int batchNo = store::nextId(db, QStringLiteral("BatchNo"));
    // The bill is settled (status 1) when total and payment have the same size. Payment batches on
    // the settle account always carry status 0.
    const int settled = absMoney(plan.newGoodsBal) == absMoney(plan.newOccurBal) ? 1 : 0;
    // Every account whose balances this save may change: the old and new counterpart and settle
    // accounts, plus the account of each existing batch. Zeros and repeats are left out.
    QList<int> touched;
    appendOnce(touched, c.stored.corpFinaId);
    appendOnce(touched, c.stored.finaId);
    appendOnce(touched, d.counterpartId);
    appendOnce(touched, d.settleId);
    struct StoredBatch {
        qint64 id;
        int speciId, finaId;
        Moment busiDate;
        Money amount;
    };
    // Only the bill's batches of types 11 and 12 are read, in ID order, so the record found below
    // is the lowest-ID batch with speciId 0.
    QList<StoredBatch> existing;
    {
        QSqlQuery q = exec(db,
                           QStringLiteral("SELECT ID, SpeciID, FinaID, BusiDate, OccurBal FROM tFinaBatch "
                                          "WHERE GoodsBatchID = ? AND FinaItemType IN (11, 12) ORDER BY ID"),
                           {goodsBatchId});
        while (q.next()) {
            existing << StoredBatch{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(),
                                    Moment::fromStored(q.value(3)), Money::fromVariant(q.value(4))};
            appendOnce(touched, q.value(2).toInt());
        }
    }
    // The first batch with speciId 0 is the bill's record; any later one is handled like a payment
    // batch.
    bool billRecordSeen = false;
    for (const StoredBatch& b : existing) {
        const bool record = b.speciId == 0 && !billRecordSeen;
        billRecordSeen = billRecordSeen || record;
        // speciId 2 batches go to the settle account, all others to the counterpart.
        const ledger::AccountRow& account = b.speciId == 2 ? c.settle : c.counterpart;
        // The record carries the new total. Earlier payment batches keep their amounts and only
        // move to the new accounts and date.
        const Money amount = record ? plan.newGoodsBal : b.amount;
        const int status = b.speciId == 2 ? 0 : settled;
        // The record also gets the new batch number, the creation moment and an empty memo; other
        // batches keep theirs.
        if (record)
            exec(db,
                 QStringLiteral("UPDATE tFinaBatch SET BatchNo = ?, OccurDate = ?, BusiDate = ?, FinaID = ?, "
                                "FinaItemType = ?, BatchName = ?, OccurBal = ?, CurType = ?, Status = ?, "
                                "MyMemo = '' WHERE ID = ?"),
                 {batchNo, now.toStored(), d.busiDate.toStored(), account.finaId, type, batchName,
                  amount.toStored(), account.curType, status, b.id});
        else
            exec(db,
                 QStringLiteral("UPDATE tFinaBatch SET BusiDate = ?, FinaID = ?, FinaItemType = ?, BatchName = ?, "
                                "CurType = ?, Status = ? WHERE ID = ?"),
                 {d.busiDate.toStored(), account.finaId, type, batchName, account.curType, status, b.id});
        // Nothing the engine weighs has moved for this batch, so it is not called.
        if (b.finaId == account.finaId && b.busiDate == d.busiDate && b.amount == amount)
            continue;
        // The engine gets the old and new account, date and amount together, so a batch moved
        // between accounts is handled in one call.
        ledger::TBusiOper oper = ledger::TBusiOper::changedBatch(b.id, b.finaId, b.busiDate, b.amount,
                                                                 account.finaId, d.busiDate, amount);
        oper.finaItemType = type;
        oper.batchNo = batchNo;
        oper.batchName = batchName;
        oper.newCurType = account.curType;
        ledger::UpdateBatchBal(db, oper);
    }
    // A new bill, or one whose record batch is missing, gets a record batch for the full total.
    if (!billRecordSeen)
        insertBillBatch(db, batchNo, goodsBatchId, type, 0, c.counterpart, d.busiDate, plan.newGoodsBal,
                        batchName, settled, now);
    // Any payment is booked, however small: the bill's OccurBal counts it.
    if (!d.paidNow.isZero()) {
        // The payment in the stored direction. Earlier payments stay as their own batches, and
        // this save adds two more: minus it on the counterpart (speciId 1) and plus it on the
        // settle account (speciId 2).
        const Money paid = s > 0 ? d.paidNow : -d.paidNow;
        insertBillBatch(db, batchNo, goodsBatchId, type, 1, c.counterpart, d.busiDate, -paid, batchName,
                        settled, now);
        insertBillBatch(db, batchNo, goodsBatchId, type, 2, c.settle, d.busiDate, paid, batchName, 0, now);
    }
    tx.commit();
    if (d.isNew())
        lists = remembered;
    return PostingOutcome::posted(goodsBatchId, touched);
}

// Proposes the counterpart and settle account for a new bill. It takes the remembered account if
// it is offered, else the first offered account of the expected type, else 0. A sale expects a
// debit counterpart and a purchase a credit one; both settle with a money account.
std::pair<int, int> defaultBillAccounts(BillKind kind, const store::PickLists& lists,
                                        const QList<BillAccountChoice>& counterparts,
                                        const QList<BillAccountChoice>& settleAccounts) {
    const bool sale = kind == BillKind::Sale;
    auto pick = [](const QList<BillAccountChoice>& offered, int remembered, int type) {
        for (const BillAccountChoice& a : offered)
            if (remembered != 0 && a.finaId == remembered)
                return a.finaId;
        for (const BillAccountChoice& a : offered)
            if (a.finaTypeId == type)
                return a.finaId;
        return 0;
    };
    return {pick(counterparts,
                 lists.finaInfoSlot(sale ? kSaleCounterpartSlot : kPurchaseCounterpartSlot).toInt(),
                 sale ? ledger::kFinaTypeDebit : ledger::kFinaTypeCredit),
            pick(settleAccounts, lists.finaInfoSlot(sale ? kSaleSettleSlot : kPurchaseSettleSlot).toInt(),
                 ledger::kFinaTypeMoney)};
}

// The reference price for a bill line, from the goods' first catalogue row: PriceOutRef for a
// sale, PriceInRef for a purchase.
Money proposedPrice(const QSqlDatabase& db, BillKind kind, int goodsId) {
    return Money::fromVariant(scalar(db,
                                     kind == BillKind::Sale
                                         ? QStringLiteral("SELECT PriceOutRef FROM dGoodsInfo WHERE GoodsID = ? ORDER BY ID LIMIT 1")
                                         : QStringLiteral("SELECT PriceInRef FROM dGoodsInfo WHERE GoodsID = ? ORDER BY ID LIMIT 1"),
                                     {goodsId}));
}

// GoodsIDs of at most limit goods that the bill-line search matches with the text. Blank text runs
// no query.
QList<int> goodsNamedBy(const QSqlDatabase& db, const QString& text, int limit) {
    QList<int> out;
    if (text.trimmed().isEmpty())
        return out;
    const store::GridStatement s = billLineSearchStatement(text);
    // The limit is bound as an extra parameter after the statement's own binds.
    QSqlQuery q = exec(db, s.selectAllSql() + QStringLiteral(" LIMIT ?"), s.binds + QVariantList{limit});
    while (q.next())
        out << q.value(QStringLiteral("GoodsID")).toInt();
    return out;
}

// The stored lines, for display. The LEFT JOIN keeps a line whose goods was deleted, with an empty
// number and name.
QList<BillLineView> billLines(const QSqlDatabase& db, int goodsBatchId) {
    QList<BillLineView> out;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT a.RecNo, a.GoodsID, b.GoodsNo, b.GoodsName, a.OccurNum, a.Price, "
                                      "a.Discount, a.Amt FROM tGoodsDetail a LEFT JOIN dGoodsInfo b ON "
                                      "a.GoodsID = b.GoodsID WHERE a.GoodsBatchID = ? ORDER BY a.RecNo, a.ID"),
                       {goodsBatchId});
    while (q.next())
        out << BillLineView{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                            quantityOf(q.value(4)), Money::fromVariant(q.value(5)),
                            Money::fromDouble(q.value(6).toDouble()), Money::fromVariant(q.value(7))};
    return out;
}

// A printable bill: a title by kind, header lines with accounts, totals and memo, one row per
// stored line, and a closing total row. It is empty when the bill cannot be loaded.
std::optional<store::PrintDocument> billPrintDocument(const QSqlDatabase& db, int goodsBatchId) {
    const std::optional<SavedBill> bill = loadBill(db, goodsBatchId);
    if (!bill)
        return std::nullopt;
    // An account that no longer exists prints as an empty name.
    auto accountName = [&db](int finaId) {
        const std::optional<ledger::AccountRow> a = ledger::findAccount(db, finaId);
        return a ? a->name : QString();
    };
    auto magnitude = [](Money m) { return m < Money() ? -m : m; };
    store::PrintDocument doc;
    doc.title = bill->draft.kind == BillKind::Sale ? QStringLiteral("商品销售单") : QStringLiteral("商品采购单");
    // Totals print as magnitudes: the amount in figures and in capitals, what was paid, and what
    // is left.
    doc.subtitle << QStringLiteral("单号: %1    日期: %2").arg(goodsBatchId).arg(bill->draft.busiDate.toString())
                 << QStringLiteral("对方单位: %1    结算账户: %2")
                        .arg(accountName(bill->draft.counterpartId), accountName(bill->draft.settleId))
                 << QStringLiteral("金额: %1（%2）    实收付: %3    待收付: %4")
                        .arg(magnitude(bill->goodsBal).toString(2), store::amountInCapitals(magnitude(bill->goodsBal)),
                             magnitude(bill->occurBal).toString(2),
                             magnitude(bill->goodsBal - bill->occurBal).toString(2));
    if (!bill->draft.memo.isEmpty())
        doc.subtitle << QStringLiteral("备注: ") + bill->draft.memo;
    // Seven columns; the flag is true for the number columns.
    for (const auto& [title, right] : {std::pair{"序号", true}, {"编号", false}, {"品名", false}, {"数量", true},
                                       {"价格", true}, {"折扣%", true}, {"金额", true}})
        doc.columns << store::PrintColumn{QString::fromUtf8(title), right};
    // The closing total sums each line's stored Amt.
    Money total;
    for (const BillLineView& l : billLines(db, goodsBatchId)) {
        doc.rows.push_back({QString::number(l.recNo), l.goodsNo, l.goodsName, numberText(l.quantity.toDouble()),
                            store::editableAmount(l.price), numberText(l.discount.toDouble()),
                            store::editableAmount(l.amount)});
        total += l.amount;
    }
    doc.rows.push_back({QStringLiteral("合计"), {}, {}, {}, {}, {}, store::editableAmount(total)});
    return doc;
}

// Deletes a bill: it undoes the stock figures, removes the finance batches through the ledger,
// then deletes the lines and the header, all in one transaction.
PostingOutcome removeGoodsBill(const QSqlDatabase& db, int goodsBatchId) {
    // IDs of zero or less name no bill.
    if (goodsBatchId <= 0)
        return PostingOutcome::refused(ledger::kMsgBatchGone);
    store::Transaction tx(db);
    const StoredBillRow row = storedBillRow(db, goodsBatchId);
    int type = row.type;
    // With the header gone, the kind comes from the bill's first finance batch, so batches left
    // without a header can still be removed.
    if (!row.found)
        type = scalar(db,
                      QStringLiteral("SELECT FinaItemType FROM tFinaBatch WHERE GoodsBatchID = ? AND "
                                     "FinaItemType IN (11, 12) ORDER BY ID LIMIT 1"),
                      {goodsBatchId})
                   .toInt();
    // Anything other than a sale or purchase is refused before any write.
    if (type != kSaleType && type != kPurchaseType)
        return PostingOutcome::refused(ledger::kMsgBatchGone);

    // The stock figures, line by line: a sale gives its quantity back and its profit by the
    // rule it was made with; a purchase takes its quantity out, and the cost becomes the
    // average of every purchase left.
    struct Line {
        qint64 stockId;
        Money qty, amt, num, numInAll, numOutAll, amtInAll, amtOutAll, cost, profit;
    };
    QList<Line> lines;
    {
        // Each line is joined to its goods' stock row. The inner join skips lines whose goods has
        // no stock row, so their stock is not touched.
        QSqlQuery q = exec(db,
                           QStringLiteral("SELECT c.ID, b.OccurNum, b.Amt, c.Num, c.NumInAll, c.NumOutAll, "
                                          "c.AmtInAll, c.AmtOutAll, c.PriceCompute, c.SaleProfit "
                                          "FROM tGoodsDetail b INNER JOIN dGoodsStock c ON c.GoodsID = b.GoodsID "
                                          "WHERE b.GoodsBatchID = ? ORDER BY b.RecNo, b.ID"),
                           {goodsBatchId});
        while (q.next())
            lines << Line{q.value(0).toLongLong(), quantityOf(q.value(1)), Money::fromVariant(q.value(2)),
                          quantityOf(q.value(3)), quantityOf(q.value(4)), quantityOf(q.value(5)),
                          Money::fromVariant(q.value(6)), Money::fromVariant(q.value(7)),
                          Money::fromVariant(q.value(8)), Money::fromDouble(q.value(9).toDouble())};
    }
    // Each line works on a copy, which is written back by the stock row's ID.
    for (Line l : lines) {
        if (type == kSaleType) {
            l.num += l.qty;
            l.numOutAll -= l.qty;
            l.amtOutAll -= l.amt;
            // Undoing a sale returns its quantity to stock and takes off the profit it added, at
            // the current PriceCompute. Example: 2 sold for 30 at cost 11 takes off 8.
            l.profit -= l.amt - divideHalfEven(__int128(l.cost.units()) * l.qty.units(), kScale);
        } else {
            l.num -= l.qty;
            l.numInAll -= l.qty;
            l.amtInAll -= l.amt;
            // Undoing a purchase makes the cost the average of what remains bought, or zero when
            // nothing does. Example: 110 for 10, less 60 for 5, leaves 50 for 5, a cost of 10.
            l.cost = l.numInAll.isZero()
                         ? Money()
                         : divideHalfEven(__int128(l.amtInAll.units()) * kScale, l.numInAll.units());
        }
        exec(db,
             QStringLiteral("UPDATE dGoodsStock SET Num = ?, NumInAll = ?, NumOutAll = ?, AmtInAll = ?, "
                            "AmtOutAll = ?, PriceCompute = ?, SaleProfit = ? WHERE ID = ?"),
             {l.num.toDouble(), l.numInAll.toDouble(), l.numOutAll.toDouble(), l.amtInAll.toStored(),
              l.amtOutAll.toStored(), l.cost.toStored(), l.profit.toDouble(), l.stockId});
    }
    // The ledger removes the bill's batches of types 11 and 12 and returns the accounts they
    // touched.
    const QList<int> touched = ledger::removeBatchRows(
        db, QStringLiteral("GoodsBatchID = ? AND FinaItemType IN (11, 12)"), {goodsBatchId});
    // Lines and header are deleted after the stock reversal, which reads the lines.
    exec(db, QStringLiteral("DELETE FROM tGoodsDetail WHERE GoodsBatchID = ?"), {goodsBatchId});
    exec(db, QStringLiteral("DELETE FROM tGoodsBatch WHERE GoodsBatchID = ?"), {goodsBatchId});
    tx.commit();
    return PostingOutcome::posted(goodsBatchId, touched);
}

} // namespace tavenor::trade
