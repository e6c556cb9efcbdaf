/*
 * Adapts a grid model into a row source. It runs the model's statement once more, forward only,
 * maps each written column to its place in the result and to the model's column, and reads the
 * first row ahead to learn which columns the text hook covers. next() then hands out that
 * read-ahead row before fetching more, and value() and shownText() read the buffered current row.
 */
#include "GridRowSource.h"

#include "store/Database.h"

#include <QSqlError>
#include <QSqlRecord>

namespace tavenor::store {

// Money, whole numbers and the two date kinds keep a kind of their own; text, pictures and any
// kind not listed here fall through to Text.
ExportKind exportKindOf(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Int:
        return ExportKind::Integer;
    case ColumnKind::Money:
        return ExportKind::Money;
    case ColumnKind::Number:
        return ExportKind::Number;
    case ColumnKind::Date:
        return ExportKind::Date;
    case ColumnKind::DateTime:
        return ExportKind::DateTime;
    case ColumnKind::Text:
    case ColumnKind::Picture:
        break;
    }
    return ExportKind::Text;
}

GridRowSource::GridRowSource(const GridModel& model, const QList<GridColumn>& columns) : model_(model) {
    // Picture columns are dropped here, so every per-column vector below is indexed by position
    // among the written columns, not by position in the caller's list.
    QList<GridColumn>& written = written_;
    for (const GridColumn& c : columns)
        if (c.kind != ColumnKind::Picture)
            written << c;
    for (const GridColumn& c : written) {
        // A number in a format of its own (a share as "98%") reads as the list shows it.
        const bool formatted = c.kind == ColumnKind::Number && !c.format.isEmpty();
        columns_ << ExportColumn{c.title, formatted ? ExportKind::Text : exportKindOf(c.kind), true};
        formatted_.push_back(formatted ? std::optional<GridColumn>(c) : std::nullopt);
    }
    // A closed model leaves open_ false and field_ empty: next() gives no rows and value() returns
    // an empty variant for every column.
    if (!model.isOpen())
        return;

    const GridStatement& st = model.statement();
    query_ = QSqlQuery(model.database());
    query_.setForwardOnly(true); // the rows stream through
    if (!query_.prepare(st.selectAllSql()))
        throw DbError(query_.lastError().text(), query_.lastError().nativeErrorCode().toInt());
    for (int i = 0; i < st.binds.size(); ++i)
        query_.bindValue(i, st.binds[i]);
    if (!query_.exec())
        throw DbError(query_.lastError().text(), query_.lastError().nativeErrorCode().toInt());
    open_ = true;
    const QSqlRecord record = query_.record();
    row_.resize(record.count());
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    fieldIndex_ = gridFieldIndex(names);
    // A field missing from the result gives -1 here, and such a column reads as an empty variant.
    for (const GridColumn& c : written) {
        field_.push_back(record.indexOf(c.field));
        modelColumn_.push_back(model.columnOf(c.field));
    }
    hooked_.assign(written.size(), false);
    // A column the hook names (a code shown as its text) is text in every format; which ones
    // they are shows on the first row.
    firstPending_ = query_.next();
    // No first row: the query may have ended or failed, and throwIfUnread tells the two apart by
    // throwing DbError only on a failure.
    if (!firstPending_) {
        throwIfUnread(query_);
        return;
    }
    readRow();
    for (size_t i = 0; i < hooked_.size(); ++i)
        if (model.hookedText(GridRow(row_, fieldIndex_), modelColumn_[i]).isValid()) {
            hooked_[i] = true;
            columns_[qsizetype(i)].kind = ExportKind::Text;
        }
}

void GridRowSource::readRow() {
    for (int i = 0; i < row_.size(); ++i)
        row_[i] = query_.value(i);
}

bool GridRowSource::next() {
    if (!open_)
        return false;
    // The first row was already read in the constructor, so the first call reports it without
    // advancing the query.
    if (firstPending_) {
        firstPending_ = false;
        return true;
    }
    if (!query_.next()) {
        throwIfUnread(query_);
        return false;
    }
    readRow();
    return true;
}

QVariant GridRowSource::value(int column) const {
    if (column < 0 || size_t(column) >= field_.size())
        return {};
    // The hook is asked again on each row; where it gives no text for this row, the cell falls
    // back to the formatted or stored value.
    if (hooked_[size_t(column)]) {
        const QVariant text = model_.hookedText(GridRow(row_, fieldIndex_), modelColumn_[size_t(column)]);
        if (text.isValid())
            return text;
    }
    const int at = field_[size_t(column)];
    if (at < 0)
        return {};
    if (const std::optional<GridColumn>& c = formatted_[size_t(column)])
        return QVariant(displayText(row_.at(at), c->kind, c->format));
    return row_.at(at);
}

QString GridRowSource::shownText(int column) const {
    if (column < 0 || size_t(column) >= field_.size())
        return {};
    if (hooked_[size_t(column)]) {
        const QVariant text = model_.hookedText(GridRow(row_, fieldIndex_), modelColumn_[size_t(column)]);
        if (text.isValid())
            return text.toString();
    }
    const int at = field_[size_t(column)];
    if (at < 0)
        return {};
    // Unlike value(), every column the hook does not cover goes through displayText here, not only
    // the numbers with a format of their own.
    const GridColumn& c = written_[column];
    return displayText(row_.at(at), c.kind, c.format);
}

} // namespace tavenor::store
