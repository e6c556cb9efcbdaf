/*
 * Holds the shared helpers the commands use to read typed values and print list cells: flattening
 * text onto one line, formatting a cell by its column kind, finding a sortable column, splitting
 * "--name value" pairs, reading positive whole numbers, and reading amounts by a field's rules.
 */
#include "CliCells.h"

#include "ledger/LedgerText.h"
#include "store/Money.h"

namespace tavenor::cli {

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString plainCell(const QVariant& value, const store::GridColumn& column) {
    if (value.isNull())
        return {};
    if (column.kind == store::ColumnKind::Money)
        return ledger::plainAmount(Money::fromVariant(value));
    if (column.kind == store::ColumnKind::Date || column.kind == store::ColumnKind::DateTime)
        return store::displayText(value, column.kind, QString());
    return oneLine(value.toString());
}

// The first matching column in list order is returned. The field is compared in any case, but the
// title must match exactly.
const store::GridColumn* sortableColumn(const QList<store::GridColumn>& columns, const QString& name) {
    for (const store::GridColumn& c : columns)
        if (c.sortable && (c.field.compare(name, Qt::CaseInsensitive) == 0 || c.title == name))
            return &c;
    return nullptr;
}

// Arguments must come strictly in pairs. A repeated name keeps its last value, and an empty list
// gives an empty map rather than nullopt.
std::optional<QHash<QString, QString>> commandOptions(const QStringList& args, const QStringList& known) {
    QHash<QString, QString> found;
    for (int i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || !known.contains(args[i]))
            return std::nullopt;
        found.insert(args[i], args[i + 1]);
    }
    return found;
}

// For example, " 7 " gives 7, while "0", "-3", "abc" and "" all give nullopt.
std::optional<int> positive(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? std::optional<int>(v) : std::nullopt;
}

QString readAmount(const QString& text, const store::AmountRules& rules, Money& into) {
    const store::ParsedAmount p = store::parseAmount(text, rules);
    // On refusal `into` is left untouched.
    if (!p.ok())
        return store::amountProblemText(p.problem, rules) + QStringLiteral(" ") + text;
    into = p.value;
    return {};
}

} // namespace tavenor::cli
