/*
 * Keeps the goods type tree in dGoodsType, where a type's place is written in its code: the
 * parent's code followed by two digits 01–99. Level is the code length ÷ 2, and the root has an
 * empty code and parent code at level 0. Readers fetch rows by ID or code and list the tree,
 * creating or repairing the root first. Writers add, rename, delete, reorder siblings through
 * TTreeNodeSort, and move a subtree by recoding every type in it along with the TypeNo of its
 * goods. Each writer runs in a store::Transaction and returns before commit() when a check fails.
 * In memory, codes are compared in upper case.
 */
#include "GoodsTypes.h"

#include "GoodsQueries.h"
#include "store/Database.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <QSqlQuery>
#include <functional>

namespace tavenor::trade {

using store::exec;
using store::scalar;

namespace {

const QString kTypeTable = QStringLiteral("dGoodsType");
// Two digits per level, so a 50-character code allows at most 25 levels below the root.
constexpr int kCodeWidth = 50;
// The two-digit suffix allows 99 children per parent, numbered 01 to 99.
constexpr int kMaxChildren = 99;
const QString kTypeColumns =
    QStringLiteral("ID, GoodsTypeNo, GoodsTypeName, pGoodsTypeNo, [Level], RecNo");

// Reads the columns in the order of kTypeColumns.
GoodsTypeRow typeFrom(const QSqlQuery& q) {
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(),   q.value(4).toInt(),    q.value(5).toInt()};
}

// `where` is pasted into the SQL text, so callers pass only fixed clauses with "?" placeholders.
// It may end in ORDER BY or LIMIT, as the lookup by code does.
QList<GoodsTypeRow> typeRows(const QSqlDatabase& db, const QString& where,
                             const QVariantList& binds) {
    QSqlQuery q = exec(db, QStringLiteral("SELECT %1 FROM dGoodsType WHERE %2").arg(kTypeColumns, where),
                       binds);
    QList<GoodsTypeRow> rows;
    while (q.next())
        rows << typeFrom(q);
    return rows;
}

// Orders siblings, the rows sharing one pGoodsTypeNo, through their order numbers.
store::TTreeNodeSort typeSorter(const QSqlDatabase& db) {
    return store::TTreeNodeSort(db, kTypeTable, QStringLiteral("pGoodsTypeNo"));
}

// Returns the problem text, empty when the name passes. Adding and renaming differ only in the
// message for an empty name.
QString checkTypeName(QString& name, const QString& emptyMessage) {
    return ledger::checkName(name, kTypeTable, QStringLiteral("GoodsTypeName"), emptyMessage,
                             kMsgTypeNameTooLong);
}

// The types of a subtree (the type itself included), in tree order: each type followed by its
// children by RecNo, recursively.
QList<GoodsTypeRow> subtreeInOrder(const QList<GoodsTypeRow>& rows, const GoodsTypeRow& top) {
    // Child lists are keyed by the upper-cased parent code. The root is left out of them because
    // its parent code equals its own code, which would list it as its own child. The top is left
    // out because it is visited first.
    QHash<QString, QList<GoodsTypeRow>> children;
    for (const GoodsTypeRow& r : rows)
        if (r.id != top.id && !r.isRoot())
            children[r.parentCode.toUpper()] << r;
    // RecNo decides the order and ID breaks ties, matching the ORDER BY used for siblings
    // elsewhere.
    for (QList<GoodsTypeRow>& list : children)
        std::sort(list.begin(), list.end(), [](const GoodsTypeRow& a, const GoodsTypeRow& b) {
            return a.recNo != b.recNo ? a.recNo < b.recNo : a.id < b.id;
        });
    QList<GoodsTypeRow> ordered;
    QSet<qint64> seen; // a damaged file may hold a loop of codes
    std::function<void(const GoodsTypeRow&)> visit = [&](const GoodsTypeRow& node) {
        if (seen.contains(node.id))
            return;
        seen.insert(node.id);
        ordered << node;
        for (const GoodsTypeRow& child : children.value(node.code.toUpper()))
            visit(child);
    };
    visit(top);
    return ordered;
}

// "ID <> ?" and "[Level] > 0" keep the root, whose parent code is its own empty code, from
// counting itself as a child.
int childCount(const QSqlDatabase& db, const GoodsTypeRow& type) {
    return scalar(db,
                  QStringLiteral("SELECT count(*) FROM dGoodsType WHERE pGoodsTypeNo = ? AND ID <> ? "
                                 "AND [Level] > 0"),
                  {type.code, type.id})
        .toInt();
}

} // namespace

