#include "RowSource.h"

#include "store/Database.h"
#include "store/Money.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <sqlite3.h>

namespace tavenor::store {

QList<int> shownColumnIndexes(const RowSource& source) {
    QList<int> shown;
    const QList<ExportColumn>& cols = source.columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].visible)
            shown << i;
    return shown;
}

QDateTime cellMoment(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime moment = parseSqlDateTime(text);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (day.isValid() && text.size() == 10)
            moment = day.startOfDay();
    }
    return moment;
}

QString cellText(const QVariant& value, ExportKind kind) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case ExportKind::Money: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        QString text = Money::fromDouble(d).toString(4);
        // Keep two decimals at least, drop the zeros past them.
        while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
            text.chop(1);
        return text;
    }
    case ExportKind::Date: {
        const QDateTime m = cellMoment(value);
        return m.isValid() ? m.toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
    }
    case ExportKind::DateTime: {
        const QDateTime m = cellMoment(value);
        return m.isValid() ? m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
    }
    case ExportKind::Integer: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QString::number(n) : value.toString();
    }
    case ExportKind::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QString::number(d, 'g', 15) : value.toString();
    }
    case ExportKind::Text:
        break;
    }
    return value.toString();
}

// ---- SqlRowSource -------------------------------------------------------------------------

void SqlRowSource::open(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    query_ = QSqlQuery(db);
    query_.setForwardOnly(true); // no row cache: the rows stream through
    if (!query_.prepare(sql))
        throw DbError(query_.lastError().text(), query_.lastError().nativeErrorCode().toInt());
    for (int i = 0; i < binds.size(); ++i)
        query_.bindValue(i, binds[i]);
    if (!query_.exec())
        throw DbError(query_.lastError().text(), query_.lastError().nativeErrorCode().toInt());
}

SqlRowSource::SqlRowSource(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                           QList<SqlColumn> columns) {
    open(db, sql, binds);
    const QSqlRecord record = query_.record();
    for (SqlColumn& c : columns) {
        columns_ << c.column;
        int index = -1;
        if (!c.compute) {
            index = record.indexOf(c.field);
            if (index < 0)
                throw DbError(QStringLiteral("the result has no column %1").arg(c.field));
        }
        fieldIndex_.push_back(index);
        compute_.push_back(std::move(c.compute));
    }
}

SqlRowSource::SqlRowSource(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    open(db, sql, binds);
    const QSqlRecord record = query_.record();
    // Qt's SQLite driver hands out its statement as a variant of type "sqlite3_stmt*".
    const QVariant handle = query_.result()->handle();
    sqlite3_stmt* stmt = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    for (int i = 0; i < record.count(); ++i) {
        ExportColumn column{record.fieldName(i), ExportKind::Text, true};
        const char* declared = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        const QString type = QString::fromLatin1(declared ? declared : "").toUpper();
        if (type.startsWith(QLatin1String("CURRENCY")))
            column.kind = ExportKind::Money;
        else if (type == QLatin1String("DATETIME"))
            column.kind = ExportKind::DateTime;
        else if (type == QLatin1String("INTEGER"))
            column.kind = ExportKind::Integer;
        columns_ << column;
        fieldIndex_.push_back(i);
        compute_.push_back({});
    }
}

QVariant SqlRowSource::value(int column) const {
    if (column < 0 || size_t(column) >= fieldIndex_.size())
        return {};
    if (compute_[size_t(column)])
        return compute_[size_t(column)](query_);
    return query_.value(fieldIndex_[size_t(column)]);
}

// ---- SelectedRowsSource -------------------------------------------------------------------

SelectedRowsSource::SelectedRowsSource(std::unique_ptr<RowSource> inner, std::vector<qint64> rows)
    : inner_(std::move(inner)), rows_(std::move(rows)) {
    std::sort(rows_.begin(), rows_.end());
    rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
    rows_.erase(rows_.begin(), std::lower_bound(rows_.begin(), rows_.end(), qint64(0)));
}

bool SelectedRowsSource::next() {
    if (nextWanted_ >= rows_.size())
        return false;
    const qint64 wanted = rows_[nextWanted_];
    while (position_ < wanted) {
        if (!inner_->next())
            return false;
        ++position_;
    }
    ++nextWanted_;
    return true;
}

} // namespace tavenor::store
