/*
 * Reads and changes the finance-item table dFinaItemInfo: single rows by row ID or by live
 * FinaItemID, rows for the tree builder, and the picker and lookup lists. Each writing call opens
 * a store::Transaction and commits only after every step has run, so an early return skips the
 * commit. Sibling order (RecNo) goes through itemSorter: a new row is put last, a moved item goes
 * last in its new group with the old group's gap closed, and a row deleted for good closes its gap
 * before the row is removed. Soft deletion only sets IsDel, and the recycle view lists those rows
 * under their groups.
 */
#include "FinaItems.h"

#include "store/ConfigStore.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

const QString kItemTable = QStringLiteral("dFinaItemInfo");
const QString kItemColumns = QStringLiteral(
    "ID, FinaItemID, FinaItemType, FinaItemGroup, FinaItemName, FinaItemLevel, RecNo, IsDel");

// Columns are read by position, so this order must match kItemColumns: ID, FinaItemID,
// FinaItemType, FinaItemGroup, FinaItemName, FinaItemLevel, RecNo, IsDel.
FinaItemRow rowFrom(const QSqlQuery& q) {
    return {q.value(0).toLongLong(), q.value(1).toInt(),  q.value(2).toInt(),
            q.value(3).toInt(),      q.value(4).toString(), q.value(5).toInt(),
            q.value(6).toInt(),      q.value(7).toBool()};
}

// `where` is pasted into the SQL text after WHERE, and its ? placeholders take `binds` in order;
// findLiveItem appends ORDER BY and LIMIT through it. Only the first row returned is used.
std::optional<FinaItemRow> oneRow(const QSqlDatabase& db, const QString& where,
                                  const QVariantList& binds) {
    QSqlQuery q = exec(db, QStringLiteral("SELECT %1 FROM dFinaItemInfo WHERE %2")
                               .arg(kItemColumns, where),
                       binds);
    if (!q.next())
        return std::nullopt;
    return rowFrom(q);
}

// An empty result means the name passed; otherwise it is the caller's empty-name message or
// kMsgItemNameTooLong.
QString checkItemName(QString& name, const QString& emptyMessage) {
    return checkName(name, kItemTable, QStringLiteral("FinaItemName"), emptyMessage,
                     kMsgItemNameTooLong);
}

// The row is inserted with a new FinaItemID from the counter and RecNo 0, and putLast then gives
// it its place after its siblings. Returns the row ID, not the FinaItemID.
qint64 insertItem(const QSqlDatabase& db, int kind, int group, const QString& name, int level) {
    const int finaItemId = store::nextId(db, QStringLiteral("FinaItemID"));
    QSqlQuery q = exec(db,
                       QStringLiteral("INSERT INTO dFinaItemInfo(FinaItemID, FinaItemType, "
                                      "FinaItemGroup, FinaItemName, FinaItemLevel, RecNo, IsDel) "
                                      "VALUES(?, ?, ?, ?, ?, 0, 0)"),
                       {finaItemId, kind, group, name, level});
    const qint64 id = q.lastInsertId().toLongLong();
    itemSorter(db).putLast(id);
    return id;
}

} // namespace

std::optional<FinaItemRow> findItemRow(const QSqlDatabase& db, qint64 rowId) {
    return oneRow(db, QStringLiteral("ID = ?"), {rowId});
}

// If several live rows share a FinaItemID, ORDER BY ID LIMIT 1 takes the oldest.
std::optional<FinaItemRow> findLiveItem(const QSqlDatabase& db, int finaItemId) {
    return oneRow(db, QStringLiteral("FinaItemID = ? AND IsDel = 0 ORDER BY ID LIMIT 1"),
                  {finaItemId});
}

