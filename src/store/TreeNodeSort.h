#pragma once
// Trees kept in tables: the nodes of a tree control built from (ID, PID, NodeName, Level) rows,
// and the order of siblings kept in RecNo (1, 2, 3 … under each parent).

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

namespace tavenor::store {

struct TreeRow {
    qlonglong id = 0;
    qlonglong pid = 0;
    QString name;
    int level = 0;
};

// One node of a tree control, in the order the control shows them when parents come first.
struct TreeNode {
    qlonglong key = 0; // the row's ID
    QString name;
    int level = 0;
    int parent = -1;    // index of the parent node in the list, -1 for a top-level node
    int imageIndex = 0; // 1 for a child node
};

// The rows of a query with the columns ID, PID, NodeName and Level, from its current position.
std::vector<TreeRow> treeRowsFromQuery(QSqlQuery& query);

// A row goes under the first node made before it whose key equals its PID; without one it is
// a top-level node. Parents must therefore come before their children (callers order by
// parent, level and RecNo); a row whose parent comes later, or whose PID is 0, is top-level.
std::vector<TreeNode> buildTree(const std::vector<TreeRow>& rows);

// The index of the last node whose key equals `key`, -1 when there is none.
int findNodeByKey(const std::vector<TreeNode>& nodes, qlonglong key);

// The order of siblings in table T with parent column P: RecNo numbers the rows under one
// parent 1, 2, 3 … Table and column names are checked against the schema when the service
// is made (std::invalid_argument for an unknown name); every value is a bound parameter.
// Database errors rise as DbError.
class TTreeNodeSort {
public:
    TTreeNodeSort(const QSqlDatabase& db, const QString& table, const QString& parentColumn);

    // The row gets the place after the last of its siblings (RecNo 1 when it has none).
    void putLast(qlonglong id);
    // Every sibling under `parent` that comes after the row moves one place up (the row
    // itself is usually under another parent already).
    void closeGap(const QVariant& parent, qlonglong id);
    // After the caller has written the new parent into the row: close the gap under the old
    // parent and put the row last under the new one, as one unit.
    void moveToParent(const QVariant& oldParent, qlonglong id);
    // The two rows exchange their places; nothing changes when either row is missing.
    void swap(qlonglong id, qlonglong idTo);

    const QString& table() const { return table_; }
    const QString& parentColumn() const { return parent_; }

private:
    QSqlDatabase db_;
    QString table_;
    QString parent_;
};

} // namespace tavenor::store
