/*
 * Records buy and sell trades of securities and keeps the holdings table (dStockInfo) in step with
 * them. A trade is a draft of lines. check() validates it inside the same transaction in which
 * postTrade writes. For an edited trade, postTrade first takes the saved lines back out of the
 * holdings and deletes them. It then applies each new line to its holding and stores it, and
 * finally inserts or updates the batch row and hands it to the balance engine. Quantities and
 * gains live in double columns but are handled as exact ten-thousandths, with products and
 * quotients rounded half away from zero through 128-bit intermediates. The file also serves the
 * holdings page (field edits, add, delete, totals in 元) and the searches of the securities list.
 */
#include "Securities.h"

#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "ledger/BusinessTypes.h"
#include "ledger/Currencies.h"
#include "ledger/LedgerText.h"
#include "store/ConfigStore.h"
#include "store/Database.h"

#include <QHash>
#include <QUrl>
#include <QSqlQuery>

namespace tavenor::invest {

using store::exec;
using store::Moment;
using store::scalar;

namespace {

// Units per whole value. A product of two Money unit counts carries this factor twice, so it is
// divided out once.
constexpr std::int64_t kScale = Money::kScale;
// The pick list that postTrade saves when it remembers the trade's account.
const QString kFinaInfoList = QStringLiteral("FinaInfo");

// Needed for the rounding test on a signed remainder and for the overflow bound on price ×
// quantity.
__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

// A stored quantity or gain (a double column) as an exact count of ten-thousandths.
Money exactOf(const QVariant& v) { return Money::fromDouble(v.toDouble()); }

// Codes compare as the column does: without regard to letter case.
QString codeKey(const QString& code) { return code.trimmed().toCaseFolded(); }

// The saved batch row of a trade. `found` stays false, and every other field keeps its default,
// when no row matched.
struct StoredTrade {
    bool found = false;
    qint64 id = 0;
    int type = 0;
    int finaId = 0;
    int curType = 0;
    Moment busiDate;
    Money occurBal;
    QString batchName;
    QString memo;
};

// Returns not-found for a batch number of zero or less without querying. Only rows of the two
// trade item types count, and the lowest ID wins.
StoredTrade storedTrade(const QSqlDatabase& db, int batchNo) {
    StoredTrade t;
    if (batchNo <= 0)
        return t;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT ID, FinaItemType, FinaID, CurType, BusiDate, OccurBal, BatchName, "
                                      "MyMemo FROM tFinaBatch WHERE BatchNo = ? AND FinaItemType IN (9, 10) "
                                      "ORDER BY ID LIMIT 1"),
                       {batchNo});
    if (!q.next())
        return t;
    t.found = true;
    t.id = q.value(0).toLongLong();
    t.type = q.value(1).toInt();
    t.finaId = q.value(2).toInt();
    t.curType = q.value(3).toInt();
    t.busiDate = Moment::fromStored(q.value(4));
    t.occurBal = Money::fromVariant(q.value(5));
    t.batchName = q.value(6).toString();
    t.memo = q.value(7).toString();
    return t;
}

// The saved lines of a trade summed per code (in first-seen order): what sequential undo of
// each line gives.
struct CodeSum {
    // The spelling of the first line seen for this code, kept even when later lines differ in
    // case.
    QString code;
    Money quantity, amount;
};
// Reads in RecNo, then ID order, so the sums come out in posting order. Lines "abc" 100 and "ABC"
// 50 give one sum "abc" 150.
QList<CodeSum> savedSums(const QSqlDatabase& db, int batchNo) {
    QList<CodeSum> sums;
    QHash<QString, qsizetype> at;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT StockNo, OccurNum, Amt FROM tStockDetail WHERE BatchNo = ? "
                                      "ORDER BY RecNo, ID"),
                       {batchNo});
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        const QString key = codeKey(code);
        if (!at.contains(key)) {
            at.insert(key, sums.size());
            sums << CodeSum{code, {}, {}};
        }
        CodeSum& s = sums[at.value(key)];
        s.quantity += exactOf(q.value(1));
        s.amount += Money::fromVariant(q.value(2));
    }
    return sums;
}

// Reads by column name, so it works with any `SELECT *` over dStockInfo. Quantity and gain go
// through exactOf because their columns are doubles.
Holding holdingOf(const QSqlQuery& q) {
    Holding h;
    h.id = q.value(QStringLiteral("ID")).toLongLong();
    h.stockNo = q.value(QStringLiteral("StockNo")).toString();
    h.stockName = q.value(QStringLiteral("StockName")).toString();
    h.stockType = q.value(QStringLiteral("StockType")).toString();
    h.curNum = exactOf(q.value(QStringLiteral("CurNum")));
    h.cost = Money::fromVariant(q.value(QStringLiteral("Cost")));
    h.gain = exactOf(q.value(QStringLiteral("StockGetMoney")));
    h.stockDate = Moment::fromStored(q.value(QStringLiteral("StockDate")));
    h.curType = q.value(QStringLiteral("CurType")).toInt();
    h.profit = q.value(QStringLiteral("StockProfit")).toString();
    h.safe = q.value(QStringLiteral("StockSafe")).toString();
    h.memo = q.value(QStringLiteral("StockMemo")).toString();
    return h;
}

