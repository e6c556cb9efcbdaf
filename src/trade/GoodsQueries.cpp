/*
 * Builds the grid statements and column sets for the goods, stock, picker and bill-line lists.
 * Every statement starts from one of two base selects (kGoodsFrom for catalogue rows, kStockFrom
 * for stock rows), may add a WHERE clause, and carries its binds and a sort field. A search ORs
 * one LIKE test per field, and each test needs its own copy of the pattern, so the field count
 * given to anyLike and the count given to repeated must be equal. Column lists set footers by
 * position, so their order matters.
 */
#include "GoodsQueries.h"

namespace tavenor::trade {

using store::ColumnKind;
using store::FooterKind;
using store::GridColumn;
using store::GridStatement;

namespace {

const QString kGoodsFrom = QStringLiteral(
    "SELECT a.*, b.GoodsTypeName, c.Num FROM ((dGoodsInfo a"
    " INNER JOIN dGoodsType b ON a.TypeNo = b.GoodsTypeNo)"
    " INNER JOIN dGoodsStock c ON a.GoodsID = c.GoodsID)");

// AmtStock uses the latest sale price and falls back to the latest purchase price only when the
// sale price is exactly 0. Example: Num 3, PriceOutNew 0, PriceInNew 2.5 gives round(3 × 2.5, 4) =
// 7.5.
const QString kStockFrom = QStringLiteral(
    "SELECT a.ID, a.GoodsID, b.GoodsNo, b.GoodsName, b.Specifi, a.Num, b.Unit, a.PriceOutNew, "
    "a.PriceInNew, round(a.Num * iif(a.PriceOutNew <> 0, a.PriceOutNew, a.PriceInNew), 4) AS AmtStock, "
    "a.NumInAll, a.AmtInAll, a.NumOutAll, a.AmtOutAll, a.PriceCompute, a.SaleProfit"
    " FROM dGoodsStock a INNER JOIN dGoodsInfo b ON a.GoodsID = b.GoodsID");

// Backslash is declared as the LIKE escape character, so the bound pattern can match '%', '_' or
// '\' literally by putting a backslash before them.
const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

GridStatement statement(const QString& sql, const QVariantList& binds, const QString& sortField) {
    GridStatement s;
    s.sql = sql;
    s.binds = binds;
    s.sort = {sortField, false};
    return s;
}

// "x LIKE ? OR y LIKE ? …" over the fields, with the pattern bound once per field.
QString anyLike(const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields)
        parts << f + kLike;
    return parts.join(QStringLiteral(" OR "));
}

// Example: text "ab" with times 4 gives four binds holding the same pattern from
// store::containsPattern, one for each "LIKE ?" of a four-field anyLike.
QVariantList repeated(const QString& text, int times) {
    QVariantList binds;
    const QString pattern = store::containsPattern(text);
    for (int i = 0; i < times; ++i)
        binds << pattern;
    return binds;
}

// Field names are Latin-1 column names and titles are UTF-8 literals. Every column is sortable;
// only the visibility differs between callers.
GridColumn column(const char* field, const char* title, ColumnKind kind, int width,
                  bool visible = true) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.width = width;
    c.visible = visible;
    c.sortable = true;
    return c;
}

} // namespace

// Self-join: row a is a type and row b is the row whose code equals a's parent code. A type whose
// parent code matches no row drops out of the tree. Ordering by Level first puts every parent
// before its children.
QString goodsTypeTreeSql() {
    return QStringLiteral(
        "SELECT a.ID, b.ID AS PID, a.GoodsTypeName AS NodeName, a.[Level] AS Level, a.RecNo "
        "FROM dGoodsType a, dGoodsType b WHERE a.pGoodsTypeNo = b.GoodsTypeNo "
        "ORDER BY a.[Level], b.ID, a.RecNo, a.ID");
}

// Example: prefix "01" gives the bound "01" + U+10FFFF, so "01", "0102" and "010305" fall in
// [prefix, bound) while "02" does not.
QString prefixUpperBound(const QString& prefix) {
    // Above every character a code can hold, in the column's collation as in UTF-8.
    static const QString kTop = QString::fromUcs4(U"\U0010FFFF", 1);
    return prefix + kTop;
}

// Filters on the type row's ID, so only goods whose TypeNo equals that type's code are listed, not
// those of its subtypes.
GridStatement goodsOfTypeStatement(qint64 typeId) {
    return statement(kGoodsFrom + QStringLiteral(" WHERE b.ID = ?"), {typeId},
                     QStringLiteral("GoodsNo"));
}

GridStatement goodsSearchStatement(const QString& text) {
    return statement(kGoodsFrom + QStringLiteral(" WHERE ") +
                         anyLike({QStringLiteral("a.GoodsName"), QStringLiteral("a.CodePY"),
                                  QStringLiteral("a.Specifi"), QStringLiteral("b.GoodsTypeName")}),
                     repeated(text, 4), QStringLiteral("GoodsNo"));
}

