#pragma once
// Finance items: the income and expense categories that batch details are booked against. Per
// kind (1 income, 2 expense) a two-level tree: groups (level 1, FinaItemGroup 0) and their
// items (level 2, FinaItemGroup = the group's FinaItemID). RecNo numbers siblings 1, 2, 3 …
//
// Deletion is soft first: a deleted row keeps its FinaItemID, so the details booked on it stay
// readable; it only leaves the trees and pickers. From the recycle view a row is restored or
// deleted for good, and its siblings close ranks.

#include "LedgerText.h"
#include "store/TreeNodeSort.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace tavenor::ledger {

inline constexpr int kIncomeKind = 1;
inline constexpr int kExpenseKind = 2;
inline constexpr int kRecycleView = -1;

inline const QString kMsgGroupNameEmpty = QStringLiteral("增加分类需要输入分类的名称！");
inline const QString kMsgItemNameEmpty = QStringLiteral("先输入科目(不能为空)！");
inline const QString kMsgRenameEmpty = QStringLiteral("科目名称不能为空！");
inline const QString kMsgItemNameTooLong = QStringLiteral("科目名称不能超过%1个字！");
inline const QString kMsgItemMissing = QStringLiteral("该科目已不存在，请刷新后再试！");

struct FinaItemRow {
    qint64 id = 0;
    int finaItemId = 0;
    int kind = 0;
    int group = 0; // FinaItemID of the group, 0 for a group
    QString name;
    int level = 0;
    int recNo = 0;
    bool isDel = false;
};

std::optional<FinaItemRow> findItemRow(const QSqlDatabase& db, qint64 rowId);
// The undeleted item or group with that FinaItemID.
std::optional<FinaItemRow> findLiveItem(const QSqlDatabase& db, int finaItemId);

// Rows for the tree builder: the kind's undeleted groups and items (kind 1 or 2), or the
// deleted rows of both kinds under their groups (kRecycleView). A node's key is the row ID.
std::vector<store::TreeRow> itemTreeRows(const QSqlDatabase& db, int kind);

// The sibling order of the items table.
store::TTreeNodeSort itemSorter(const QSqlDatabase& db);

// A new group of the kind, placed last among the groups. key: the new row ID.
ActionResult addItemGroup(const QSqlDatabase& db, int kind, QString name);
// A new item under the group of row `groupRowId`, placed last in it. key: the new row ID.
ActionResult addItem(const QSqlDatabase& db, int kind, qint64 groupRowId, QString name);
ActionResult renameItem(const QSqlDatabase& db, qint64 rowId, QString name);
// The two rows exchange their places (up and down).
void swapItems(const QSqlDatabase& db, qint64 rowId, qint64 otherRowId);

// Where dropping item `rowId` on row `targetRowId` would move it: the target group's row, or
// nothing when the drop does nothing (a group dragged, the item itself, its own group or an
// item of its own group).
std::optional<FinaItemRow> dropTargetGroup(const QSqlDatabase& db, qint64 rowId,
                                           qint64 targetRowId);
// Moves the item under the group of row `groupRowId`: last in the new group, the old group's
// gap closed. False when there was nothing to move.
bool moveItemToGroup(const QSqlDatabase& db, qint64 rowId, qint64 groupRowId);

void softDeleteItem(const QSqlDatabase& db, qint64 rowId);
// Brings the row back; an item whose group is deleted brings its group back too, or it would
// have nowhere to show.
void restoreItem(const QSqlDatabase& db, qint64 rowId);
// Deletes the row for good, its later siblings moving up one place.
void deleteItemForGood(const QSqlDatabase& db, qint64 rowId);
// Deletes every soft-deleted row for good, closing each gap. Returns the number deleted.
int clearRecycledItems(const QSqlDatabase& db);

// ---- The item picker -----------------------------------------------------------------------

struct ItemChoice {
    int finaItemId = 0;
    QString name;
    bool operator==(const ItemChoice&) const = default;
};
// The undeleted groups of the kind (and of the old "both kinds" value 3), in order.
QList<ItemChoice> pickerGroups(const QSqlDatabase& db, int kind);
// The undeleted items of a group, in order.
QList<ItemChoice> pickerItems(const QSqlDatabase& db, int groupFinaItemId);

// The entry dialogs' lookup list of a kind: items only (rows with a group), in group order
// and then item order.
QString itemListSql();
QList<FinaItemRow> itemList(const QSqlDatabase& db, int kind);

} // namespace tavenor::ledger
