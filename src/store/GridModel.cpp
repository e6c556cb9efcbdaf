/*
 * Feeds a Qt table view from one GridStatement. setStatement opens the GridRowReader on the
 * model's database, reads the aggregate totals over the reader's row snapshot, and only then
 * starts the reader with the counted rows, so rowCount comes from totals_.rows and not from the
 * reader. data() and value() ask the reader for a row on demand and look fields up by name through
 * its field index. open_ guards every row and footer access, and closeRows is the one path that
 * empties the list. Text, cell and edit hooks let callers change shown text, extra roles and
 * editing without subclassing.
 */
#include "GridModel.h"

namespace tavenor::store {

namespace {

bool isNumeric(ColumnKind kind) {
    return kind == ColumnKind::Int || kind == ColumnKind::Money || kind == ColumnKind::Number;
}

} // namespace

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent), reader_(std::make_unique<GridRowReader>()) {}

GridModel::~GridModel() = default;

void GridModel::setColumns(const QList<GridColumn>& columns) {
    // A full reset, because the number and meaning of the columns change.
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

// Compared without case; the first column with that field wins.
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

void GridModel::closeRows() {
    // A close that fails with DbError is swallowed, so the list always ends closed with empty
    // totals, even when the file has gone.
    open_ = false;
    totals_ = {};
    try {
        reader_->close();
    } catch (const DbError&) {
    }
}

void GridModel::setStatement(const GridStatement& statement) {
    beginResetModel();
    try {
        statement_ = statement;
        reader_->open(db_, statement_);
        // Totals come before start(): the reader starts with the row count the aggregate found,
        // and both read the same snapshot.
        totals_ = readGridTotals(db_, statement_, columns_, totalsRule_, reader_->rowSnapshot());
        open_ = true;
        reader_->start(totals_.rows);
    } catch (...) {
        // Any failure leaves the list closed, still pairs beginResetModel with endResetModel and
        // still signals totalsChanged, so views keep no stale counts; the error then goes on to
        // the caller.
        closeRows();
        endResetModel();
        Q_EMIT totalsChanged();
        throw;
    }
    endResetModel();
    Q_EMIT totalsChanged();
}

void GridModel::requery() {
    if (open_)
        setStatement(statement_);
}

void GridModel::setSort(const SortOrder& sort) {
    // The sort is stored even on a closed list. When open, only the reader reorders; the count and
    // totals stay.
    statement_.sort = sort;
    if (!open_)
        return;
    beginResetModel();
    try {
        reader_->setSort(sort);
    } catch (...) {
        // Ends the reset before rethrowing so it stays balanced; the list stays open.
        endResetModel();
        throw;
    }
    endResetModel();
}

void GridModel::clear() {
    beginResetModel();
    closeRows();
    endResetModel();
    Q_EMIT totalsChanged();
}

QVariant GridModel::footerValue(int column) const {
    return open_ ? totals_.footers.value(column) : QVariant();
}

QString GridModel::footerText(int column) const {
    // A column without a footer shows its fixed label, but only while the list is open.
    if (open_ && column >= 0 && column < columns_.size() &&
        columns_[column].footer == FooterKind::None)
        return columns_[column].footerLabel;
    const QVariant v = footerValue(column);
    if (!v.isValid() || column < 0 || column >= columns_.size())
        return {};
    const GridColumn& c = columns_[column];
    // Counts print as integers; sums use the column's display format.
    if (c.footer == FooterKind::Count)
        return QString::number(v.toLongLong());
    return formatNumber(v.toDouble(), c.format);
}

QVariant GridModel::hookedText(const GridRow& row, int column) const {
    if (!textHook_ || !row.isValid() || column < 0 || column >= columns_.size())
        return {};
    return textHook_(row, columns_[column]);
}

QVariant GridModel::value(int row, const QString& field) const {
    if (!open_)
        return {};
    const QVector<QVariant>* values = reader_->row(row);
    return values ? GridRow(*values, reader_->fieldIndex()).value(field) : QVariant();
}

QVariant GridModel::key(int row) const {
    if (statement_.keyField.isEmpty())
        return {};
    return value(row, statement_.keyField);
}

int GridModel::heldRows() const {
    return reader_->heldRows();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !open_ ? 0 : int(totals_.rows);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const GridColumn& c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        // A closed list or an unread row gives an empty GridRow, so the text hook is skipped and
        // the cell shows what displayText makes of its value.
        const QVector<QVariant>* values = open_ ? reader_->row(index.row()) : nullptr;
        const GridRow row = values ? GridRow(*values, reader_->fieldIndex()) : GridRow();
        const QVariant text = hookedText(row, index.column());
        if (text.isValid())
            return text;
        return displayText(row.value(c.field), c.kind, c.format);
    }
    case ValueRole:
    case Qt::EditRole:
        return value(index.row(), c.field);
    case Qt::TextAlignmentRole:
        // An explicit alignment keeps its horizontal part and always gets vertical centring.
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
    // Checking flags first also ensures that editHook_ is set and the column is in range before
    // both are used below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString refusal =
        editHook_(*this, index.row(), columns_[index.column()].field, value.toString());
    if (!refusal.isEmpty()) {
        Q_EMIT editRefused(refusal);
        return false;
    }
    // The cell is not refreshed here; it shows the new value when the list is read again.
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns_.size())
        return columns_[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tavenor::store
