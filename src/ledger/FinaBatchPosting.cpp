#include "FinaBatchPosting.h"

#include "Accounts.h"
#include "LedgerText.h"
#include "store/AmountInput.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Template.h"

#include <QSet>
#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

const QString kGetPickList = QStringLiteral("FinaGet");
const QString kPayPickList = QStringLiteral("FinaPay");
const QString kBatchNameGet = QStringLiteral("BatchNameGet");
const QString kBatchNamePay = QStringLiteral("BatchNamePay");
const QString kFinaInfoList = QStringLiteral("FinaInfo");

bool isIncome(int kind) { return kind == kFinaGetKind; }

// Old files know a third item kind, "both"; the built-in items (未分类) carry kind 0.
constexpr int kBothKinds = 3;

// The items a line of this kind may use, as the dialogs offer them: undeleted items (not
// groups) of the kind or of both kinds, under an existing group, and the built-in "未分类".
// A group, and the built-in "余额调整" that only balance corrections book, are not items to
// book an income or expense on, whoever asks.
// A group or a built-in item other than 未分类: there, but not an item to book on.
bool itemIsNotBookable(const QSqlDatabase& db, int finaItemId) {
    return finaItemId != store::kUnassignedItemID &&
           scalar(db,
                  QStringLiteral("SELECT 1 FROM dFinaItemInfo WHERE FinaItemID = ? AND IsDel = 0 AND "
                                 "(FinaItemLevel = 1 OR FinaItemGroup = 0) LIMIT 1"),
                  {finaItemId})
               .isValid();
}

bool itemUsable(const QSqlDatabase& db, int finaItemId, int kind) {
    if (finaItemId == store::kUnassignedItemID)
        return true;
    return scalar(db,
                  QStringLiteral("SELECT 1 FROM dFinaItemInfo a INNER JOIN dFinaItemInfo b ON "
                                 "a.FinaItemGroup = b.FinaItemID WHERE a.FinaItemID = ? AND "
                                 "a.IsDel = 0 AND a.FinaItemType IN (?, ?) LIMIT 1"),
                  {finaItemId, kind, kBothKinds})
        .isValid();
}

QSet<int> storedLineItems(const QSqlDatabase& db, int batchNo) {
    QSet<int> items;
    QSqlQuery q = exec(db, QStringLiteral("SELECT FinaItemID FROM tFinaDetail WHERE BatchNo = ?"),
                       {batchNo});
    while (q.next())
        items.insert(q.value(0).toInt());
    return items;
}

// The checks of the draft, in the dialogs' order; the first failing one's message.
QString refusalOf(const QSqlDatabase& db, const FinaBatchDraft& d, Money& total) {
    const bool simple = d.inputMode == kSimpleInput;
    // The dialogs' own checks first, in their order ...
    if (d.finaId == 0)
        return kMsgNoAccount;
    // Each amount against the field's rule, before the total that a refused amount would skew
    // (a line of −5 is a negative amount, not a missing one). A line left empty is 0 here; the
    // total says what that means.
    const store::AmountRules rules = store::entryAmountRules();
    for (qsizetype i = 0; i < d.lines.size(); ++i)
        if (const auto p = store::checkAmount(d.lines[i].amount, rules); p != store::AmountProblem::None)
            return (simple ? QString() : kMsgLinePrefix.arg(i + 1)) + store::amountProblemText(p, rules);
    const std::optional<Money> sum = draftTotal(d);
    if (!sum)
        return kMsgTotalOutOfRange;
    total = *sum;
    if (total < Money::fromUnits(100)) // below 0.01
        return simple ? kMsgNoAmount : kMsgNoTotal;
    if (d.lines.isEmpty())
        return simple ? kMsgNoItemChosen : kMsgNoLines;
    for (const FinaBatchLine& line : d.lines)
        if (line.finaItemId == 0)
            return simple ? kMsgNoItemChosen : kMsgBlankLine;

    // ... then what may have changed since the dialog opened, and what the columns hold.
    const std::optional<AccountRow> account = findAccount(db, d.finaId);
    if (!account)
        return kMsgAccountGone;
    // The accounts the dialogs offer: the user's own of the four types, never a built-in one.
    if (!accountTypes().contains(account->finaTypeId) || account->status == kAccountBuiltIn)
        return kMsgAccountNotOffered;
    // An edited batch may stay on its account after the account was closed.
    const bool keepsClosedAccount = !d.isNew() && d.finaId == d.change.oldFinaId;
    if (account->status == kAccountClosed && !keepsClosedAccount)
        return kMsgAccountClosed;
    // An item deleted after it was booked stays usable on that batch.
    const QSet<int> alreadyBooked = d.isNew() ? QSet<int>() : storedLineItems(db, d.batchNo);
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const FinaBatchLine& line = d.lines[i];
        if (!alreadyBooked.contains(line.finaItemId) && !itemUsable(db, line.finaItemId, d.kind))
            return (itemIsNotBookable(db, line.finaItemId) ? kMsgLineItemNotBookable : kMsgLineItemGone)
                .arg(i + 1);
        if (characterCount(line.memo) > kMemoMaxChars)
            return kMsgLineNoteTooLong.arg(i + 1).arg(kMemoMaxChars);
    }
    if (characterCount(d.memo) > kMemoMaxChars)
        return kMsgMemoTooLong.arg(kMemoMaxChars);
    if (d.busiDate.isNull())
        return kMsgBadBusiDate;
    return {};
}

