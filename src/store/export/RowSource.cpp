/*
 * Holds the parts that the row sources share: cell-to-text conversion by export kind, fast reading
 * of stored date strings, and two sources. SqlRowSource streams a prepared statement forward only
 * and reads a result field or a computed value for each column. SelectedRowsSource wraps another
 * source and yields only the rows at a sorted set of positions. A source that runs out of rows
 * returns false from next(); a database failure on the way throws DbError through throwIfUnread.
 */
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

// Gives the indexes into columns() of the visible columns, in order: visibility true, false, true
// gives {0, 2}.
QList<int> shownColumnIndexes(const RowSource& source) {
    QList<int> shown;
    const QList<ExportColumn>& cols = source.columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].visible)
            shown << i;
    return shown;
}

namespace {

// The digits of text[at, at + n) as a number; -1 when one of them is no digit.
int digitsAt(QStringView text, qsizetype at, int n) {
    int value = 0;
    // Reads n characters starting at `at`; the caller must ensure the text is long enough, as
    // parseMoment does with its length test. Example: "0907" gives 907.
    for (qsizetype i = at; i < at + n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored forms "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" (a "T" in place of
// the space too), read by hand: an export reads one per cell, and QDateTime's parser and its
// local-time conversions (a time-zone look-up each) cost more than the rest of the row.
bool parseMoment(QStringView text, QDate& day, QTime& time) {
    text = text.trimmed();
    const qsizetype n = text.size();
    // Only the lengths 10, 16 and 19 are accepted, which fixes every separator position: dashes at
    // 4 and 7, the date-time separator at 10, and colons at 13 and 16.
    if (n != 10 && n != 16 && n != 19)
        return false;
    if (text[4] != u'-' || text[7] != u'-')
        return false;
    const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    // QDate::isValid rejects impossible days, such as February 30, before any time is read.
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d))
        return false;
    int h = 0, mi = 0, sec = 0;
    if (n > 10) {
        if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':')
            return false;
        h = digitsAt(text, 11, 2);
        mi = digitsAt(text, 14, 2);
        if (n == 19) {
            if (text[16] != u':')
                return false;
            sec = digitsAt(text, 17, 2);
        }
        if (h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec))
            return false;
    }
    day = QDate(y, mo, d);
    time = QTime(h, mi, sec);
    return true;
}

bool momentOf(const QVariant& value, QDate& day, QTime& time) {
    if (value.isNull())
        return false;
    // Typed values need no parsing; an invalid QDateTime reports failure.
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime m = value.toDateTime();
        day = m.date();
        time = m.time();
        return m.isValid();
    }
    if (value.metaType().id() == QMetaType::QDate) {
        day = value.toDate();
        time = QTime(0, 0);
        return day.isValid();
    }
    // A string is viewed in place through the variant's storage; other types are converted with
    // toString() first.
    if (value.metaType().id() == QMetaType::QString)
        return parseMoment(QStringView(*static_cast<const QString*>(value.constData())), day, time);
    return parseMoment(value.toString(), day, time);
}

void appendNumber(QString& out, int value, int width) {
    // Writes exactly `width` digits from right to left, zero-padded: 7 at width 2 gives "07", and
    // digits beyond the width are dropped. The buffer allows a width of 8 at most.
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char('0' + value % 10);
    out.append(QLatin1StringView(digits, width));
}

QString momentText(QDate day, QTime time, bool withTime) {
    QString out;
    out.reserve(19);
    appendNumber(out, day.year(), 4);
    out += QLatin1Char('-');
    appendNumber(out, day.month(), 2);
    out += QLatin1Char('-');
    appendNumber(out, day.day(), 2);
    if (withTime) {
        out += QLatin1Char(' ');
        appendNumber(out, time.hour(), 2);
        out += QLatin1Char(':');
        appendNumber(out, time.minute(), 2);
        out += QLatin1Char(':');
        appendNumber(out, time.second(), 2);
    }
    return out;
}

} // namespace

