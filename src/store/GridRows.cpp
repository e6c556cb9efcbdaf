/*
 * Reads the rows of a list in blocks of kBlockRows, holding at most kHeldBlocks of them in a
 * most-recently-used list. open() takes the statement and, when it has no key column, copies every
 * row into a temporary table at once; start() takes the row count from the aggregate and reads
 * block 0; row() maps a row number to its block through block(), which calls readBlock() on a
 * miss. readBlock() picks the cheapest read it can: LIMIT for the first block, a keyset step from
 * a cached neighbour, the reversed order for the last block, or else a key snapshot made once per
 * order. setSort() discards the cached blocks and the key snapshot, or re-sorts the row snapshot,
 * and then reads block 0 again.
 */
#include "GridRows.h"

#include <QAtomicInteger>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace tavenor::store {

namespace {

// Row r lives in block r / 200 at position r % 200; for example, row 450 is position 50 of block
// 2.
constexpr int kBlockRows = 200;
// With 200 rows per block, at most 1200 rows are held, whatever the size of the result.
constexpr int kHeldBlocks = 6;

// One counter for every reader, so each snapshot table gets its own number in grid_rows_N or
// grid_keys_N; fetchAndAddRelaxed gives every caller a different value.
QAtomicInteger<int> g_snapshotCounter{0};

// LIMIT reads and snapshot positions need a repeatable order, so an unsorted statement with a key
// is read by that key. An unsorted statement without a key gets an empty line.
QString effectiveOrder(const GridStatement& s) {
    const QString line = s.orderByLine();
    if (line.isEmpty() && !s.keyField.isEmpty())
        return QStringLiteral("ORDER BY a.") + s.keyField; // a stable order to read in blocks
    return line;
}

// The opposite of effectiveOrder, used for the last block and for reading backward. When unsorted,
// the key in descending order stands in for the implicit ascending key order. Otherwise only the
// direction of the sort flips.
QString reversedOrder(const GridStatement& s) {
    GridStatement r = s;
    if (r.sort.field.isEmpty()) {
        r.sort.field = s.keyField;
        r.sort.descending = true;
    } else {
        r.sort.descending = !s.sort.descending;
    }
    return r.orderByLine();
}

} // namespace

// Fields are looked up by their lower-cased name, so case does not matter. An unknown name, an
// out-of-range position or a default GridRow gives a null QVariant.
QVariant GridRow::value(const QString& field) const {
    if (!values_)
        return {};
    const int at = fieldIndex_->value(field.toLower(), -1);
    return at >= 0 && at < values_->size() ? values_->at(at) : QVariant();
}

// If two names differ only in case, insert keeps the later position.
QHash<QString, int> gridFieldIndex(const QStringList& fields) {
    QHash<QString, int> index;
    for (int i = 0; i < fields.size(); ++i)
        index.insert(fields[i].toLower(), i);
    return index;
}

// dropSnapshot can run a DROP that throws; the error is swallowed so that destroying a reader
// never throws.
GridRowReader::~GridRowReader() {
    try {
        dropSnapshot();
    } catch (const DbError&) {
    }
}

// close() runs before db_ is replaced, so the old snapshot is dropped on the connection that made
// it. The row count is only known after start().
void GridRowReader::open(const QSqlDatabase& db, const GridStatement& statement) {
    close();
    db_ = db;
    statement_ = statement;
    rowSnapshot_ = statement_.keyField.isEmpty();
    if (rowSnapshot_)
        makeRowSnapshot();
}

// Must follow open(). rows_ bounds the size of every block, including the last.
void GridRowReader::start(qint64 rows) {
    rows_ = rows;
    open_ = true;
    readFirstBlock();
}

// keysetUsable_ is worked out again for each order, because an index may serve one sort column and
// not another. A row snapshot always reads by rowid, so it never uses keyset.
void GridRowReader::readFirstBlock() {
    Block first{0, readBlock(0)};
    cache_.push_front(std::move(first));
    keysetUsable_ = !rowSnapshot_ && orderUsesIndex();
}