std::vector<store::TreeRow> itemTreeRows(const QSqlDatabase& db, int kind) {
    QSqlQuery q;
    // The first SELECT gives deleted rows of any kind, with PID the row ID of the row whose
    // FinaItemID is their group, or 0. The second adds each level-1 group holding a deleted row,
    // whether or not the group is deleted. A deleted group appears in both with identical columns
    // (PID 0, level 1), and UNION keeps one copy. Sorting by Level puts groups before items.
    if (kind == kRecycleView) {
        q = exec(db, QStringLiteral(
                         "SELECT * FROM ("
                         " SELECT a.ID, coalesce(b.ID, 0) AS PID, a.FinaItemName AS "
                         "NodeName, a.FinaItemLevel AS [Level], a.RecNo AS RecNo"
                         " FROM dFinaItemInfo a LEFT JOIN dFinaItemInfo b ON a.FinaItemGroup = "
                         "b.FinaItemID WHERE a.IsDel = 1"
                         " UNION"
                         " SELECT a.ID, 0 AS PID, a.FinaItemName AS NodeName, 1 AS [Level], "
                         "a.RecNo AS RecNo FROM dFinaItemInfo a WHERE a.FinaItemLevel = 1 AND "
                         "a.FinaItemID IN (SELECT FinaItemGroup FROM dFinaItemInfo WHERE IsDel = 1)"
                         ") ORDER BY [Level], PID, RecNo"));
    } else {
        // Only the single bound kind matches IN (?), so rows of type 3 are not listed here. Groups
        // get PID 0 because their FinaItemGroup 0 joins no row.
        q = exec(db,
                 QStringLiteral("SELECT a.ID, coalesce(b.ID, 0) AS PID, a.FinaItemName "
                                "AS NodeName, a.FinaItemLevel AS [Level], a.RecNo "
                                "FROM dFinaItemInfo a LEFT JOIN dFinaItemInfo b ON "
                                "a.FinaItemGroup = b.FinaItemID "
                                "WHERE a.IsDel = 0 AND a.FinaItemType IN (?) "
                                "ORDER BY a.FinaItemLevel, b.ID, a.RecNo"),
                 {kind});
    }
    return store::treeRowsFromQuery(q);
}

store::TTreeNodeSort itemSorter(const QSqlDatabase& db) {
    return store::TTreeNodeSort(db, kItemTable, QStringLiteral("FinaItemGroup"));
}

// A group is stored with FinaItemGroup 0 and level 1.
ActionResult addItemGroup(const QSqlDatabase& db, int kind, QString name) {
    if (const QString problem = checkItemName(name, kMsgGroupNameEmpty); !problem.isEmpty())
        return ActionResult::fail(problem);
    store::Transaction tx(db);
    const qint64 id = insertItem(db, kind, 0, name, 1);
    tx.commit();
    return {{}, id};
}

// The group row must exist, be undeleted and be at level 1; the new item takes the caller's kind,
// not the group's.
ActionResult addItem(const QSqlDatabase& db, int kind, qint64 groupRowId, QString name) {
    if (const QString problem = checkItemName(name, kMsgItemNameEmpty); !problem.isEmpty())
        return ActionResult::fail(problem);
    store::Transaction tx(db);
    const std::optional<FinaItemRow> group = findItemRow(db, groupRowId);
    if (!group || group->isDel || group->level != 1)
        return ActionResult::fail(kMsgItemMissing);
    const qint64 id = insertItem(db, kind, group->finaItemId, name, 2);
    tx.commit();
    return {{}, id};
}

ActionResult renameItem(const QSqlDatabase& db, qint64 rowId, QString name) {
    if (const QString problem = checkItemName(name, kMsgRenameEmpty); !problem.isEmpty())
        return ActionResult::fail(problem);
    store::Transaction tx(db);
    // No affected row means no row has that ID, and the call returns before the commit.
    if (exec(db, QStringLiteral("UPDATE dFinaItemInfo SET FinaItemName = ? WHERE ID = ?"),
             {name, rowId})
            .numRowsAffected() == 0)
        return ActionResult::fail(kMsgItemMissing);
    tx.commit();
    return {{}, rowId};
}

void swapItems(const QSqlDatabase& db, qint64 rowId, qint64 otherRowId) {
    itemSorter(db).swap(rowId, otherRowId);
}

// A drop on a group targets that group; a drop on an item targets its item's live group. Example:
// an item of group 5 dropped on another item of group 5 finds group 5, equal to item->group, so
// nothing.
std::optional<FinaItemRow> dropTargetGroup(const QSqlDatabase& db, qint64 rowId,
                                           qint64 targetRowId) {
    const std::optional<FinaItemRow> item = findItemRow(db, rowId);
    const std::optional<FinaItemRow> target = findItemRow(db, targetRowId);
    if (!item || !target || item->level != 2 || rowId == targetRowId)
        return std::nullopt;
    std::optional<FinaItemRow> group =
        target->level == 1 ? target : findLiveItem(db, target->group);
    if (!group || group->level != 1 || group->finaItemId == item->group)
        return std::nullopt;
    return group;
}

bool moveItemToGroup(const QSqlDatabase& db, qint64 rowId, qint64 groupRowId) {
    store::Transaction tx(db);
    const std::optional<FinaItemRow> item = findItemRow(db, rowId);
    const std::optional<FinaItemRow> group = findItemRow(db, groupRowId);
    // The same rules as dropTargetGroup are checked again on the rows as read in this transaction.
    if (!item || !group || item->level != 2 || group->level != 1 ||
        group->finaItemId == item->group)
        return false;
    exec(db, QStringLiteral("UPDATE dFinaItemInfo SET FinaItemGroup = ? WHERE ID = ?"),
         {group->finaItemId, rowId});
    // item still holds the old group's FinaItemID, read before the UPDATE, so the sorter can close
    // the gap there.
    itemSorter(db).moveToParent(item->group, rowId);
    tx.commit();
    return true;
}

