#pragma once
// Special businesses: money moved between two of the user's own accounts. One row of
// tSpeciBusi and two finance batches tied together by SpeciID: batch 1 on the first account
// (FinaID, the "dest" side) and batch 2 on the second (FinaID2, the "src" side).
//
// Kinds (BusiProp): odd kinds move money into the first account, even kinds out of it.
//   1 存款  first cash/bank +OccurBal (转入 3),   second cash/bank −OccurBal2 (转出 4)
//   2 取款  first cash/bank −OccurBal (转出 4),   second cash/bank +OccurBal2 (转入 3)
//   3 借出  first receivable +OccurBal (借入 5), second cash/bank −OccurBal2 (借出 6)
//   4 借入  first payable −OccurBal (借出 6),    second cash/bank +OccurBal2 (借入 5)
//   5 付款  first payable +OccurBal (收款 7),    second cash/bank −OccurBal2 (付款 8)
//   6 收款  first receivable −OccurBal (付款 8), second cash/bank +OccurBal2 (收款 7)
//   7 转账  any type +OccurBal (3),              any type −OccurBal2 (4)
//   8 兑换  any type −OccurBal (4),              any type +OccurBal2 (3)
// The business row keeps both amounts as entered, each in its own account's currency; only the
// batches carry signs. A difference between the two amounts in one currency is the fee.
//
// A posting checks the draft in a fixed order (the first failing check answers with its
// message, nothing is written), then writes the business row, both batches, the remembered
// accounts and the running balances in one transaction.

#include "Accounts.h"
#include "Posting.h"
#include "store/AmountInput.h"
#include "store/Moment.h"
#include "store/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::store {
class PickLists;
}

namespace tavenor::ledger {

inline constexpr int kSpeciSave = 1;     // 存款
inline constexpr int kSpeciTake = 2;     // 取款
inline constexpr int kSpeciPreOut = 3;   // 借出
inline constexpr int kSpeciPreIn = 4;    // 借入
inline constexpr int kSpeciBackIn = 5;   // 付款: paying back what was borrowed
inline constexpr int kSpeciBackOut = 6;  // 收款: collecting what was lent
inline constexpr int kSpeciTransfer = 7; // 转账
inline constexpr int kSpeciExchange = 8; // 兑换

inline const QString kMsgSpeciChoose = QStringLiteral("请选择");
inline const QString kMsgSpeciNoAccount = QStringLiteral("没有选择账户！");
inline const QString kMsgSpeciSameAccount = QStringLiteral("中两个账户不能相同!");
inline const QString kMsgSpeciZeroAmount = QStringLiteral("中发生金额不能是0!");
inline const QString kMsgSpeciAccountGone = QStringLiteral("%1已不存在，可能已被删除！");
inline const QString kMsgSpeciAccountClosed = QStringLiteral("%1已销户，不能再记账！");
inline const QString kMsgSpeciAccountType = QStringLiteral("%1只能是%2账户！");
inline const QString kMsgSpeciGone = QStringLiteral("这笔业务已不存在，可能已被删除！");
inline const QString kMsgSpeciBadKind = QStringLiteral("业务类型只能是1到8！");
inline const QString kMsgSpeciNotLoan = QStringLiteral("只有借出业务或借入业务才能归还！");
inline const QString kMsgSpeciAlreadyRepaid = QStringLiteral("这笔借款已经设为已还款！");

// The note of a batch whose business note is empty: the other side's account name.
inline const QString kSpeciMemoOther = QStringLiteral("对方名称[%1]");
// The mark a settled loan carries at the front of its note (the schema has no flag for it).
inline const QString kRepaidMark = QStringLiteral("[已还款]");
// The fee label: the same currency on both sides, or two currencies.
inline const QString kSpeciFeeText = QStringLiteral("手续费: %1 元");
inline const QString kSpeciCurrencyChange = QStringLiteral("币种转换");
inline const QString kSpeciHintPrefix = QStringLiteral("  【提示】");


enum class SpeciTitleColour { Blue, Red, Fuchsia };

// What a kind looks like and which accounts it takes.
struct SpeciKind {
    int busiProp = 0;
    QString name;      // caption and batch name: "存款业务"
    QString title;     // "存 款 业 务"
    QString destLabel; // first account: "存入账户"
    QString srcLabel;  // second account: "现金"
    int type1 = 0, type2 = 0;
    QList<int> destTypes, srcTypes; // the account types each side offers
    int destPreselect = 0, srcPreselect = 0;
    int destSlot = 0, srcSlot = 0; // FinaInfo pick-list slots; 0: nothing remembered
    QString hint;
    SpeciTitleColour titleColour = SpeciTitleColour::Blue;

