#include "GridModel.h"

#include "Money.h"

#include <QAtomicInteger>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace tavenor::store {

namespace {

constexpr int kBlockRows = 200;
constexpr int kHeldBlocks = 6;

QAtomicInteger<int> g_snapshotCounter{0};

QString effectiveOrder(const GridStatement& s) {
    const QString line = s.orderByLine();
    if (line.isEmpty() && !s.keyField.isEmpty())
        return QStringLiteral("ORDER BY a.") + s.keyField; // a stable order to read in blocks
    return line;
}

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

bool isNumeric(ColumnKind kind) {
    return kind == ColumnKind::Int || kind == ColumnKind::Money || kind == ColumnKind::Number;
}

} // namespace

QList<GridTotalsGroup> readTotalsGroups(const QSqlDatabase& db, const GridStatement& statement,
                                        const GridTotalsRule& rule) {
    GridModel model;
    model.setDatabase(db);
    model.setTotalsRule(rule);
    model.runAggregateOnly(statement);
    return model.totalsGroups();
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() {
    try {
        dropSnapshot();
    } catch (const DbError&) {
    }
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

int GridModel::columnOf(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::setColumnVisible(int column, bool visible) {
    if (column >= 0 && column < columns_.size())
        columns_[column].visible = visible;
}

void GridModel::setStatement(const GridStatement& statement) {
    beginResetModel();
    try {
        dropSnapshot();
        cache_.clear();
        statement_ = statement;
        fields_.clear();
        fieldIndex_.clear();
        rowSnapshot_ = statement_.keyField.isEmpty();
        if (rowSnapshot_)
            makeRowSnapshot();
        runAggregate();
        open_ = true;
        Block first{0, readBlock(0)};
        cache_.push_front(std::move(first));
        keysetUsable_ = !rowSnapshot_ && orderUsesIndex();
    } catch (...) {
        open_ = false;
        rows_ = 0;
        groups_.clear();
        footers_.clear();
        cache_.clear();
        endResetModel();
        Q_EMIT totalsChanged();
        throw;
    }
    endResetModel();
    Q_EMIT totalsChanged();
}

void GridModel::runAggregateOnly(const GridStatement& statement) {
    statement_ = statement;
    rowSnapshot_ = false;
    runAggregate();
}

void GridModel::requery() {
    if (open_)
        setStatement(statement_);
}

void GridModel::setSort(const SortOrder& sort) {
    if (!open_) {
        statement_.sort = sort;
        return;
    }
    beginResetModel();
    try {
        statement_.sort = sort;
        cache_.clear();
        if (rowSnapshot_) {
            // Sort the snapshot itself: the rows do not change, only their order.
            const QString old = snapshot_;
            const QString name = QStringLiteral("grid_rows_%1").arg(g_snapshotCounter.fetchAndAddRelaxed(1));
            exec(db_, QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" AS SELECT * FROM temp.") +
                          old + QStringLiteral(" a ") + effectiveOrder(statement_));
            snapshot_ = name;
            exec(db_, QStringLiteral("DROP TABLE IF EXISTS temp.") + old);
        } else {
            dropSnapshot();
        }
        Block first{0, readBlock(0)};
        cache_.push_front(std::move(first));
        keysetUsable_ = !rowSnapshot_ && orderUsesIndex();
    } catch (...) {
        cache_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void GridModel::clear() {
    beginResetModel();
    try {
        dropSnapshot();
    } catch (const DbError&) {
    }
    cache_.clear();
    open_ = false;
    rows_ = 0;
    groups_.clear();
    footers_.clear();
    endResetModel();
    Q_EMIT totalsChanged();
}

// One aggregate over the rows of the list: the count, the totals by group and the footers.
void GridModel::runAggregate() {
    QStringList expressions{QStringLiteral("count(*)")};
    for (const QString& g : totalsRule_.groupBy)
        expressions << QStringLiteral("a.") + g;
    for (const QString& m : totalsRule_.moneySums)
        expressions << moneyUnitsSum(QStringLiteral("a.") + m);
    QList<int> footerColumns;
    for (int c = 0; c < columns_.size(); ++c) {
        const GridColumn& col = columns_[c];
        if (col.footer != FooterKind::Sum)
            continue;
        footerColumns << c;
        const QString field = QStringLiteral("a.") + (col.footerField.isEmpty() ? col.field : col.footerField);
        expressions << (col.kind == ColumnKind::Money ? moneyUnitsSum(field)
                                                      : QStringLiteral("total(%1)").arg(field));
    }
    QStringList groupBy;
    for (const QString& g : totalsRule_.groupBy)
        groupBy << QStringLiteral("a.") + g;

    QString sql;
    QVariantList binds;
    if (rowSnapshot_) {
        sql = QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM temp.") + snapshot_ + QStringLiteral(" a");
        if (!groupBy.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", ")) +
                   QStringLiteral(" ORDER BY ") + groupBy.join(QStringLiteral(", "));
    } else {
        sql = statement_.aggregateSql(expressions, groupBy);
        binds = statement_.binds;
    }

    rows_ = 0;
    groups_.clear();
    footers_.clear();
    QList<qint64> footerUnits(footerColumns.size(), 0);
    QList<double> footerTotals(footerColumns.size(), 0.0);
    QSqlQuery q = exec(db_, sql, binds);
    const int nGroup = int(totalsRule_.groupBy.size());
    const int nMoney = int(totalsRule_.moneySums.size());
    while (q.next()) {
        const qint64 count = q.value(0).toLongLong();
        rows_ += count;
        if (count == 0 && groupBy.isEmpty())
            continue; // the one row of an aggregate without GROUP BY over no rows
        GridTotalsGroup g;
        g.rows = count;
        for (int i = 0; i < nGroup; ++i)
            g.keys << q.value(1 + i);
        for (int i = 0; i < nMoney; ++i)
            g.units << q.value(1 + nGroup + i).toLongLong();
        for (int i = 0; i < footerColumns.size(); ++i) {
            const QVariant v = q.value(1 + nGroup + nMoney + i);
            if (columns_[footerColumns[i]].kind == ColumnKind::Money)
                footerUnits[i] += v.toLongLong();
            else
                footerTotals[i] += v.toDouble();
        }
        if (!groupBy.isEmpty())
            groups_ << g;
    }
    for (int i = 0; i < footerColumns.size(); ++i) {
        const int c = footerColumns[i];
        footers_.insert(c, columns_[c].kind == ColumnKind::Money
                               ? QVariant(Money::fromUnits(footerUnits[i]).toDouble())
                               : QVariant(footerTotals[i]));
    }
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].footer == FooterKind::Count)
            footers_.insert(c, QVariant(rows_));
}

QVariant GridModel::footerValue(int column) const {
    return open_ ? footers_.value(column) : QVariant();
}

QString GridModel::footerText(int column) const {
    if (open_ && column >= 0 && column < columns_.size() && columns_[column].footer == FooterKind::None)
        return columns_[column].footerLabel;
    const QVariant v = footerValue(column);
    if (!v.isValid() || column < 0 || column >= columns_.size())
        return {};
    const GridColumn& c = columns_[column];
    if (c.footer == FooterKind::Count)
        return QString::number(v.toLongLong());
    return formatNumber(v.toDouble(), c.format);
}

QVector<GridModel::Row> GridModel::readRows(const QString& sql, const QVariantList& binds) const {
    QSqlQuery q = exec(db_, sql, binds);
    const QSqlRecord record = q.record();
    if (fields_.isEmpty()) {
        auto* self = const_cast<GridModel*>(this);
        for (int i = 0; i < record.count(); ++i) {
            self->fields_ << record.fieldName(i);
            self->fieldIndex_.insert(record.fieldName(i).toLower(), i);
        }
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

QVector<GridModel::Row> GridModel::readBlock(int index) const {
    const int first = index * kBlockRows;
    const int wanted = int(std::min<qint64>(kBlockRows, rows_ - first));
    if (wanted <= 0 && index > 0)
        return {};
    if (!snapshot_.isEmpty())
        return readFromSnapshot(index);
    if (index == 0) {
        return readRows(QStringLiteral("SELECT * FROM (") + statement_.sql + QStringLiteral(") a\n") +
                            effectiveOrder(statement_) + QStringLiteral(" LIMIT %1").arg(kBlockRows),
                        statement_.binds);
    }
    if (keysetUsable_) {
        for (const Block& b : cache_) {
            if (b.index != index - 1 && b.index != index + 1)
                continue;
            QVector<Row> rows = readKeyset(index, b, b.index == index - 1);
            if (rows.size() == wanted)
                return rows;
        }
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
    makeKeySnapshot();
    return readFromSnapshot(index);
}

// The block after (forward) or before a neighbouring block, by the sort value and key of the
// neighbour's edge row.
QVector<GridModel::Row> GridModel::readKeyset(int index, const Block& neighbour, bool forward) const {
    if (neighbour.rows.isEmpty())
        return {};
    const Row& edge = forward ? neighbour.rows.last() : neighbour.rows.first();
    const int keyAt = fieldIndex(statement_.keyField);
    if (keyAt < 0)
        return {};
    const QVariant keyValue = edge[keyAt];
    const QString& sortField = statement_.sort.field;
    const bool byKeyOnly = sortField.isEmpty() ||
                           sortField.compare(statement_.keyField, Qt::CaseInsensitive) == 0;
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
        const int sortAt = fieldIndex(sortField);
        if (sortAt < 0 || edge[sortAt].isNull())
            return {}; // rows of a null sort value are read from the snapshot
        const QVariant sortValue = edge[sortAt];
        const QString s = QStringLiteral("a.") + sortField;
        where = QStringLiteral("%1 %2 ? AND (%1 %3 ? OR %4 %3 ?)").arg(s, le, lt, key);
        binds << sortValue << sortValue << keyValue;
    }
    const int first = index * kBlockRows;
    const int wanted = int(std::min<qint64>(kBlockRows, rows_ - first));
    const QString order = forward ? effectiveOrder(statement_) : reversedOrder(statement_);
    QVector<Row> rows = readRows(QStringLiteral("SELECT * FROM (") + statement_.sql +
                                     QStringLiteral(") a WHERE ") + where + QLatin1Char('\n') +
                                     order + QStringLiteral(" LIMIT %1").arg(wanted),
                                 binds);
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void GridModel::makeKeySnapshot() const {
    if (!snapshot_.isEmpty())
        return;
    const QString name = QStringLiteral("grid_keys_%1").arg(g_snapshotCounter.fetchAndAddRelaxed(1));
    exec(db_, QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral("(n INTEGER PRIMARY KEY, k)"));
    snapshot_ = name;
    exec(db_,
         QStringLiteral("INSERT INTO temp.") + name + QStringLiteral("(k) SELECT a.") +
             statement_.keyField + QStringLiteral(" FROM (") + statement_.sql + QStringLiteral(") a\n") +
             effectiveOrder(statement_),
         statement_.binds);
}

void GridModel::makeRowSnapshot() {
    const QString name = QStringLiteral("grid_rows_%1").arg(g_snapshotCounter.fetchAndAddRelaxed(1));
    exec(db_, QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" AS ") +
                  QStringLiteral("SELECT * FROM (") + statement_.sql + QStringLiteral(") a\n") +
                  effectiveOrder(statement_),
         statement_.binds);
    snapshot_ = name;
}

void GridModel::dropSnapshot() const {
    if (snapshot_.isEmpty())
        return;
    const QString name = snapshot_;
    snapshot_.clear();
    if (db_.isValid() && db_.isOpen())
        exec(db_, QStringLiteral("DROP TABLE IF EXISTS temp.") + name);
}

QVector<GridModel::Row> GridModel::readFromSnapshot(int index) const {
    const qint64 from = qint64(index) * kBlockRows;
    if (rowSnapshot_) {
        return readRows(QStringLiteral("SELECT * FROM temp.") + snapshot_ +
                            QStringLiteral(" WHERE rowid > ? AND rowid <= ? ORDER BY rowid"),
                        {from, from + kBlockRows});
    }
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
    const int keyAt = fieldIndex(statement_.keyField);
    QHash<QString, int> position;
    for (int i = 0; i < keys.size(); ++i)
        position.insert(keys[i].toString(), i);
    QVector<Row> rows(keys.size());
    for (Row& r : unordered) {
        const auto it = position.constFind(r[keyAt].toString());
        if (it != position.constEnd())
            rows[*it] = std::move(r);
    }
    return rows;
}

bool GridModel::orderUsesIndex() const {
    QSqlQuery q = exec(db_,
                       QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM (") + statement_.sql +
                           QStringLiteral(") a\n") + effectiveOrder(statement_) +
                           QStringLiteral(" LIMIT 1"),
                       statement_.binds);
    const int detail = q.record().indexOf(QStringLiteral("detail"));
    while (q.next())
        if (q.value(detail).toString().contains(QLatin1String("B-TREE FOR ORDER BY")))
            return false;
    return true;
}

const GridModel::Block& GridModel::block(int index) const {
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

QVariant GridModel::hookedText(const QVector<QVariant>& row, int column) const {
    if (!textHook_ || column < 0 || column >= columns_.size())
        return {};
    outsideRow_ = &row;
    const QVariant text = textHook_(*this, kOutsideRow, column);
    outsideRow_ = nullptr;
    return text;
}

const GridModel::Row* GridModel::rowAt(int row) const {
    if (row == kOutsideRow)
        return outsideRow_;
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

QVariant GridModel::value(int row, const QString& field) const {
    const int at = fieldIndex(field);
    const Row* r = rowAt(row);
    return r && at >= 0 && at < r->size() ? r->at(at) : QVariant();
}

QVariant GridModel::key(int row) const {
    if (statement_.keyField.isEmpty())
        return {};
    return value(row, statement_.keyField);
}

int GridModel::heldRows() const {
    int n = 0;
    for (const Block& b : cache_)
        n += int(b.rows.size());
    return n;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !open_ ? 0 : int(rows_);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const GridColumn& c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (textHook_) {
            const QVariant text = textHook_(*this, index.row(), index.column());
            if (text.isValid())
                return text;
        }
        return displayText(value(index.row(), c.field), c.kind, c.format);
    case ValueRole:
    case Qt::EditRole:
        return value(index.row(), c.field);
    case Qt::TextAlignmentRole:
        if (c.alignment)
            return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
        return QVariant::fromValue((isNumeric(c.kind) ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    default:
        return cellHook_ ? cellHook_(*this, index.row(), index.column(), role) : QVariant();
    }
}

void GridModel::setEditHook(const QStringList& fields, EditHook hook) {
    editFields_ = fields;
    editHook_ = std::move(hook);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && editHook_ && index.column() < columns_.size() &&
        editFields_.contains(columns_[index.column()].field, Qt::CaseInsensitive))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString refusal = editHook_(*this, index.row(), columns_[index.column()].field, value.toString());
    if (!refusal.isEmpty()) {
        Q_EMIT editRefused(refusal);
        return false;
    }
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns_.size())
        return columns_[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tavenor::store