// Writes back only code, name, quantity, cost, gain and date. Type, ratings, memo and currency
// stay as stored. A null date is written as SQL NULL.
void writeHolding(const QSqlDatabase& db, const Holding& h) {
    exec(db,
         QStringLiteral("UPDATE dStockInfo SET StockNo = ?, StockName = ?, CurNum = ?, Cost = ?, "
                        "StockGetMoney = ?, StockDate = ? WHERE ID = ?"),
         {h.stockNo, h.stockName, h.curNum.toDouble(), h.cost.toStored(), h.gain.toStored(),
          h.stockDate.isNull() ? QVariant() : QVariant(h.stockDate.toStored()), h.id});
}

// (Cost × N − A) / (N − q) written as the purchase rules need it: the cost of what is left.
Money costAfter(Money cost, Money num, Money amount, Money newNum, bool adding) {
    // With nothing left the cost is zero, which also keeps the division below from dividing by
    // zero.
    if (newNum.isZero())
        return Money();
    // Cost × quantity carries the scale twice, so the amount is lifted by kScale to match.
    // Dividing by the new quantity's units leaves one scale. Example: holding 100 at cost 10,
    // buying 50 for 600 gives (1000 + 600) / 150 = 10.6667.
    const __int128 value = __int128(cost.units()) * num.units() +
                           (adding ? 1 : -1) * __int128(amount.units()) * kScale;
    return divideHalfAway(value, newNum.units());
}

// Takes the saved lines of trade `batchNo` (of business type `type`) back out of the holdings.
void undoSavedLines(const QSqlDatabase& db, int batchNo, int type) {
    // Works on per-code sums, so several lines of one code are taken back in one step against the
    // holding as it stands now.
    for (const CodeSum& s : savedSums(db, batchNo)) {
        std::optional<Holding> h = findHolding(db, s.code);
        if (!h)
            continue; // removed on the holdings page: nothing left to give back
        // Undoing a sale takes back the gain it booked (amount minus current cost × quantity) and
        // returns the quantity. Undoing a purchase removes the quantity and recomputes the average
        // cost without its amount.
        if (type == kStockSellType) {
            h->gain -= s.amount - multiplyHalfAway(h->cost, s.quantity);
            h->curNum += s.quantity;
        } else {
            const Money left = h->curNum - s.quantity;
            h->cost = costAfter(h->cost, h->curNum, s.amount, left, false);
            h->curNum = left;
        }
        writeHolding(db, *h);
    }
}

// Applies one line to its holding; a purchase of a code not held makes the holding.
void applyLine(const QSqlDatabase& db, TradeKind kind, const QString& stockKind, int curType,
               const Moment& busiDate, const TradeLine& line, Money amount) {
    // A new holding starts with an empty name, zero cost and quantity, the trade's kind, the
    // default ratings and the account's currency. It then goes through the same update path as an
    // existing one.
    std::optional<Holding> h = findHolding(db, line.code);
    if (!h) {
        Holding n;
        n.id = exec(db,
                    QStringLiteral("INSERT INTO dStockInfo(StockNo, StockName, Cost, CurNum, StockType, "
                                   "StockProfit, StockSafe, StockGetMoney, CurType) "
                                   "VALUES(?, '', 0, 0, ?, ?, ?, 0, ?)"),
                    {line.code, stockKind, kHoldingRating, kHoldingRating, curType})
                   .lastInsertId()
                   .toLongLong();
        n.stockNo = line.code;
        h = n;
    }
    // The holding takes the line's spelling of the code.
    h->stockNo = line.code;
    // A purchase names the holding; a line left without a name keeps the name it has.
    if (kind == TradeKind::Buy && !line.name.isEmpty())
        h->stockName = line.name;
    // Both kinds of trade stamp the holding with the trade's business date.
    h->stockDate = busiDate;
    // A sale leaves the cost unchanged and books the gain against it. Cost 10, selling 30 for 360,
    // adds 360 − 300 = 60 to the gain.
    if (kind == TradeKind::Sell) {
        h->gain += amount - multiplyHalfAway(h->cost, line.quantity);
        h->curNum -= line.quantity;
    } else {
        // A purchase averages its amount (price × quantity, fee excluded) into the cost over the
        // new quantity.
        const Money q = h->curNum + line.quantity;
        h->cost = costAfter(h->cost, h->curNum, amount, q, true);
        h->curNum = q;
    }
    writeHolding(db, *h);
}

