/*
 * Builds the SQL statements and grid columns for two goods queries over bill lines: a list of
 * stock moves, one row per line, and a sales analysis summed per business and goods. Both
 * statements share one FROM (kLinesFrom) and the WHERE from linesWhere, which appends its values
 * to the statement's binds in the order of its placeholders. goodsQueryTotalsRule has the grid sum
 * OccurNum and Amt per FinaItemType. goodsQueryTotals turns those sums into purchase and sale
 * totals, and goodsQueryTotalsText formats them. goodsQueryRefusal names a filter whose type,
 * goods or account is gone.
 */
#include "StockQueries.h"

#include "Goods.h"
#include "GoodsBills.h"
#include "GoodsQueries.h"
#include "GoodsTypes.h"
#include "store/Database.h"
#include "store/Moment.h"

namespace tavenor::trade {

using store::ColumnKind;
using store::FooterKind;
using store::GridColumn;
using store::GridStatement;

namespace {

// Bills with their lines, counterpart, goods and goods type: the rows both queries filter.
const QString kLinesFrom = QStringLiteral(
    "FROM tGoodsBatch a\n"
    "  INNER JOIN tGoodsDetail b ON a.GoodsBatchID = b.GoodsBatchID\n"
    "  INNER JOIN dFinaInfo b2 ON a.CorpFinaID = b2.FinaID\n"
    "  INNER JOIN dGoodsInfo c ON b.GoodsID = c.GoodsID\n"
    "  INNER JOIN dGoodsType c2 ON c.TypeNo = c2.GoodsTypeNo\n");

// The WHERE of the filter over kLinesFrom, its values appended to `binds`.
QString linesWhere(const QSqlDatabase& db, const GoodsQueryFilter& f, QVariantList& binds) {
    // The range is half-open. It runs from the start of the first day to the start of the day
    // after the last one. A filter ending on March 5 binds the start of March 6, so all of March 5
    // is included.
    QString where = QStringLiteral("WHERE a.BusiDate >= ? AND a.BusiDate < ?");
    binds << store::Moment::startOf(f.from).dateText() << store::Moment::startOf(f.to).nextDay().dateText();
    switch (f.scope) {
    case CounterpartScope::All:
        break;
    case CounterpartScope::Suppliers:
        where += QStringLiteral(" AND a.FinaItemType = ?");
        binds << kPurchaseType;
        break;
    case CounterpartScope::Customers:
        where += QStringLiteral(" AND a.FinaItemType = ?");
        binds << kSaleType;
        break;
    case CounterpartScope::Chosen:
        // An account kind keeps that one account's bills. Any other kind reads the id as an
        // account type, and an id of 0 adds no condition, so every counterpart stays.
        if (f.counterpart.kind == kCounterpartAccount) {
            where += QStringLiteral(" AND a.CorpFinaID = ?");
            binds << f.counterpart.id;
        } else if (f.counterpart.id != 0) {
            where += QStringLiteral(" AND b2.FinaTypeID = ?");
            binds << f.counterpart.id;
        }
        break;
    }
    switch (f.goods.kind) {
    case GoodsChoice::Kind::None:
        break;
    case GoodsChoice::Kind::Type: {
        // The root is known by its empty code, never by its row ID.
        const std::optional<GoodsTypeRow> type = findGoodsType(db, f.goods.id);
        // A type that no longer exists makes the condition false, so the query returns no rows
        // instead of every goods. The root adds no condition at all.
        if (!type) {
            where += QStringLiteral(" AND 0"); // the type went away: its goods with it
        } else if (!type->isRoot()) {
            where += QStringLiteral(" AND c.TypeNo >= ? AND c.TypeNo < ?");
            binds << type->code << prefixUpperBound(type->code);
        }
        break;
    }
    case GoodsChoice::Kind::Goods:
        where += QStringLiteral(" AND b.GoodsID = ?");
        binds << f.goods.id;
        break;
    }
    // The trailing newline lets salesAnalysisStatement append its GROUP BY directly after the
    // WHERE.
    return where + QLatin1Char('\n');
}

// An exact sum of a four-decimal column, as its canonical REAL.
QString exactSum(const QString& column) { return QStringLiteral("(%1 / 10000.0)").arg(store::moneyUnitsSum(column)); }

// Amounts show at least the fen, and every decimal they hold.
constexpr char kAmountFormat[] = "#,##0.00##";

// Only Money columns get kAmountFormat. Every other kind keeps the grid's default format unless
// the caller sets one.
GridColumn column(const char* field, const char* title, ColumnKind kind, int width, bool sortable = true) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.width = width;
    c.sortable = sortable;
    if (kind == ColumnKind::Money)
        c.format = QString::fromLatin1(kAmountFormat);
    return c;
}

// Both grids show the business as the raw FinaItemType integer, centred. goodsQueryTotals tells
// purchases from sales by that same value.
GridColumn businessColumn() {
    GridColumn c = column("FinaItemType", "业务", ColumnKind::Int, 50);
    c.alignment = Qt::AlignCenter;
    return c;
}

} // namespace

