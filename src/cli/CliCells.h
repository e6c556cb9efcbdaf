#pragma once
// How the commands read their typed values and print the cells of a list on tab-separated lines.

#include "store/AmountInput.h"
#include "store/GridQuery.h"
#include "store/Money.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <QVariant>

namespace tavenor::cli {

// Tabs and line breaks become spaces, so a text keeps to its cell.
QString oneLine(QString text);

// A cell as its list shows it, but amounts exact and signed: dates and moments as stored,
// other values on one line, null empty.
QString plainCell(const QVariant& value, const store::GridColumn& column);

// The sortable column a "--sort COLUMN" names by its field (any case) or its title; nullptr when
// there is none.
const store::GridColumn* sortableColumn(const QList<store::GridColumn>& columns, const QString& name);

// The options of a command as "--name value" pairs; nullopt when an option lacks its value or
// is not one of `known`.
std::optional<QHash<QString, QString>> commandOptions(const QStringList& args, const QStringList& known);

// A whole number above zero typed for a count or a number; nullopt otherwise.
std::optional<int> positive(const QString& text);

// A typed amount by its field's rule into `into`; the rule's message with the text when refused,
// empty when read.
QString readAmount(const QString& text, const store::AmountRules& rules, Money& into);

} // namespace tavenor::cli