// Empty when the value passes its rules. Otherwise the problem text is prefixed with the 1-based
// line number.
QString lineProblem(qsizetype i, Money value, const store::AmountRules& rules) {
    const store::AmountProblem p = store::checkAmount(value, rules);
    return p == store::AmountProblem::None ? QString()
                                           : ledger::kMsgLinePrefix.arg(i + 1) + store::amountProblemText(p, rules);
}

QString quantityText(Money q) { return ledger::plainAmount(q); }

// Result of check(). An empty refusal means every check passed; the other fields are filled only
// as far as the checks got.
struct Checked {
    QString refusal;
    StoredTrade stored;
    ledger::AccountRow account;
    QList<Money> amounts; // per draft line (0 for blank lines)
    Money occurBal;       // the new signed amount
};

// Runs the checks in a fixed order and stops at the first refusal: account chosen, lines present,
// saved trade still there, kind, per-line rules and sums, total, account state, sale quantities,
// memo, date, and finally the account balance.
Checked check(const QSqlDatabase& db, const TradeDraft& d) {
    Checked c;
    // Returns a copy of the partly filled result with the message set, so each check can refuse in
    // one line.
    auto refuse = [&](const QString& message) {
        c.refusal = message;
        return c;
    };
    if (d.finaId == 0)
        return refuse(ledger::kMsgNoAccount);
    const bool anyLine = std::any_of(d.lines.begin(), d.lines.end(), [](const TradeLine& l) { return !l.isBlank(); });
    // Needs at least one non-blank line. The line holding the cursor, when its index is valid,
    // must not be blank either.
    if (!anyLine || (d.currentLine >= 0 && d.currentLine < d.lines.size() && d.lines[d.currentLine].isBlank()))
        return refuse(ledger::kMsgNoLines);

    // An edited trade must still exist and still be of the business type of its kind.
    if (!d.isNew()) {
        c.stored = storedTrade(db, d.batchNo);
        if (!c.stored.found || c.stored.type != typeOfTrade(d.kind))
            return refuse(ledger::kMsgBatchGone);
    }
    // An edited trade keeps its stored kind, so only new trades are checked against stockKinds().
    const QString kind = d.isNew() ? d.stockKind : c.stored.batchName;
    if (d.isNew() && !stockKinds().contains(kind))
        return refuse(kMsgTradeKind);

    // Blank lines still get a zero amount, so c.amounts stays index-aligned with d.lines for
    // postTrade.
    Money amounts, fees;
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const TradeLine& line = d.lines[i];
        if (line.isBlank()) {
            c.amounts << Money();
            continue;
        }
        if (ledger::characterCount(line.code.trimmed()) > kStockNoMaxChars)
            return refuse(kMsgTradeCodeTooLong.arg(i + 1).arg(kStockNoMaxChars));
        if (ledger::characterCount(line.name) > kStockNameMaxChars)
            return refuse(kMsgTradeNameTooLong.arg(i + 1).arg(kStockNameMaxChars));
        // Quantity, then price, then fee; the first problem found refuses the whole draft.
        for (const auto& [value, rules] : {std::pair{line.quantity, tradeQuantityRules()},
                                           std::pair{line.price, tradePriceRules()},
                                           std::pair{line.fee, tradeFeeRules()}})
            if (const QString p = lineProblem(i, value, rules); !p.isEmpty())
                return refuse(p);
        // An overflowing line amount or running sum refuses the same way as a total out of range.
        const std::optional<Money> amt = tradeLineAmount(line);
        const std::optional<Money> sum = amt ? amounts.checkedAdd(*amt) : std::nullopt;
        const std::optional<Money> feeSum = fees.checkedAdd(line.fee);
        if (!sum || !sum->inRange() || !feeSum || !feeSum->inRange())
            return refuse(ledger::kMsgTotalOutOfRange);
        c.amounts << *amt;
        amounts = *sum;
        fees = *feeSum;
    }
    // A sale brings in amounts minus fees; a purchase pays amounts plus fees. Selling 100 at 12.5
    // with fee 5 gives 1245; buying the same gives −1255.
    const std::optional<Money> total =
        d.kind == TradeKind::Sell ? amounts.checkedSub(fees) : (-amounts).checkedSub(fees);
    if (!total || !total->inRange())
        return refuse(ledger::kMsgTotalOutOfRange);
    c.occurBal = *total;

    // What may have changed since the window opened.
    const std::optional<ledger::AccountRow> account = ledger::findAccount(db, d.finaId);
    if (!account)
        return refuse(ledger::kMsgAccountGone);
    if (account->status == ledger::kAccountBuiltIn)
        return refuse(kMsgTradeAccountBuiltIn);
    // A closed account is refused only for a new trade or for an edit that moves the trade onto
    // it. An edit that stays on its closed account passes.
    if (account->status == ledger::kAccountClosed && (d.isNew() || c.stored.finaId != d.finaId))
        return refuse(ledger::kMsgAccountClosed);
    c.account = *account;

    // A sale takes at most what is held, lines of one code together; an edited sale counts
    // what it sold before as held.
    if (d.kind == TradeKind::Sell) {
        // Quantities the saved sale already took, counted as held because postTrade returns them
        // before applying the new lines.
        QHash<QString, Money> before;
        if (!d.isNew())
            for (const CodeSum& s : savedSums(db, d.batchNo))
                before[codeKey(s.code)] += s.quantity;
        // Lines of one code are summed under the case-folded key; `order` keeps the first spelling
        // for the messages.
        QHash<QString, Money> selling;
        QStringList order;
        for (const TradeLine& line : d.lines) {
            if (line.isBlank())
                continue;
            const QString key = codeKey(line.code);
            if (!selling.contains(key))
                order << line.code.trimmed();
            selling[key] += line.quantity;
        }
        for (const QString& code : order) {
            const std::optional<Holding> h = findHolding(db, code);
            // Example: 100 held before a saved sale of 40 leaves 60. Editing that sale to 90 sees
            // 60 + 40 = 100 held and passes, while 110 is refused.
            const Money held = (h ? h->curNum : Money()) + before.value(codeKey(code));
            if (!h || held <= Money())
                return refuse(kMsgTradeNotHeld.arg(code));
            if (selling.value(codeKey(code)) > held)
                return refuse(kMsgTradeOversold.arg(code, quantityText(held),
                                                    quantityText(selling.value(codeKey(code)))));
        }
    }
    if (ledger::characterCount(d.memo) > ledger::kMemoMaxChars)
        return refuse(ledger::kMsgMemoTooLong.arg(ledger::kMemoMaxChars));
    if (d.busiDate.isNull())
        return refuse(ledger::kMsgBadBusiDate);
    // The account's balance must stay in range.
    const Money heldBefore = !d.isNew() && c.stored.finaId == d.finaId ? c.stored.occurBal : Money();
    const std::optional<Money> delta = c.occurBal.checkedSub(heldBefore);
    // Both the sum and its range are checked; the sum is computed twice so the optional can be
    // tested before it is read.
    if (!delta || !account->curBal.checkedAdd(*delta) || !account->curBal.checkedAdd(*delta)->inRange())
        return refuse(ledger::kMsgBalanceOutOfRange);
    return c;
}

} // namespace

