/*
 * Maps numeric business types to their owner, their display text and the amount columns of the
 * listings. The loans of codes 5-8 are read through one table of batch names, shared by the C++
 * mapping and by the two SQL builders, so lists built in code and in queries agree. The amount
 * helpers split a signed OccurBal into incoming and outgoing columns, chosen by type and sign.
 */
#include "BusinessTypes.h"

#include <array>

namespace tavenor::ledger {

// Codes below 0 or above 12 fall to Unknown, which the detail viewer answers with nothing.
BatchOwner ownerOfType(int t) {
    if (t == 0)
        return BatchOwner::Correction;
    if (t == 1 || t == 2)
        return BatchOwner::IncomeExpense;
    if (t >= 3 && t <= 8)
        return BatchOwner::SpeciBusi;
    if (t == 9 || t == 10)
        return BatchOwner::Securities;
    if (t == 11 || t == 12)
        return BatchOwner::GoodsBill;
    return BatchOwner::Unknown;
}

namespace {
// Odd codes 1-9 and even codes 2-10 only: 0 and the goods bills 11 and 12 are neither, so the
// category helpers leave every column empty for them.
bool isIncomingTrade(int type) { return type >= 1 && type <= 9 && type % 2 == 1; }
bool isOutgoingTrade(int type) { return type >= 2 && type <= 10 && type % 2 == 0; }
} // namespace

// The array is indexed by the code, so the range check must come first. Only 11 and 12 depend on
// mode; any mode other than 1 or 2 gives the plain text.
QString businessTypeText(int code, int mode) {
    static const std::array<const char*, 13> texts = {"管理", "收入", "支出", "转入", "转出",
                                                      "借入", "借出", "收款", "付款", "卖出",
                                                      "买入", "销售", "采购"};
    if (code < 0 || code > 12)
        return {};
    if (code == 11 && mode == 1)
        return QStringLiteral("付款");
    if (code == 11 && mode == 2)
        return QStringLiteral("收款");
    if (code == 12 && mode == 1)
        return QStringLiteral("收款");
    if (code == 12 && mode == 2)
        return QStringLiteral("付款");
    return QString::fromUtf8(texts[size_t(code)]);
}

namespace {
// The loan businesses by batch name, with the code of their own-account batch.
struct LoanBusiness {
    const char* batchName;
    int ownCode;
};
const LoanBusiness kLoanBusinesses[] = {
    {"借出业务", 6}, {"借入业务", 5}, {"收款业务", 7}, {"付款业务", 8}};
} // namespace

// Only codes 5-8 look at the batch name; e.g. code 5 named 借出业务 reads as 6, and a name not in the
// table keeps its stored code.
int shownBusinessType(int code, const QString& batchName) {
    if (code < 5 || code > 8)
        return code;
    for (const LoanBusiness& l : kLoanBusinesses)
        if (batchName == QString::fromUtf8(l.batchName))
            return l.ownCode;
    return code;
}

QString shownBusinessTypeSql(const QString& alias) {
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // Every %1 takes the same prefix, so one arg fills all column references; the batch names go
    // into quotes unescaped, which holds for the fixed texts of the table.
    QString sql = QStringLiteral("(CASE WHEN %1FinaItemType BETWEEN 5 AND 8 THEN CASE %1BatchName").arg(p);
    for (const LoanBusiness& l : kLoanBusinesses)
        sql += QStringLiteral(" WHEN '%1' THEN %2").arg(QString::fromUtf8(l.batchName)).arg(l.ownCode);
    return sql + QStringLiteral(" ELSE %1FinaItemType END ELSE %1FinaItemType END)").arg(p);
}

QString countedBatchSql(int shownCode, const QString& alias) {
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // E.g. shown code 6 finds its entry and yields the type and name conditions together; a code
    // without an entry yields the type condition alone.
    for (const LoanBusiness& l : kLoanBusinesses)
        if (l.ownCode == shownCode)
            return QStringLiteral("%1FinaItemType = %2 AND %1BatchName = '%3'")
                .arg(p)
                .arg(shownCode)
                .arg(QString::fromUtf8(l.batchName));
    return QStringLiteral("%1FinaItemType = %2").arg(p).arg(shownCode);
}

QString accountTypeText(int finaTypeId) {
    switch (finaTypeId) {
    case 1: return QStringLiteral("现金");
    case 2: return QStringLiteral("银行");
    case 4: return QStringLiteral("资产");
    case 31: return QStringLiteral("应收款");
    case 32: return QStringLiteral("应付款");
    default: return {};
    }
}

Money convertAtRate(Money amount, double rate) {
    return Money::fromDouble(amount.toDouble() * rate);
}

// A zero amount lands under allGet; allPay holds the negated, positive value.
JournalAmounts journalAmounts(Money occurBal) {
    JournalAmounts a;
    if (occurBal >= Money())
        a.allGet = occurBal;
    else
        a.allPay = -occurBal;
    return a;
}

// Unlike the journal, pay keeps its negative sign. At most one converted column is set, only for
// types 1 and 2 or the four named businesses; a type-3 batch with another name, or any other type,
// gets none.
ChangeAmounts changeAmounts(int type, const QString& batchName, Money occurBal, double rate) {
    ChangeAmounts a;
    if (occurBal >= Money())
        a.get = occurBal;
    else
        a.pay = occurBal;
    const Money converted = convertAtRate(occurBal, rate);
    if (type == 1)
        a.moneyGet = converted;
    else if (type == 2)
        a.moneyPay = converted;
    else if (type == 3 && batchName == QStringLiteral("存款业务"))
        a.bankSave = converted;
    else if (type == 4 && batchName == QStringLiteral("取款业务"))
        a.bankTake = converted;
    else if (type == 6 && batchName == QStringLiteral("借出业务"))
        a.preOut = converted; // the money lent, as it left the user's own account
    else if (type == 5 && batchName == QStringLiteral("借入业务"))
        a.preIn = converted;  // the money borrowed, as it reached the user's own account
    return a;
}

CategoryLineAmounts categoryLineAmounts(int type, Money occurBal, double rate) {
    CategoryLineAmounts a;
    if (isIncomingTrade(type)) {
        a.get = occurBal;
        a.get2 = convertAtRate(occurBal, rate);
    } else if (isOutgoingTrade(type)) {
        a.pay = occurBal;
        a.pay2 = convertAtRate(occurBal, rate);
    }
    return a;
}

CategoryStatAmounts categoryStatAmounts(int type, Money occurBal) {
    CategoryStatAmounts a;
    if (isIncomingTrade(type))
        a.get = occurBal;
    else if (isOutgoingTrade(type))
        a.pay = occurBal;
    return a;
}

} // namespace tavenor::ledger
