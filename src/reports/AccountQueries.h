#pragma once
// The account queries of the 查询统计 page and the batch details shared by the query tabs.
//
// - Account changes (账户变动查询): the batches of a period on one account, on the accounts of
//   one type or on all, whose name, memo or one of whose detail lines contains a text. Each
//   batch is listed once, however many of its lines match. An empty text filters nothing (also
//   batches without names, memos or details are listed). Newest first (BusiDate, then ID).
// - History (历史交易查询): every batch of one day, from its first moment to 23:59:59.
// - Batch details: the detail lines of one batch with their item names, in line order.
//
// Amount columns of both batch queries:
//   AmtGet / AmtPay      OccurBal when it is zero or positive / negative (kept negative; the
//                        display format shows no sign)
//   AmtMoneyGet          OccurBal in 元 when the business type is 1 (收入)
//   AmtMoneyPay          ... type 2 (支出)
//   AmtBankSave          ... type 3 and the batch name "存款业务"
//   AmtBankTake          ... type 4 and "取款业务"
//   AmtPreOut            ... type 5 and "借出业务"
//   AmtPreIn             ... type 6 and "借入业务"
// converted at the rate of the batch's currency (ConvertedAmounts.h: rate 1 for an unknown
// code), empty (NULL) otherwise. Every amount column has a sum footer; the totals label is made
// from the footers of the converted columns.
//
// Search texts are bound as LIKE patterns with "\" as escape character, so "%", "_" and "\"
// typed by the user match themselves; quotes and any other characters are plain values.
// Periods are ranges on the indexed BusiDate column, both days included.

#include "Journal.h"
#include "store/GridModel.h"
#include "store/GridQuery.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tavenor::reports {

// The footer label of a list whose amounts are each in their account's currency: its sums are
// in 元, every amount converted at its currency's rate.
inline const QString kConvertedFooterLabel = QStringLiteral("合计(元)");

// The account field of 账户变动查询: a type (kind 1: 0 all, 1 现金, 2 银行, 31 应收款, 32 应付款)
// or one account (kind 2: its FinaID). The start state is kind 1, id 0.
struct AccountChoice {
    int kind = 1;
    int id = 0;
    bool operator==(const AccountChoice&) const = default;
};
inline constexpr int kChoiceType = 1;
inline constexpr int kChoiceAccount = 2;
// The field's text in the start state.
inline const QString kAllAccountsText = QStringLiteral("所有账户");

// The stored type of the account picker's type item 0..4 (所有, 现金, 银行, 应收, 应付):
// 0, 1, 2, 31, 32.
int choiceTypeOfPickerItem(int item);
// The "账户" column is shown exactly when the field holds a type (the start state included).
bool accountColumnShown(const AccountChoice& choice);

struct AccountChangeFilter {
    AccountChoice account;
    QString text; // searched in the batch name, the batch memo and the detail lines' memos
    QDate from, to;
};

using store::containsPattern;

store::GridStatement accountChangeStatement(const AccountChangeFilter& filter);
// 日期, 项目名, 类型, 收入, 支出, 账户, 余额, 备注, then the hidden converted columns.
QList<store::GridColumn> accountChangeColumns();

store::GridStatement historyStatement(const QDate& day);
// 日期, 项目, 账户, 收入, 支出, 余额, 备注, then the hidden converted columns.
QList<store::GridColumn> historyColumns();

// The converted sums of a query's rows (its footers).
struct ChangeTotals {
    Money moneyGet, moneyPay, bankSave, bankTake, preOut, preIn;
};
ChangeTotals changeTotals(const store::GridModel& model);
// " 收入:1200.00元 支出:-30.00元 结余:1170.00元" then " 存入:…元", " 取出:…元", " 借出:…元",
// " 借入:…元", each only when its sum is not zero; two decimals, signed, no separators.
QString changeTotalsText(const ChangeTotals& totals);

// The text of a business-type cell (FinaItemType) of a batch named `batchName` (a loan's
// batches read as what the user did, ledger::shownBusinessType), empty for NULL.
QString businessTypeCell(const QVariant& finaItemType, const QString& batchName);
// The lists' text hook that shows FinaItemType cells as business-type texts (export writes them
// so too).
store::GridModel::TextHook businessTypeTextHook();

// Income amounts (AmtGet) are blue and expense amounts (AmtPay) red in both batch queries:
// their rows carry no account type, so they colour as a cash or bank row does.
CellColour amountColour(const QString& field);

// ---- Batch details -----------------------------------------------------------------------
store::GridStatement batchDetailStatement(qint64 batchNo);
// 序号, 科目, 说明, 金额 (with a sum footer).
QList<store::GridColumn> batchDetailColumns();

} // namespace tavenor::reports
