#pragma once
// Texts of the business types and account types, and the amount columns that batch listings
// derive from a batch's signed amount.
//
// Business types: odd codes are the increasing side of a business (1 收入, 3 转入, 5 借入,
// 7 收款, 9 卖出, 11 销售), even codes the decreasing side (2 支出, 4 转出, 6 借出, 8 付款,
// 10 买入, 12 采购); 0 (管理) is an opening or a balance change and carries its own sign.

#include "store/Money.h"

#include <QString>
#include <optional>

namespace tavenor::ledger {

using tavenor::Money;

// Which window or removal owns a batch of a business type.
enum class BatchOwner { Correction, IncomeExpense, SpeciBusi, Securities, GoodsBill, Unknown };
BatchOwner ownerOfType(int finaItemType);

// The text of a business type; empty for a code outside 0..12. `mode` is the journal's view
// of goods-bill batches (their SpeciID): 1 shows 11 as "付款" and 12 as "收款", 2 shows 11 as
// "收款" and 12 as "付款"; 0 (every other list) the plain texts.
QString businessTypeText(int code, int mode = 0);
// ---- Loans read as what the user did ------------------------------------------------------
// A loan or its repayment is a special business of two batches: one on the user's own cash or
// bank account (its second account, "我方账户") and one on the other side's receivable or
// payable account. Their stored codes follow each account's side (a lending is 5 on the
// receivable and 6 on the cash account), so by the code alone one business would read 借入 on
// one batch and 借出 on the other. Every list, label, total, query and statistic therefore
// reads both batches of such a business as the code of its batch on the user's own account:
//   借出业务 → 6 借出,  借入业务 → 5 借入,  收款业务 → 7 收款,  付款业务 → 8 付款;
// and totals and statistics count each business once, by that own-account batch (the money
// that left or reached the user). Every other batch reads as its stored code.

// The code a batch reads as (types 5–8 of a loan business by its batch name, else `code`).
int shownBusinessType(int code, const QString& batchName);
// The same as an SQL expression over the columns FinaItemType and BatchName of `alias` ("a";
// empty: unqualified); the batch names are the program's fixed texts.
QString shownBusinessTypeSql(const QString& alias = {});
// The SQL condition that picks the one batch standing for each business of shown code 5–8 (the
// own-account batch: "a.FinaItemType = 6 AND a.BatchName = '借出业务'" for 6); for any other
// code the plain "a.FinaItemType = code".
QString countedBatchSql(int shownCode, const QString& alias = QStringLiteral("a"));

// The text of an account type (现金, 银行, 应收款, 应付款, 资产); empty for others.
QString accountTypeText(int finaTypeId);

// The journal: incoming amounts under AmtAllGet, outgoing ones (as positive) under AmtAllPay.
struct JournalAmounts {
    std::optional<Money> allGet;
    std::optional<Money> allPay;
};
JournalAmounts journalAmounts(Money occurBal);

// The account-change and business queries: AmtGet/AmtPay unconverted and signed, then one
// column in the home currency chosen by business type (and, for the bank and loan businesses,
// by the batch name).
struct ChangeAmounts {
    std::optional<Money> get, pay;
    std::optional<Money> moneyGet, moneyPay, bankSave, bankTake, preOut, preIn;
};
ChangeAmounts changeAmounts(int finaItemType, const QString& batchName, Money occurBal, double rate);

// The category-line query: incoming types 1-9 under AmtGet (and AmtGet2 converted), outgoing
// types 2-10 under AmtPay (and AmtPay2).
struct CategoryLineAmounts {
    std::optional<Money> get, get2, pay, pay2;
};
CategoryLineAmounts categoryLineAmounts(int finaItemType, Money occurBal, double rate);

// The category statistics: incoming types 1-9 under AmtGet, outgoing 2-10 under AmtPay.
struct CategoryStatAmounts {
    std::optional<Money> get, pay;
};
CategoryStatAmounts categoryStatAmounts(int finaItemType, Money occurBal);

// An amount in the home currency at a rate, to four decimals.
Money convertAtRate(Money amount, double rate);

} // namespace tavenor::ledger
