#pragma once
// What an export or a printout reads: the columns of a grid (title, kind, shown or not) and its
// rows one after another. A source is read once, front to back, so a result of a million rows
// is written in flat memory: nothing here keeps the rows it has passed.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace tavenor::store {

// How a cell is written: amounts as numbers and dates as dates in the workbooks, and as
// text in the text formats. Number is a quantity or a rate (not money).
enum class ExportKind { Text, Money, Date, DateTime, Integer, Number };

struct ExportColumn {
    QString title;
    ExportKind kind = ExportKind::Text;
    bool visible = true;
};

class RowSource {
public:
    virtual ~RowSource() = default;
    // Every column of the grid, the hidden ones included; writers skip the hidden ones.
    virtual const QList<ExportColumn>& columns() const = 0;
    // Moves to the next row; false after the last one.
    virtual bool next() = 0;
    // The value of a column of the current row (by its position in columns()).
    virtual QVariant value(int column) const = 0;
    // The text of a column of the current row in a printout: cellText of its value, unless the
    // source knows how its list shows the cell.
    virtual QString shownText(int column) const;
};

// The positions of the visible columns, in order.
QList<int> shownColumnIndexes(const RowSource& source);

// The text of a cell in the text formats and in print: amounts with two to four decimals
// ("1234.5" → "1234.50", "0.125" → "0.125"), dates "yyyy-MM-dd", moments
// "yyyy-MM-dd HH:mm:ss", whole numbers without decimals, other numbers in their shortest
// form; null is empty.
QString cellText(const QVariant& value, ExportKind kind);
// A stored date or moment ("2024-03-01" or "2024-03-01 08:30:00"); invalid when it is none.
QDateTime cellMoment(const QVariant& value);

// A column read from a statement: `field` names the result column; `compute`, when given,
// makes the value from the whole current row instead (business-type texts, split amounts).
struct SqlColumn {
    ExportColumn column;
    QString field;
    std::function<QVariant(const QSqlQuery&)> compute;
};

// After next() said false: throws DbError when the statement stopped on an error (busy after
// the timeout, I/O, damage) instead of at its last row.
void throwIfUnread(const QSqlQuery& query);

// Rows of one SELECT with bound values, read forward only.
class SqlRowSource : public RowSource {
public:
    // Throws DbError when the statement fails or names a field the result does not have.
    SqlRowSource(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                 QList<SqlColumn> columns);
    // Every result column as a text column titled by its name; kinds follow the declared
    // types of the columns (CURRENCY → money, DATETIME → moment, INTEGER → whole number).
    SqlRowSource(const QSqlDatabase& db, const QString& sql, const QVariantList& binds);

    const QList<ExportColumn>& columns() const override { return columns_; }
    // Throws DbError when a row cannot be read (busy, I/O, damage): the rows did not end.
    bool next() override;
    QVariant value(int column) const override;

private:
    void open(const QSqlDatabase& db, const QString& sql, const QVariantList& binds);

    QSqlQuery query_;
    QList<ExportColumn> columns_;
    std::vector<int> fieldIndex_;
    std::vector<std::function<QVariant(const QSqlQuery&)>> compute_;
};

// Only the rows of another source at the given positions (0-based, in the source's order):
// the selected rows of a grid.
class SelectedRowsSource : public RowSource {
public:
    SelectedRowsSource(std::unique_ptr<RowSource> inner, std::vector<qint64> rows);
    const QList<ExportColumn>& columns() const override { return inner_->columns(); }
    bool next() override;
    QVariant value(int column) const override { return inner_->value(column); }
    QString shownText(int column) const override { return inner_->shownText(column); }

private:
    std::unique_ptr<RowSource> inner_;
    std::vector<qint64> rows_; // sorted, unique
    size_t nextWanted_ = 0;
    qint64 position_ = -1;
};

} // namespace tavenor::store
