/*
 * Runs one cashier's sale over the counter. Typed codes become bound lookup statements, and a
 * single match becomes a new line or adds 1 to its line; each line's amount is recomputed after
 * every edit. Every change to the sale in progress is rewritten into slot 0 of tmpPosSale unless
 * the till keeps it in memory. Held sales occupy slots above 0: hold takes one past the highest
 * slot and takeBack restores the lowest. Checkout checks the accounts, the due and the change,
 * then posts the sale bill and empties slot 0 in one transaction before building the receipt
 * entries.
 */
#include "PosTill.h"

#include "store/Database.h"
#include "store/GridQuery.h"
#include "store/uFunc.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace tavenor::trade {

using store::exec;
using store::Moment;
using store::scalar;

namespace {

// Slot 0 is the sale being rung up, higher slots are held sales, and RecNo orders the lines within
// a slot. Quantity, price and discount are stored as text and parsed back with moneyOfText; the
// amount is not stored but recomputed on reading.
const QString kWorkTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS tmpPosSale(ID INTEGER PRIMARY KEY AUTOINCREMENT, Slot INTEGER NOT NULL, "
    "HeldAt TEXT, RecNo INTEGER, GoodsID INTEGER, GoodsName TEXT, OccurNum TEXT, Price TEXT, Discount TEXT)");
const QString kWorkIndex = QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tmpPosSale ON tmpPosSale(Slot, RecNo)");
// A scanner's last six digits find the goods without reading the whole catalogue.
const QString kBarcodeTailIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS ix_dGoodsInfo_BarcodeTail ON dGoodsInfo(substr(Barcode, -6))");

// Appended to a field for fuzzy matching; the bound value comes from store::containsPattern, with
// backslash declared as the escape character.
const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

Money maxMoney(Money a, Money b) { return a < b ? b : a; }

// readSlot passes the catalogue's value as fallback, so a stored amount that no longer parses
// leaves the goods' current value in place.
Money moneyOfText(const QVariant& v, Money fallback = {}) {
    const std::optional<Money> m = Money::parse(v.toString());
    return m ? *m : fallback;
}

} // namespace

Money PosHeldSale::amount() const {
    Money sum;
    for (const PosLine& l : lines)
        sum += l.amount;
    return sum;
}

// Works in Money units; a step of zero or less is treated as one unit, which leaves the value
// unchanged.
Money roundHalfEvenTo(Money value, Money step) {
    const std::int64_t s = step.units() > 0 ? step.units() : 1;
    // C++ division truncates toward zero, so for a negative value the quotient moves down and the
    // remainder up, giving floor division with 0 ≤ r < s. Example: -1500 units with step 1000
    // starts as q=-1, r=-500 and becomes q=-2, r=500.
    std::int64_t q = value.units() / s, r = value.units() % s;
    if (r < 0) {
        q -= 1;
        r += s;
    }
    // Above half rounds up, and exactly half goes to the even quotient: 2500 units with step 1000
    // gives 2000, 3500 gives 4000, and the -1500 case stays at -2000.
    if (2 * r > s || (2 * r == s && (q % 2 != 0)))
        q += 1;
    return Money::fromUnits(q * s);
}

// Example with step 1000 units: due 123400 and received 123000 give exact -400, which rounds to 0,
// so the sale is accepted and the 400 units become roundedOff. Due 123400 with received 200000
// gives exact 76600, rounded to 77000.
PosChange posChange(Money due, Money received, Money step) {
    PosChange c;
    c.exact = received - due;
    c.rounded = roundHalfEvenTo(c.exact, step);
    c.accepted = !(c.rounded < Money()) && !(received < Money()) && !(kMaxReceived < received);
    return c;
}

// Widths count the bytes store::gbkBytes produces, not characters. A text at or over the width
// comes back uncut, which pushes the rest of its receipt row right. Example: a 4-byte text padded
// to 12 gets 8 spaces.
QString padGbk(const QString& text, int bytes, bool left) {
    const qsizetype have = store::gbkBytes(text).size();
    if (have >= bytes)
        return text;
    const QString pad(bytes - have, QLatin1Char(' '));
    return left ? pad + text : text + pad;
}