FinaBatchChange storedChange(const QSqlDatabase& db, int batchNo, bool& found) {
    FinaBatchChange c;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT ID, FinaID, BusiDate, OccurBal, CurType, BatchName, "
                                      "FinaItemType FROM tFinaBatch WHERE BatchNo = ? ORDER BY ID "
                                      "LIMIT 1"),
                       {batchNo});
    found = q.next();
    if (!found)
        return c;
    c.id = q.value(0).toLongLong();
    c.oldFinaId = q.value(1).toInt();
    c.oldBusiDate = store::Moment::fromStored(q.value(2));
    c.oldAmount = Money::fromVariant(q.value(3));
    c.oldCurType = q.value(4).toInt();
    c.batchName = q.value(5).toString();
    return c;
}

QString cutToColumn(const QString& text, const QString& table, const QString& column) {
    const int width = store::columnWidth(table, column);
    if (width <= 0 || characterCount(text) <= width)
        return text;
    const QList<uint> chars = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), width);
}

} // namespace

FinaBatchDraft newFinaBatchDraft(int kind, store::Moment now) {
    FinaBatchDraft d;
    d.kind = kind;
    d.busiDate = now;
    return d;
}

std::optional<FinaBatchDraft> loadFinaBatch(const QSqlDatabase& db, int batchNo) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT FinaItemType, FinaID, BusiDate, MyMemo FROM "
                                      "tFinaBatch WHERE BatchNo = ? ORDER BY ID LIMIT 1"),
                       {batchNo});
    if (!q.next())
        return std::nullopt;
    const int kind = q.value(0).toInt();
    if (kind != kFinaGetKind && kind != kFinaPayKind)
        return std::nullopt;
    FinaBatchDraft d;
    d.kind = kind;
    d.batchNo = batchNo;
    d.finaId = q.value(1).toInt();
    d.busiDate = store::Moment::fromStored(q.value(2));
    d.memo = q.value(3).toString();
    q.finish();
    bool found = false;
    d.change = storedChange(db, batchNo, found);

    QSqlQuery lines = exec(db,
                           QStringLiteral("SELECT a.FinaItemID, a.OccurBal, a.MyMemo, "
                                          "(SELECT b.FinaItemName FROM dFinaItemInfo b WHERE "
                                          "b.FinaItemID = a.FinaItemID ORDER BY b.ID LIMIT 1) "
                                          "FROM tFinaDetail a WHERE a.BatchNo = ? "
                                          "ORDER BY a.RecNo, a.ID"),
                           {batchNo});
    while (lines.next())
        d.lines.append({lines.value(0).toInt(), Money::fromVariant(lines.value(1)),
                        lines.value(2).toString(), lines.value(3).toString()});
    if (d.lines.isEmpty()) {
        const Money amount =
            d.change.oldAmount < Money() ? -d.change.oldAmount : d.change.oldAmount;
        d.lines.append({store::kUnassignedItemID, amount, QString(),
                        scalar(db,
                               QStringLiteral("SELECT FinaItemName FROM dFinaItemInfo WHERE "
                                              "FinaItemID = ?"),
                               {store::kUnassignedItemID})
                            .toString()});
    }
    return d;
}