// The sorted copy is created before the old table is dropped. If the CREATE throws, snapshot_
// still names the old table. readFromSnapshot relies on the rowids of the new table following the
// insertion order.
void GridRowReader::setSort(const SortOrder& sort) {
    statement_.sort = sort;
    cache_.clear();
    if (rowSnapshot_) {
        // Sort the snapshot itself: the rows do not change, only their order.
        const QString old = snapshot_;
        const QString name =
            QStringLiteral("grid_rows_%1").arg(g_snapshotCounter.fetchAndAddRelaxed(1));
        exec(db_, QStringLiteral("CREATE TEMP TABLE ") + name +
                      QStringLiteral(" AS SELECT * FROM temp.") + old + QStringLiteral(" a ") +
                      effectiveOrder(statement_));
        snapshot_ = name;
        exec(db_, QStringLiteral("DROP TABLE IF EXISTS temp.") + old);
    } else {
        // The key snapshot holds the keys in the old order, so it goes. The next read that needs
        // one makes it again.
        dropSnapshot();
    }
    readFirstBlock();
}

// fields_ is cleared so that the first read of the next statement takes its column names.
void GridRowReader::close() {
    cache_.clear();
    open_ = false;
    rows_ = 0;
    fields_.clear();
    fieldIndex_.clear();
    keysetUsable_ = false;
    dropSnapshot();
    rowSnapshot_ = false;
}

// Only the first query after open() sets fields_ and fieldIndex_. Every later query here selects *
// from the same statement or from its snapshot, so they get the same columns.
QVector<GridRowReader::Row> GridRowReader::readRows(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(db_, sql, binds);
    const QSqlRecord record = q.record();
    if (fields_.isEmpty()) {
        for (int i = 0; i < record.count(); ++i)
            fields_ << record.fieldName(i);
        fieldIndex_ = gridFieldIndex(fields_);
    }
    const int n = record.count();
    QVector<Row> rows;
    while (q.next()) {
        Row row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        rows << std::move(row);
    }
    return rows;
}

// wanted is the count of rows left for this block. With rows_ = 450, block 2 wants 50 and block 3
// wants -150, so it returns empty. Block 0 is always read, even when the count is 0.
QVector<GridRowReader::Row> GridRowReader::readBlock(int index) {
    const int first = index * kBlockRows;
    const int wanted = int(std::min<qint64>(kBlockRows, rows_ - first));
    if (wanted <= 0 && index > 0)
        return {};
    // Once a snapshot exists, whether of rows or of keys, every block is read from it.
    if (!snapshot_.isEmpty())
        return readFromSnapshot(index);
    if (index == 0) {
        return readRows(QStringLiteral("SELECT * FROM (") + statement_.sql +
                            QStringLiteral(") a\n") + effectiveOrder(statement_) +
                            QStringLiteral(" LIMIT %1").arg(kBlockRows),
                        statement_.binds);
    }
    // Either cached neighbour may serve. A keyset result counts only when it has exactly wanted
    // rows; a short result, for example when rows changed since the count, tries the other
    // neighbour or falls through.
    if (keysetUsable_) {
        for (const Block& b : cache_) {
            if (b.index != index - 1 && b.index != index + 1)
                continue;
            QVector<Row> rows = readKeyset(index, b, b.index == index - 1);
            if (rows.size() == wanted)
                return rows;
        }
        // The last block is read as the first rows of the reversed order. With rows_ = 450, block
        // 2 reads 50 rows in reverse and then turns them round.
        if (first + wanted >= rows_) {
            // The last block: the order reversed, then turned round.
            QVector<Row> rows = readRows(QStringLiteral("SELECT * FROM (") + statement_.sql +
                                             QStringLiteral(") a\n") + reversedOrder(statement_) +
                                             QStringLiteral(" LIMIT %1").arg(wanted),
                                         statement_.binds);
            std::reverse(rows.begin(), rows.end());
            if (rows.size() == wanted)
                return rows;
        }
    }
    // Reached for a far jump, for an order no index serves, or when a keyset read fell short. The
    // key snapshot is made once and then serves every later block.
    makeKeySnapshot();
    return readFromSnapshot(index);
}