// Trailing zeros are dropped only after a decimal point, so "10" keeps its zero while "1.250"
// becomes "1.25" and "3.000" becomes "3".
QString quantityText(Money quantity) {
    QString t = quantity.toString(kBillQuantityDecimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QStringLiteral("-0") ? QStringLiteral("0") : t;
}

// Lays the receipt out in character columns and text rows: the title at column 2, row 3, headings
// on rows 6 to 8, then two rows per goods line from row 10, the totals, the footer and four filler
// rows. With two lines the goods take rows 10 to 13, the closing rule is row 14, the date is row
// 18 and the footer starts at row 19.
QList<ReceiptEntry> receiptEntries(const ReceiptData& d) {
    QList<ReceiptEntry> e;
    const QString rule = QStringLiteral("============================");
    e.append({2, 3, d.title});
    e.append({0, 6, QStringLiteral("　　天天平价，欢迎惠顾")});
    e.append({0, 7, QStringLiteral("名称　　　　单价　数量　金额")});
    e.append({0, 8, rule});
    int y = 9;
    for (const PosLine& l : d.lines) {
        e.append({0, y + 1, padGbk(l.goodsName, 12, false)});
        // Two spaces, the goods number in 12 bytes, then price, quantity and amount right-aligned
        // in 6, 3 and 6 bytes; the price and quantity each end with a space inside their width.
        e.append({0, y + 2,
                  QStringLiteral("  ") + padGbk(l.goodsNo, 12, false) +
                      padGbk(l.price.toString(2) + QLatin1Char(' '), 6, true) +
                      padGbk(quantityText(l.quantity) + QLatin1Char(' '), 3, true) +
                      padGbk(l.amount.toString(2), 6, true)});
        y += 2;
    }
    e.append({0, y + 1, rule});
    // The count is the number of lines, not the sum of their quantities.
    e.append({0, y + 2, QStringLiteral("***以上合计%1件***").arg(d.lines.size())});
    e.append({0, y + 3, QStringLiteral("以上合计%1元").arg(d.due.toString(2))});
    e.append({0, y + 4, QStringLiteral("实收：%1元  找零：%2").arg(d.received.toString(2), d.change.toString(2))});
    e.append({0, y + 5, QStringLiteral("日期：%1").arg(d.at.toString())});
    int row = y + 6;
    // Splitting on CRLF, LF or CR gives one row per footer line whatever the line ending; an empty
    // footer adds no rows.
    if (!d.footer.isEmpty())
        for (const QString& part : d.footer.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            e.append({0, row++, part});
    for (int i = 0; i < 4; ++i)
        e.append({0, row++, QStringLiteral("　　　　　　")});
    return e;
}

// The CREATE statements use IF NOT EXISTS, so reopening on an existing data file changes nothing.
// With InDataFile the sale in progress is read back from slot 0, silently leaving out goods no
// longer in the catalogue. The current row becomes the last line, or -1 when there are no lines.
PosTill::PosTill(const QSqlDatabase& db, PosSettings settings, SaleKept kept)
    : db_(db), settings_(std::move(settings)), kept_(kept) {
    exec(db_, kWorkTable);
    exec(db_, kWorkIndex);
    exec(db_, kBarcodeTailIndex);
    if (kept_ == SaleKept::InDataFile)
        lines_ = readSlot(0, nullptr);
    current_ = int(lines_.size()) - 1;
}

void PosTill::setCurrent(int row) {
    current_ = lines_.isEmpty() ? -1 : std::clamp(row, 0, int(lines_.size()) - 1);
}

// Each of the five fields is switched by settings.inputMatch[i]. 0 leaves the field out. For the
// barcode, 3 means LIKE and 2 means exact plus a last-six-characters match; for the other fields,
// 2 means LIKE. Any other nonzero value means exact. Example: {1, 2, 2, 0, 0} gives GoodsNo = ?,
// GoodsName LIKE ?, Barcode = ?, substr(Barcode, -6) = ?, joined by OR, with binds text, pattern,
// text, text, limit.
PosLookupStatement posLookupStatement(const PosSettings& settings, const QString& text, int limit) {
    PosLookupStatement out;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return out;
    static const char* const fields[] = {"a.GoodsNo", "a.GoodsName", "a.Barcode", "a.Specifi", "a.CodePY"};
    QStringList conditions;
    const QString pattern = store::containsPattern(t);
    for (int i = 0; i < 5; ++i) {
        const QString field = QString::fromLatin1(fields[i]);
        const int m = settings.inputMatch[i];
        const bool fuzzy = i == 2 ? m == 3 : m == 2;
        if (m == 0)
            continue;
        if (fuzzy) {
            conditions << field + kLike;
            out.binds << pattern;
        } else {
            conditions << field + QStringLiteral(" = ?");
            out.binds << t;
            if (i == 2 && m == 2) {
                conditions << QStringLiteral("substr(a.Barcode, -6) = ?");
                out.binds << t;
            }
        }
    }
    if (conditions.isEmpty())
        return out;
    // The inner joins find only goods that have both a type row and a stock row, and DISTINCT
    // collapses rows the joins repeat. Ordering by GoodsNo then GoodsID fixes which goods the
    // LIMIT keeps.
    out.sql = QStringLiteral("SELECT DISTINCT a.GoodsID, a.GoodsNo FROM dGoodsInfo a "
                             "INNER JOIN dGoodsType b ON a.TypeNo = b.GoodsTypeNo "
                             "INNER JOIN dGoodsStock c ON a.GoodsID = c.GoodsID WHERE ") +
              conditions.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY a.GoodsNo, a.GoodsID LIMIT ?");
    out.binds << limit;
    return out;
}

QList<int> PosTill::lookUp(const QString& text, int limit) const {
    QList<int> out;
    const PosLookupStatement s = posLookupStatement(settings_, text, limit);
    if (s.sql.isEmpty())
        return out;
    QSqlQuery q = exec(db_, s.sql, s.binds);
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// A limit of 2 is enough to tell one match from several. Blank text gives Kind::Nothing, and
// several matches set no message here.
PosScan PosTill::scan(const QString& text) {
    PosScan s;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return s;
    const QList<int> found = lookUp(t, 2);
    if (found.isEmpty()) {
        s.kind = PosScan::Kind::NotFound;
        s.message = kMsgNoSuchGoods + t;
    } else if (found.size() > 1) {
        s.kind = PosScan::Kind::Several;
    } else {
        // When the matched goods' row can't be read back, the scan reports NotFound with the same
        // message as no match.
        s.kind = addGoods(found.first()) ? PosScan::Kind::Added : PosScan::Kind::NotFound;
        if (s.kind == PosScan::Kind::NotFound)
            s.message = kMsgNoSuchGoods + t;
    }
    return s;
}

// Builds a fresh line from the catalogue: the price is PriceOutRef, and quantity and discount keep
// PosLine's defaults. Returns nullopt without a dGoodsInfo row joined to a dGoodsStock row; when
// several rows share the GoodsID, the lowest ID wins.
std::optional<PosLine> PosTill::lineOfGoods(int goodsId) const {
    QSqlQuery q = exec(db_,
                       QStringLiteral("SELECT a.GoodsNo, a.GoodsName, a.Specifi, a.Unit, a.Place, a.PriceOutRef, c.Num "
                                      "FROM dGoodsInfo a INNER JOIN dGoodsStock c ON a.GoodsID = c.GoodsID "
                                      "WHERE a.GoodsID = ? ORDER BY a.ID LIMIT 1"),
                       {goodsId});
    if (!q.next())
        return std::nullopt;
    PosLine l;
    l.goodsId = goodsId;
    l.goodsNo = q.value(0).toString();
    l.goodsName = q.value(1).toString();
    l.specifi = q.value(2).toString();
    l.unit = q.value(3).toString();
    l.place = q.value(4).toString();
    l.price = Money::fromVariant(q.value(5));
    l.stock = q.value(6).toDouble();
    return l;
}

void PosTill::recompute(PosLine& line) const {
    const std::optional<Money> amt = lineAmount({line.goodsId, line.quantity, line.price, line.discount});
    line.amount = amt ? *amt : Money();
}

// Keeps one line per goods: a goods already in the sale gets kScale more units, that is 1, and
// becomes the current line. Both paths save, so slot 0 follows every scan.
bool PosTill::addGoods(int goodsId) {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].goodsId == goodsId) {
            lines_[i].quantity += Money::fromUnits(Money::kScale);
            recompute(lines_[i]);
            current_ = i;
            save();
            return true;
        }
    std::optional<PosLine> line = lineOfGoods(goodsId);
    if (!line)
        return false;
    recompute(*line);
    lines_ << *line;
    current_ = int(lines_.size()) - 1;
    save();
    return true;
}

// Without a current line it returns empty, the same as success. On a parse refusal the line is
// untouched and the message is returned.
QString PosTill::setField(const QString& text, bool price) {
    if (current_ < 0 || current_ >= lines_.size())
        return {};
    const store::AmountRules rules = price ? billPriceRules() : billQuantityRules();
    const store::ParsedAmount p = store::parseAmount(text, rules);
    if (!p.ok())
        return store::amountProblemText(p.problem, rules);
    PosLine& l = lines_[current_];
    (price ? l.price : l.quantity) = p.value;
    recompute(l);
    save();
    return {};
}

QString PosTill::setQuantity(const QString& text) { return setField(text, false); }
QString PosTill::setPrice(const QString& text) { return setField(text, true); }

// Parses into a copy in the order quantity, price, discount. The first refusal returns before the
// copy is written back, so the line is never left half edited; an out-of-range row changes
// nothing.
QString PosTill::editLine(int row, const QString& quantity, const QString& price, const QString& discount) {
    if (row < 0 || row >= lines_.size())
        return {};
    PosLine l = lines_[row];
    for (const auto& [text, rules, into] :
         {std::tuple{quantity, billQuantityRules(), &l.quantity}, std::tuple{price, billPriceRules(), &l.price},
          std::tuple{discount, billDiscountRules(), &l.discount}}) {
        const store::ParsedAmount p = store::parseAmount(text, rules);
        if (!p.ok())
            return store::amountProblemText(p.problem, rules);
        *into = p.value;
    }
    recompute(l);
    lines_[row] = l;
    save();
    return {};
}

// setCurrent on the same index selects the line that slid into its place, the new last line when
// the last was removed, or -1 when none remain.
void PosTill::deleteCurrent() {
    if (current_ < 0 || current_ >= lines_.size())
        return;
    lines_.removeAt(current_);
    setCurrent(current_);
    save();
}

void PosTill::clear() {
    lines_.clear();
    current_ = -1;
    save();
}

void PosTill::up() {
    if (current_ > 0)
        --current_;
}

void PosTill::down() {
    if (current_ + 1 < lines_.size())
        ++current_;
}

// Negative or non-numeric text returns false. A number past the end selects the last line; with no
// lines the text is accepted and the selection stays -1.
bool PosTill::locate(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0)
        return false;
    if (!lines_.isEmpty())
        setCurrent(n);
    return true;
}

