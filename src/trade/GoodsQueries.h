#pragma once
// The lists of the goods catalogue as statements for the shared grid (store/GridQuery.h): the
// goods of one type and the goods search of the 商品管理 page, the stock of a subtree and the
// stock search of the 商品库存 page, and the lists of the goods picker.
//
// Goods without a stock row, and (on the goods lists) goods whose type code matches no type, do
// not appear: the lists join the catalogue with inner joins. Search texts are bound LIKE
// patterns ("%", "_" and "\" typed by the user match literally); a subtree is a range on the
// indexed type code (every code that begins with the type's code), the root meaning every goods.
//
// 库存金额 (AmtStock) is computed in SQL for each row — Num × PriceOutNew, or Num × PriceInNew
// when the latest sale price is 0, rounded to four decimals — so the footer is one aggregate.

#include "store/GridQuery.h"

#include <QString>

namespace tavenor::trade {

// The rows of the type tree: ID, PID, NodeName, Level, RecNo. Each type joins its parent by code;
// the root (empty code and parent code) joins itself and becomes the top node.
QString goodsTypeTreeSql();

// The smallest text above every code that begins with `prefix` (for "code >= prefix AND code <
// bound"); used for subtrees.
QString prefixUpperBound(const QString& prefix);

// ---- 商品管理 ------------------------------------------------------------------------------

// The goods filed directly under the type of row `typeId`, by GoodsNo.
store::GridStatement goodsOfTypeStatement(qint64 typeId);
// The goods whose name, initials, 规格 or type name contains the trimmed text.
store::GridStatement goodsSearchStatement(const QString& text);
// 编号, 品名, 拼音码, 规格, 单位, 条码, 分类, 库存, 进价, 售价, 批发价, 会员价, then the other
// fields of the goods hidden (the column chooser shows them) and the hidden GoodsID.
QList<store::GridColumn> goodsColumns();

// ---- 商品库存 ------------------------------------------------------------------------------

// The stock of every goods in the subtree of type code `code` (empty: the root, every goods), by
// GoodsNo.
store::GridStatement stockOfSubtreeStatement(const QString& code);
// The stock of the goods whose number, name, initials or 规格 contains the trimmed text.
store::GridStatement stockSearchStatement(const QString& text);
// 编号, 品名, 规格, 库存, 单位, 最新售价, 最新进价, 库存金额 (sum footer), then the costing
// columns hidden: 总进货, 总进金额, 总销售, 总售金额, 成本价, 总利润; GoodsID hidden.
QList<store::GridColumn> stockColumns();
// The fields of the costing columns, in order.
QStringList stockCostingFields();

// ---- The goods picker ----------------------------------------------------------------------

// Every goods of the type of row `typeId` (every goods for the root), by row ID.
store::GridStatement pickerTypeStatement(qint64 typeId, bool isRoot);
// The goods whose number, name, initials or 规格 contains the trimmed text, by GoodsNo
// and name.
store::GridStatement pickerSearchStatement(const QString& text);

// ---- Bill lines ---------------------------------------------------------------------------

// The goods a text typed into a bill line's 编号 or 品名 names: number, name, initials,
// 规格 or bar code containing the trimmed text, by GoodsNo.
store::GridStatement billLineSearchStatement(const QString& text);

} // namespace tavenor::trade