// Makes the divisor positive, divides with truncation, then steps one away from zero when twice
// the remainder reaches the divisor. 25 / 10 gives 3 and −25 / 10 gives −3.
Money divideHalfAway(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    const __int128 r = num % den;
    if (abs128(r) * 2 >= den)
        q += num < 0 ? -1 : 1;
    return Money::fromUnits(std::int64_t(q));
}

// The raw product of two unit counts holds the scale twice, so it is divided once. 2.5 × 3 gives
// 7.5.
Money multiplyHalfAway(Money a, Money b) { return divideHalfAway(__int128(a.units()) * b.units(), kScale); }

// Quantity × average cost, rounded half away to four decimals; the same product the grid computes
// as StockAmt.
Money Holding::amount() const { return multiplyHalfAway(curNum, cost); }

// The kinds a new trade may take; check() refuses any other.
const QStringList& stockKinds() {
    static const QStringList kinds{
        QStringLiteral("股票"), QStringLiteral("债券"), QStringLiteral("基金"), QStringLiteral("保险"),
        QStringLiteral("期货"), QStringLiteral("外汇"), QStringLiteral("黄金"), QStringLiteral("物业"),
        QStringLiteral("股份"), QStringLiteral("古董"), QStringLiteral("纪念品"), QStringLiteral("小商品"),
        QStringLiteral("彩票"), QStringLiteral("其它")};
    return kinds;
}

// Puts a space after every character, including the last. A purchase of "股票" gives "股 票 买 入 ".
QString tradeTitle(const QString& stockKind, TradeKind kind) {
    const QString text = stockKind + (kind == TradeKind::Sell ? QStringLiteral("卖出") : QStringLiteral("买入"));
    QString out;
    for (const QChar ch : text)
        out += ch + QLatin1Char(' ');
    return out;
}

// Same decimals as the holdings' quantities, but a traded quantity of zero is refused.
store::AmountRules tradeQuantityRules() {
    store::AmountRules r = store::quantityRules(kTradeQuantityDecimals);
    r.allowZero = false;
    return r;
}

store::AmountRules tradePriceRules() {
    store::AmountRules r = store::priceRules();
    r.decimals = kTradePriceDecimals;
    return r;
}

// Fees keep the money decimals and may not be negative.
store::AmountRules tradeFeeRules() {
    store::AmountRules r;
    r.decimals = store::kMoneyDecimals;
    r.allowNegative = false;
    r.label = QStringLiteral("费用");
    return r;
}

