#pragma once
// Amounts as a user types them, read exactly into Money: never through binary floating point.
//
// Accepted: an optional sign, digits, an optional decimal point with at most the field's
// number of decimals; blanks around the number; thousands separators when they group the
// whole part in threes ("1,234.5", not "12,5", which may mean 12.5 elsewhere); the full-width
// forms that Chinese input methods type ("１２３．５", "１，２３４", "－５", the ideographic
// space). Everything else is refused with its own message, and so is a number beyond the
// field's range (at most the range of the books, Money::kMaxUnits).
//
// Each kind of field has one named rule below (decimals, sign, zero, range, the name its
// messages use); windows, tavenor-cli and the postings take that rule, so a text refused in a
// window is refused on the command line with the same message, and a posting checks the
// draft's amounts against the same rule whoever filled it in.

#include "Money.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace tavenor::store {

enum class AmountProblem {
    None,
    Empty,           // nothing but blanks
    NotNumber,       // letters, a misplaced separator, two points …
    TooManyDecimals, // more decimals than the field takes
    Negative,        // a minus sign where the field takes none
    OutOfRange,      // beyond the field's range (at most ±900,000,000,000)
    Zero,            // zero where the field takes none
};

struct AmountRules {
    int decimals = 2;          // at most this many decimals (0–4)
    bool allowNegative = true;
    bool allowZero = true;
    Money max = Money::max();  // the largest magnitude the field takes
    QString label;             // the field's name in messages; empty: "金额"
};

// ---- The rule of each kind of amount field ------------------------------------------------
// Decimals of typed money amounts: income and expense lines, special businesses, schedules and
// balances all take three.
inline constexpr int kMoneyDecimals = 3;
// The largest rate of a currency, in 元 per unit. Within it the largest amount converts to a
// value a 64-bit sum of ten-thousandths still holds.
inline constexpr int kMaxRate = 1000;

// An income or expense line: not negative (a line of 0 is a blank line, the posting's concern;
// the simple dialog, whose one amount is the entry, refuses 0 itself).
AmountRules entryAmountRules();
// Either side of a special business (each in its account's currency): not negative (0 is
// refused by the posting with the business's own message).
AmountRules speciAmountRules();
// A balance the user sets (opening balance, 调整后余额): may be negative or zero.
AmountRules balanceRules(const QString& label = {});
// A currency's rate as the currency dialog takes it: for 100 units, positive, at most
// kMaxRate × 100, four decimals.
AmountRules ratePer100Rules();
// A unit price of goods or securities: not negative, four decimals.
AmountRules priceRules();
// A quantity of goods or securities: its own decimals (stock counts are whole by default).
AmountRules quantityRules(int decimals = 0);

struct ParsedAmount {
    Money value;
    AmountProblem problem = AmountProblem::None;
    bool ok() const { return problem == AmountProblem::None; }
};

// The text with full-width digits, signs, point, comma and blanks in their ASCII forms, and
// blanks around it removed. Digits from other scripts are left alone (and refused later).
QString normalizedNumberText(QStringView text);

ParsedAmount parseAmount(QStringView text, const AmountRules& rules = {});

// A value that did not come from typed text (a draft filled in by a caller) against the rule:
// None, or the first problem (sign, zero, range, decimals).
AmountProblem checkAmount(Money value, const AmountRules& rules);

// The stored value as a field shows it: exactly, with at least two decimals and no more than
// it has ("100.005", "12.50", "-3.00"), so a field left untouched reads back the same value.
QString editableAmount(Money value);

// What a field showed and the value behind it. An untouched field (same text) gives back the
// stored value itself, whatever the rule's decimals; a changed one is parsed by the rule.
struct ShownAmount {
    QString text;
    Money value;
    static ShownAmount of(Money value) { return {editableAmount(value), value}; }
    ParsedAmount read(QStringView typed, const AmountRules& rules) const;
};

// The message for a problem: "金额必须是数字！", "金额最多只能有2位小数！", … (empty for None).
// A rule with a label names it instead: "调整后余额必须是数字！", "汇率超出范围，不能超过100000！".
QString amountProblemText(AmountProblem problem, const AmountRules& rules = {});

inline const QString kMsgAmountEmpty = QStringLiteral("请输入金额！");
inline const QString kMsgAmountNotNumber = QStringLiteral("金额必须是数字！");
inline const QString kMsgAmountTooManyDecimals = QStringLiteral("金额最多只能有%1位小数！");
inline const QString kMsgAmountNegative = QStringLiteral("金额不能是负数！");
inline const QString kMsgAmountOutOfRange =
    QStringLiteral("金额超出范围！金额不能超过9000亿（900000000000）。");
inline const QString kMsgAmountZero = QStringLiteral("金额必须大于0！");
// The same messages for a named field (%1: its label).
inline const QString kMsgFieldEmpty = QStringLiteral("请输入%1！");
inline const QString kMsgFieldNotNumber = QStringLiteral("%1必须是数字！");
inline const QString kMsgFieldTooManyDecimals = QStringLiteral("%1最多只能有%2位小数！");
inline const QString kMsgFieldWhole = QStringLiteral("%1必须是整数！");
inline const QString kMsgFieldNegative = QStringLiteral("%1不能是负数！");
inline const QString kMsgFieldOutOfRange = QStringLiteral("%1超出范围，不能超过%2！");
inline const QString kMsgFieldZero = QStringLiteral("%1必须大于0！");

} // namespace tavenor::store
