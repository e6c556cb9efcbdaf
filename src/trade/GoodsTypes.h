#pragma once
// Goods types: a coded tree kept in dGoodsType.
//
// A type's code (GoodsTypeNo) is its parent's code followed by two digits, so the code spells
// the path from the root and "every goods of a subtree" is a prefix match on dGoodsInfo.TypeNo.
// pGoodsTypeNo holds the parent's code, Level = length(code) / 2, RecNo orders siblings (it only
// has to increase; gaps are fine).
//
// The root "所有分类" has the empty text as code and parent code (never NULL: the tree query
// joins every row to its parent by code, and the root joins itself) and Level 0. It is made the
// first time the tree is read and finds no root. It cannot be renamed, deleted, reordered or
// moved, and no goods is filed under it.
//
// A parent has at most 99 children ("01" … "99"): the hundredth is refused, never given "00",
// which would share a code with another type and merge their goods. Codes fit the column's 50
// characters, so the tree is at most 25 levels deep.
//
// Every change is one transaction; a type deleted meanwhile (another window, the command line)
// is reported, never written over.

#include "ledger/LedgerText.h"
#include "store/TreeNodeSort.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace tavenor::trade {

using ledger::ActionResult;

inline const QString kRootTypeName = QStringLiteral("所有分类");

inline const QString kMsgTypeNameEmpty = QStringLiteral("增加分类需要输入分类的名称！");
inline const QString kMsgTypeRenameEmpty = QStringLiteral("分类名称不能为空！");
inline const QString kMsgTypeNameTooLong = QStringLiteral("分类名称不能超过%1个字！");
inline const QString kMsgTypeFull = QStringLiteral("每个分类下最多只能有99个下级分类！");
inline const QString kMsgTypeTooDeep = QStringLiteral("分类的层次太多，不能再增加下级分类！");
inline const QString kMsgTypeGone = QStringLiteral("该商品分类已不存在，请刷新后再试！");
inline const QString kMsgTypeCodeUnknown = QStringLiteral("没有编码为[%1]的商品分类！");
inline const QString kMsgNoSiblingBefore = QStringLiteral("已经是第一个分类了！");
inline const QString kMsgNoSiblingAfter = QStringLiteral("已经是最后一个分类了！");
inline const QString kMsgRootFixed = QStringLiteral("“所有分类”不能修改、删除或移动！");
inline const QString kMsgMoveIntoOwnChild = QStringLiteral("不能把商品大类直接移到自己的商品子类去!");
inline const QString kMsgMoveNotAccepted = QStringLiteral("分类已经在那里了，不用移动！");
// Questions and refusals of a type deletion (with the type's name).
inline const QString kMsgTypeHasChildren =
    QStringLiteral("因为[%1]分类下还有其它分类，所以不能删除[%1]分类！");
inline const QString kAskDeleteType = QStringLiteral("您确实要删除[%1]分类吗？");
inline const QString kAskDeleteTypeWithGoods =
    QStringLiteral("[%1]分类下有商品，是否将[%1]中的商品一并删除？");

struct GoodsTypeRow {
    qint64 id = 0;
    QString code;       // GoodsTypeNo
    QString name;       // GoodsTypeName
    QString parentCode; // pGoodsTypeNo
    int level = 0;
    int recNo = 0;
    bool isRoot() const { return level == 0 && code.isEmpty(); }
};

std::optional<GoodsTypeRow> findGoodsType(const QSqlDatabase& db, qint64 id);
std::optional<GoodsTypeRow> findGoodsTypeByCode(const QSqlDatabase& db, const QString& code);

// The root's row ID; makes the root first when there is none.
qint64 ensureRootType(const QSqlDatabase& db);

// The rows of the tree (ID, PID, NodeName, Level) in the order the tree builder needs them:
// by level, parent and RecNo. Makes the root first when there is none.
std::vector<store::TreeRow> goodsTypeTreeRows(const QSqlDatabase& db);

// Every type in tree order (root first, each type followed by its subtree, siblings by RecNo).
QList<GoodsTypeRow> goodsTypesInTreeOrder(const QSqlDatabase& db);

// The code a new child of `parentCode` gets: the parent's code and the two digits after the
// largest child code ("01" for the first). Refused when the parent has a child "99" already, or
// when the code would not fit the column. message empty: `code` holds the answer.
struct NewCode {
    QString code;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
NewCode newTypeCode(const QSqlDatabase& db, const QString& parentCode);

// A new type under the type of row `parentId` (the root, or 0, for a level-1 type), placed last
// among its siblings. key: the new row ID.
ActionResult addGoodsType(const QSqlDatabase& db, qint64 parentId, QString name);
ActionResult renameGoodsType(const QSqlDatabase& db, qint64 id, QString name);

// What deleting type `id` takes: a refusal (it has child types, it is the root, it is gone), or
// the question to ask: plain, or — when goods are filed under it (counted in the catalogue,
// whatever a list shows) — whether its goods go with it.
struct TypeDeletion {
    QString refusal;
    QString question;
    int goods = 0; // goods filed directly under the type
};
TypeDeletion planTypeDeletion(const QSqlDatabase& db, qint64 id);
// Deletes the type; its goods and their stock rows too when `withGoods`. Without it a type with
// goods is refused with the question of planTypeDeletion. Siblings keep their order numbers.
ActionResult deleteGoodsType(const QSqlDatabase& db, qint64 id, bool withGoods);

// The previous (step -1) or next (+1) sibling in tree order; nothing for the root or at the end.
std::optional<GoodsTypeRow> siblingOf(const QSqlDatabase& db, qint64 id, int step);
// Swaps the order with that sibling; false when there is none.
bool moveGoodsTypeBy(const QSqlDatabase& db, qint64 id, int step);

// A drop of type `id` on type `targetId` is taken up (and asked about) when the dragged type is
// not the root, the target is not the type itself and not its current parent.
bool typeDropAccepted(const QSqlDatabase& db, qint64 id, qint64 targetId);

struct CodeChange {
    QString oldCode;
    QString newCode;
    bool operator==(const CodeChange&) const = default;
};
struct TypeMove {
    QString message;          // empty when moved
    QList<CodeChange> moved;  // the type first, then its subtree in tree order
    bool ok() const { return message.isEmpty(); }
};
// Re-parents type `id` under type `targetId` (the root: level 1). The type gets the next free
// code under its new parent and goes last among its new siblings (the old siblings close the
// gap); every type of its subtree is re-coded below it in tree order (children N01, N02, …,
// keeping their order numbers), and the goods of each follow their type.
TypeMove moveGoodsType(const QSqlDatabase& db, qint64 id, qint64 targetId);

} // namespace tavenor::trade