// The bound is checked before dividing, so the quotient stays near the Money range before its
// conversion; inRange then settles the exact limit.
std::optional<Money> tradeLineAmount(const TradeLine& line) {
    const __int128 pq = __int128(line.price.units()) * line.quantity.units();
    if (abs128(pq) > __int128(Money::kMaxUnits) * kScale)
        return std::nullopt;
    const Money amount = divideHalfAway(pq, kScale);
    if (!amount.inRange())
        return std::nullopt;
    return amount;
}

// Every other field keeps its default.
TradeDraft newTradeDraft(TradeKind kind, Moment now) {
    TradeDraft d;
    d.kind = kind;
    d.busiDate = now;
    return d;
}

// Returns nothing when the trade is gone. The lines come back in their saved order, with
// quantities read exactly from their double column.
std::optional<TradeDraft> loadTrade(const QSqlDatabase& db, int batchNo) {
    const StoredTrade t = storedTrade(db, batchNo);
    if (!t.found)
        return std::nullopt;
    TradeDraft d;
    d.kind = t.type == kStockSellType ? TradeKind::Sell : TradeKind::Buy;
    d.batchNo = batchNo;
    d.stockKind = t.batchName;
    d.finaId = t.finaId;
    d.busiDate = t.busiDate;
    d.memo = t.memo;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT StockNo, StockName, OccurNum, Price, Fare FROM tStockDetail "
                                      "WHERE BatchNo = ? ORDER BY RecNo, ID"),
                       {batchNo});
    while (q.next())
        d.lines << TradeLine{q.value(0).toString(), q.value(1).toString(), exactOf(q.value(2)),
                             Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4))};
    return d;
}

// Zero when no trade row matches, since the default StoredTrade carries a zero amount.
Money savedTradeAmount(const QSqlDatabase& db, int batchNo) { return storedTrade(db, batchNo).occurBal; }

// Computes the same signed total as check() without the per-line rules, the account or the
// holdings. Returns nothing on any overflow or a total out of range.
std::optional<Money> tradeAmount(const TradeDraft& draft) {
    Money amounts, fees;
    for (const TradeLine& line : draft.lines) {
        if (line.isBlank())
            continue;
        const std::optional<Money> amt = tradeLineAmount(line);
        const std::optional<Money> sum = amt ? amounts.checkedAdd(*amt) : std::nullopt;
        const std::optional<Money> feeSum = fees.checkedAdd(line.fee);
        if (!sum || !feeSum)
            return std::nullopt;
        amounts = *sum;
        fees = *feeSum;
    }
    const std::optional<Money> total =
        draft.kind == TradeKind::Sell ? amounts.checkedSub(fees) : (-amounts).checkedSub(fees);
    if (!total || !total->inRange())
        return std::nullopt;
    return total;
}

// Empty when the draft would be posted as it stands now.
QString tradeRefusal(const QSqlDatabase& db, const TradeDraft& draft) { return check(db, draft).refusal; }