Money PosTill::due() const {
    Money sum;
    for (const PosLine& l : lines_)
        sum += l.amount;
    return sum;
}

// ---- The work table ----------------------------------------------------------------------

void PosTill::writeSlot(int slot, const QList<PosLine>& lines, Moment heldAt) {
    // In memory mode only slot 0 is skipped; held slots always go to the table. The slot is
    // deleted and rewritten with RecNo 1..n, and every caller wraps this in a transaction so the
    // delete and the inserts commit together.
    if (slot == 0 && kept_ == SaleKept::InMemory)
        return;
    exec(db_, QStringLiteral("DELETE FROM tmpPosSale WHERE Slot = ?"), {slot});
    for (int i = 0; i < lines.size(); ++i) {
        const PosLine& l = lines[i];
        exec(db_,
             QStringLiteral("INSERT INTO tmpPosSale(Slot, HeldAt, RecNo, GoodsID, GoodsName, OccurNum, Price, "
                            "Discount) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
             {slot, heldAt.toStored(), i + 1, l.goodsId, l.goodsName, store::editableAmount(l.quantity),
              store::editableAmount(l.price), store::editableAmount(l.discount)});
    }
}

void PosTill::save() {
    if (kept_ == SaleKept::InMemory)
        return;
    store::Transaction tx(db_);
    writeSlot(0, lines_, Moment());
    tx.commit();
}

// Each stored line is rebuilt from the catalogue as it is now, then the stored quantity, price and
// discount are laid over it. Goods that no longer read back are skipped, and their stored names
// are added to dropped when it is given.
QList<PosLine> PosTill::readSlot(int slot, QStringList* dropped) const {
    QList<PosLine> out;
    QSqlQuery q = exec(db_,
                       QStringLiteral("SELECT t.GoodsID, t.GoodsName, t.OccurNum, t.Price, t.Discount "
                                      "FROM tmpPosSale t WHERE t.Slot = ? ORDER BY t.RecNo, t.ID"),
                       {slot});
    while (q.next()) {
        std::optional<PosLine> l = lineOfGoods(q.value(0).toInt());
        if (!l) {
            if (dropped)
                *dropped << q.value(1).toString();
            continue;
        }
        l->quantity = moneyOfText(q.value(2), l->quantity);
        l->price = moneyOfText(q.value(3), l->price);
        l->discount = moneyOfText(q.value(4), l->discount);
        recompute(*l);
        out << *l;
    }
    return out;
}

int PosTill::heldCount() const {
    return scalar(db_, QStringLiteral("SELECT count(DISTINCT Slot) FROM tmpPosSale WHERE Slot > 0")).toInt();
}

// Ascending slots are the holding order, since hold takes one past the highest slot. A held sale's
// time is the earliest HeldAt among its rows, and vanished goods are left out without notice.
QList<PosHeldSale> PosTill::heldSales() const {
    QList<PosHeldSale> out;
    QSqlQuery q = exec(db_, QStringLiteral("SELECT Slot, min(HeldAt) FROM tmpPosSale WHERE Slot > 0 GROUP BY Slot "
                                           "ORDER BY Slot"));
    while (q.next())
        out << PosHeldSale{Moment::fromStored(q.value(1)), readSlot(q.value(0).toInt(), nullptr)};
    return out;
}

bool PosTill::hold(Moment now) {
    if (lines_.isEmpty())
        return false;
    store::Transaction tx(db_);
    // Counts slot 0 too, and gives 1 on an empty table.
    const int slot = scalar(db_, QStringLiteral("SELECT coalesce(max(Slot), 0) + 1 FROM tmpPosSale")).toInt();
    writeSlot(slot, lines_, now);
    // Writing the held slot and emptying slot 0 in one transaction leaves the sale in exactly one
    // of the two places; memory is cleared only after the commit.
    writeSlot(0, {}, Moment());
    tx.commit();
    lines_.clear();
    current_ = -1;
    return true;
}

bool PosTill::takeBack(QString* dropped, Moment now) {
    store::Transaction tx(db_);
    // The oldest held sale is the lowest slot above 0; with none, min gives NULL and the current
    // sale is left untouched.
    const QVariant oldest = scalar(db_, QStringLiteral("SELECT min(Slot) FROM tmpPosSale WHERE Slot > 0"));
    if (oldest.isNull() || !oldest.isValid())
        return false;
    // A sale in progress is parked as a new highest slot before the oldest slot is deleted, so the
    // two swap places.
    if (!lines_.isEmpty()) {
        const int slot = scalar(db_, QStringLiteral("SELECT coalesce(max(Slot), 0) + 1 FROM tmpPosSale")).toInt();
        writeSlot(slot, lines_, now);
    }
    QStringList gone;
    QList<PosLine> restored = readSlot(oldest.toInt(), &gone);
    exec(db_, QStringLiteral("DELETE FROM tmpPosSale WHERE Slot = ?"), {oldest.toInt()});
    writeSlot(0, restored, Moment());
    tx.commit();
    lines_ = restored;
    current_ = int(lines_.size()) - 1;
    if (dropped) {
        dropped->clear();
        // Each dropped name becomes one kMsgHeldGoodsGone line, joined by newlines; dropped is
        // cleared even when nothing was left out.
        for (const QString& name : gone)
            *dropped += (dropped->isEmpty() ? QString() : QStringLiteral("\n")) + kMsgHeldGoodsGone.arg(name);
    }
    return true;
}

// ---- Checkout ------------------------------------------------------------------------------

void PosTill::chooseDefaultSettle(const store::PickLists& lists, const QList<int>& offered) {
    const int remembered = lists.finaInfoSlot(kSaleSettleSlot).toInt();
    // The remembered account is used only when it is nonzero and offered; otherwise the first
    // offered account, or 0, which checkoutProblem then reports.
    settleId_ = remembered != 0 && offered.contains(remembered) ? remembered : (offered.isEmpty() ? 0 : offered.first());
}

QString PosTill::checkoutProblem() const {
    if (counterpartId_ == 0)
        return kMsgChooseCustomer;
    if (settleId_ == 0)
        return kMsgChooseSettle;
    return {};
}

bool PosTill::dueTooSmall() const {
    const Money d = due();
    // A due of 1000 units in either direction counts as too small; 1001 does not.
    return !(Money::fromUnits(1000) < maxMoney(d, -d)); // |due| ≤ 0.1
}

// Refusals come in order: missing accounts, a due too small, then the change; each returns with
// nothing posted and the lines untouched. The bill is marked paid in full with the due.
PosCheckout PosTill::checkout(Money received, store::PickLists& lists, PickListWrite write, Moment now) {
    PosCheckout out;
    out.due = due();
    out.received = received;
    if (const QString problem = checkoutProblem(); !problem.isEmpty()) {
        out.refusal = problem;
        return out;
    }
    if (dueTooSmall()) {
        out.refusal = kMsgDueTooSmall;
        return out;
    }
    const PosChange change = posChange(out.due, received, settings_.changeStep);
    if (!change.accepted) {
        out.refusal = kMsgReceivedTip;
        return out;
    }
    out.change = change.rounded;
    BillDraft d = newBillDraft(BillKind::Sale, now);
    d.counterpartId = counterpartId_;
    d.settleId = settleId_;
    for (const PosLine& l : lines_)
        d.lines << BillLine{l.goodsId, l.quantity, l.price, l.discount};
    d.paidNow = out.due;
    // The bill and the emptied sale in progress land together: a crash leaves either the sale
    // still being rung up or the sale posted, never both.
    store::Transaction tx(db_);
    // On a posting refusal it returns before commit, so the sale stays in lines_ and in slot 0.
    const PostingOutcome r = postBill(db_, d, lists, write, now);
    if (!r.ok()) {
        out.refusal = r.refusal;
        return out;
    }
    writeSlot(0, {}, Moment());
    tx.commit();
    out.goodsBatchId = r.key;
    // Built from lines_ before they are cleared below; this must stay ahead of the clear.
    out.receipt = receiptEntries({settings_.printTitle, settings_.printFooter, lines_, out.due, received,
                                  out.change, now});
    lastReceipt_ = out.receipt;
    lastReceived_ = received;
    lines_.clear();
    current_ = -1;
    return out;
}

} // namespace tavenor::trade
