#pragma once
// Amounts as a user types them, read exactly into Money: never through binary floating point.
//
// Accepted: an optional sign, digits, an optional decimal point with at most the field's
// number of decimals; blanks around the number; thousands separators when they group the
// whole part in threes ("1,234.5", not "12,5", which may mean 12.5 elsewhere); the full-width
// forms that Chinese input methods type ("１２３．５", "１，２３４", "－５", the ideographic
// space). Everything else is refused with its own message, and so is a number beyond the
// range of the books (Money::kMaxUnits).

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
    OutOfRange,      // beyond ±900,000,000,000
};

struct AmountRules {
    int decimals = 2;          // at most this many decimals (0–4)
    bool allowNegative = true;
};

struct ParsedAmount {
    Money value;
    AmountProblem problem = AmountProblem::None;
    bool ok() const { return problem == AmountProblem::None; }
};

// The text with full-width digits, signs, point, comma and blanks in their ASCII forms, and
// blanks around it removed. Digits from other scripts are left alone (and refused later).
QString normalizedNumberText(QStringView text);

ParsedAmount parseAmount(QStringView text, const AmountRules& rules = {});

// The message for a problem: "金额必须是数字！", "金额最多只能有2位小数！", … (empty for None).
QString amountProblemText(AmountProblem problem, const AmountRules& rules = {});

inline const QString kMsgAmountEmpty = QStringLiteral("请输入金额！");
inline const QString kMsgAmountNotNumber = QStringLiteral("金额必须是数字！");
inline const QString kMsgAmountTooManyDecimals = QStringLiteral("金额最多只能有%1位小数！");
inline const QString kMsgAmountNegative = QStringLiteral("金额不能是负数！");
inline const QString kMsgAmountOutOfRange =
    QStringLiteral("金额超出范围！金额不能超过9000亿（900000000000）。");

} // namespace tavenor::store
