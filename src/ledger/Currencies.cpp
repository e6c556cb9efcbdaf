/*
 * Keeps the currency table in memory for lookups, converts balances to the base unit with
 * half-to-even rounding, and serves the currency dialog's reads and writes. CurrencyCache::load
 * must run before name, rate or withName give anything but the defaults. Each dialog write runs in
 * its own store::Transaction and, through its CurType > 0 condition, leaves the row with CurType 0
 * untouched.
 */
#include "Currencies.h"

#include "store/AmountInput.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <cmath>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

void CurrencyCache::load(const QSqlDatabase& db) {
    entries_.clear();
    QSqlQuery q = exec(db, QStringLiteral("SELECT CurType, CurTypeName, CurRate FROM dCurInfo "
                                          "ORDER BY CurType"));
    while (q.next())
        entries_.append({q.value(0).toInt(), q.value(1).toString(),
                         q.value(2).isNull() ? 1.0 : q.value(2).toDouble()});
}

// Linear search in which the first match wins; a code missing from the cache yields the base name
// rather than an empty text.
QString CurrencyCache::name(int curType) const {
    for (const TCurInfo& c : entries_)
        if (c.curType == curType)
            return c.name;
    return kBaseCurrencyName;
}

double CurrencyCache::rate(int curType) const {
    for (const TCurInfo& c : entries_)
        if (c.curType == curType)
            return c.rate;
    return 1.0;
}

QString CurrencyCache::withName(Money amount, int curType) const {
    return plainAmount(amount) + QLatin1Char(' ') + name(curType);
}

int accountCurType(const QSqlDatabase& db, int finaId) {
    return scalar(db, QStringLiteral("SELECT CurType FROM dFinaInfo WHERE FinaID = ?"), {finaId})
        .toInt();
}

// 100 units make 0.01, so units × rate / 100 is the result in fen. E.g. 10050 units at rate 1 is
// 100.5 fen: a half, and 100 is even, so 1.00; 150 units is 1.5 fen, rounded to the even 2. For
// −2.5 fen, below is −3, fmod gives −1 (odd), so the result is −2.
Money curBalTran(Money balance, double rate) {
    // In fen; a product within a hair of a half is a half that the binary rate blurred.
    const long double fen = (long double)(balance.units()) * (long double)(rate) / 100.0L;
    // An infinite or NaN product gives zero instead of an undefined conversion.
    if (!std::isfinite(fen))
        return Money();
    const long double below = std::floor(fen);
    const long double fraction = fen - below;
    long double rounded;
    if (std::fabs(fraction - 0.5L) < 1e-6L)
        rounded = std::fmod(below, 2.0L) == 0 ? below : below + 1;
    else
        rounded = std::floor(fen + 0.5L);
    // A rate typed far too large must not wrap around: the result stops at the 64-bit limit.
    constexpr long double kLimit = (long double)(INT64_MAX) / 100.0L;
    // The clamp is the largest multiple of 100 units, so the result stays a whole number of fen.
    if (rounded >= kLimit)
        return Money::fromUnits(INT64_MAX / 100 * 100);
    if (rounded <= -kLimit)
        return Money::fromUnits(-(INT64_MAX / 100 * 100));
    return Money::fromUnits(std::int64_t(rounded) * 100);
}

QList<CurrencyRow> foreignCurrencies(const QSqlDatabase& db) {
    QList<CurrencyRow> rows;
    QSqlQuery q = exec(db, QStringLiteral("SELECT ID, CurType, CurTypeName, CurRate FROM dCurInfo "
                                          "WHERE CurType > 0 ORDER BY ID"));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
                     q.value(3).toDouble()});
    return rows;
}

qint64 addCurrency(const QSqlDatabase& db) {
    store::Transaction tx(db);
    // The next code is worked out in the same statement, inside the transaction: the largest code
    // plus one, or 1 on an empty table.
    QSqlQuery q = exec(db, QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) "
                                          "SELECT coalesce(max(CurType), 0) + 1, ?, 1 FROM dCurInfo"),
                       {kNewCurrencyName});
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return id;
}

ActionResult renameCurrency(const QSqlDatabase& db, qint64 rowId, QString name) {
    const QString problem = checkName(name, QStringLiteral("dCurInfo"),
                                      QStringLiteral("CurTypeName"), kMsgCurNameEmpty,
                                      kMsgCurNameTooLong);
    if (!problem.isEmpty())
        return ActionResult::fail(problem);
    store::Transaction tx(db);
    // A row ID that no longer exists, or the base row, updates nothing and still returns success.
    exec(db, QStringLiteral("UPDATE dCurInfo SET CurTypeName = ? WHERE ID = ? AND CurType > 0"),
         {name, rowId});
    tx.commit();
    return {};
}

ActionResult setCurrencyRate(const QSqlDatabase& db, qint64 rowId, const QString& per100Text) {
    const std::optional<double> rate = parseRatePer100(per100Text);
    if (!rate)
        return ActionResult::fail(ratePer100Refusal(per100Text));
    store::Transaction tx(db);
    exec(db, QStringLiteral("UPDATE dCurInfo SET CurRate = ? WHERE ID = ? AND CurType > 0"),
         {*rate, rowId});
    tx.commit();
    return {};
}

void deleteCurrency(const QSqlDatabase& db, qint64 rowId) {
    store::Transaction tx(db);
    exec(db, QStringLiteral("DELETE FROM dCurInfo WHERE ID = ? AND CurType > 0"), {rowId});
    tx.commit();
}

QString ratePer100Text(double rate) {
    // Twelve significant digits absorb the binary noise in rate × 100, so 6.82 shows as 682.
    return QString::number(rate * 100, 'g', 12);
}

std::optional<double> parseRatePer100(const QString& text) {
    const store::ParsedAmount per100 = store::parseAmount(text, store::ratePer100Rules());
    if (!per100.ok())
        return std::nullopt;
    // The parsed value is in Money units; dividing by kScale gives the per-100 number and by 100
    // more the per-unit rate: "682" becomes 682 × kScale units, then 6.82.
    return double(per100.value.units()) / double(100 * Money::kScale);
}

QString ratePer100Refusal(const QString& text) {
    const store::AmountRules rules = store::ratePer100Rules();
    const store::AmountProblem p = store::parseAmount(text, rules).problem;
    // A rate of zero or below would make every total in that currency vanish or flip sign; the
    // upper bound keeps converted sums inside what the totals can add up.
    if (p == store::AmountProblem::OutOfRange || p == store::AmountProblem::TooManyDecimals)
        return store::amountProblemText(p, rules);
    // Any other problem, such as text that does not parse, gets the positive-number message; an
    // accepted text gives an empty string.
    return p == store::AmountProblem::None ? QString() : kMsgRateNotNumber;
}

} // namespace tavenor::ledger