const QStringList& counterpartScopeCaptions() {
    static const QStringList captions{QStringLiteral("全部"), QStringLiteral("全部供应商"), QStringLiteral("全部客户"),
                                      QStringLiteral("指定")};
    return captions;
}

GridStatement stockMovesStatement(const QSqlDatabase& db, const GoodsQueryFilter& filter) {
    GridStatement s;
    s.sql = QStringLiteral("SELECT b.ID, a.BusiDate, a.FinaItemType, a.CorpFinaID, b2.FinaName, b.OccurNum, b.Price, "
                           "b.Amt, c.GoodsNo, c.GoodsName, c2.GoodsTypeName\n") +
            kLinesFrom + linesWhere(db, filter, s.binds);
    s.sort = {QStringLiteral("BusiDate"), false};
    return s;
}

QList<GridColumn> stockMovesColumns() {
    QList<GridColumn> columns{
        column("BusiDate", "日期", ColumnKind::Date, 85),
        businessColumn(),
        column("FinaName", "单位", ColumnKind::Text, 120),
        column("GoodsNo", "编号", ColumnKind::Text, 80),
        column("GoodsName", "品名", ColumnKind::Text, 150),
        column("OccurNum", "数量", ColumnKind::Number, 70),
        column("Price", "单价", ColumnKind::Money, 70),
        column("Amt", "金额", ColumnKind::Money, 90),
        column("GoodsTypeName", "类型", ColumnKind::Text, 90, false),
    };
    // The first column labels the footer row, and the second shows the row count.
    columns[0].footerLabel = QStringLiteral("合计");
    columns[1].footer = FooterKind::Count;
    return columns;
}

GridStatement salesAnalysisStatement(const QSqlDatabase& db, const GoodsQueryFilter& filter) {
    GridStatement s;
    // The inner query sums quantity and amount over the filtered lines per business, goods and
    // type. The outer joins add goods details and the stock row's running totals, which are not
    // limited by the filter's dates.
    s.sql = QStringLiteral("SELECT aa.*, aa.GoodsID * 100 + aa.FinaItemType AS RowKey, b.GoodsNo, b.GoodsName, "
                           "b.Unit, b.Specifi, c.Num, c.NumInAll, c.NumOutAll, c.AmtInAll, c.AmtOutAll, "
                           "c.SaleProfit\n"
                           "FROM (SELECT a.FinaItemType, c.GoodsID, c2.GoodsTypeNo, c2.GoodsTypeName, ") +
            exactSum(QStringLiteral("b.OccurNum")) + QStringLiteral(" AS OccurNum, ") +
            exactSum(QStringLiteral("b.Amt")) + QStringLiteral(" AS Amt\n") + kLinesFrom +
            linesWhere(db, filter, s.binds) +
            QStringLiteral("  GROUP BY a.FinaItemType, c.GoodsID, c2.GoodsTypeNo, c2.GoodsTypeName) aa\n"
                           "  INNER JOIN dGoodsInfo b ON aa.GoodsID = b.GoodsID\n"
                           "  INNER JOIN dGoodsStock c ON aa.GoodsID = c.GoodsID");
    s.sort = {QStringLiteral("GoodsNo"), false};
    // The grouped rows have no ID: business and goods make the key.
    s.keyField = QStringLiteral("RowKey");
    s.tieBreak = QStringLiteral("RowKey");
    return s;
}

