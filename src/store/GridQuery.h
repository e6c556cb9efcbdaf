#pragma once
// What a list of the program shows, described apart from any window: the statement that
// yields its rows, the order, the columns with their titles, kinds and display formats, and
// the sums of its footer. The shared grid (GridModel, forms/DataGrid) reads rows through it
// a window at a time; export and print run the same description themselves, so they write
// exactly the rows and columns the list shows.
//
// Statement rules:
// - `sql` is one SELECT (joins, subqueries and UNION allowed) without ORDER BY. Its result
//   columns have unique names; a computed column carries its own AS name. Values travel in
//   `binds` for the positional "?" of the text: user text never becomes SQL text.
// - The rows are always read as `SELECT * FROM (sql) a <ORDER BY line>`, so every name in the
//   ORDER BY line, in footers and in key conditions is a result column qualified by `a`.
// - The order is one sort column plus the tie-break column (normally `ID`) in the same
//   direction, built by orderByLine(). `keyField` names a result column that is unique per
//   row; then rows can be fetched by key and by keyset. A statement whose rows have no unique
//   column (a UNION of several tables) leaves it empty: the grid then reads from a snapshot.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tavenor::store {

enum class ColumnKind {
    Text,
    Int,
    Money,    // a Currency value: sums are exact (added as ten-thousandths)
    Number,   // a double that is not money (quantities, rates)
    Date,     // shown "yyyy-MM-dd"
    DateTime, // shown "yyyy-MM-dd HH:mm:ss"
    Picture,  // a clickable picture cell ("详情"); the value is not shown
};

enum class FooterKind { None, Sum, Count };

struct GridColumn {
    QString field;  // result column name
    QString title;  // column title
    ColumnKind kind = ColumnKind::Text;
    // Display format in sections "positive;negative;zero" (see formatNumber), e.g.
    // "应收 #.##;应付 #.##"; empty: the kind's plain form.
    QString format;
    int width = 80; // pixels
    bool visible = true;
    bool sortable = false; // its title is a sort button
    FooterKind footer = FooterKind::None;
    // The result column whose sum the footer shows; empty: this column's own. A column of
    // amounts each in its account's currency totals their values converted to 元 this way.
    QString footerField;
    // A fixed footer text for a column without a sum ("合计" under the first column).
    QString footerLabel;
    Qt::Alignment alignment = {}; // empty: right for numbers, left for text
};

struct SortOrder {
    QString field; // result column; empty: unsorted
    bool descending = false;
};

struct GridStatement {
    QString sql;
    QVariantList binds;
    SortOrder sort;
    // The column that orders rows of equal sort value; empty for none. orderByLine() appends
    // it only when the result has that column, as the sort handler of every list does.
    QString tieBreak = QStringLiteral("ID");
    // A result column unique per row, or empty (see the header comment).
    QString keyField = QStringLiteral("ID");

    // "ORDER BY BusiDate DESC , a.ID DESC" for the current sort; empty when unsorted.
    QString orderByLine() const;
    // Every row in order: SELECT * FROM (sql) a <ORDER BY line>.
    QString selectAllSql() const;
    // The rows whose key is one of `count` bound values, in no particular order (export of the
    // selected rows). Needs a keyField.
    QString selectByKeysSql(int count) const;
    // SELECT <expressions> FROM (sql) a [GROUP BY …]: aggregates over exactly the rows of the list.
    QString aggregateSql(const QStringList& expressions, const QStringList& groupBy = {}) const;
};

// The ORDER BY line of a list sorted by a column title: the field (prefixed "a." for BatchNo and
// FinaItemType, the names several joined tables carry), " DESC " when descending, then the
// tie-break "a.ID" in the same direction. Empty without a sort field.
QString orderByLine(const SortOrder& sort, const QString& tieBreak);

// A search text for "LIKE ? ESCAPE '\\'": "%" + the trimmed text with "\\", "%" and "_" escaped
// by "\\" + "%", so what the user typed matches literally.
QString containsPattern(const QString& text);

// The SQL expression that sums a Currency column exactly, as a count of ten-thousandths.
QString moneyUnitsSum(const QString& column);

// A number in a display format of up to three sections separated by ";": the first for
// positive values, the second for negative ones (shown without sign), the third for zero (the
// first when missing). In a section "0" is a digit always shown, "#" a digit shown only when
// significant, "," asks for thousands separators, "." is the decimal point; everything else
// is literal text ("应收 #.##" → "应收 12.5"). An empty format gives the plain number.
QString formatNumber(double value, const QString& format);

// The display text of a stored value of a kind: dates "yyyy-MM-dd", moments with their time,
// numbers through the format, null as empty.
QString displayText(const QVariant& value, ColumnKind kind, const QString& format);

// The columns shown, in the given order.
QList<GridColumn> visibleColumns(const QList<GridColumn>& columns);

} // namespace tavenor::store
