/*
 * Turns query rows into an ordered list of tree-control nodes, and keeps the sibling-order column
 * RecNo of a schema table consistent. treeRowsFromQuery reads the rows, buildTree links each row
 * to an earlier parent by index, and findNodeByKey locates a node afterwards. TTreeNodeSort checks
 * its table and parent column once in the constructor, then formats only those schema names into
 * its SQL, with every value bound. moveToParent relies on closeGap running before putLast, while
 * the row still holds its old RecNo.
 */
#include "TreeNodeSort.h"

#include "Database.h"
#include "Schema.h"

#include <QHash>
#include <QSqlRecord>
#include <stdexcept>

namespace tavenor::store {

// A missing Level column gives level 0. If ID, PID or NodeName is missing, indexOf returns -1 and
// that value reads as 0 or empty text.
std::vector<TreeRow> treeRowsFromQuery(QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    const int id = rec.indexOf(QStringLiteral("ID"));
    const int pid = rec.indexOf(QStringLiteral("PID"));
    const int name = rec.indexOf(QStringLiteral("NodeName"));
    const int level = rec.indexOf(QStringLiteral("Level"));
    std::vector<TreeRow> rows;
    while (query.next())
        rows.push_back({query.value(id).toLongLong(), query.value(pid).toLongLong(),
                        query.value(name).toString(), level >= 0 ? query.value(level).toInt() : 0});
    return rows;
}

std::vector<TreeNode> buildTree(const std::vector<TreeRow>& rows) {
    std::vector<TreeNode> nodes;
    nodes.reserve(rows.size());
    QHash<qlonglong, int> firstNodeOfKey; // only nodes made before the current row
    // Example: rows (ID 1, PID 0), (2, 1), (3, 2), (4, 9) give node 0 at top level, node 1 under
    // node 0, node 2 under node 1, and node 3 at top level, because no earlier row has ID 9.
    for (const TreeRow& row : rows) {
        TreeNode node{row.id, row.name, row.level, -1, 0};
        if (const auto parent = firstNodeOfKey.constFind(row.pid);
            parent != firstNodeOfKey.constEnd()) {
            node.parent = parent.value();
            node.imageIndex = 1;
        }
        nodes.push_back(node);
        // The lookup happens before the insertion, so a row whose PID is its own ID stays
        // top-level, and a repeated ID keeps pointing at its first node.
        if (!firstNodeOfKey.contains(row.id))
            firstNodeOfKey.insert(row.id, int(nodes.size()) - 1);
    }
    return nodes;
}

int findNodeByKey(const std::vector<TreeNode>& nodes, qlonglong key) {
    // Scans from the end, so with repeated keys it finds the last node, not the first one that
    // buildTree links children to.
    for (int i = int(nodes.size()) - 1; i >= 0; --i)
        if (nodes[size_t(i)].key == key)
            return i;
    return -1;
}

TTreeNodeSort::TTreeNodeSort(const QSqlDatabase& db, const QString& table,
                             const QString& parentColumn)
    : db_(db) {
    const TableDef* def = findTable(table);
    if (!def)
        throw std::invalid_argument("TTreeNodeSort: unknown table " + table.toStdString());
    const ColumnDef* parent = def->column(parentColumn);
    if (!parent)
        throw std::invalid_argument("TTreeNodeSort: unknown column " + table.toStdString() + "." +
                                    parentColumn.toStdString());
    if (!def->column(QStringLiteral("ID")) || !def->column(QStringLiteral("RecNo")))
        throw std::invalid_argument("TTreeNodeSort: table " + table.toStdString() +
                                    " has no ID and RecNo");
    // The schema's own spelling: these two names are the only text joined into statements.
    table_ = def->name;
    parent_ = parent->name;
}

void TTreeNodeSort::putLast(qlonglong id) {
    // The self-join picks the rows that share the row's parent value, excluding the row itself;
    // siblings at 1, 2 and 4 give 5. With no siblings, a NULL parent (NULL = NULL is not true) or
    // a missing row, max is NULL and the row gets 1.
    Transaction tx(db_);
    const QVariant last =
        scalar(db_,
               QStringLiteral("SELECT max(a.RecNo + 1) FROM %1 a, %1 b WHERE a.%2 = b.%2 AND "
                              "b.ID = ? AND a.ID <> b.ID")
                   .arg(table_, parent_),
               {id});
    exec(db_, QStringLiteral("UPDATE %1 SET RecNo = ? WHERE ID = ?").arg(table_),
         {last.isNull() ? 1 : last.toInt(), id});
    tx.commit();
}

void TTreeNodeSort::closeGap(const QVariant& parent, qlonglong id) {
    // The subquery reads the row's own RecNo, so this has to run before putLast changes it.
    // Example: siblings 1..4 with the row at 2 become 1, 2, 3. A missing row makes the comparison
    // NULL, and nothing moves.
    exec(db_,
         QStringLiteral("UPDATE %1 SET RecNo = RecNo - 1 WHERE %2 = ? AND "
                        "RecNo > (SELECT RecNo FROM %1 WHERE ID = ?)")
             .arg(table_, parent_),
         {parent, id});
}

void TTreeNodeSort::moveToParent(const QVariant& oldParent, qlonglong id) {
    Transaction tx(db_);
    closeGap(oldParent, id);
    putLast(id);
    tx.commit();
}

void TTreeNodeSort::swap(qlonglong id, qlonglong idTo) {
    const QString read = QStringLiteral("SELECT RecNo FROM %1 WHERE ID = ?").arg(table_);
    const QString write = QStringLiteral("UPDATE %1 SET RecNo = ? WHERE ID = ?").arg(table_);
    Transaction tx(db_);
    // Both values are read before either write, and finish() releases the two reads before the
    // updates run. A missing row returns before commit.
    QSqlQuery first = exec(db_, read, {id});
    QSqlQuery second = exec(db_, read, {idTo});
    if (!first.next() || !second.next())
        return;
    const QVariant recNo = first.value(0);
    const QVariant recNoTo = second.value(0);
    first.finish();
    second.finish();
    exec(db_, write, {recNoTo, id});
    exec(db_, write, {recNo, idTo});
    tx.commit();
}

} // namespace tavenor::store
