/*
 * Turns the goods editor's text draft into rows of dGoodsInfo and dGoodsStock, and a stored goods
 * back into a draft. checkDraft validates a draft and parses it into exact Money values. addGoods
 * and editGoods then write the info row and its stock row inside one store::Transaction, and add
 * the draft's texts to the pick lists. findGoods reads both tables into a GoodsRecord, and draftOf
 * writes its quantities with numberText, so a later edit can tell an untouched number field from a
 * typed one. Deleting, moving to another type and duplicate tips work on the same two tables,
 * keyed by GoodsID or, for refiling, by the row ID.
 */
#include "Goods.h"

#include "store/AmountInput.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/uFunc.h"

#include <QSqlQuery>

namespace tavenor::trade {

using store::exec;
using store::scalar;

namespace {

const QString kGoodsTable = QStringLiteral("dGoodsInfo");
// Quantities take four decimals (weighed goods); stock may go below zero.
constexpr int kQuantityDecimals = 4;
// Stock is the only quantity field allowed below zero; package content and weight use the plain
// quantity rules with the same four decimals.
store::AmountRules stockRules() {
    store::AmountRules r = store::quantityRules(kQuantityDecimals);
    r.allowNegative = true;
    return r;
}

// A number field: empty means 0; otherwise read exactly with the field's rule, the messages
// naming the field ("进价必须是数字！").
std::optional<Money> readNumber(const QString& text, store::AmountRules rules, const QString& caption,
                                QString& message) {
    // An empty or all-blank field reads as zero, not as an error, so prices and quantities may be
    // left unfilled.
    if (text.trimmed().isEmpty())
        return Money();
    // rules arrives by value, so setting its label names this field in the message without
    // changing the caller's rules.
    rules.label = caption;
    const store::ParsedAmount parsed = store::parseAmount(text, rules);
    if (!parsed.ok()) {
        message = store::amountProblemText(parsed.problem, rules);
        return std::nullopt;
    }
    return parsed.value;
}

// The product of a quantity and a price, rounded half away from zero to four decimals; nothing
// beyond the range of the books.
std::optional<Money> times(Money quantity, Money price) {
    // Both factors carry the Money scale, so their product carries it twice; the 128-bit product
    // cannot overflow where a 64-bit one could, and one division by kScale brings it back to a
    // single scale.
    const __int128 product = __int128(quantity.units()) * price.units();
    const __int128 half = Money::kScale / 2;
    // Adding or subtracting half before the truncating division rounds away from zero for both
    // signs. Example with four decimals: 2.5 × 3.3333 is 25000 × 33333 = 833325000; plus 5000
    // gives 833330000, divided by 10000 gives 83333, i.e. 8.3333.
    const __int128 units = (product >= 0 ? product + half : product - half) / Money::kScale;
    // An out-of-range result gives nullopt, which the callers report as kMsgStockAmountOutOfRange.
    if (units > Money::kMaxUnits || units < -Money::kMaxUnits)
        return std::nullopt;
    return Money::fromUnits(std::int64_t(units));
}

// The draft read and checked: trimmed texts and exact numbers.
struct CheckedGoods {
    GoodsDraft text;
    // A field skipped as untouched keeps its default here; editGoods takes the stored double
    // instead, through keptOrTyped.
    Money unitTran, weight, stock, priceIn, priceOut, priceOutBatch, priceOutMember;
};

// An untouched number field shows the stored value, which may hold more decimals than a typed
// number takes (a quantity computed by a bill): it is kept, not read again.
bool untouched(const QString& typed, const double* stored) {
    // A null stored value (a new goods) never counts as untouched. The comparison works because
    // draftOf filled the field with numberText of the same double: a stored weight of 1.23456
    // shows "1.23456", and if left as is it is kept rather than read again with the four-decimal
    // rule.
    return stored && typed.trimmed() == numberText(*stored);
}

// `stored`: the goods being edited, nullptr for a new one.
QString checkDraft(const GoodsDraft& draft, CheckedGoods& out, const GoodsRecord* stored = nullptr) {
    out.text = draft;
    GoodsDraft& t = out.text;
    t.goodsName = t.goodsName.trimmed();
    // Only the name is trimmed, and its emptiness is checked before any length, so a blank name is
    // always the message reported.
    if (t.goodsName.isEmpty())
        return kMsgGoodsNameEmpty;
    const struct {
        QString* value;
        const char* column;
        const char* caption;
    } texts[] = {{&t.goodsNo, "GoodsNo", "编号"},      {&t.goodsName, "GoodsName", "品名"},
                 {&t.specifi, "Specifi", "规格"},      {&t.place, "Place", "产地"},
                 {&t.barcode, "Barcode", "条码"},      {&t.color, "Color", "颜色"},
                 {&t.material, "Material", "材质"},    {&t.goodsLevel, "GoodsLevel", "级别"},
                 {&t.unit, "Unit", "单位"},            {&t.unit2, "Unit2", "包装单位"}};
    // The first problem found ends the check; later fields are not looked at.
    for (const auto& f : texts) {
        const QString problem =
            ledger::checkName(*f.value, kGoodsTable, QString::fromLatin1(f.column), QString(),
                              kMsgFieldTooLong.arg(QString::fromUtf8(f.caption)));
        if (!problem.isEmpty())
            return problem;
        if (f.value->isNull())
            *f.value = QStringLiteral(""); // texts are stored empty, never NULL
    }
    if (t.remark.isNull())
        t.remark = QStringLiteral("");
    // Only the three quantity fields have stored values, and only when editing; prices are always
    // read again from their text.
    const struct {
        const QString& text;
        Money* value;
        const char* caption;
        store::AmountRules rules;
        const double* stored;
    } numbers[] = {
        {t.unitTran, &out.unitTran, "包装含量", store::quantityRules(kQuantityDecimals),
         stored ? &stored->unitTran : nullptr},
        {t.stock, &out.stock, "库存数", stockRules(), stored ? &stored->num : nullptr},
        {t.weight, &out.weight, "重量", store::quantityRules(kQuantityDecimals), stored ? &stored->weight : nullptr},
        {t.priceIn, &out.priceIn, "进价", store::priceRules(), nullptr},
        {t.priceOutBatch, &out.priceOutBatch, "批发价", store::priceRules(), nullptr},
        {t.priceOutMember, &out.priceOutMember, "会员价", store::priceRules(), nullptr},
        {t.priceOut, &out.priceOut, "零售价", store::priceRules(), nullptr}};
    for (const auto& f : numbers) {
        if (untouched(f.text, f.stored))
            continue;
        QString problem;
        const std::optional<Money> value =
            readNumber(f.text, f.rules, QString::fromUtf8(f.caption), problem);
        if (!value)
            return problem;
        *f.value = *value;
    }
    // An empty result means the draft passed and every field of out is set or deliberately
    // skipped.
    return {};
}

// Remembers the texts of the seven lists (new values first) and, for callers without a data
// module, writes those lists back in the unit of work of the save.
void rememberLists(const QSqlDatabase& db, const GoodsDraft& t, store::PickLists& lists,
                   PickListWrite write) {
    lists.remember(kListUnit, t.unit);
    lists.remember(kListUnit2, t.unit2);
    lists.remember(kListSpecifi, t.specifi);
    lists.remember(kListPlace, t.place);
    lists.remember(kListColor, t.color);
    lists.remember(kListLevel, t.goodsLevel);
    lists.remember(kListMaterial, t.material);
    // With PickListWrite::WithSave the lists are written through db while the caller's transaction
    // is open, so they are committed together with the goods rows.
    if (write == PickListWrite::WithSave)
        lists.saveLists(db, goodsPickListNames());
}

// The stored value of a double field: the stored one when the text still shows it, so an
// untouched field changes nothing.
double keptOrTyped(const QString& typed, double stored, Money parsed) {
    // Used only by editGoods; parsed is ignored while the text still shows the stored value.
    return untouched(typed, &stored) ? stored : parsed.toDouble();
}

QVariantList goodsValues(const CheckedGoods& g, double unitTran, double weight) {
    const GoodsDraft& t = g.text;
    // The order must match kGoodsFields column for column, as both INSERT and UPDATE bind these
    // values by position. CodePY is derived from the name, so it follows every rename.
    return {t.goodsNo,        t.goodsName,     store::nameInitials(t.goodsName),
            t.place,          t.specifi,       t.unit,
            t.unit2,          unitTran,        t.barcode,
            t.goodsLevel,     t.material,      t.color,
            weight,           g.priceIn.toStored(), g.priceOut.toStored(),
            g.priceOutBatch.toStored(), g.priceOutMember.toStored(), t.remark};
}

// The eighteen columns shared by the INSERT and the UPDATE; editGoods splits this text on ", ", so
// that separator must stay exactly as it is.
const QString kGoodsFields = QStringLiteral(
    "GoodsNo, GoodsName, CodePY, Place, Specifi, Unit, Unit2, UnitTran, Barcode, GoodsLevel, "
    "Material, Color, Weight, PriceInRef, PriceOutRef, PriceOutBatchRef, PriceOutMemberRef, Remark");

} // namespace

const QStringList& goodsPickListNames() {
    // The same seven lists that rememberLists fills, and the names saveLists writes.
    static const QStringList names{kListUnit,  kListUnit2, kListSpecifi, kListPlace,
                                   kListColor, kListLevel, kListMaterial};
    return names;
}

QStringList goodsPickList(const store::PickLists& lists, const QString& name) {
    const QStringList entries = lists.list(name);
    // A remembered list wins; only the two unit lists have built-in defaults, and the others start
    // empty.
    if (!entries.isEmpty())
        return entries;
    if (name == kListUnit)
        return {QStringLiteral("个"), QStringLiteral("只"), QStringLiteral("件"),
                QStringLiteral("台"), QStringLiteral("块"), QStringLiteral("盒")};
    if (name == kListUnit2)
        return {QStringLiteral("包"), QStringLiteral("箱"), QStringLiteral("盒")};
    return {};
}

std::optional<GoodsRecord> findGoods(const QSqlDatabase& db, int goodsId) {
    // The LEFT JOIN keeps a goods without a stock row, whose stock columns then come back null;
    // ORDER BY a.ID, c.ID with LIMIT 1 takes the earliest rows if a GoodsID repeats.
    QSqlQuery q = exec(
        db,
        QStringLiteral("SELECT a.ID, a.GoodsID, a.TypeNo, a.GoodsNo, a.GoodsName, a.CodePY, a.Specifi, "
                       "a.Place, a.Barcode, a.Color, a.Material, a.GoodsLevel, a.Remark, a.Unit, a.Unit2, "
                       "a.UnitTran, a.Weight, a.PriceInRef, a.PriceOutRef, a.PriceOutBatchRef, "
                       "a.PriceOutMemberRef, c.Num, c.NumInAll, c.NumOutAll, c.PriceInNew, "
                       "c.PriceOutNew, c.AmtInAll, c.AmtOutAll, c.PriceCompute, c.SaleProfit "
                       "FROM dGoodsInfo a LEFT JOIN dGoodsStock c ON a.GoodsID = c.GoodsID "
                       "WHERE a.GoodsID = ? ORDER BY a.ID, c.ID LIMIT 1"),
        {goodsId});
    if (!q.next())
        return std::nullopt;
    GoodsRecord g;
    // i walks the select list and each reader consumes one column, so these reads must follow the
    // SELECT's order; a new column needs a read at the same position.
    int i = 0;
    auto text = [&] { return q.value(i++).toString(); };
    auto number = [&] { return q.value(i++).toDouble(); };
    auto money = [&] { return Money::fromVariant(q.value(i++)); };
    g.id = q.value(i++).toLongLong();
    g.goodsId = q.value(i++).toInt();
    g.typeNo = text();
    g.goodsNo = text();
    g.goodsName = text();
    g.codePY = text();
    g.specifi = text();
    g.place = text();
    g.barcode = text();
    g.color = text();
    g.material = text();
    g.goodsLevel = text();
    g.remark = text();
    g.unit = text();
    g.unit2 = text();
    g.unitTran = number();
    g.weight = number();
    g.priceIn = money();
    g.priceOut = money();
    g.priceOutBatch = money();
    g.priceOutMember = money();
    g.num = number();
    g.numInAll = number();
    g.numOutAll = number();
    g.priceInNew = money();
    g.priceOutNew = money();
    g.amtInAll = money();
    g.amtOutAll = money();
    g.priceCompute = money();
    g.saleProfit = number();
    return g;
}

GoodsDraft draftOf(const GoodsRecord& g) {
    GoodsDraft d;
    d.goodsNo = g.goodsNo;
    d.goodsName = g.goodsName;
    d.specifi = g.specifi;
    d.place = g.place;
    d.barcode = g.barcode;
    d.color = g.color;
    d.material = g.material;
    d.goodsLevel = g.goodsLevel;
    d.remark = g.remark;
    d.unit = g.unit;
    d.unit2 = g.unit2;
    // Quantities go through numberText so that untouched recognises them on save; prices go
    // through plainAmount and are always parsed again.
    d.unitTran = numberText(g.unitTran);
    d.weight = numberText(g.weight);
    d.stock = numberText(g.num);
    d.priceIn = ledger::plainAmount(g.priceIn);
    d.priceOut = ledger::plainAmount(g.priceOut);
    d.priceOutBatch = ledger::plainAmount(g.priceOutBatch);
    d.priceOutMember = ledger::plainAmount(g.priceOutMember);
    return d;
}

QString proposedGoodsNo(const QSqlDatabase& db) {
    // max(ID) + 1 is null on an empty table, giving "100001"; with a largest ID of 41 the proposal
    // is "100042".
    const QVariant next = scalar(db, QStringLiteral("SELECT max(ID) + 1 FROM dGoodsInfo"));
    if (!next.isValid() || next.isNull())
        return QStringLiteral("100001");
    return QString::number(100000 + next.toLongLong());
}

GoodsDraft newGoodsDraft(const QSqlDatabase& db) {
    GoodsDraft d;
    d.goodsNo = proposedGoodsNo(db);
    d.unit = QStringLiteral("只");
    d.unit2 = QStringLiteral("箱");
    return d;
}

QString checkGoodsDraft(const GoodsDraft& draft) {
    CheckedGoods g;
    if (const QString problem = checkDraft(draft, g); !problem.isEmpty())
        return problem;
    // The same checks addGoods makes before touching the database, including that stock × purchase
    // price fits the range.
    return times(g.stock, g.priceIn) ? QString() : kMsgStockAmountOutOfRange;
}

ActionResult addGoods(const QSqlDatabase& db, qint64 typeId, const GoodsDraft& draft,
                      store::PickLists& lists, PickListWrite write) {
    CheckedGoods g;
    // Validation happens before the transaction opens; only the type lookup needs the database.
    if (const QString problem = checkDraft(draft, g); !problem.isEmpty())
        return ActionResult::fail(problem);
    const std::optional<Money> amtInAll = times(g.stock, g.priceIn);
    if (!amtInAll)
        return ActionResult::fail(kMsgStockAmountOutOfRange);
    store::Transaction tx(db);
    const std::optional<GoodsTypeRow> type = findGoodsType(db, typeId);
    // The type is read inside the transaction, before any write; goods may not be filed directly
    // under the root type.
    if (!type)
        return ActionResult::fail(kMsgTypeGone);
    if (type->isRoot())
        return ActionResult::fail(kMsgGoodsUnderRoot);
    const int goodsId = store::nextId(db, QStringLiteral("GoodsID"));
    QVariantList values = goodsValues(g, g.unitTran.toDouble(), g.weight.toDouble());
    // The eighteen values plus TypeNo and GoodsID fill the twenty placeholders; CorpNo and
    // SupplyName are written empty.
    values << type->code << goodsId;
    exec(db,
         QStringLiteral("INSERT INTO dGoodsInfo(%1, TypeNo, GoodsID, CorpNo, SupplyName) "
                        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '')")
             .arg(kGoodsFields),
         values);
    // The opening stock counts as stock taken in: NumInAll equals Num, AmtInAll is stock ×
    // purchase price, and PriceInNew and PriceCompute start at the purchase price. Example: 12 at
    // 3.5 gives AmtInAll 42.
    exec(db,
         QStringLiteral("INSERT INTO dGoodsStock(Num, NumInAll, NumOutAll, PriceInNew, PriceOutNew, "
                        "AmtInAll, AmtOutAll, PriceCompute, StallNo, GoodsID, SaleProfit) "
                        "VALUES(?, ?, 0, ?, 0, ?, 0, ?, '', ?, 0)"),
         {g.stock.toDouble(), g.stock.toDouble(), g.priceIn.toStored(), amtInAll->toStored(),
          g.priceIn.toStored(), goodsId});
    // The lists are changed on a copy and handed back only after commit returns, so the caller's
    // lists match what was saved.
    store::PickLists remembered = lists;
    rememberLists(db, g.text, remembered, write);
    tx.commit();
    lists = remembered;
    return {{}, goodsId};
}

ActionResult editGoods(const QSqlDatabase& db, int goodsId, const GoodsDraft& draft,
                       store::PickLists& lists, PickListWrite write) {
    store::Transaction tx(db);
    // The stored record is read inside the transaction, so untouched fields are compared with the
    // values the UPDATE replaces.
    const std::optional<GoodsRecord> stored = findGoods(db, goodsId);
    if (!stored)
        return ActionResult::fail(kMsgGoodsGone);
    CheckedGoods g;
    if (const QString problem = checkDraft(draft, g, &*stored); !problem.isEmpty())
        return ActionResult::fail(problem);
    // Package content and weight keep their stored doubles when untouched; prices always come from
    // the parsed draft.
    QVariantList values = goodsValues(g, keptOrTyped(draft.unitTran, stored->unitTran, g.unitTran),
                                      keptOrTyped(draft.weight, stored->weight, g.weight));
    values << goodsId;
    QStringList assignments;
    // Builds "GoodsNo = ?, GoodsName = ?, …" in kGoodsFields order to match goodsValues, with
    // goodsId appended for the WHERE.
    for (const QString& field : kGoodsFields.split(QStringLiteral(", ")))
        assignments << field + QStringLiteral(" = ?");
    exec(db,
         QStringLiteral("UPDATE dGoodsInfo SET %1 WHERE GoodsID = ?").arg(assignments.join(QStringLiteral(", "))),
         values);
    // Only Num is updated; the stock row's totals and prices are left unchanged.
    const double num = keptOrTyped(draft.stock, stored->num, g.stock);
    if (exec(db, QStringLiteral("UPDATE dGoodsStock SET Num = ? WHERE GoodsID = ?"), {num, goodsId})
            .numRowsAffected() == 0)
        // A goods an older program left without a stock row gets one.
        exec(db, QStringLiteral("INSERT INTO dGoodsStock(Num, StallNo, GoodsID) VALUES(?, '', ?)"),
             {num, goodsId});
    store::PickLists remembered = lists;
    rememberLists(db, g.text, remembered, write);
    tx.commit();
    lists = remembered;
    return {{}, goodsId};
}

ActionResult deleteGoods(const QSqlDatabase& db, int goodsId) {
    store::Transaction tx(db);
    // Zero rows deleted from dGoodsInfo means the goods is gone, and nothing else is touched;
    // otherwise its stock rows follow.
    if (exec(db, QStringLiteral("DELETE FROM dGoodsInfo WHERE GoodsID = ?"), {goodsId})
            .numRowsAffected() == 0)
        return ActionResult::fail(kMsgGoodsGone);
    exec(db, QStringLiteral("DELETE FROM dGoodsStock WHERE GoodsID = ?"), {goodsId});
    tx.commit();
    return {{}, goodsId};
}

// Keyed by the row ID of dGoodsInfo, not by GoodsID as the other functions are; a missing or root
// type, or no such row, returns false without committing.
bool refileGoods(const QSqlDatabase& db, qint64 rowId, qint64 typeId) {
    store::Transaction tx(db);
    const std::optional<GoodsTypeRow> type = findGoodsType(db, typeId);
    if (!type || type->isRoot())
        return false;
    if (exec(db, QStringLiteral("UPDATE dGoodsInfo SET TypeNo = ? WHERE ID = ?"), {type->code, rowId})
            .numRowsAffected() == 0)
        return false;
    tx.commit();
    return true;
}

QString duplicateTip(const QSqlDatabase& db, const QString& goodsNo, const QString& barcode,
                     int goodsId) {
    QStringList tips;
    // The name of the earliest other goods holding value in column; goodsId is excluded so a goods
    // never clashes with itself.
    auto owner = [&](const char* column, const QString& value) {
        return scalar(db,
                      QStringLiteral("SELECT GoodsName FROM dGoodsInfo WHERE %1 = ? AND GoodsID <> ? "
                                     "ORDER BY ID LIMIT 1")
                          .arg(QString::fromLatin1(column)),
                      {value, goodsId});
    };
    // Blank values are not looked up; an invalid result is taken as no owner.
    if (const QString no = goodsNo.trimmed(); !no.isEmpty())
        if (const QVariant name = owner("GoodsNo", no); name.isValid())
            tips << kTipDuplicateNo.arg(name.toString());
    if (const QString code = barcode.trimmed(); !code.isEmpty())
        if (const QVariant name = owner("Barcode", code); name.isValid())
            tips << kTipDuplicateBarcode.arg(name.toString());
    // Empty when nothing clashes; two tips are joined with a full-width semicolon.
    return tips.join(QStringLiteral("；"));
}

} // namespace tavenor::trade