    // Kinds 1, 3, 5, 7 add to the first account.
    bool destIncreases() const { return type1 % 2 == 1; }
    // The first account's label is blue in 1, 3, 5, 7, 8 and red in 2, 4, 6.
    bool destLabelBlue() const { return busiProp != 2 && busiProp != 4 && busiProp != 6; }
    QString destAmountLabel() const { return destIncreases() ? QStringLiteral("增加金额") : QStringLiteral("减少金额"); }
    QString srcAmountLabel() const { return destIncreases() ? QStringLiteral("减少金额") : QStringLiteral("增加金额"); }
};

bool isSpeciKind(int busiProp);
// The kind's table row; kind 7 for a code outside 1..8.
const SpeciKind& speciKind(int busiProp);
// The kinds in the order of the "相关业务" radio group: 1, 2, 7, 8, 3, 4, 6, 5.
const QList<int>& speciRadioOrder();

// The rule of a side's amount, its messages naming the side ("增加金额不能是负数！").
store::AmountRules speciAmountRules(const QString& label);

// The fee label: "手续费: 5.00 元" (decreasing side minus increasing side) when both accounts
// keep the same currency, "币种转换" otherwise.
// The fee is said in 元: converted at `rate`, the rate of the accounts' currency.
QString speciFeeText(int busiProp, Money occurBal, Money occurBal2, int curType, int curType2,
                     double rate = 1.0);

// What the dialog and tavenor-cli hand over. An unset account is "not chosen"; 0 is a chosen
// nothing.
struct SpeciBusiDraft {
    int speciId = 0; // 0: a new business; else the business to change (its kind is kept)
    int busiProp = 0;
    std::optional<int> finaId;  // first account
    std::optional<int> finaId2; // second account
    Money occurBal, occurBal2;  // as entered, each in its account's currency
    store::Moment busiDate; // null: now
    QString myMemo;
    int repaidSpeciId = 0; // the loan a repayment settles: marked repaid when repaid in full
};

// Checks, in order: first account chosen ("请选择" + label), second chosen, neither is 0
// ("没有选择账户！"), not the same ("<name>中两个账户不能相同!"), no amount 0
// ("<name>中发生金额不能是0!"); then each account exists, is open and of a type the kind takes
// (an account the business already had may stay though closed since), each amount within
// the side's amount rule (speciAmountRules: not negative, three decimals, within range), the
// note at most kMemoMaxChars, and a changed business still exists. Then posts as described above.
// `remembered`: the in-memory pick-lists whose FinaInfo slots kinds 1-4 update after the
// commit (nullptr: nothing remembered). key: the SpeciID.
PostingOutcome postSpeciBusi(const QSqlDatabase& db, const SpeciBusiDraft& draft,
                             store::PickLists* remembered = nullptr,
                             store::Moment now = store::Moment::now());

// A stored business as a draft for editing, with the accounts' currencies.
struct StoredSpeciBusi {
    SpeciBusiDraft draft;
    int curType = 0, curType2 = 0;
};
std::optional<StoredSpeciBusi> loadSpeciBusi(const QSqlDatabase& db, int speciId);

// The SpeciID of a stored batch (0 when it is not part of a special business).
int speciIdOfBatch(const QSqlDatabase& db, qint64 batchId);

// The repayment of a loan: a lending (3) is repaid by collecting (6), a borrowing (4) by paying
// (5), with the loan's accounts and amounts, its note (or the repayment kind's name), dated
// `now`. Refused for any other kind. The dialog locks the first account and amount.
struct RepaymentDraft {
    QString refusal;
    SpeciBusiDraft draft;
    bool ok() const { return refusal.isEmpty(); }
};
RepaymentDraft repaymentOf(const QSqlDatabase& db, int loanSpeciId,
                           store::Moment now = store::Moment::now());

// Marks a lending or borrowing as repaid: its note and both batch notes get kRepaidMark at the
// front. Balances are not touched. Refused for other kinds and for a loan already marked.
PostingOutcome markLoanRepaid(const QSqlDatabase& db, int loanSpeciId);
bool isMarkedRepaid(const QString& memo);
// The kind that repays a loan kind: 6 (收款) for 3 (借出), 5 (付款) for 4 (借入); else 0.
int repaymentKindOf(int loanKind);

} // namespace tavenor::ledger