QDateTime cellMoment(const QVariant& value) {
    QDate day;
    QTime time;
    if (!momentOf(value, day, time))
        return {};
    // A wall-clock moment: no time zone applies (and none is looked up).
    return QDateTime(day, time, Qt::UTC);
}

QString cellText(const QVariant& value, ExportKind kind) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case ExportKind::Money: {
        bool ok = false;
        // A value that does not convert to a number is written as it stands.
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        // Trailing zeros past the second decimal are cut: "12.3400" becomes "12.34", while
        // "12.5000" stops at "12.50".
        QString text = Money::fromDouble(d).toString(4);
        // Keep two decimals at least, drop the zeros past them.
        while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
            text.chop(1);
        return text;
    }
    case ExportKind::Date:
    case ExportKind::DateTime: {
        QDate day;
        QTime time;
        // Years outside 1 to 9999 would not fit four digits, so those values, and any value not
        // read as a moment, fall back to toString().
        if (!momentOf(value, day, time) || day.year() < 1 || day.year() > 9999)
            return value.toString();
        return momentText(day, time, kind == ExportKind::DateTime);
    }
    case ExportKind::Integer: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QString::number(n) : value.toString();
    }
    case ExportKind::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // With 15 significant digits, the double sum of 0.1 and 0.2 prints as 0.3 rather than its
        // full binary expansion.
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
    // A prepare or exec failure becomes a DbError carrying the driver's text and native error
    // code.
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
        // A computed column needs no result field and keeps index -1; a named field missing from
        // the result makes the construction fail.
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
    // When the handle is not a SQLite statement, stmt stays null and every column falls back to
    // Text.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    for (int i = 0; i < record.count(); ++i) {
        ExportColumn column{record.fieldName(i), ExportKind::Text, true};
        const char* declared = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        const QString type = QString::fromLatin1(declared ? declared : "").toUpper();
        // Only the declared type counts: a CURRENCY prefix gives Money, exactly DATETIME gives
        // DateTime, exactly INTEGER gives Integer, and anything else, including an expression with
        // no declared type, stays Text.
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
    // A computed column receives the query positioned on the current row.
    if (compute_[size_t(column)])
        return compute_[size_t(column)](query_);
    return query_.value(fieldIndex_[size_t(column)]);
}

// ---- SelectedRowsSource -------------------------------------------------------------------

QString RowSource::shownText(int column) const { return cellText(value(column), columns()[column].kind); }

SelectedRowsSource::SelectedRowsSource(std::unique_ptr<RowSource> inner, std::vector<qint64> rows)
    : inner_(std::move(inner)), rows_(std::move(rows)) {
    // Positions are sorted, duplicates are dropped and negatives are removed, so next() can walk
    // the inner source once: {5, -1, 2, 5} becomes {2, 5}.
    std::sort(rows_.begin(), rows_.end());
    rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
    rows_.erase(rows_.begin(), std::lower_bound(rows_.begin(), rows_.end(), qint64(0)));
}

void throwIfUnread(const QSqlQuery& query) {
    const QSqlError error = query.lastError();
    // A query that simply ran out of rows has no error; only a real failure throws.
    if (error.type() != QSqlError::NoError)
        throw DbError(error.text(), error.nativeErrorCode().toInt());
}

bool SqlRowSource::next() {
    if (query_.next())
        return true;
    throwIfUnread(query_);
    return false;
}

bool SelectedRowsSource::next() {
    if (nextWanted_ >= rows_.size())
        return false;
    const qint64 wanted = rows_[nextWanted_];
    // Skips inner rows until position_ reaches the wanted position, counting each step; if the
    // inner source ends first, this call returns false.
    while (position_ < wanted) {
        if (!inner_->next())
            return false;
        ++position_;
    }
    ++nextWanted_;
    return true;
}

} // namespace tavenor::store