// Returns a refusal without writing anything. On success it returns the batch number and the
// accounts whose balances changed.
PostingOutcome postTrade(const QSqlDatabase& db, const TradeDraft& d, store::PickLists& lists,
                         PickListWrite write, Moment now) {
    // Checked inside the unit of work, so nothing changes between the checks and the writes.
    store::Transaction tx(db);
    const Checked c = check(db, d);
    if (!c.refusal.isEmpty())
        return PostingOutcome::refused(c.refusal);
    const int type = typeOfTrade(d.kind);
    const QString stockKind = d.isNew() ? d.stockKind : c.stored.batchName;
    // A new trade takes the next batch number; an edited one keeps its own.
    const int batchNo = d.isNew() ? store::nextId(db, QStringLiteral("BatchNo")) : d.batchNo;

    // 1. The saved lines leave the holdings (they are still in the file), then go.
    if (!d.isNew()) {
        // The undo reads the detail rows, so it must run before they are deleted.
        undoSavedLines(db, batchNo, type);
        exec(db, QStringLiteral("DELETE FROM tStockDetail WHERE BatchNo = ?"), {batchNo});
    }
    // 2. The lines, in order, into the holdings and the file.
    int recNo = 0;
    // RecNo counts only the written lines from 1, while c.amounts is indexed by draft position,
    // which is why blank lines have entries there.
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        TradeLine line = d.lines[i];
        if (line.isBlank())
            continue;
        // The trimmed code is what both the holding and the detail row receive.
        line.code = line.code.trimmed();
        applyLine(db, d.kind, stockKind, c.account.curType, d.busiDate, line, c.amounts[i]);
        exec(db,
             QStringLiteral("INSERT INTO tStockDetail(RecNo, BatchNo, StockNo, StockName, OccurNum, Price, Amt, "
                            "Fare) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
             {++recNo, batchNo, line.code, line.name, line.quantity.toDouble(), line.price.toStored(),
              c.amounts[i].toStored(), line.fee.toStored()});
    }

    // 3. The batch row and the engine.
    qint64 id = c.stored.id;
    if (d.isNew()) {
        id = exec(db,
                  QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                                 "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, 0)"),
                  {batchNo, now.toStored(), d.busiDate.toStored(), d.finaId, type, stockKind,
                   c.occurBal.toStored(), d.memo, c.account.curType})
                 .lastInsertId()
                 .toLongLong();
    } else {
        exec(db,
             QStringLiteral("UPDATE tFinaBatch SET FinaID = ?, BusiDate = ?, OccurBal = ?, CurBal = 0, MyMemo = ?, "
                            "CurType = ? WHERE ID = ?"),
             {d.finaId, d.busiDate.toStored(), c.occurBal.toStored(), d.memo, c.account.curType, id});
    }
    // An edited batch passes its old account, date and amount as well, so the engine can move the
    // old effect as well as apply the new one.
    ledger::TBusiOper oper =
        d.isNew() ? ledger::TBusiOper::newBatch(id, d.finaId, d.busiDate, c.occurBal)
                  : ledger::TBusiOper::changedBatch(id, c.stored.finaId, c.stored.busiDate, c.stored.occurBal,
                                                    d.finaId, d.busiDate, c.occurBal);
    oper.finaItemType = type;
    // 0 for new and 2 for edited, plus 1 for a purchase. A new purchase gives 1 and an edited sale
    // gives 2.
    oper.entryMode = quint8((d.isNew() ? 0 : 2) + (d.kind == TradeKind::Buy ? 1 : 0));
    oper.batchNo = batchNo;
    oper.batchName = stockKind;
    // For a new trade this is the default StoredTrade's zero.
    oper.oldCurType = c.stored.curType;
    oper.newCurType = c.account.curType;
    ledger::UpdateBatchBal(db, oper);

    // 4. The remembered account.
    store::PickLists remembered = lists;
    // Works on a copy, so the caller's lists take the remembered account only after the commit.
    remembered.setFinaInfoSlot(d.kind == TradeKind::Sell ? kStockSellAccountSlot : kStockBuyAccountSlot,
                               QString::number(d.finaId));
    // Only PickListWrite::WithPosting stores the lists within this transaction.
    if (write == PickListWrite::WithPosting)
        remembered.saveLists(db, {kFinaInfoList});
    tx.commit();
    lists = remembered;

    // The old account comes first when an edit moved the trade off it.
    QList<int> touched{d.finaId};
    if (!d.isNew() && c.stored.finaId != 0 && c.stored.finaId != d.finaId)
        touched.prepend(c.stored.finaId);
    return PostingOutcome::posted(batchNo, touched);
}

// Gives back the holdings before removing the batch rows through the ledger, which reports the
// touched accounts. The detail rows go last because the undo reads them.
PostingOutcome removeTrade(const QSqlDatabase& db, int batchNo) {
    store::Transaction tx(db);
    const StoredTrade t = storedTrade(db, batchNo);
    if (!t.found)
        return PostingOutcome::refused(ledger::kMsgBatchGone);
    undoSavedLines(db, batchNo, t.type);
    const QList<int> touched =
        ledger::removeBatchRows(db, QStringLiteral("BatchNo = ? AND FinaItemType IN (9, 10)"), {batchNo});
    exec(db, QStringLiteral("DELETE FROM tStockDetail WHERE BatchNo = ?"), {batchNo});
    tx.commit();
    return PostingOutcome::posted(batchNo, touched);
}

// The remembered account of this kind of trade if it is still offered, else the first bank account
// offered, else 0.
int defaultTradeAccount(TradeKind kind, const store::PickLists& lists, const QList<ledger::AccountChoice>& offered) {
    const int remembered =
        lists.finaInfoSlot(kind == TradeKind::Sell ? kStockSellAccountSlot : kStockBuyAccountSlot).toInt();
    for (const ledger::AccountChoice& a : offered)
        if (remembered != 0 && a.finaId == remembered)
            return a.finaId;
    for (const ledger::AccountChoice& a : offered)
        if (a.finaTypeId == ledger::kFinaTypeBank)
            return a.finaId;
    return 0;
}

// Matches on the trimmed code; of several rows the lowest ID wins.
std::optional<Holding> findHolding(const QSqlDatabase& db, const QString& stockNo) {
    QSqlQuery q = exec(db, QStringLiteral("SELECT * FROM dStockInfo WHERE StockNo = ? ORDER BY ID LIMIT 1"),
                       {stockNo.trimmed()});
    if (!q.next())
        return std::nullopt;
    return holdingOf(q);
}