QList<GridColumn> salesAnalysisColumns() {
    QList<GridColumn> columns{
        businessColumn(),
        column("GoodsTypeName", "类型", ColumnKind::Text, 90),
        column("GoodsName", "品名", ColumnKind::Text, 150),
        column("Specifi", "规格", ColumnKind::Text, 70),
        column("Unit", "单位", ColumnKind::Text, 50),
        column("OccurNum", "数量", ColumnKind::Number, 70),
        column("Amt", "金额", ColumnKind::Money, 90),
        column("Num", "总库存", ColumnKind::Number, 70),
        column("NumInAll", "总采购", ColumnKind::Number, 70),
        column("NumOutAll", "总销售", ColumnKind::Number, 70),
        column("AmtInAll", "总购金额", ColumnKind::Money, 90),
        column("AmtOutAll", "总售金额", ColumnKind::Money, 90),
        column("SaleProfit", "总利润", ColumnKind::Number, 90),
    };
    // SaleProfit is a Number column, so column() gave it no format. It takes the amount format
    // here.
    columns.last().format = QString::fromLatin1(kAmountFormat); // a profit, kept as a plain number
    columns[0].footerLabel = QStringLiteral("合计");
    columns[1].footer = FooterKind::Count;
    return columns;
}

store::GridTotalsRule goodsQueryTotalsRule() {
    // The order of the summed fields matters: goodsQueryTotals reads units[0] as OccurNum and
    // units[1] as Amt.
    return {{QStringLiteral("FinaItemType")}, {QStringLiteral("OccurNum"), QStringLiteral("Amt")}};
}

GoodsQueryTotals goodsQueryTotals(const QList<store::GridTotalsGroup>& groups) {
    GoodsQueryTotals t;
    for (const store::GridTotalsGroup& g : groups) {
        // Groups with no key or fewer than two sums are skipped. Groups whose type is neither
        // purchase nor sale are ignored, so their totals stay at their defaults.
        if (g.keys.isEmpty() || g.units.size() < 2)
            continue;
        const int type = g.keys.first().toInt();
        if (type == kPurchaseType) {
            t.purchaseNum = Money::fromUnits(g.units[0]);
            t.purchaseAmt = Money::fromUnits(g.units[1]);
        } else if (type == kSaleType) {
            t.saleNum = Money::fromUnits(g.units[0]);
            t.saleAmt = Money::fromUnits(g.units[1]);
        }
    }
    return t;
}

QString goodsQueryTotalsText(const GoodsQueryTotals& t) {
    // Quantities are stored in the same fixed-point units as money. Dividing by kScale gives a
    // plain number for numberText, while amounts print with two decimals.
    auto quantity = [](Money units) { return numberText(double(units.units()) / Money::kScale); };
    return QStringLiteral("采购: 数量 %1 金额 %2  销售: 数量 %3 金额 %4")
        .arg(quantity(t.purchaseNum), t.purchaseAmt.toString(2), quantity(t.saleNum), t.saleAmt.toString(2));
}

// Returns an empty string when every referenced row exists. Checks run in order (type, goods, then
// account), and only the first failure is reported. Account types chosen as a counterpart are not
// checked.
QString goodsQueryRefusal(const QSqlDatabase& db, const GoodsQueryFilter& f) {
    if (f.goods.kind == GoodsChoice::Kind::Type && !findGoodsType(db, f.goods.id))
        return QStringLiteral("没有行号为 %1 的商品分类").arg(f.goods.id);
    if (f.goods.kind == GoodsChoice::Kind::Goods && !findGoods(db, int(f.goods.id)))
        return QStringLiteral("没有商品编号（GoodsID）为 %1 的商品").arg(f.goods.id);
    if (f.scope == CounterpartScope::Chosen && f.counterpart.kind == kCounterpartAccount &&
        store::scalar(db, QStringLiteral("SELECT count(*) FROM dFinaInfo WHERE FinaID = ?"), {f.counterpart.id})
                .toInt() == 0)
        return QStringLiteral("没有账户编号（FinaID）为 %1 的账户").arg(f.counterpart.id);
    return {};
}

} // namespace tavenor::trade