int shownLineCount(const QSqlDatabase& db, int batchNo) {
    return scalar(db,
                  QStringLiteral("SELECT count(*) FROM tFinaDetail a INNER JOIN dFinaItemInfo b ON "
                                 "a.FinaItemID = b.FinaItemID WHERE a.BatchNo = ?"),
                  {batchNo})
        .toInt();
}

int editDialogFor(const QSqlDatabase& db, int batchNo, int inputMode) {
    return inputMode == kSimpleInput && shownLineCount(db, batchNo) == 1 ? kSimpleInput
                                                                         : kBusinessInput;
}

QString continueTip(int kind, int count) {
    return (isIncome(kind) ? kMsgContinueIncome : kMsgContinueExpense).arg(count);
}

std::optional<Money> amountsTotal(const QList<Money>& amounts) {
    Money total;
    for (const Money& amount : amounts) {
        if (!amount.inRange())
            return std::nullopt;
        const std::optional<Money> sum = total.checkedAdd(amount);
        if (!sum)
            return std::nullopt;
        total = *sum;
    }
    return total;
}

std::optional<Money> draftTotal(const FinaBatchDraft& draft) {
    QList<Money> amounts;
    for (const FinaBatchLine& line : draft.lines)
        amounts << line.amount;
    return amountsTotal(amounts);
}

QString batchNameOfLines(const QSqlDatabase& db, int batchNo) {
    // A line's group: its item's group, or the item itself when it stands at the top.
    QSqlQuery q = exec(
        db,
        QStringLiteral(
            "SELECT g.FinaItemName FROM tFinaDetail a "
            "INNER JOIN dFinaItemInfo b ON a.FinaItemID = b.FinaItemID "
            "INNER JOIN dFinaItemInfo g ON g.FinaItemID = "
            "  CASE WHEN coalesce(b.FinaItemGroup, 0) = 0 THEN b.FinaItemID ELSE b.FinaItemGroup END "
            "WHERE a.BatchNo = ? GROUP BY g.FinaItemID ORDER BY min(a.RecNo), g.FinaItemID LIMIT 3"),
        {batchNo});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names.join(QLatin1Char(','));
}