// Only holdings of the kind whose quantity is not zero, by code.
QList<Holding> heldOfKind(const QSqlDatabase& db, const QString& stockKind) {
    QList<Holding> out;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT * FROM dStockInfo WHERE CurNum <> 0 AND StockType = ? "
                                      "ORDER BY StockNo, ID"),
                       {stockKind});
    while (q.next())
        out << holdingOf(q);
    return out;
}

// An empty kind lists every holding.
QList<Holding> allHoldings(const QSqlDatabase& db, const QString& stockKind) {
    QList<Holding> out;
    QSqlQuery q = stockKind.isEmpty()
                      ? exec(db, QStringLiteral("SELECT * FROM dStockInfo ORDER BY StockType, ID"))
                      : exec(db, QStringLiteral("SELECT * FROM dStockInfo WHERE StockType = ? ORDER BY StockType, ID"),
                             {stockKind});
    while (q.next())
        out << holdingOf(q);
    return out;
}

// A holding of this code and kind proposes its name, its average cost as price and its whole
// quantity. Otherwise only a name is looked up in dStock, where 股票 reads type "A股", 债券 reads "国债",
// and every other kind an empty type.
ProposedLine proposedLine(const QSqlDatabase& db, const QString& stockKind, const QString& code) {
    ProposedLine p;
    const QString typed = code.trimmed();
    if (typed.isEmpty())
        return p;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT * FROM dStockInfo WHERE StockNo = ? AND StockType = ? ORDER BY ID LIMIT 1"),
                       {typed, stockKind});
    if (q.next()) {
        const Holding h = holdingOf(q);
        p.name = h.stockName;
        p.fromHolding = true;
        p.price = h.cost;
        p.quantity = h.curNum;
        return p;
    }
    const QString listType = stockKind == QStringLiteral("股票")   ? QStringLiteral("A股")
                             : stockKind == QStringLiteral("债券") ? QStringLiteral("国债")
                                                                     : QString();
    p.name = scalar(db, QStringLiteral("SELECT StockName FROM dStock WHERE StockNo = ? AND StockType = ? ORDER BY ID LIMIT 1"),
                    {typed, listType})
                 .toString();
    return p;
}

// Converts each holding's amount and gain to 元 at its currency's rate before summing, so holdings
// in different currencies add up.
HoldingTotals holdingTotals(const QSqlDatabase& db, const QString& stockKind) {
    ledger::CurrencyCache rates;
    rates.load(db);
    HoldingTotals t;
    for (const Holding& h : allHoldings(db, stockKind)) {
        const double rate = rates.rate(h.curType);
        t.cost += ledger::convertAtRate(h.amount(), rate);
        t.gain += ledger::convertAtRate(h.gain, rate);
    }
    return t;
}

QString holdingTotalsText(const HoldingTotals& totals) {
    return QStringLiteral("  【合计】 持仓总成本: %1 元 当前总收益:%2 元")
        .arg(totals.cost.toString(2), totals.gain.toString(2));
}

// StockAmt is computed by the database and rounded to four places, so it is a shown column and not
// an editable one.
store::GridStatement holdingsStatement() {
    store::GridStatement st;
    st.sql = QStringLiteral("select *, round(CurNum * Cost, 4) as StockAmt from dStockInfo");
    st.sort = {QStringLiteral("StockType"), false};
    return st;
}

// Only these grid columns can be edited; any other column yields nothing.
std::optional<HoldingField> holdingFieldOf(const QString& column) {
    static const QHash<QString, HoldingField> fields{
        {QStringLiteral("StockNo"), HoldingField::Code},       {QStringLiteral("StockName"), HoldingField::Name},
        {QStringLiteral("StockType"), HoldingField::Type},     {QStringLiteral("CurNum"), HoldingField::Quantity},
        {QStringLiteral("Cost"), HoldingField::Cost},          {QStringLiteral("StockGetMoney"), HoldingField::Gain},
        {QStringLiteral("StockProfit"), HoldingField::Profit}, {QStringLiteral("StockSafe"), HoldingField::Safe},
        {QStringLiteral("StockMemo"), HoldingField::Memo}};
    const auto it = fields.constFind(column);
    return it == fields.constEnd() ? std::nullopt : std::optional<HoldingField>(*it);
}