std::optional<GoodsTypeRow> findGoodsType(const QSqlDatabase& db, qint64 id) {
    const QList<GoodsTypeRow> rows = typeRows(db, QStringLiteral("ID = ?"), {id});
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

// A null code is replaced by '' so the root can be found. When a code repeats, the lowest level
// and then the smallest ID wins.
std::optional<GoodsTypeRow> findGoodsTypeByCode(const QSqlDatabase& db, const QString& code) {
    const QList<GoodsTypeRow> rows = typeRows(db, QStringLiteral("GoodsTypeNo = ? ORDER BY [Level], ID LIMIT 1"),
                                              {code.isNull() ? QStringLiteral("") : code});
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

// The common case is a lookup outside any transaction; repairing or inserting happens only when no
// root with an empty code exists.
qint64 ensureRootType(const QSqlDatabase& db) {
    const QVariant root = scalar(
        db, QStringLiteral("SELECT ID FROM dGoodsType WHERE GoodsTypeNo = '' AND [Level] = 0 "
                           "ORDER BY ID LIMIT 1"));
    if (root.isValid())
        return root.toLongLong();
    store::Transaction tx(db);
    // A root an older program left with NULL codes would drop out of the join by code: its
    // codes become the empty text, as do the parent codes of the level-1 types.
    QVariant id = scalar(db, QStringLiteral("SELECT ID FROM dGoodsType WHERE coalesce(GoodsTypeNo, '') "
                                            "= '' AND [Level] = 0 ORDER BY ID LIMIT 1"));
    if (id.isValid()) {
        exec(db, QStringLiteral("UPDATE dGoodsType SET GoodsTypeNo = '', pGoodsTypeNo = '' WHERE ID = ?"),
             {id});
        exec(db, QStringLiteral("UPDATE dGoodsType SET pGoodsTypeNo = '' WHERE pGoodsTypeNo IS NULL "
                                "AND [Level] = 1"));
    } else {
        // A fresh root gets the empty code and parent code, level 0, and RecNo 0; its ID comes
        // from lastInsertId.
        id = exec(db,
                  QStringLiteral("INSERT INTO dGoodsType(GoodsTypeNo, GoodsTypeName, pGoodsTypeNo, "
                                 "[Level], Remark, RecNo) VALUES('', ?, '', 0, '', 0)"),
                  {kRootTypeName})
                 .lastInsertId();
    }
    tx.commit();
    return id.toLongLong();
}

// The root is made sure of before the query so the tree always has its top node.
std::vector<store::TreeRow> goodsTypeTreeRows(const QSqlDatabase& db) {
    ensureRootType(db);
    QSqlQuery q = exec(db, goodsTypeTreeSql());
    return store::treeRowsFromQuery(q);
}

QList<GoodsTypeRow> goodsTypesInTreeOrder(const QSqlDatabase& db) {
    const qint64 rootId = ensureRootType(db);
    const QList<GoodsTypeRow> rows = typeRows(db, QStringLiteral("1 = 1"), {});
    for (const GoodsTypeRow& r : rows)
        if (r.id == rootId)
            return subtreeInOrder(rows, r);
    return {};
}

// The next code is the largest child code plus one, so codes freed by deletion are not reused.
// Example: parent "01" whose largest child is "0107" gives "0108"; with no children it gives
// "0101"; a largest of "0199" is refused as full. "GoodsTypeNo <> ?" keeps the root out when the
// parent is the root.
NewCode newTypeCode(const QSqlDatabase& db, const QString& givenParent) {
    // The root's code is the empty text, never NULL: a null text would bind as NULL.
    const QString parentCode = givenParent.isNull() ? QStringLiteral("") : givenParent;
    if (parentCode.size() + 2 > kCodeWidth)
        return {{}, kMsgTypeTooDeep};
    const QString largest =
        scalar(db,
               QStringLiteral("SELECT max(GoodsTypeNo) FROM dGoodsType WHERE pGoodsTypeNo = ? AND "
                              "GoodsTypeNo <> ? AND [Level] > 0"),
               {parentCode, parentCode})
            .toString();
    int next = 1;
    if (!largest.isEmpty()) {
        // The last two digits count the children; the rest is the parent's code.
        next = largest.right(2).toInt() + 1;
        if (next > kMaxChildren)
            return {{}, kMsgTypeFull};
    }
    return {parentCode + QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0')), {}};
}

// A parentId of 0 means the root. Level = parent code length ÷ 2 + 1, so a parent "01" gives level
// 2 and a code "01xx". putLast puts the new type after its siblings.
ActionResult addGoodsType(const QSqlDatabase& db, qint64 parentId, QString name) {
    if (const QString problem = checkTypeName(name, kMsgTypeNameEmpty); !problem.isEmpty())
        return ActionResult::fail(problem);
    store::Transaction tx(db);
    const qint64 rootId = ensureRootType(db);
    const std::optional<GoodsTypeRow> parent = findGoodsType(db, parentId == 0 ? rootId : parentId);
    if (!parent)
        return ActionResult::fail(kMsgTypeGone);
    const NewCode code = newTypeCode(db, parent->code);
    if (!code.ok())
        return ActionResult::fail(code.message);
    const qint64 id =
        exec(db,
             QStringLiteral("INSERT INTO dGoodsType(GoodsTypeNo, GoodsTypeName, pGoodsTypeNo, [Level], "
                            "Remark, RecNo) VALUES(?, ?, ?, ?, '', 0)"),
             {code.code, name, parent->code, int(parent->code.size() / 2 + 1)})
            .lastInsertId()
            .toLongLong();
    typeSorter(db).putLast(id);
    tx.commit();
    return {{}, id};
}

ActionResult renameGoodsType(const QSqlDatabase& db, qint64 id, QString name) {
    if (const QString problem = checkTypeName(name, kMsgTypeRenameEmpty); !problem.isEmpty())
        return ActionResult::fail(problem);
    store::Transaction tx(db);
    const std::optional<GoodsTypeRow> type = findGoodsType(db, id);
    if (!type)
        return ActionResult::fail(kMsgTypeGone);
    if (type->isRoot())
        return ActionResult::fail(kMsgRootFixed);
    exec(db, QStringLiteral("UPDATE dGoodsType SET GoodsTypeName = ? WHERE ID = ?"), {name, id});
    tx.commit();
    return {{}, id};
}

// Refuses a type that is gone, the root, or a type with children. Otherwise it returns the
// confirmation text and the number of goods filed directly under the type's code.
TypeDeletion planTypeDeletion(const QSqlDatabase& db, qint64 id) {
    const std::optional<GoodsTypeRow> type = findGoodsType(db, id);
    if (!type)
        return {kMsgTypeGone, {}, 0};
    if (type->isRoot())
        return {kMsgRootFixed, {}, 0};
    if (childCount(db, *type) > 0)
        return {kMsgTypeHasChildren.arg(type->name), {}, 0};
    const int goods =
        scalar(db, QStringLiteral("SELECT count(*) FROM dGoodsInfo WHERE TypeNo = ?"), {type->code})
            .toInt();
    return {{}, (goods > 0 ? kAskDeleteTypeWithGoods : kAskDeleteType).arg(type->name), goods};
}

// The plan is repeated inside the transaction so the checks and the deletes see the same rows.
// When goods exist and withGoods is false, the question is returned as the failure. Stock rows are
// deleted first because the subquery finds them through the goods rows that are deleted next.
ActionResult deleteGoodsType(const QSqlDatabase& db, qint64 id, bool withGoods) {
    store::Transaction tx(db);
    const TypeDeletion plan = planTypeDeletion(db, id);
    if (!plan.refusal.isEmpty())
        return ActionResult::fail(plan.refusal);
    if (plan.goods > 0 && !withGoods)
        return ActionResult::fail(plan.question);
    const QString code = findGoodsType(db, id)->code;
    // The stock rows go with their goods: nothing could ever show or reach them again.
    exec(db, QStringLiteral("DELETE FROM dGoodsStock WHERE GoodsID IN (SELECT GoodsID FROM "
                            "dGoodsInfo WHERE TypeNo = ?)"),
         {code});
    exec(db, QStringLiteral("DELETE FROM dGoodsInfo WHERE TypeNo = ?"), {code});
    exec(db, QStringLiteral("DELETE FROM dGoodsType WHERE ID = ?"), {id});
    tx.commit();
    return {{}, id};
}

// Siblings are taken in display order (RecNo, ID) and step is an offset such as −1 or +1. Returns
// nothing at either end, for the root, or for a missing type.
std::optional<GoodsTypeRow> siblingOf(const QSqlDatabase& db, qint64 id, int step) {
    const std::optional<GoodsTypeRow> type = findGoodsType(db, id);
    if (!type || type->isRoot())
        return std::nullopt;
    const QList<GoodsTypeRow> siblings = typeRows(
        db, QStringLiteral("pGoodsTypeNo = ? AND [Level] > 0 ORDER BY RecNo, ID"), {type->parentCode});
    for (qsizetype i = 0; i < siblings.size(); ++i)
        if (siblings[i].id == id) {
            const qsizetype other = i + step;
            if (other < 0 || other >= siblings.size())
                return std::nullopt;
            return siblings[other];
        }
    return std::nullopt;
}

bool moveGoodsTypeBy(const QSqlDatabase& db, qint64 id, int step) {
    store::Transaction tx(db);
    const std::optional<GoodsTypeRow> other = siblingOf(db, id, step);
    if (!other)
        return false;
    // siblingOf succeeded, so the type exists.
    const std::optional<GoodsTypeRow> type = findGoodsType(db, id);
    if (type->recNo == other->recNo) {
        // Equal order numbers (an older file) would swap into the same order: number the
        // siblings 1, 2, 3 … as they are shown first.
        const QList<GoodsTypeRow> siblings =
            typeRows(db, QStringLiteral("pGoodsTypeNo = ? AND [Level] > 0 ORDER BY RecNo, ID"),
                     {type->parentCode});
        for (qsizetype i = 0; i < siblings.size(); ++i)
            exec(db, QStringLiteral("UPDATE dGoodsType SET RecNo = ? WHERE ID = ?"),
                 {int(i + 1), siblings[i].id});
    }
    typeSorter(db).swap(id, other->id);
    tx.commit();
    return true;
}

// Refuses the root, a drop onto the type itself, and a drop onto its current parent (codes
// compared case-insensitively), where nothing would change.
bool typeDropAccepted(const QSqlDatabase& db, qint64 id, qint64 targetId) {
    const std::optional<GoodsTypeRow> type = findGoodsType(db, id);
    const std::optional<GoodsTypeRow> target = findGoodsType(db, targetId);
    return type && target && !type->isRoot() && target->id != type->id &&
           target->code.compare(type->parentCode, Qt::CaseInsensitive) != 0;
}

TypeMove moveGoodsType(const QSqlDatabase& db, qint64 id, qint64 targetId) {
    store::Transaction tx(db);
    const std::optional<GoodsTypeRow> type = findGoodsType(db, id);
    const std::optional<GoodsTypeRow> target = findGoodsType(db, targetId);
    if (!type || !target)
        return {kMsgTypeGone, {}};
    if (type->isRoot())
        return {kMsgRootFixed, {}};
    if (!typeDropAccepted(db, id, targetId))
        return {kMsgMoveNotAccepted, {}};
    // A target whose code begins with the type's code lies inside the type's own subtree.
    if (!target->isRoot() && target->code.startsWith(type->code, Qt::CaseInsensitive))
        return {kMsgMoveIntoOwnChild, {}};
    // The new top code is taken among the target's children before anything is written, so it is
    // free.
    const NewCode top = newTypeCode(db, target->code);
    if (!top.ok())
        return {top.message, {}};

    // The rows come from the code range of the type's prefix and are put in tree order, so every
    // parent comes before its children.
    const QList<GoodsTypeRow> subtree = subtreeInOrder(
        typeRows(db, QStringLiteral("GoodsTypeNo >= ? AND GoodsTypeNo < ?"),
                 {type->code, prefixUpperBound(type->code)}),
        *type);
    // New codes in tree order: the type takes the new code, each child the next two digits
    // under its parent's new code.
    QHash<qint64, QString> newCodes{{type->id, top.code}};
    QHash<qint64, int> childrenNumbered;
    // Maps each old code to its ID so a node's parent can be found. Its new code is already known
    // because parents come first in tree order.
    QHash<QString, qint64> idByOldCode{{type->code.toUpper(), type->id}};
    for (const GoodsTypeRow& node : subtree)
        idByOldCode.insert(node.code.toUpper(), node.id);
    QList<CodeChange> moved;
    for (const GoodsTypeRow& node : subtree) {
        if (node.id != type->id) {
            const qint64 parent = idByOldCode.value(node.parentCode.toUpper());
            const int number = ++childrenNumbered[parent];
            if (number > kMaxChildren)
                return {kMsgTypeFull, {}};
            newCodes.insert(node.id, newCodes.value(parent) +
                                         QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
        }
        // Every code's width and child count is checked before any write, so a refused move
        // changes nothing.
        if (newCodes.value(node.id).size() > kCodeWidth)
            return {kMsgTypeTooDeep, {}};
        moved << CodeChange{node.code, newCodes.value(node.id)};
    }

    // Level is recomputed from the new code's length, and the goods follow their type by its old
    // code.
    for (qsizetype i = 0; i < subtree.size(); ++i) {
        const GoodsTypeRow& node = subtree[i];
        const QString code = newCodes.value(node.id);
        const QString parentCode =
            node.id == type->id ? target->code : newCodes.value(idByOldCode.value(node.parentCode.toUpper()));
        exec(db, QStringLiteral("UPDATE dGoodsType SET GoodsTypeNo = ?, pGoodsTypeNo = ?, [Level] = ? "
                                "WHERE ID = ?"),
             {code, parentCode, int(code.size() / 2), node.id});
        // Old and new codes never meet (the new ones all begin with a code that was free), so
        // the goods of one type never pick up another's.
        exec(db, QStringLiteral("UPDATE dGoodsInfo SET TypeNo = ? WHERE TypeNo = ?"), {code, node.code});
    }
    // Called with the type's old parent code, read before the move.
    typeSorter(db).moveToParent(type->parentCode, type->id);
    tx.commit();
    return {{}, moved};
}

} // namespace tavenor::trade
