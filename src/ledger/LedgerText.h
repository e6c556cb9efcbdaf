#pragma once
// Checks and texts shared by the ledger's user actions: names typed by the user and amounts
// shown with their currency.

#include "store/Money.h"

#include <QString>

namespace tavenor::ledger {

// What a user action reports: empty when it went through, else the message to show. Nothing is
// written when a check fails.
struct ActionResult {
    QString message;
    qint64 key = 0; // the row or number the action made, when it made one
    bool ok() const { return message.isEmpty(); }
    static ActionResult fail(const QString& text) { return {text, 0}; }
};

// The length of a text as the columns count it: characters, so an emoji counts once.
int characterCount(const QString& text);

// A name for column `table.column`: outer blanks trimmed. Returns the message when the name is
// empty (only when `emptyMessage` is given) or longer than the column; quotes, percent signs
// and any other characters are kept as typed, since values always travel as bound parameters.
QString checkName(QString& name, const QString& table, const QString& column,
                  const QString& emptyMessage, const QString& tooLongMessage);

// An amount as the lists show it: the number without trailing zeros ("120.5", "-20", "0").
QString plainAmount(Money amount);

} // namespace tavenor::ledger