// The block after (forward) or before a neighbouring block, by the sort value and key of the
// neighbour's edge row.
QVector<GridRowReader::Row> GridRowReader::readKeyset(int index, const Block& neighbour,
                                                      bool forward) {
    // An empty neighbour has no edge row, so the caller moves on.
    if (neighbour.rows.isEmpty())
        return {};
    const Row& edge = forward ? neighbour.rows.last() : neighbour.rows.first();
    const int keyAt = fieldAt(statement_.keyField);
    if (keyAt < 0)
        return {};
    const QVariant keyValue = edge[keyAt];
    const QString& sortField = statement_.sort.field;
    // When sorting by the unique key alone, a single comparison on it is enough.
    const bool byKeyOnly =
        sortField.isEmpty() || sortField.compare(statement_.keyField, Qt::CaseInsensitive) == 0;
    // Unsorted rows run in ascending key order (effectiveOrder).
    const bool descending = statement_.sort.field.isEmpty() ? false : statement_.sort.descending;
    // Moving forward in a descending order, or backward in an ascending one, goes down.
    const bool down = forward == descending;
    const QString lt = down ? QStringLiteral("<") : QStringLiteral(">");
    const QString le = down ? QStringLiteral("<=") : QStringLiteral(">=");
    const QString key = QStringLiteral("a.") + statement_.keyField;
    QString where;
    QVariantList binds = statement_.binds;
    if (byKeyOnly) {
        where = key + lt + QStringLiteral(" ?");
        binds << keyValue;
    } else {
        const int sortAt = fieldAt(sortField);
        // A comparison with null is never true, so a keyset step cannot pass a null sort value.
        // Returning empty sends readBlock to the snapshot.
        if (sortAt < 0 || edge[sortAt].isNull())
            return {}; // rows of a null sort value are read from the snapshot
        const QVariant sortValue = edge[sortAt];
        const QString s = QStringLiteral("a.") + sortField;
        where = QStringLiteral("%1 %2 ? AND (%1 %3 ? OR %4 %3 ?)").arg(s, le, lt, key);
        binds << sortValue << sortValue << keyValue;
    }
    const int first = index * kBlockRows;
    const int wanted = int(std::min<qint64>(kBlockRows, rows_ - first));
    // Going backward reads in reversed order, so the LIMIT takes the rows nearest before the edge;
    // reversing them afterwards restores the list order.
    const QString order = forward ? effectiveOrder(statement_) : reversedOrder(statement_);
    QVector<Row> rows =
        readRows(QStringLiteral("SELECT * FROM (") + statement_.sql + QStringLiteral(") a WHERE ") +
                     where + QLatin1Char('\n') + order + QStringLiteral(" LIMIT %1").arg(wanted),
                 binds);
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// n INTEGER PRIMARY KEY is filled 1, 2, … in insert order, which follows effectiveOrder, so row r
// has n = r + 1. There is one snapshot per order, which is why the early return exists.
void GridRowReader::makeKeySnapshot() {
    if (!snapshot_.isEmpty())
        return;
    const QString name =
        QStringLiteral("grid_keys_%1").arg(g_snapshotCounter.fetchAndAddRelaxed(1));
    exec(db_, QStringLiteral("CREATE TEMP TABLE ") + name +
                  QStringLiteral("(n INTEGER PRIMARY KEY, k)"));
    // snapshot_ is set before the INSERT, so the table is still dropped later if the INSERT
    // throws.
    snapshot_ = name;
    exec(db_,
         QStringLiteral("INSERT INTO temp.") + name + QStringLiteral("(k) SELECT a.") +
             statement_.keyField + QStringLiteral(" FROM (") + statement_.sql +
             QStringLiteral(") a\n") + effectiveOrder(statement_),
         statement_.binds);
}

// Whole rows are copied in order, and readFromSnapshot pages through them by rowid.
void GridRowReader::makeRowSnapshot() {
    const QString name =
        QStringLiteral("grid_rows_%1").arg(g_snapshotCounter.fetchAndAddRelaxed(1));
    exec(db_,
         QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" AS ") +
             QStringLiteral("SELECT * FROM (") + statement_.sql + QStringLiteral(") a\n") +
             effectiveOrder(statement_),
         statement_.binds);
    snapshot_ = name;
}