QList<GridColumn> goodsColumns() {
    QList<GridColumn> columns{
        column("GoodsNo", "编号", ColumnKind::Text, 80),
        column("GoodsName", "品名", ColumnKind::Text, 160),
        column("CodePY", "拼音码", ColumnKind::Text, 80),
        column("Specifi", "规格", ColumnKind::Text, 80),
        column("Unit", "单位", ColumnKind::Text, 50),
        column("Barcode", "条码", ColumnKind::Text, 110),
        column("GoodsTypeName", "分类", ColumnKind::Text, 90),
        column("Num", "库存", ColumnKind::Number, 70),
        column("PriceInRef", "进价", ColumnKind::Money, 70),
        column("PriceOutRef", "售价", ColumnKind::Money, 70),
        column("PriceOutBatchRef", "批发价", ColumnKind::Money, 70),
        column("PriceOutMemberRef", "会员价", ColumnKind::Money, 70),
        column("Place", "产地", ColumnKind::Text, 80, false),
        column("Color", "颜色", ColumnKind::Text, 60, false),
        column("Material", "材质", ColumnKind::Text, 60, false),
        column("GoodsLevel", "级别", ColumnKind::Text, 60, false),
        column("Unit2", "包装单位", ColumnKind::Text, 60, false),
        column("UnitTran", "包装含量", ColumnKind::Number, 60, false),
        column("Weight", "重量", ColumnKind::Number, 60, false),
        column("SupplyName", "供货商", ColumnKind::Text, 100, false),
        column("Remark", "备注", ColumnKind::Text, 120, false),
        column("GoodsID", "商品ID", ColumnKind::Int, 60, false),
    };
    columns.first().footer = FooterKind::Count;
    return columns;
}

// An empty code means the root, whose code is the empty text; it takes every stock row with no
// WHERE. Any other code becomes a range on TypeNo. Example: code "01" matches TypeNo "01" and
// "0107" but not "02".
GridStatement stockOfSubtreeStatement(const QString& code) {
    if (code.isEmpty())
        return statement(kStockFrom, {}, QStringLiteral("GoodsNo"));
    return statement(kStockFrom + QStringLiteral(" WHERE b.TypeNo >= ? AND b.TypeNo < ?"),
                     {code, prefixUpperBound(code)}, QStringLiteral("GoodsNo"));
}

GridStatement stockSearchStatement(const QString& text) {
    return statement(kStockFrom + QStringLiteral(" WHERE ") +
                         anyLike({QStringLiteral("b.GoodsNo"), QStringLiteral("b.GoodsName"),
                                  QStringLiteral("b.CodePY"), QStringLiteral("b.Specifi")}),
                     repeated(text, 4), QStringLiteral("GoodsNo"));
}

QList<GridColumn> stockColumns() {
    QList<GridColumn> columns{
        column("GoodsNo", "编号", ColumnKind::Text, 80),
        column("GoodsName", "品名", ColumnKind::Text, 160),
        column("Specifi", "规格", ColumnKind::Text, 80),
        column("Num", "库存", ColumnKind::Number, 70),
        column("Unit", "单位", ColumnKind::Text, 50),
        column("PriceOutNew", "最新售价", ColumnKind::Money, 80),
        column("PriceInNew", "最新进价", ColumnKind::Money, 80),
        column("AmtStock", "库存金额", ColumnKind::Money, 90),
        column("NumInAll", "总进货", ColumnKind::Number, 70, false),
        column("AmtInAll", "总进金额", ColumnKind::Money, 80, false),
        column("NumOutAll", "总销售", ColumnKind::Number, 70, false),
        column("AmtOutAll", "总售金额", ColumnKind::Money, 80, false),
        column("PriceCompute", "成本价", ColumnKind::Money, 70, false),
        column("SaleProfit", "总利润", ColumnKind::Number, 80, false),
        column("GoodsID", "商品ID", ColumnKind::Int, 60, false),
    };
    // The footers are set by index: 0 is 编号, 1 is 品名, 3 is 库存 and 7 is 库存金额. Reordering the list
    // above means changing these indexes too.
    columns[0].footerLabel = QStringLiteral("合计");
    columns[1].footer = FooterKind::Count;
    columns[3].footer = FooterKind::Sum;
    columns[7].footer = FooterKind::Sum;
    return columns;
}

// These names must match, in order, the hidden costing columns of stockColumns.
QStringList stockCostingFields() {
    return {QStringLiteral("NumInAll"),  QStringLiteral("AmtInAll"),     QStringLiteral("NumOutAll"),
            QStringLiteral("AmtOutAll"), QStringLiteral("PriceCompute"), QStringLiteral("SaleProfit")};
}

// For the root there is no filter, but the joins of kGoodsFrom still apply. Both cases sort by row
// ID, unlike the other goods lists.
GridStatement pickerTypeStatement(qint64 typeId, bool isRoot) {
    if (isRoot)
        return statement(kGoodsFrom, {}, QStringLiteral("ID"));
    return statement(kGoodsFrom + QStringLiteral(" WHERE b.ID = ?"), {typeId}, QStringLiteral("ID"));
}

GridStatement pickerSearchStatement(const QString& text) {
    GridStatement s = statement(kGoodsFrom + QStringLiteral(" WHERE ") +
                                    anyLike({QStringLiteral("a.GoodsNo"), QStringLiteral("a.GoodsName"),
                                             QStringLiteral("a.CodePY"), QStringLiteral("a.Specifi")}),
                                repeated(text, 4), QStringLiteral("GoodsNo"));
    return s;
}

// Five fields, Barcode included, so five copies of the pattern are bound.
GridStatement billLineSearchStatement(const QString& text) {
    return statement(kGoodsFrom + QStringLiteral(" WHERE ") +
                         anyLike({QStringLiteral("a.GoodsNo"), QStringLiteral("a.GoodsName"), QStringLiteral("a.CodePY"),
                                  QStringLiteral("a.Specifi"), QStringLiteral("a.Barcode")}),
                     repeated(text, 5), QStringLiteral("GoodsNo"));
}

} // namespace tavenor::trade
