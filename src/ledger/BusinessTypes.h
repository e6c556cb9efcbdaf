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

// The text of a business type; empty for a code outside 0..12. `mode` is the journal's view
// of goods-bill batches (their SpeciID): 1 shows 11 as "付款" and 12 as "收款", 2 shows 11 as
// "收款" and 12 as "付款"; 0 (every other list) the plain texts.
QString businessTypeText(int code, int mode = 0);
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
