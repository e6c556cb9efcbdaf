#pragma once
// Goods of the catalogue (dGoodsInfo) with their stock rows (dGoodsStock).
//
// Every goods has exactly one stock row, keyed by GoodsID (drawn from the counter "GoodsID", not
// the row ID). Both are written together and deleted together. A new goods' stock row holds the
// opening stock: Num = NumInAll = the typed 库存数, AmtInAll = that quantity × PriceInRef (four
// decimals), PriceInNew = PriceCompute = PriceInRef, every other number 0. Editing a goods
// changes only its stock quantity (Num) on the stock row; the bills keep the rest.
//
// CodePY (the name initials) is computed on every save, never typed. Numbers, names and bar
// codes may repeat: duplicates are accepted (duplicateTip() names them for the window).
//
// The draft holds what the user typed; numbers as text, read exactly (never through a double):
// prices as amounts of at most four decimals, not negative; 库存数 of at most four decimals,
// negative allowed (stock may go below zero); 包装含量 and 重量 not negative. An empty number
// field means 0. Texts are refused, not cut, when longer than their columns.

#include "GoodsTypes.h"
#include "store/Money.h"
#include "store/PickLists.h"
#include "store/uFunc.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::trade {

inline const QString kMsgGoodsNameEmpty = QStringLiteral("请输入商品名称！");
inline const QString kMsgGoodsGone = QStringLiteral("该商品已不存在，可能已被删除！");
inline const QString kMsgGoodsUnderRoot =
    QStringLiteral("商品不能直接放在“所有分类”下，请先选择一个商品分类！");
inline const QString kMsgFieldTooLong = QStringLiteral("%1不能超过%2个字！");
inline const QString kMsgStockAmountOutOfRange = QStringLiteral("库存金额超出范围！");
inline const QString kAskDeleteGoods = QStringLiteral("您确实要删除[%1]商品吗？");
inline const QString kAskRefileGoods = QStringLiteral("您要把商品[%1]改成[%2]分类吗?");
inline const QString kTipSaved = QStringLiteral("新增成功。继续增加下一个商品");
// The tips on duplicates (the other goods' name).
inline const QString kTipDuplicateNo = QStringLiteral("编号已被商品[%1]使用");
inline const QString kTipDuplicateBarcode = QStringLiteral("条码已被商品[%1]使用");

// The seven pick-lists of the goods window.
inline const QString kListUnit = QStringLiteral("Goods_Unit");
inline const QString kListUnit2 = QStringLiteral("Goods_Unit2");
inline const QString kListSpecifi = QStringLiteral("Goods_Specifi");
inline const QString kListPlace = QStringLiteral("Goods_Place");
inline const QString kListColor = QStringLiteral("Goods_Color");
inline const QString kListLevel = QStringLiteral("Goods_Level");
inline const QString kListMaterial = QStringLiteral("Goods_Material");
const QStringList& goodsPickListNames();
// A list's entries, or its built-in items when it is empty (units 个 只 件 台 块 盒; package
// units 包 箱 盒; none for the others).
QStringList goodsPickList(const store::PickLists& lists, const QString& name);

struct GoodsDraft {
    QString goodsNo, goodsName, specifi, place, barcode, color, material, goodsLevel, remark;
    QString unit, unit2;
    QString unitTran, weight, stock;                          // numbers as typed
    QString priceIn, priceOut, priceOutBatch, priceOutMember; // amounts as typed
};

// A goods with its stock row, as stored.
struct GoodsRecord {
    qint64 id = 0; // dGoodsInfo.ID
    int goodsId = 0;
    QString typeNo;
    QString goodsNo, goodsName, codePY, specifi, place, barcode, color, material, goodsLevel, remark;
    QString unit, unit2;
    double unitTran = 0, weight = 0;
    Money priceIn, priceOut, priceOutBatch, priceOutMember;
    // The stock row.
    double num = 0, numInAll = 0, numOutAll = 0;
    Money priceInNew, priceOutNew, amtInAll, amtOutAll, priceCompute;
    double saleProfit = 0;
};

std::optional<GoodsRecord> findGoods(const QSqlDatabase& db, int goodsId);

using store::numberText;
// The draft of a stored goods: every field shows the stored value, so saving it untouched
// changes nothing.
GoodsDraft draftOf(const GoodsRecord& goods);
// A new goods: the proposed number, unit "只", package unit "箱", numbers empty.
GoodsDraft newGoodsDraft(const QSqlDatabase& db);
// The proposed number of a new goods: 100000 + (largest row ID + 1), "100001" for the first.
QString proposedGoodsNo(const QSqlDatabase& db);

// The checks addGoods makes before it writes: the first failing check's message, else empty.
QString checkGoodsDraft(const GoodsDraft& draft);

enum class PickListWrite { InMemory, WithSave };

// Checks the draft (first failing check: its message) and adds the goods with its stock row
// under the type of row `typeId` (not the root). key: the new GoodsID. On success the pick-lists
// remember unit, package unit, size (规格), place, colour, level and material (WithSave: and
// write those lists back, for callers without a data module).
ActionResult addGoods(const QSqlDatabase& db, qint64 typeId, const GoodsDraft& draft,
                      store::PickLists& lists, PickListWrite write = PickListWrite::InMemory);
// Checks the draft and saves it over goods `goodsId`; 库存数 sets the stock row's Num. key: the
// GoodsID.
ActionResult editGoods(const QSqlDatabase& db, int goodsId, const GoodsDraft& draft,
                       store::PickLists& lists, PickListWrite write = PickListWrite::InMemory);
// Deletes the goods and its stock row; bill lines that name it stay.
ActionResult deleteGoods(const QSqlDatabase& db, int goodsId);
// Files goods row `rowId` under the type of row `typeId` (a drop on the type tree); the root
// does nothing (false).
bool refileGoods(const QSqlDatabase& db, qint64 rowId, qint64 typeId);

// A tip when the number or the bar code already belongs to another goods (not `goodsId`);
// empty when neither does. Both are accepted; the tip only warns.
QString duplicateTip(const QSqlDatabase& db, const QString& goodsNo, const QString& barcode,
                     int goodsId = 0);

} // namespace tavenor::trade
