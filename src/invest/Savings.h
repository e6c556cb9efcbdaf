#pragma once
// Deposits and loans (dFinaSave) and private property (dPropInfo): two registers kept beside
// the books. Nothing here posts to the ledger.
//
// Rules:
// - SaveRate is the yearly rate as a fraction (0.0171 for 1.71 %); users type and read it in
//   percent. A typed percent is read exactly (at most four decimals) and must lie in [0, 100).
// - SaveAmt is typed with anything from its first space on dropped ("5000 美元" is 5000), read
//   exactly, never negative.
// - The yearly interest is computed in decimals from the typed percent: 10000 at 1.71 % is
//   171, not the 171.00000000000003 the stored double would give.
// - CurType always follows the row's account: an account in US dollars makes a US-dollar
//   deposit, whatever the row was before.
// - The totals convert each (type, currency) sum to 元 at the currency's rate; a deposit
//   counts only in the deposit total, a loan only in the loan total.
// - Every change is one transaction and names the row it touches; a row that is gone is
//   reported, not silently recreated.

#include "ledger/Currencies.h"
#include "ledger/LedgerText.h"
#include "store/GridModel.h"
#include "store/Money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::invest {

using ledger::ActionResult;

inline const QString kDeposit = QStringLiteral("存款");
inline const QString kLoan = QStringLiteral("贷款");
inline const QString kDefaultSaveName = QStringLiteral("三个月整存整取");
inline constexpr double kDefaultSaveRate = 0.0171;
inline const QString kDefaultPropType = QStringLiteral("家电");
inline const QString kDefaultPropStatus = QStringLiteral("必用");

inline const QString kMsgDeleteSaving = QStringLiteral("您确实要删除这个信息吗?");
inline const QString kMsgDeleteProperty = QStringLiteral("您确实要删除此条记录吗?");
inline const QString kMsgRateNotNumber = QStringLiteral("年利率必须是数字！");
inline const QString kMsgRateNegative = QStringLiteral("年利率不能是负数！");
inline const QString kMsgRateTooHigh = QStringLiteral("年利率必须小于100%！");
inline const QString kMsgRateTooManyDecimals = QStringLiteral("年利率最多只能有4位小数！");
inline const QString kMsgUnknownAccount = QStringLiteral("该账户不存在，请重新选择账户！");
inline const QString kMsgBadDate = QStringLiteral("日期无效，请按“年-月-日”输入，如 2025-03-01！");
inline const QString kMsgBadSaveType = QStringLiteral("存贷只能是“存款”或“贷款”！");
inline const QString kMsgRowGone = QStringLiteral("该记录已不存在，可能已被删除！");
inline const QString kMsgTextTooLong = QStringLiteral("%1不能超过%2个字！");

// Pick lists of the two pages.
const QStringList& saveNameList();
const QStringList& propTypeList();
const QStringList& propStatusList();
const QStringList& propStepList();

// ---- typed values ------------------------------------------------------------------------

// A rate typed in percent; the stored fraction, or the message.
struct ParsedRate {
    double fraction = 0;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
ParsedRate parseRatePercent(const QString& text);
// The stored fraction as users read it, in percent: 0.0171 → "1.71".
QString ratePercentText(double fraction);

// An amount typed into a register: cut at its first space, read exactly, not negative.
struct ParsedCutAmount {
    Money value;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
ParsedCutAmount parseCutAmount(const QString& text);

// A date typed as YYYY-MM-DD (a stored moment text is accepted too).
std::optional<QDate> parseDay(const QString& text);

// round4(amount × rate), the rate taken as the decimal percent it was typed as.
Money saveInterest(Money amount, double rateFraction);

// ---- deposits and loans --------------------------------------------------------------------

struct SaveRow {
    qint64 id = 0;
    int finaId = 0;
    int curType = 0;
    QString saveType;
    QString saveName;
    double saveRate = 0;
    Money saveAmt;
    QDate beginDate;
    QString memo;
};

// The list of the page: "select * from dFinaSave order by ID".
store::GridStatement savingsStatement();
// Sums of SaveAmt by type and currency: the groups the totals are made from.
store::GridTotalsRule savingsTotalsRule();

QList<SaveRow> savingRows(const QSqlDatabase& db);
std::optional<SaveRow> findSaving(const QSqlDatabase& db, qint64 id);

// What "增加" starts from: the current row's account, currency, type, name and rate, or the
// defaults with the given account (0: none) when there is no current row.
struct SaveStart {
    int finaId = 0;
    int curType = 0;
    QString saveType = kDeposit;
    QString saveName = kDefaultSaveName;
    double saveRate = kDefaultSaveRate;
};
SaveStart saveStart(const QSqlDatabase& db, std::optional<qint64> currentId, int defaultFinaId);

// A new row from `start` (amount 0, beginning today); the typed fields of `typed` that are
// given override it after their checks. One transaction; the new ID in key.
struct SaveTyped {
    std::optional<int> finaId;
    std::optional<QString> saveType, saveName, rate, amount, date, memo;
};
ActionResult addSaving(const QSqlDatabase& db, const SaveStart& start, const SaveTyped& typed,
                       const QDate& today);

// One edited cell. Account: the FinaID as text (0 for none); the currency follows it.
enum class SaveField { Account, Type, Name, Rate, Amount, Date, Memo };
ActionResult setSavingField(const QSqlDatabase& db, qint64 id, SaveField field, const QString& text);
void deleteSaving(const QSqlDatabase& db, qint64 id);

struct SaveTotals {
    Money deposits; // SaveAmtDebit summed, in 元
    Money loans;    // SaveAmtCredit summed, in 元
};
SaveTotals savingTotals(const QList<store::GridTotalsGroup>& groups,
                        const ledger::CurrencyCache& currencies);
SaveTotals savingTotals(const QSqlDatabase& db, const ledger::CurrencyCache& currencies);
// "  【合计】 折合人民币存款金额： 1.00 元   贷款金额： 2.00 元  "
QString savingTotalsText(const SaveTotals& totals);

// ---- private property -----------------------------------------------------------------------

struct PropRow {
    qint64 id = 0;
    QString propType;
    QString propName;
    QDate buyDate;
    Money buyAmt;
    QString status;
    Money nowAmt;
    QString step;
    QString memo;
};

// "select * from dPropInfo order by PropType, ID".
store::GridStatement propertyStatement();
store::GridTotalsRule propertyTotalsRule();
QList<PropRow> propertyRows(const QSqlDatabase& db);

struct PropTyped {
    std::optional<QString> propType, propName, buyDate, buyAmt, status, nowAmt, step, memo;
};
// A new row: type and status copied from the current row, or "家电" and "必用"; the typed
// fields override them after their checks. The new ID in key.
ActionResult addProperty(const QSqlDatabase& db, std::optional<qint64> currentId,
                         const PropTyped& typed);
enum class PropField { Type, Name, BuyDate, BuyAmt, Status, NowAmt, Step, Memo };
ActionResult setPropertyField(const QSqlDatabase& db, qint64 id, PropField field, const QString& text);
void deleteProperty(const QSqlDatabase& db, qint64 id);

struct PropTotals {
    Money bought;
    Money now;
};
PropTotals propertyTotals(const QList<store::GridTotalsGroup>& groups);
PropTotals propertyTotals(const QSqlDatabase& db);
// "  【合计】 购买金额: 1.00 元  当前总价值: 2.00 元"
QString propertyTotalsText(const PropTotals& totals);

} // namespace tavenor::invest
