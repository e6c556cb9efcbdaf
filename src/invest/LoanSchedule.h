#pragma once
// The repayment table of a loan: for an amount P, a yearly rate r (a fraction) and a term of n
// months from a start day, with the monthly rate i = r / 12:
// - 等额本息 (equal payments): A = round2(P·i·(1+i)^n / ((1+i)^n − 1)) (P / n when i is 0);
//   each month interest = round2(balance × i) and principal = A − interest; the last month
//   repays the remaining balance plus its interest.
// - 等额本金 (equal principal): principal round2(P / n), the last month the remainder; interest
//   round2(balance × i).
// Interest is computed in decimals (the rate as its typed percent), rounded half away from
// zero. The principals add up to P exactly and the last balance is 0. Month k falls on the
// start day plus k months.

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tavenor::invest {

enum class RepayMethod { EqualPayment, EqualPrincipal };

inline const QString kEqualPayment = QStringLiteral("等额本息");
inline const QString kEqualPrincipal = QStringLiteral("等额本金");
inline constexpr int kMaxLoanMonths = 600;

inline const QString kMsgLoanMonths = QStringLiteral("还款期数必须是1到600之间的整数（月）！");
inline const QString kMsgLoanAmount = QStringLiteral("贷款金额必须大于0！");
inline const QString kMsgLoanMethod = QStringLiteral("还款方式只能是“等额本息”或“等额本金”！");

std::optional<RepayMethod> repayMethodOf(const QString& text);
QString repayMethodText(RepayMethod method);

struct RepayLine {
    int period = 0;
    QDate date;
    Money payment, principal, interest, balance;
};

struct RepaySchedule {
    QList<RepayLine> lines;
    Money payment, principal, interest; // totals
    QString message;                    // the refusal; empty when made
    bool ok() const { return message.isEmpty(); }
};

RepaySchedule loanSchedule(Money principal, double rateFraction, int months, RepayMethod method,
                           const QDate& start);

} // namespace tavenor::invest
