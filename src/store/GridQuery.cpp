/*
 * Builds the SQL text a grid runs and formats stored values for display. Every statement wraps the
 * caller's sql as a subquery aliased a, so ordering, key lookups and aggregates can name its
 * columns; orderByLine supplies the ORDER BY that selectAllSql appends. The formatting half turns
 * doubles into text on their decimal value: formatNumber picks a section of the format,
 * formatSection lays out its number pattern, and roundedDecimal does the rounding both rely on.
 * displayText chooses the treatment by column kind.
 */
#include "GridQuery.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tavenor::store {

QString orderByLine(const SortOrder& sort, const QString& tieBreak) {
    // No sort field means no ORDER BY at all, not even the tie break.
    if (sort.field.isEmpty())
        return {};
    // BatchNo and FinaItemType are qualified with the alias a, other fields are named bare. The
    // tie break repeats the direction: field Amount descending with tie break Id gives "ORDER BY
    // Amount DESC , a.Id DESC"; it is left off when it is the sort field itself.
    const bool qualified = sort.field.compare(QLatin1String("BatchNo"), Qt::CaseInsensitive) == 0 ||
                           sort.field.compare(QLatin1String("FinaItemType"), Qt::CaseInsensitive) == 0;
    const QString direction = sort.descending ? QStringLiteral(" DESC") : QString();
    QString line = QStringLiteral("ORDER BY ") + (qualified ? QStringLiteral("a.") : QString()) +
                   sort.field + direction;
    if (!tieBreak.isEmpty() && sort.field.compare(tieBreak, Qt::CaseInsensitive) != 0)
        line += QStringLiteral(" , a.") + tieBreak + direction;
    return line;
}

QString GridStatement::orderByLine() const { return store::orderByLine(sort, tieBreak); }

QString GridStatement::selectAllSql() const {
    QString text = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") a");
    const QString order = orderByLine();
    if (!order.isEmpty())
        text += QLatin1Char('\n') + order;
    return text;
}

QString GridStatement::selectByKeysSql(int count) const {
    // One placeholder per key, e.g. count 3 gives "IN (?,?,?)"; the caller binds exactly count
    // values.
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") a WHERE a.") + keyField +
           QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString GridStatement::aggregateSql(const QStringList& expressions, const QStringList& groupBy) const {
    QString text = QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM (") + sql + QStringLiteral(") a");
    // Grouped rows come back ordered by the same expressions, so groups arrive in a fixed order.
    if (!groupBy.isEmpty())
        text += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", ")) +
                QStringLiteral(" ORDER BY ") + groupBy.join(QStringLiteral(", "));
    return text;
}

QString moneyUnitsSum(const QString& column) {
    // Each value is rounded to four decimals and summed as an integer count of 1/10000 units (1.25
    // becomes 12500), so the sum is exact; a total past 64 bits makes SQLite report integer
    // overflow.
    return QStringLiteral("sum(CAST(round(%1*10000) AS INTEGER))").arg(column);
}

