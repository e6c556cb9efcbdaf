#pragma once
// Income and expense: one finance batch on one account, with one or more details booking parts
// of the amount to finance items.
//
// A window (or tavenor-cli) gathers a FinaBatchDraft; postFinaBatch() checks it in a fixed
// order (the first failing check answers with its message and nothing is written) and commits
// it in one unit of work: the BatchNo from the counter, the details numbered 1…n, the batch
// name from the items' groups, the batch with the signed total, the balance engine, and the
// remembered accounts, notes and batch names. An edit replaces the stored lines and moves the
// money through the engine when the account, the date or the amount changed.
//
// The batch name: the distinct groups of the lines' items, at most three, joined by ","; an
// item that stands at the top of its tree (the built-in "未分类") is its own group. When no line
// gives a name, an edited batch keeps the name it had. A name longer than the column is cut,
// since it is derived, not typed.

#include "Accounts.h"
#include "BalanceEngine.h"
#include "Posting.h"
#include "store/AmountInput.h"
#include "store/Moment.h"
#include "store/Money.h"
#include "store/PickLists.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tavenor::ledger {

inline constexpr int kFinaGetKind = 1; // income
inline constexpr int kFinaPayKind = 2; // expense
inline constexpr int kBusinessInput = 1;
inline constexpr int kSimpleInput = 2;
// Amounts of the entry dialogs are typed with up to three decimals (store::entryAmountRules).
inline constexpr int kEntryAmountDecimals = store::kMoneyDecimals;
// FinaInfo slots of the two entry windows.
inline constexpr int kIncomeAccountSlot = 1;
inline constexpr int kExpenseAccountSlot = 2;

inline const QString kMsgNoAccount = QStringLiteral("没有选择账户！");
inline const QString kMsgNoTotal = QStringLiteral("没有输入金额。总金额不能为0！");
inline const QString kMsgNoAmount = QStringLiteral("没有输入金额。");
inline const QString kMsgNoLines = QStringLiteral("没有记账的数据! 请先录入!!");
inline const QString kMsgBlankLine = QStringLiteral("这行是空的, 要删除才能保存!!");
inline const QString kMsgTooManyLinesForSimple =
    QStringLiteral("当前的单据有多项收支，不能使用简洁模式！");
inline const QString kMsgContinueIncome = QStringLiteral("第[%1]次新增成功。继续增加下一项收入...");
inline const QString kMsgContinueExpense = QStringLiteral("第[%1]次新增成功。继续增加下一项支出...");
// Checks of our own, after those above.
inline const QString kMsgNoItemChosen = QStringLiteral("没有选择收支项目！");
inline const QString kMsgAccountClosed = QStringLiteral("该账户已销户，不能再记账！");
inline const QString kMsgAccountNotOffered =
    QStringLiteral("该账户不能记收支，请选择现金、银行、应收款或应付款账户！");
inline const QString kMsgLineItemGone = QStringLiteral("第%1行的科目已不存在，请重新选择！");
inline const QString kMsgLineItemNotBookable =
    QStringLiteral("第%1行的科目是分类或系统科目，不能记账，请选择具体的收支科目！");
inline const QString kMsgLineNoteTooLong = QStringLiteral("第%1行的说明不能超过%2个字！");
inline const QString kMsgTotalOutOfRange =
    QStringLiteral("合计金额超出范围！金额不能超过9000亿（900000000000）。");
inline const QString kMsgBalanceOutOfRange =
    QStringLiteral("记账后账户余额将超出范围（9000亿），不能保存！");
// A line's own problem in the business dialog: "第2行：金额不能是负数！".
inline const QString kMsgLinePrefix = QStringLiteral("第%1行：");
inline const QString kMsgBadBusiDate = QStringLiteral("发生日期不正确！");

struct FinaBatchLine {
    int finaItemId = 0;
    Money amount; // as entered, positive for both kinds
    QString memo;
    QString itemName; // for display only
};

// The old values of an edited batch, as loaded (the change record's "old" side).
struct FinaBatchChange {
    qint64 id = 0;
    int oldFinaId = 0;
    store::Moment oldBusiDate;
    Money oldAmount; // signed, as stored
    int oldCurType = 0;
    QString batchName;
};

struct FinaBatchDraft {
    int kind = kFinaPayKind;   // 1 income, 2 expense
    int inputMode = kBusinessInput; // which dialog's checks and messages apply
    int batchNo = 0;           // 0 for a new batch
    FinaBatchChange change;    // set by loadFinaBatch for an edit
    int finaId = 0;
    store::Moment busiDate;
    QString memo;
    QList<FinaBatchLine> lines;

    bool isNew() const { return batchNo == 0; }
    // The entry mode of the change record: 0/1 new income/expense, 2/3 edited.
    int entryMode() const { return (isNew() ? 0 : 2) + (kind == kFinaPayKind ? 1 : 0); }
};

// A new draft of the kind: now as the date, no lines.
FinaBatchDraft newFinaBatchDraft(int kind, store::Moment now = store::Moment::now());

// The stored income or expense batch with its lines in RecNo order; nothing when there is no
// such batch or it is of another business type. A batch without lines gets one line of the
// built-in item "未分类" with the batch's amount, kept in the draft only: it is written when
// the batch is saved, so the journal and the details agree.
std::optional<FinaBatchDraft> loadFinaBatch(const QSqlDatabase& db, int batchNo);

// The lines of a batch as the journal lists them (their items exist): which dialog an edit
// opens in depends on it.
int shownLineCount(const QSqlDatabase& db, int batchNo);

// The dialog an edit opens in: the simple one only in simple input mode and for a batch with
// exactly one line that the journal shows; every other batch opens in the business dialog.
int editDialogFor(const QSqlDatabase& db, int batchNo, int inputMode);

// The tip after the count-th new entry saved in a row: "第[1]次新增成功。继续增加下一项支出...".
QString continueTip(int kind, int count);

// The total of amounts; nothing when an amount or the sum leaves the range of the books. The
// dialog's running total under its lines is this sum of the amounts typed so far.
std::optional<Money> amountsTotal(const QList<Money>& amounts);
// The total of the lines (amountsTotal of their amounts).
std::optional<Money> draftTotal(const FinaBatchDraft& draft);

// Where the remembered choices go: kept in memory (the program writes its lists at shut-down)
// or written to the data file in the same unit of work (tavenor-cli).
enum class PickListWrite { InMemory, WithPosting };

// Checks and commits the draft. key: the BatchNo; accounts: the old and the new account.
// On success the pick-lists remember the account, the notes and the batch name (business
// input only); on refusal they are unchanged.
PostingOutcome postFinaBatch(const QSqlDatabase& db, const FinaBatchDraft& draft,
                             store::PickLists& pickLists,
                             PickListWrite write = PickListWrite::InMemory,
                             store::Moment now = store::Moment::now());

// The account a new entry starts with: the remembered one (slot 1 income, 2 expense) when it is
// among `openAccounts`, else the first of the preselected type (2 bank for income, 1 cash for
// expense), else none (0).
struct AccountChoice {
    int finaId = 0;
    int finaTypeId = 0;
};
int defaultEntryAccount(int kind, const store::PickLists& pickLists,
                        const QList<AccountChoice>& openAccounts);

// The batch name that the written lines of a batch give (the groups in line order, at most
// three); empty when none does.
QString batchNameOfLines(const QSqlDatabase& db, int batchNo);

} // namespace tavenor::ledger
