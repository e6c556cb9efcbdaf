#pragma once
// The two read-only queries over the goods bills: 库存变动查询 lists every bill line of a
// period, one row per line (key: the line's tGoodsDetail.ID), by bill date; 商品销售分析 sums the
// lines of a period per business and goods (key: RowKey = GoodsID × 100 + FinaItemType) and shows
// beside each sum the goods' cumulative figures of dGoodsStock, by GoodsNo.
//
// Both read bills, lines, the counterpart account, the goods and its type with inner joins: a
// line whose counterpart, goods or type row no longer exists is not listed, and in the sales
// analysis neither is a goods without a stock row. The cumulative figures (总库存 … 总利润) are
// the goods' own; the filters restrict only 数量, 金额 and which goods appear, so a goods bought
// and sold in the period shows two rows carrying the same figures.
//
// The filters, all values bound:
// - the period: BusiDate >= the first day AND BusiDate < the day after the last one (a bill at
//   23:59:59 of the last day counts, one at 00:00:00 the next day does not; from after to
//   matches nothing);
// - the counterpart: 全部 none; 全部供应商 purchases (type 12); 全部客户 sales (type 11); 指定 by
//   the field: a counterpart type 31/32 (whatever the business), one account, or "所有" (none);
// - the goods: none; a type's subtree, as a range on the indexed type code (every code that
//   begins with the type's code), the root (empty code, level 0) meaning none; one goods. A type
//   that no longer exists matches nothing.
//
// Sums are exact: quantities and amounts are added as ten-thousandths.

#include "store/GridQuery.h"
#include "store/GridTotals.h"
#include "store/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace tavenor::trade {

inline const QString kStockMovesCaption = QStringLiteral("库存变动查询");
inline const QString kSalesAnalysisCaption = QStringLiteral("商品销售分析");

// The counterpart radio group: 全部, 全部供应商, 全部客户, 指定 (items 0..3).
enum class CounterpartScope { All = 0, Suppliers = 1, Customers = 2, Chosen = 3 };
const QStringList& counterpartScopeCaptions();

// The counterpart field under 指定: kind 1 an account type (0 所有, 31 应收, 32 应付), kind 2 one
// account (its FinaID). Starts as kind 1, id 0, text "所有".
struct CounterpartChoice {
    int kind = 1;
    int id = 0;
    bool operator==(const CounterpartChoice&) const = default;
};
inline constexpr int kCounterpartType = 1;
inline constexpr int kCounterpartAccount = 2;
inline const QString kAllCounterpartsText = QStringLiteral("所有");

// The goods field: no goods condition, a goods type (its dGoodsType row ID) or one goods (its
// GoodsID).
struct GoodsChoice {
    enum class Kind { None, Type, Goods };
    Kind kind = Kind::None;
    qint64 id = 0;
    bool operator==(const GoodsChoice&) const = default;
};

struct GoodsQueryFilter {
    QDate from, to; // both days included
    CounterpartScope scope = CounterpartScope::All;
    CounterpartChoice counterpart;
    GoodsChoice goods;
};

// 库存变动查询: 日期, 业务, 单位, 编号, 品名, 数量, 单价, 金额, 类型 (not sortable); the query also
// yields ID (the line) and CorpFinaID.
store::GridStatement stockMovesStatement(const QSqlDatabase& db, const GoodsQueryFilter& filter);
QList<store::GridColumn> stockMovesColumns();

// 商品销售分析: 业务, 类型, 品名, 规格, 单位, 数量, 金额, 总库存, 总采购, 总销售, 总购金额, 总售金额,
// 总利润; the query also yields GoodsID, GoodsTypeNo, GoodsNo and RowKey.
store::GridStatement salesAnalysisStatement(const QSqlDatabase& db, const GoodsQueryFilter& filter);
QList<store::GridColumn> salesAnalysisColumns();

// The totals under each grid, from one aggregate over the rows of the list: 数量 and 金额 by
// business.
store::GridTotalsRule goodsQueryTotalsRule();
struct GoodsQueryTotals {
    Money purchaseNum, purchaseAmt, saleNum, saleAmt; // quantities held exactly as Money
};
GoodsQueryTotals goodsQueryTotals(const QList<store::GridTotalsGroup>& groups);
// "采购: 数量 12.5 金额 120.00  销售: 数量 5 金额 45.00".
QString goodsQueryTotalsText(const GoodsQueryTotals& totals);

// Why a filter names something that does not exist (a goods type row, a goods, an account), for
// the command line; empty when every name is known.
QString goodsQueryRefusal(const QSqlDatabase& db, const GoodsQueryFilter& filter);

} // namespace tavenor::trade