PostingOutcome postFinaBatch(const QSqlDatabase& db, const FinaBatchDraft& draft,
                             store::PickLists& pickLists, PickListWrite write,
                             store::Moment now) {
    // Checked inside the unit of work, so nothing changes between the checks and the writes.
    store::Transaction tx(db);
    Money total;
    if (const QString refusal = refusalOf(db, draft, total); !refusal.isEmpty())
        return PostingOutcome::refused(refusal);
    const Money signedTotal = isIncome(draft.kind) ? total : -total;

    FinaBatchChange old;
    int batchNo = draft.batchNo;
    if (draft.isNew()) {
        batchNo = store::nextId(db, QStringLiteral("BatchNo"));
    } else {
        // The change record is taken from the row as it is now, so the engine moves exactly
        // what the file holds.
        bool found = false;
        old = storedChange(db, batchNo, found);
        if (!found)
            return PostingOutcome::refused(kMsgBatchGone);
    }
    const AccountRow account = *findAccount(db, draft.finaId);

    // The new balance must stay in range: the account gains the amount, less what the batch
    // held before when it stays on the account.
    const Money heldBefore =
        !draft.isNew() && old.oldFinaId == draft.finaId ? old.oldAmount : Money();
    const std::optional<Money> delta = signedTotal.checkedSub(heldBefore);
    const std::optional<Money> newBalance =
        delta ? account.curBal.checkedAdd(*delta) : std::nullopt;
    if (!newBalance)
        return PostingOutcome::refused(kMsgBalanceOutOfRange);

    // The lines: an edit replaces the stored ones.
    if (!draft.isNew())
        exec(db, QStringLiteral("DELETE FROM tFinaDetail WHERE BatchNo = ?"), {batchNo});
    for (qsizetype i = 0; i < draft.lines.size(); ++i) {
        const FinaBatchLine& line = draft.lines[i];
        exec(db,
             QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                            "VALUES(?, ?, ?, ?, ?)"),
             {int(i + 1), batchNo, line.finaItemId, line.amount.toStored(), line.memo});
    }

    QString batchName = batchNameOfLines(db, batchNo);
    if (batchName.isEmpty())
        batchName = draft.isNew() ? (isIncome(draft.kind) ? QStringLiteral("新收入")
                                                          : QStringLiteral("新支出"))
                                  : old.batchName;
    batchName = cutToColumn(batchName, QStringLiteral("tFinaBatch"), QStringLiteral("BatchName"));
    const QString busiDate = draft.busiDate.toString();

    qint64 id = old.id;
    if (draft.isNew()) {
        id = exec(db,
                  QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                                 "FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, "
                                 "CurType, GoodsBatchID, Status) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, 0)"),
                  {batchNo, now.toStored(), busiDate, draft.finaId, draft.kind, batchName,
                   signedTotal.toStored(), draft.memo, account.curType})
                 .lastInsertId()
                 .toLongLong();
    } else {
        exec(db,
             QStringLiteral("UPDATE tFinaBatch SET FinaID = ?, FinaItemType = ?, BatchName = ?, "
                            "BusiDate = ?, OccurBal = ?, CurBal = 0, MyMemo = ?, CurType = ? "
                            "WHERE ID = ?"),
             {draft.finaId, draft.kind, batchName, busiDate, signedTotal.toStored(), draft.memo,
              account.curType, id});
    }

    TBusiOper oper = draft.isNew()
                         ? TBusiOper::newBatch(id, draft.finaId, draft.busiDate, signedTotal)
                         : TBusiOper::changedBatch(id, old.oldFinaId, old.oldBusiDate,
                                                   old.oldAmount, draft.finaId, draft.busiDate,
                                                   signedTotal);
    oper.finaItemType = draft.kind;
    oper.entryMode = quint8(draft.entryMode());
    oper.batchNo = batchNo;
    oper.batchName = batchName;
    oper.oldCurType = old.oldCurType;
    oper.newCurType = account.curType;
    UpdateBatchBal(db, oper);

    // The business dialog remembers the notes, the account and the batch name; the simple one
    // nothing. The lists change only once the posting has landed.
    store::PickLists remembered = pickLists;
    const bool remembers = draft.inputMode == kBusinessInput;
    if (remembers) {
        for (const FinaBatchLine& line : draft.lines)
            remembered.remember(isIncome(draft.kind) ? kGetPickList : kPayPickList, line.memo);
        remembered.setFinaInfoSlot(isIncome(draft.kind) ? kIncomeAccountSlot : kExpenseAccountSlot,
                                   QString::number(draft.finaId));
        remembered.remember(isIncome(draft.kind) ? kBatchNameGet : kBatchNamePay, batchName);
        if (write == PickListWrite::WithPosting)
            remembered.saveLists(db, {isIncome(draft.kind) ? kGetPickList : kPayPickList,
                                      kFinaInfoList,
                                      isIncome(draft.kind) ? kBatchNameGet : kBatchNamePay});
    }
    tx.commit();
    if (remembers)
        pickLists = remembered;

    QList<int> touched{draft.finaId};
    if (!draft.isNew() && old.oldFinaId != 0 && old.oldFinaId != draft.finaId)
        touched.prepend(old.oldFinaId);
    return PostingOutcome::posted(batchNo, touched);
}

int defaultEntryAccount(int kind, const store::PickLists& pickLists,
                        const QList<AccountChoice>& openAccounts) {
    const int remembered =
        pickLists.finaInfoSlot(isIncome(kind) ? kIncomeAccountSlot : kExpenseAccountSlot).toInt();
    for (const AccountChoice& a : openAccounts)
        if (remembered != 0 && a.finaId == remembered)
            return a.finaId;
    const int preselectedType = isIncome(kind) ? kFinaTypeBank : kFinaTypeMoney;
    for (const AccountChoice& a : openAccounts)
        if (a.finaTypeId == preselectedType)
            return a.finaId;
    return 0;
}

} // namespace tavenor::ledger
