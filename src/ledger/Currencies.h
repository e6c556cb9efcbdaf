#pragma once
// Currencies. Every amount is kept in the currency of its account; it is converted to the base
// unit 元 (code 0, rate 1) only for totals and statistics, always at the current rate. A rate is
// the value of one unit in 元. An unknown code reads as 元 with rate 1.
//
// The cache is read at start and again after the currency dialog closes; changes made
// otherwise show at the next start.

#include "LedgerText.h"
#include "store/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::ledger {

inline const QString kBaseCurrencyName = QStringLiteral("元");
inline const QString kNewCurrencyName = QStringLiteral("新币种");
// The page of the program's web site with reference rates.
inline const QString kRefRatePage = QStringLiteral("fina/safe.aspx");

inline const QString kMsgCurNameEmpty = QStringLiteral("币种名称不能为空！");
inline const QString kMsgCurNameTooLong = QStringLiteral("币种名称不能超过%1个字！");
inline const QString kMsgRateNotNumber = QStringLiteral("汇率请输入大于0的数字！");

struct TCurInfo {
    int curType = 0;
    QString name;
    double rate = 1.0;
};

class CurrencyCache {
public:
    // Every row of dCurInfo in code order.
    void load(const QSqlDatabase& db);
    const QList<TCurInfo>& entries() const { return entries_; }

    // The first entry with that code; "元" and 1.0 when there is none.
    QString name(int curType) const;
    double rate(int curType) const;
    // "120.5 美元": the stored number, one space, the currency name.
    QString withName(Money amount, int curType) const;

private:
    QList<TCurInfo> entries_;
};

// The currency of an account; 0 when the account does not exist.
int accountCurType(const QSqlDatabase& db, int finaId);

// A balance in the base unit: balance × rate, rounded to whole fen with a half going to the
// even neighbour.
Money curBalTran(Money balance, double rate);

// ---- The currency dialog: every currency but the base unit ---------------------------------

struct CurrencyRow {
    qint64 id = 0; // row key
    int curType = 0;
    QString name;
    double rate = 1.0;
};

QList<CurrencyRow> foreignCurrencies(const QSqlDatabase& db);
// A new currency with the next code, "新币种" and rate 1; returns its row key.
qint64 addCurrency(const QSqlDatabase& db);
ActionResult renameCurrency(const QSqlDatabase& db, qint64 rowId, QString name);
// The rate is typed for 100 units: "682" stores 6.82.
ActionResult setCurrencyRate(const QSqlDatabase& db, qint64 rowId, const QString& per100Text);
// Deletes a currency row (never the base unit); accounts that use it then read as 元.
void deleteCurrency(const QSqlDatabase& db, qint64 rowId);

// The rate as the dialog shows it: for 100 units, plain number formatting (6.82 → "682").
QString ratePer100Text(double rate);
// The stored rate of a typed per-100 text by store::ratePer100Rules (positive, four decimals,
// at most kMaxRate 元 a unit); nothing when the rule refuses it.
std::optional<double> parseRatePer100(const QString& text);
// Why a typed per-100 text is refused: "汇率请输入大于0的数字！", or the rule's own words for a
// rate too large or too fine; empty when it is accepted.
QString ratePer100Refusal(const QString& text);

} // namespace tavenor::ledger