void softDeleteItem(const QSqlDatabase& db, qint64 rowId) {
    store::Transaction tx(db);
    exec(db, QStringLiteral("UPDATE dFinaItemInfo SET IsDel = 1 WHERE ID = ?"), {rowId});
    tx.commit();
}

void restoreItem(const QSqlDatabase& db, qint64 rowId) {
    store::Transaction tx(db);
    // The second condition matches the level-1 row whose FinaItemID is the group of row rowId,
    // only when that row is an item. Restoring a group brings back the group alone; its deleted
    // items stay deleted.
    exec(db,
         QStringLiteral("UPDATE dFinaItemInfo SET IsDel = 0 WHERE ID = ? OR (FinaItemLevel = 1 "
                        "AND FinaItemID = (SELECT FinaItemGroup FROM dFinaItemInfo WHERE ID = ? "
                        "AND FinaItemLevel = 2))"),
         {rowId, rowId});
    tx.commit();
}

void deleteItemForGood(const QSqlDatabase& db, qint64 rowId) {
    store::Transaction tx(db);
    const std::optional<FinaItemRow> row = findItemRow(db, rowId);
    if (!row)
        return;
    // The gap is closed while the row still tells its place.
    itemSorter(db).closeGap(row->group, rowId);
    exec(db, QStringLiteral("DELETE FROM dFinaItemInfo WHERE ID = ?"), {rowId});
    tx.commit();
}

int clearRecycledItems(const QSqlDatabase& db) {
    store::Transaction tx(db);
    QList<qint64> ids;
    // IDs are collected and the query finished before deleting, so no SELECT is left open while
    // rows are removed and RecNo values shift.
    QSqlQuery q = exec(db, QStringLiteral("SELECT ID FROM dFinaItemInfo WHERE IsDel = 1"));
    while (q.next())
        ids << q.value(0).toLongLong();
    q.finish();
    for (qint64 id : ids)
        deleteItemForGood(db, id);
    tx.commit();
    return int(ids.size());
}

namespace {
QList<ItemChoice> choices(QSqlQuery q) {
    QList<ItemChoice> list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}
} // namespace

QList<ItemChoice> pickerGroups(const QSqlDatabase& db, int kind) {
    // Type 3 groups are offered for either kind; ties in RecNo fall back to ID order.
    return choices(exec(db,
                        QStringLiteral("SELECT FinaItemID, FinaItemName FROM dFinaItemInfo WHERE "
                                       "FinaItemType IN (?, 3) AND FinaItemLevel = 1 AND IsDel = 0 "
                                       "ORDER BY RecNo, ID"),
                        {kind}));
}

QList<ItemChoice> pickerItems(const QSqlDatabase& db, int groupFinaItemId) {
    return choices(exec(db,
                        QStringLiteral("SELECT FinaItemID, FinaItemName FROM dFinaItemInfo WHERE "
                                       "FinaItemGroup = ? AND FinaItemLevel = 2 AND IsDel = 0 "
                                       "ORDER BY RecNo, ID"),
                        {groupFinaItemId}));
}

QString itemListSql() {
    // The self-join keeps only rows whose FinaItemGroup matches some row's FinaItemID, which drops
    // groups (FinaItemGroup 0); rows are ordered by their group's RecNo, then their own. The
    // column order differs from kItemColumns.
    return QStringLiteral(
        "SELECT a.FinaItemID, a.FinaItemType, a.FinaItemGroup, a.FinaItemLevel, a.FinaItemName, "
        "a.ID, a.RecNo, a.IsDel FROM dFinaItemInfo a INNER JOIN dFinaItemInfo b ON "
        "a.FinaItemGroup = b.FinaItemID WHERE a.FinaItemType IN (?, 3) AND a.IsDel = 0 "
        "ORDER BY b.RecNo, a.RecNo, a.FinaItemLevel DESC, a.FinaItemID");
}

QList<FinaItemRow> itemList(const QSqlDatabase& db, int kind) {
    QList<FinaItemRow> rows;
    QSqlQuery q = exec(db, itemListSql(), {kind});
    while (q.next())
        rows.append({q.value(5).toLongLong(), q.value(0).toInt(), q.value(1).toInt(),
                     q.value(2).toInt(), q.value(4).toString(), q.value(3).toInt(),
                     q.value(6).toInt(), q.value(7).toBool()});
    return rows;
}

} // namespace tavenor::ledger