// Returns an empty string on success, else the message. Text and numbers are checked before the
// transaction, and the row's existence is checked inside it.
QString setHoldingField(const QSqlDatabase& db, qint64 id, HoldingField field, const QString& text) {
    QString column;
    QVariant value;
    auto textOf = [&](const char* name, int max, const QString& message) -> QString {
        column = QString::fromLatin1(name);
        // Every text but the memo is trimmed before its length is checked.
        const QString t = field == HoldingField::Memo ? text : text.trimmed();
        if (ledger::characterCount(t) > max)
            return message;
        value = t;
        return {};
    };
    auto numberOf = [&](const char* name, const store::AmountRules& rules, bool asDouble) -> QString {
        column = QString::fromLatin1(name);
        const store::ParsedAmount p = store::parseAmount(text, rules);
        if (!p.ok())
            return store::amountProblemText(p.problem, rules);
        // The quantity goes in as a double to match its column; cost and gain use the stored money
        // form.
        value = asDouble ? QVariant(p.value.toDouble()) : p.value.toStored();
        return {};
    };
    // A quantity typed here may be negative, unlike a traded one.
    store::AmountRules quantity = store::quantityRules(kTradeQuantityDecimals);
    quantity.allowNegative = true;
    store::AmountRules cost = store::priceRules();
    cost.label = QStringLiteral("成本价");
    store::AmountRules gain;
    gain.decimals = 4;
    gain.label = QStringLiteral("收益");
    QString refusal;
    switch (field) {
    case HoldingField::Code:
        refusal = textOf("StockNo", kStockNoMaxChars, kMsgHoldingCodeTooLong.arg(kStockNoMaxChars));
        break;
    case HoldingField::Name:
        refusal = textOf("StockName", kStockNameMaxChars, kMsgHoldingNameTooLong.arg(kStockNameMaxChars));
        break;
    case HoldingField::Type:
        refusal = textOf("StockType", 10, kMsgHoldingTextTooLong.arg(QStringLiteral("类型")).arg(10));
        break;
    case HoldingField::Profit:
        refusal = textOf("StockProfit", 10, kMsgHoldingTextTooLong.arg(QStringLiteral("获利评估")).arg(10));
        break;
    case HoldingField::Safe:
        refusal = textOf("StockSafe", 10, kMsgHoldingTextTooLong.arg(QStringLiteral("风险评估")).arg(10));
        break;
    case HoldingField::Memo:
        refusal = textOf("StockMemo", ledger::kMemoMaxChars,
                         ledger::kMsgMemoTooLong.arg(ledger::kMemoMaxChars));
        break;
    case HoldingField::Quantity: refusal = numberOf("CurNum", quantity, true); break;
    case HoldingField::Cost: refusal = numberOf("Cost", cost, false); break;
    case HoldingField::Gain: refusal = numberOf("StockGetMoney", gain, false); break;
    }
    if (!refusal.isEmpty())
        return refusal;
    store::Transaction tx(db);
    // An empty result means the row was deleted since the page loaded.
    if (!scalar(db, QStringLiteral("SELECT 1 FROM dStockInfo WHERE ID = ?"), {id}).isValid())
        return kMsgHoldingGone;
    // The column is one of the fixed names above, never typed text.
    exec(db, QStringLiteral("UPDATE dStockInfo SET %1 = ? WHERE ID = ?").arg(column), {value, id});
    tx.commit();
    return {};
}

// A blank row of the default kind with the default ratings and currency 0, filled in later through
// setHoldingField.
qint64 addHolding(const QSqlDatabase& db) {
    store::Transaction tx(db);
    const qint64 id = exec(db,
                           QStringLiteral("INSERT INTO dStockInfo(StockNo, StockName, Cost, CurNum, StockType, "
                                          "StockProfit, StockSafe, StockGetMoney, CurType) "
                                          "VALUES('', '', 0, 0, ?, ?, ?, 0, 0)"),
                           {kDefaultStockKind, kHoldingRating, kHoldingRating})
                          .lastInsertId()
                          .toLongLong();
    tx.commit();
    return id;
}

void deleteHolding(const QSqlDatabase& db, qint64 id) {
    store::Transaction tx(db);
    exec(db, QStringLiteral("DELETE FROM dStockInfo WHERE ID = ?"), {id});
    tx.commit();
}

// Matches the pattern in code or name with LIKE, using backslash as the escape character.
store::GridStatement securitiesSearchStatement(const QString& text) {
    const QString contains = store::containsPattern(text);
    store::GridStatement st;
    st.sql = QStringLiteral("select *, '行情' as HQ, '投资建议' as TZJY from dStock "
                            "where StockNo like ? escape '\\' or StockName like ? escape '\\'");
    st.binds = {contains, contains.mid(1)}; // the name from its start
    st.sort = {QStringLiteral("StockNo"), false};
    return st;
}

store::GridStatement securitiesMarketStatement(const QString& market, const QString& type) {
    store::GridStatement st;
    st.sql = QStringLiteral("select *, '行情' as HQ, '投资建议' as TZJY from dStock "
                            "where StockMarket = ? and StockType = ?");
    st.binds = {market, type};
    st.sort = {QStringLiteral("StockNo"), false};
    return st;
}

// Both values are percent-encoded, so spaces, '&' or '=' in them cannot break the query string.
QString stockInfoPage(const QString& page, const QString& market, const QString& stockNo) {
    return page + QStringLiteral("?market=%1&stockNo=%2")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(market)),
                           QString::fromLatin1(QUrl::toPercentEncoding(stockNo)));
}

} // namespace tavenor::invest