// The name is cleared before the DROP, so a DROP that throws is not tried again on the same table.
// Nothing is run on a closed or invalid connection.
void GridRowReader::dropSnapshot() {
    if (snapshot_.isEmpty())
        return;
    const QString name = snapshot_;
    snapshot_.clear();
    if (db_.isValid() && db_.isOpen())
        exec(db_, QStringLiteral("DROP TABLE IF EXISTS temp.") + name);
}

// Block k covers the positions after 200k up to 200k + 200; block 2 reads rowids 401 to 600, which
// are rows 400 to 599.
QVector<GridRowReader::Row> GridRowReader::readFromSnapshot(int index) {
    const qint64 from = qint64(index) * kBlockRows;
    if (rowSnapshot_) {
        return readRows(QStringLiteral("SELECT * FROM temp.") + snapshot_ +
                            QStringLiteral(" WHERE rowid > ? AND rowid <= ? ORDER BY rowid"),
                        {from, from + kBlockRows});
    }
    // A key snapshot gives only the keys of the block. The rows are then fetched by those keys,
    // which come back in no order, and are placed by the text of their key.
    QVariantList keys;
    {
        QSqlQuery q = exec(db_,
                           QStringLiteral("SELECT k FROM temp.") + snapshot_ +
                               QStringLiteral(" WHERE n > ? AND n <= ? ORDER BY n"),
                           {from, from + kBlockRows});
        while (q.next())
            keys << q.value(0);
    }
    if (keys.isEmpty())
        return {};
    QVariantList binds = statement_.binds;
    binds << keys;
    QVector<Row> unordered = readRows(statement_.selectByKeysSql(int(keys.size())), binds);
    const int keyAt = fieldAt(statement_.keyField);
    QHash<QString, int> position;
    for (int i = 0; i < keys.size(); ++i)
        position.insert(keys[i].toString(), i);
    // The slot of a key whose row is no longer there stays an empty vector, and row() returns null
    // for it.
    QVector<Row> rows(keys.size());
    for (Row& r : unordered) {
        const auto it = position.constFind(r[keyAt].toString());
        if (it != position.constEnd())
            rows[*it] = std::move(r);
    }
    return rows;
}

// The plan is asked for with LIMIT 1. A step that builds a temporary B-tree for ORDER BY means the
// whole result is sorted before its first row, so a keyset read would cost as much as that sort.
bool GridRowReader::orderUsesIndex() const {
    QSqlQuery q =
        exec(db_,
             QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM (") + statement_.sql +
                 QStringLiteral(") a\n") + effectiveOrder(statement_) + QStringLiteral(" LIMIT 1"),
             statement_.binds);
    const int detail = q.record().indexOf(QStringLiteral("detail"));
    while (q.next())
        if (q.value(detail).toString().contains(QLatin1String("B-TREE FOR ORDER BY")))
            return false;
    return true;
}

// A hit is moved to the front by splice, without copying its rows. A miss is read, put in front,
// and the least recently used blocks past six are dropped; the new front block is never the one
// removed.
const GridRowReader::Block& GridRowReader::block(int index) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->index == index) {
            if (it != cache_.begin())
                cache_.splice(cache_.begin(), cache_, it);
            return cache_.front();
        }
    Block b{index, readBlock(index)};
    cache_.push_front(std::move(b));
    while (int(cache_.size()) > kHeldBlocks)
        cache_.pop_back();
    return cache_.front();
}

// A DbError becomes null, so a database that went away does not throw into the grid. A block that
// is short, or a slot left empty by readFromSnapshot, also gives null.
const QVector<QVariant>* GridRowReader::row(int row) {
    if (!open_ || row < 0 || row >= rows_)
        return nullptr;
    try {
        const Block& b = block(row / kBlockRows);
        const int at = row % kBlockRows;
        if (at >= b.rows.size() || b.rows[at].isEmpty())
            return nullptr;
        return &b.rows[at];
    } catch (const DbError&) {
        return nullptr;
    }
}

// At most kHeldBlocks × kBlockRows, that is 1200.
int GridRowReader::heldRows() const {
    int n = 0;
    for (const Block& b : cache_)
        n += int(b.rows.size());
    return n;
}

} // namespace tavenor::store