QString containsPattern(const QString& text) {
    QString escaped;
    const QString trimmed = text.trimmed();
    escaped.reserve(trimmed.size() + 4);
    // The backslash is added before \, % and _, so the LIKE this feeds must declare backslash as
    // its escape; " 50%_a " becomes "%50\%\_a%", and blank text gives "%%".
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

namespace {

// `magnitude` (not negative) with exactly `decimals` decimals, rounded half away from zero on
// its decimal value: the shortest text that reads back as the same double ("2.675" for the
// stored 2.675), never the binary neighbour below it that a direct rounding would see.
QString roundedDecimal(double magnitude, int decimals) {
    // Example 2.675 to two decimals: text "2.675", whole "2", frac "675"; the third digit is 5, so
    // "267" becomes "268", read back as "2.68".
    QString text = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    const bool up = frac.size() > decimals && frac[decimals] >= QLatin1Char('5');
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (up) {
        // Carry through the digits, from the last decimal into the whole part.
        QString digits = whole + frac;
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                continue;
            }
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        // All digits were 9: 9.995 to two decimals carries "999" to "000", prepends 1 and gives
        // "10.00".
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        whole = digits.left(digits.size() - decimals);
        frac = digits.right(decimals);
    }
    // With zero decimals frac is empty and only the whole part is returned.
    return decimals > 0 ? whole + QLatin1Char('.') + frac : whole;
}

// One section of a display format: literal text around one number pattern.
QString formatSection(double magnitude, const QString& section) {
    // The number pattern is the first run of 0 # , . characters that holds a digit mark.
    int start = -1, end = -1;
    // The run starts at the first of these characters and stops at the next other one; a section
    // with none of them is returned unchanged.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        const bool mark = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
                          c == QLatin1Char('.');
        if (mark && start < 0)
            start = i;
        if (!mark && start >= 0) {
            end = i;
            break;
        }
    }
    if (start < 0)
        return section; // all literal, e.g. the zero section "零"
    if (end < 0)
        end = int(section.size());
    const QString pattern = section.mid(start, end - start);
    const int point = int(pattern.indexOf(QLatin1Char('.')));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    // Zeros are required digits and # optional ones: "#,##0.00" gives minInt 1, minFrac 2, maxFrac
    // 2.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));

    // Round to the largest number of decimals, then drop optional trailing zeros.
    QString digits = roundedDecimal(magnitude, maxFrac);
    QString whole = digits, frac;
    if (const int dot = int(digits.indexOf(QLatin1Char('.'))); dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // A zero whole part with no required integer digit is dropped, so 0.5 under "#.##" shows ".5".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    // A comma goes before each digit whose count of remaining digits is a multiple of three:
    // 1234.5 under "#,##0.00" gives "1,234.50".
    if (thousands && whole.size() > 3) {
        QString grouped;
        for (int i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                grouped += QLatin1Char(',');
            grouped += whole[i];
        }
        whole = grouped;
    }
    QString number = whole;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    return section.left(start) + number + section.mid(end);
}

} // namespace

QString formatNumber(double value, const QString& format) {
    if (format.isEmpty()) {
        // Without a format: four decimals, then trailing zeros and a bare point dropped, so -1.5
        // gives "-1.5"; a tiny negative such as -0.00001 would read "-0" and is shown as "0".
        QString text = (value < 0 ? QStringLiteral("-") : QString()) + roundedDecimal(std::fabs(value), 4);
        while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    // Sections are positive;negative;zero, and the zero section is used only when all three are
    // given.
    const QStringList sections = format.split(QLatin1Char(';'));
    // Rounded as the value is shown, so 0.001 under "#.##" counts as zero.
    if (std::fabs(value) < 5e-9 && sections.size() >= 3)
        return formatSection(0.0, sections[2]);
    // The negative section gets the magnitude, so any sign comes from its own literal text; with a
    // single section a minus is put in front.
    if (value < 0 && sections.size() >= 2)
        return formatSection(-value, sections[1]);
    if (value < 0)
        return QLatin1Char('-') + formatSection(-value, sections[0]);
    return formatSection(value, sections[0]);
}

QString displayText(const QVariant& value, ColumnKind kind, const QString& format) {
    // Null and invalid values show as empty text for every kind.
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case ColumnKind::Picture:
        return {};
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QString text = value.toString().trimmed();
        if (kind == ColumnKind::Date)
            return text.left(10);
        // Dates keep their first 10 characters, date-times their first 19 with a T separator
        // turned into a space.
        return text.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    }
    case ColumnKind::Int:
    case ColumnKind::Money:
    case ColumnKind::Number: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // A numeric column holding text that is no number shows that text as it is.
        if (!ok)
            return value.toString();
        if (kind == ColumnKind::Int && format.isEmpty())
            return QString::number(value.toLongLong());
        return formatNumber(v, format);
    }
    case ColumnKind::Text:
        break;
    }
    return value.toString();
}

QList<GridColumn> visibleColumns(const QList<GridColumn>& columns) {
    // Hidden columns are dropped and the order is kept.
    QList<GridColumn> shown;
    for (const GridColumn& c : columns)
        if (c.visible)
            shown << c;
    return shown;
}

} // namespace tavenor::store
