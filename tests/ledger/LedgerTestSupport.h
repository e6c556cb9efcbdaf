#pragma once
// Small readers for the ledger tests, on top of the store tests' data file fixture.

#include "store/Database.h"
#include "store/Money.h"

#include <QSqlDatabase>
#include <QString>

namespace tavenor::ledger::test {

inline int count(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    return store::scalar(db, sql, binds).toInt();
}

inline Money money(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    return Money::fromVariant(store::scalar(db, sql, binds));
}

inline Money amount(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

} // namespace tavenor::ledger::test
