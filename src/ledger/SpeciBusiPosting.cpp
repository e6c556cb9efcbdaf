/*
 * Posts, loads and settles special businesses. postSpeciBusi opens one transaction and checks the
 * draft with refusalOf in a fixed order. sidesOf then signs the two amounts, and the draft is
 * written as one tSpeciBusi row plus two tFinaBatch rows whose balance effect goes through the
 * balance engine. An edit reads both stored batches before rewriting them, so the engine gets
 * their old accounts, dates and amounts. The kinds table decides everything that varies by kind:
 * labels, allowed account types, batch item types and pick-list slots. A repayment draft is built
 * from a loan, and a full repayment marks the loan by putting kRepaidMark in front of its notes.
 */
#include "SpeciBusiPosting.h"

#include "Accounts.h"
#include "BalanceEngine.h"
#include "BusinessTypes.h"
#include "Currencies.h"
#include "LedgerText.h"
#include "store/AmountInput.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/PickLists.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

// The account types a cash-or-bank side accepts; kinds 1 to 6 use it for at least one side.
const QList<int> kCashBank{kFinaTypeMoney, kFinaTypeBank};
// All four account types, used on both sides of transfer (7) and exchange (8).
const QList<int> kAllFour{kFinaTypeMoney, kFinaTypeBank, kFinaTypeDebit, kFinaTypeCredit};

// speciKind reads this table with at(busiProp - 1), so row n must hold kind n. Fields follow
// SpeciKind in order. In row 3, type1 is 5 (odd, so destIncreases is true) and type2 is 6;
// destSlot and srcSlot are 7 and 8. Kinds 5 to 8 have slots 0, so nothing is remembered for them.
const QList<SpeciKind>& kinds() {
    using C = SpeciTitleColour;
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    // A function-local static, built once on the first call; later calls return references into
    // the same list.
    static const QList<SpeciKind> table{
        {1, s("存款业务"), s("存 款 业 务"), s("存入账户"), s("现金"), 3, 4, kCashBank, kCashBank,
         kFinaTypeBank, kFinaTypeMoney, 3, 4, s("从现金（银行）账户存款到银行（现金）账户"), C::Blue},
        {2, s("取款业务"), s("取 款 业 务"), s("取出账户"), s("现金"), 4, 3, kCashBank, kCashBank,
         kFinaTypeBank, kFinaTypeMoney, 5, 6, s("从银行（现金）取款到现金（银行）账户"), C::Red},
        {3, s("借出业务"), s("借 出 业 务"), s("对方名称"), s("我方账户"), 5, 6, {kFinaTypeDebit},
         kCashBank, kFinaTypeDebit, kFinaTypeMoney, 7, 8, s("从现金（银行）账户借款到应收账户"), C::Red},
        {4, s("借入业务"), s("借 入 业 务"), s("对方名称"), s("我方账户"), 6, 5, {kFinaTypeCredit},
         kCashBank, kFinaTypeCredit, kFinaTypeMoney, 9, 10, s("从应付账户借款到现金（银行）账户"),
         C::Blue},
        {5, s("付款业务"), s("付 款 业 务"), s("对方名称"), s("我方账户"), 7, 8, {kFinaTypeCredit},
         kCashBank, kFinaTypeCredit, kFinaTypeMoney, 0, 0,
         s("从我方账户还款（付款）到对方应付款（如信用卡，供应商）账户"), C::Red},
        {6, s("收款业务"), s("收 款 业 务"), s("对方名称"), s("我方账户"), 8, 7, {kFinaTypeDebit},
         kCashBank, kFinaTypeDebit, kFinaTypeMoney, 0, 0,
         s("从对方应收（如欠款客户）账户收款到我方现金（银行）账户"), C::Blue},
        {7, s("转账业务"), s("转 账 业 务"), s("转入账户"), s("转出账户"), 3, 4, kAllFour, kAllFour,
         kFinaTypeBank, kFinaTypeBank, 0, 0,
         s("从现金（银行，应收，应付）账户转款到银行（现金，应收，应付）账户"), C::Fuchsia},
        {8, s("兑换业务"), s("兑 换 业 务"), s("原币账户"), s("新币账户"), 4, 3, kAllFour, kAllFour,
         kFinaTypeBank, kFinaTypeBank, 0, 0, s("从一个币种账户兑换到另一币种账户"), C::Fuchsia},
    };
    return table;
}

// A batch of a stored business as it is before the change.
struct StoredBatch {
    // 0 means no batch was found; exists() depends on this.
    qint64 id = 0;
    int finaId = 0;
    QString busiDate;
    Money amount;
    QString memo;
    bool exists() const { return id != 0; }
};

// Takes the lowest-ID batch of the business with that item type, so if there are duplicates only
// the first is used. With no match it returns a default batch whose id is 0.
StoredBatch storedBatch(const QSqlDatabase& db, int speciId, int type) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT ID, FinaID, BusiDate, OccurBal, MyMemo FROM tFinaBatch "
                                      "WHERE SpeciID = ? AND FinaItemType = ? ORDER BY ID LIMIT 1"),
                       {speciId, type});
    StoredBatch b;
    if (q.next())
        b = {q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
             Money::fromVariant(q.value(3)), q.value(4).toString()};
    return b;
}

// Builds the type list for kMsgSpeciAccountType by joining the type captions with "或", in the
// order the side lists them.
QString typeList(const QList<int>& types) {
    QStringList names;
    for (int t : types)
        names << finaTypeCaption(t);
    return names.join(QStringLiteral("或"));
}

// A side's account: it must exist, be open (unless the business already had it) and be of a
// type the side offers.
QString checkAccount(const QSqlDatabase& db, int finaId, const QString& label,
                     const QList<int>& types, int storedFinaId) {
    // Existence is checked before the stored-account exemption, so a deleted account is refused
    // even when the business already used it.
    const std::optional<AccountRow> row = findAccount(db, finaId);
    if (!row)
        return kMsgSpeciAccountGone.arg(label);
    // An account the business already had passes whatever its current status or type. For a new
    // business storedFinaId is 0, and by this point finaId is never 0, so nothing is exempted.
    if (finaId == storedFinaId)
        return {};
    if (row->status == kAccountClosed)
        return kMsgSpeciAccountClosed.arg(label);
    // Any status other than normal or closed ends up here, and so does a type outside the side's
    // list; both give the same type message.
    if (row->status != kAccountNormal || !types.contains(row->finaTypeId))
        return kMsgSpeciAccountType.arg(label, typeList(types));
    return {};
}

QString accountName(const QSqlDatabase& db, int finaId) {
    return scalar(db, QStringLiteral("SELECT FinaName FROM dFinaInfo WHERE FinaID = ?"), {finaId})
        .toString();
}

// The note of a batch: the business note, or the other side's name when it is empty (a repaid
// mark alone counts as empty, so the name is kept behind it).
QString batchMemo(const QString& note, const QString& otherName) {
    QString rest = note;
    QString mark;
    if (isMarkedRepaid(note)) {
        mark = kRepaidMark;
        rest = note.mid(kRepaidMark.size());
    }
    if (!rest.trimmed().isEmpty())
        return note;
    return mark + kSpeciMemoOther.arg(otherName);
}

// Writes one batch of the business (inserting it when missing); returns its row key.
qint64 writeBatch(const QSqlDatabase& db, const StoredBatch& stored, int speciId,
                  const QString& busiDate, int type, Money amount, int finaId,
                  const QString& batchName, const QString& memo, int curType,
                  store::Moment now) {
    // An existing batch keeps its ID, and every booked field is rewritten. CurBal goes back to 0
    // both here and on insert.
    if (stored.exists()) {
        exec(db,
             QStringLiteral("UPDATE tFinaBatch SET SpeciID = ?, BusiDate = ?, FinaItemType = ?, "
                            "OccurBal = ?, FinaID = ?, BatchName = ?, MyMemo = ?, CurBal = 0, "
                            "CurType = ? WHERE ID = ?"),
             {speciId, busiDate, type, amount.toStored(), finaId, batchName, memo, curType,
              stored.id});
        return stored.id;
    }
    // A new batch gets BatchNo, GoodsBatchID and Status 0, and OccurDate set to `now`; the
    // business date goes into BusiDate.
    QSqlQuery q = exec(
        db,
        QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                       "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                       "VALUES(0, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0)"),
        {now.toStored(), busiDate, finaId, type, batchName, amount.toStored(), memo,
         speciId, curType});
    // The new row key comes from the driver's lastInsertId.
    return q.lastInsertId().toLongLong();
}

// The accounts in first-seen order, each once, without 0. (Collected in a std::vector: GCC 12
// at -O3 miscompiled QList::contains on a list growing inside this loop.)
QList<int> distinctAccounts(std::initializer_list<int> ids) {
    // Example: {5, 7, 5, 0} yields [5, 7]. Only the first occurrence is kept, and zeros (no old
    // batch) are dropped.
    std::vector<int> out;
    for (int id : ids)
        if (id != 0 && std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    return QList<int>(out.begin(), out.end());
}

} // namespace

// Copies the shared rules and replaces only the label, so amount messages name the side ("增加金额" or
// "减少金额").
store::AmountRules speciAmountRules(const QString& label) {
    store::AmountRules rules = store::speciAmountRules();
    rules.label = label;
    return rules;
}

bool isSpeciKind(int busiProp) { return busiProp >= 1 && busiProp <= 8; }

const SpeciKind& speciKind(int busiProp) {
    // Any code outside 1..8 falls back to the transfer row (kSpeciTransfer - 1 is index 6), so
    // callers always get a valid row.
    return kinds().at(isSpeciKind(busiProp) ? busiProp - 1 : kSpeciTransfer - 1);
}

const QList<int>& speciRadioOrder() {
    static const QList<int> order{1, 2, 7, 8, 3, 4, 6, 5};
    return order;
}

QString speciFeeText(int busiProp, Money occurBal, Money occurBal2, int curType, int curType2,
                     double rate) {
    // Two currencies make a fee meaningless, so the fixed currency-change text is returned without
    // using rate.
    if (curType != curType2)
        return kSpeciCurrencyChange;
    // The fee is the amount that leaves minus the amount that arrives. Kind 1 with occurBal 100
    // and occurBal2 105 gives 105 - 100 = 5. Kind 2 gives occurBal - occurBal2. The fee is
    // converted at rate and shown with two decimals.
    const Money fee = speciKind(busiProp).destIncreases() ? occurBal2 - occurBal
                                                          : occurBal - occurBal2;
    return kSpeciFeeText.arg(convertAtRate(fee, rate).toString(2));
}

namespace {

// The checks of a draft in their fixed order: the first failing one's message, else empty.
// `stored`: the business an edit changes (its accounts may stay though closed since).
QString refusalOf(const QSqlDatabase& db, const SpeciBusiDraft& d, const std::optional<StoredSpeciBusi>& stored) {
    // The kind is checked first, because every later message uses the kind's labels and name.
    if (!isSpeciKind(d.busiProp))
        return kMsgSpeciBadKind;
    const SpeciKind& kind = speciKind(d.busiProp);
    // An unset optional means the side was never chosen, and the message names that side. A chosen
    // 0 is reported by the next check instead.
    if (!d.finaId)
        return kMsgSpeciChoose + kind.destLabel;
    if (!d.finaId2)
        return kMsgSpeciChoose + kind.srcLabel;
    if (*d.finaId == 0 || *d.finaId2 == 0)
        return kMsgSpeciNoAccount;
    if (*d.finaId == *d.finaId2)
        return kind.name + kMsgSpeciSameAccount;
    if (d.occurBal.isZero() || d.occurBal2.isZero())
        return kind.name + kMsgSpeciZeroAmount;
    // On an edit, the accounts the stored business used are passed on, so checkAccount can let
    // them stay even if closed since.
    const int storedFinaId = stored ? stored->draft.finaId.value_or(0) : 0;
    const int storedFinaId2 = stored ? stored->draft.finaId2.value_or(0) : 0;
    if (QString m = checkAccount(db, *d.finaId, kind.destLabel, kind.destTypes, storedFinaId); !m.isEmpty())
        return m;
    if (QString m = checkAccount(db, *d.finaId2, kind.srcLabel, kind.srcTypes, storedFinaId2); !m.isEmpty())
        return m;
    // The first account's amount is checked before the second's; each goes under rules labelled
    // with its own increase or decrease caption.
    for (const auto& [amount, label] : {std::pair{d.occurBal, kind.destAmountLabel()},
                                        std::pair{d.occurBal2, kind.srcAmountLabel()}}) {
        const store::AmountRules rules = speciAmountRules(label);
        if (const store::AmountProblem p = store::checkAmount(amount, rules); p != store::AmountProblem::None)
            return store::amountProblemText(p, rules);
    }
    // The note length is counted with characterCount against kMemoMaxChars, not with
    // QString::size.
    if (characterCount(d.myMemo) > kMemoMaxChars)
        return kMsgMemoTooLong.arg(kMemoMaxChars);
    return {};
}

// What the two batches of a checked draft book.
struct SpeciSides {
    // Refers to a row of the static kinds table, so it stays valid after sidesOf returns.
    const SpeciKind& kind;
    int finaId = 0, finaId2 = 0;
    // Example for kind 2 (type1 4, even): a1 = -occurBal and a2 = +occurBal2.
    Money a1, a2; // signed: kinds 1, 3, 5, 7 add to the first account
    int curType = 0, curType2 = 0;
    store::Moment busiDate;
    QString busiDateText;
};

SpeciSides sidesOf(const QSqlDatabase& db, const SpeciBusiDraft& d, store::Moment now) {
    const SpeciKind& kind = speciKind(d.busiProp);
    SpeciSides s{kind};
    s.finaId = *d.finaId;
    s.finaId2 = *d.finaId2;
    s.a1 = kind.destIncreases() ? d.occurBal : -d.occurBal;
    s.a2 = kind.destIncreases() ? -d.occurBal2 : d.occurBal2;
    // The currencies come from the accounts as they are now, not from the stored business.
    s.curType = accountCurType(db, s.finaId);
    s.curType2 = accountCurType(db, s.finaId2);
    // A null draft date is booked at `now`; the text form is what both the business row and the
    // batches store.
    s.busiDate = d.busiDate.isNull() ? now : d.busiDate;
    s.busiDateText = s.busiDate.toString();
    return s;
}

struct WrittenBatches {
    qint64 id1 = 0, id2 = 0;
};

// Both batches of business `speciId` (each inserted when missing), noted with the business
// note or the other side's name.
WrittenBatches writeBatches(const QSqlDatabase& db, int speciId, const SpeciSides& s, const QString& note,
                            const StoredBatch& old1, const StoredBatch& old2, store::Moment now) {
    // Each batch's note falls back to the name of the other side's account: batch 1 names finaId2
    // and batch 2 names finaId.
    WrittenBatches w;
    w.id1 = writeBatch(db, old1, speciId, s.busiDateText, s.kind.type1, s.a1, s.finaId, s.kind.name,
                       batchMemo(note, accountName(db, s.finaId2)), s.curType, now);
    w.id2 = writeBatch(db, old2, speciId, s.busiDateText, s.kind.type2, s.a2, s.finaId2, s.kind.name,
                       batchMemo(note, accountName(db, s.finaId)), s.curType2, now);
    return w;
}

// The engine's operation for both batches of a business, new or moved together.
TSpeciBusiOper businessOper(const SpeciSides& s, const WrittenBatches& w) {
    TSpeciBusiOper op;
    op.newBusiDate = s.busiDate;
    op.id1 = w.id1;
    op.id2 = w.id2;
    op.type1 = s.kind.type1;
    op.type2 = s.kind.type2;
    op.newFinaId1 = s.finaId;
    op.newFinaId2 = s.finaId2;
    // For a new business the change equals the new amount; postChangedBusiness replaces both
    // change amounts for an edit.
    op.newAmount1 = op.changeAmount1 = s.a1;
    op.newAmount2 = op.changeAmount2 = s.a2;
    return op;
}

// A new business: its row, both batches, both accounts through the engine. Returns its SpeciID.
int postNewBusiness(const QSqlDatabase& db, const SpeciBusiDraft& d, const SpeciSides& s, store::Moment now) {
    // The SpeciID comes from store::nextId before the insert, because the row and both batches
    // need it.
    const int speciId = store::nextId(db, QStringLiteral("SpeciID"));
    exec(db,
         QStringLiteral("INSERT INTO tSpeciBusi(SpeciID, BusiProp, BusiDate, FinaID, FinaID2, "
                        "OccurBal, OccurBal2, MyMemo) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
         {speciId, d.busiProp, s.busiDateText, s.finaId, s.finaId2, d.occurBal.toStored(), d.occurBal2.toStored(),
          d.myMemo});
    // Empty stored batches (id 0) make writeBatch insert both rows.
    TSpeciBusiOper op = businessOper(s, writeBatches(db, speciId, s, d.myMemo, {}, {}, now));
    op.businessIsNew = true;
    UpdateSpeciBusiBal(db, op);
    return speciId;
}

// A changed business: its row and both batches rewritten. Batches that stood together move
// through the engine as one business; otherwise (a business left half-written by an older
// program, or whose batches were moved apart) each goes from its own stored state. Returns the
// accounts the batches had before.
std::pair<int, int> postChangedBusiness(const QSqlDatabase& db, const SpeciBusiDraft& d, const SpeciSides& s,
                                        store::Moment now) {
    // The old batches must be read before writeBatches overwrites them, or their old accounts,
    // dates and amounts would be lost.
    const StoredBatch old1 = storedBatch(db, d.speciId, s.kind.type1);
    const StoredBatch old2 = storedBatch(db, d.speciId, s.kind.type2);
    exec(db,
         QStringLiteral("UPDATE tSpeciBusi SET BusiDate = ?, FinaID = ?, FinaID2 = ?, "
                        "OccurBal = ?, OccurBal2 = ?, MyMemo = ? WHERE SpeciID = ?"),
         {s.busiDateText, s.finaId, s.finaId2, d.occurBal.toStored(), d.occurBal2.toStored(), d.myMemo,
          d.speciId});
    const WrittenBatches w = writeBatches(db, d.speciId, s, d.myMemo, old1, old2, now);
    // The batches are treated as one business only when both exist and carry the same stored date
    // text.
    if (old1.exists() && old2.exists() && old1.busiDate == old2.busiDate) {
        TSpeciBusiOper op = businessOper(s, w);
        op.oldBusiDate = store::Moment::fromStored(old1.busiDate);
        op.oldFinaId1 = old1.finaId;
        op.oldFinaId2 = old2.finaId;
        op.oldAmount1 = old1.amount;
        op.oldAmount2 = old2.amount;
        // If the account stays the same, the change is the difference: old 100, new a1 120 gives
        // 20. If the account moved, the change is the whole new amount, 120.
        op.changeAmount1 = old1.finaId == s.finaId ? s.a1 - old1.amount : s.a1;
        op.changeAmount2 = old2.finaId == s.finaId2 ? s.a2 - old2.amount : s.a2;
        UpdateSpeciBusiBal(db, op);
    } else {
        // Each batch goes separately: a stored one as a changed batch from its own old account,
        // date and amount, a missing one as a new batch.
        for (const auto& [old, id, fid, amount] :
             {std::tuple{old1, w.id1, s.finaId, s.a1}, std::tuple{old2, w.id2, s.finaId2, s.a2}}) {
            UpdateBatchBal(db, old.exists()
                                   ? TBusiOper::changedBatch(id, old.finaId,
                                                             store::Moment::fromStored(old.busiDate),
                                                             old.amount, fid, s.busiDate, amount)
                                   : TBusiOper::newBatch(id, fid, s.busiDate, amount));
        }
    }
    // A 0 here means that batch did not exist before; distinctAccounts drops it.
    return {old1.finaId, old2.finaId};
}

// A repayment of the whole loan settles it; a part leaves the loan open.
void settleLoan(const QSqlDatabase& db, const SpeciBusiDraft& d, int speciId) {
    // Nothing is settled when no loan is named, or when the draft names itself.
    if (d.repaidSpeciId == 0 || d.repaidSpeciId == speciId)
        return;
    const std::optional<StoredSpeciBusi> loan = loadSpeciBusi(db, d.repaidSpeciId);
    // The loan is marked only if it still exists, this kind repays the loan's kind, the first
    // amount is at least the loan's first amount, and it is not marked already. For a loan of 500,
    // a repayment of 300 leaves it open.
    if (loan && repaymentKindOf(loan->draft.busiProp) == d.busiProp && d.occurBal >= loan->draft.occurBal &&
        !isMarkedRepaid(loan->draft.myMemo))
        markLoanRepaid(db, d.repaidSpeciId);
}

} // namespace

PostingOutcome postSpeciBusi(const QSqlDatabase& db, const SpeciBusiDraft& input,
                             store::PickLists* remembered, store::Moment now) {
    // The checks read what the writes change (the business, its accounts): one unit of work.
    store::Transaction tx(db);
    // A working copy, so the edit rule can override the kind without touching the caller's draft.
    SpeciBusiDraft d = input;
    std::optional<StoredSpeciBusi> stored;
    if (d.speciId != 0) {
        stored = loadSpeciBusi(db, d.speciId);
        if (!stored)
            return PostingOutcome::refused(kMsgSpeciGone);
        // On an edit the draft's busiProp is ignored, and all checks and sides use the stored
        // kind.
        d.busiProp = stored->draft.busiProp; // an edit keeps its kind
    }
    if (const QString refusal = refusalOf(db, d, stored); !refusal.isEmpty())
        return PostingOutcome::refused(refusal);

    // Only reached after every check passes, so both optional accounts are set and nonzero.
    const SpeciSides s = sidesOf(db, d, now);
    int speciId = d.speciId;
    std::pair<int, int> oldAccounts{0, 0};
    if (stored)
        oldAccounts = postChangedBusiness(db, d, s, now);
    else
        speciId = postNewBusiness(db, d, s, now);
    // Settling runs after the business is written and before the commit, so the mark lands in the
    // same unit of work.
    settleLoan(db, d, speciId);
    tx.commit();

    // Pick-list slots are updated after the commit, and only for kinds whose table row has a
    // nonzero destSlot (kinds 1 to 4).
    if (remembered && s.kind.destSlot != 0) {
        remembered->setFinaInfoSlot(s.kind.destSlot, QString::number(s.finaId));
        remembered->setFinaInfoSlot(s.kind.srcSlot, QString::number(s.finaId2));
    }
    // Old accounts come before new ones. An edit moving batch 1 from account 5 to 9 while batch 2
    // stays on 7 reports [5, 9, 7].
    return PostingOutcome::posted(speciId,
                                  distinctAccounts({oldAccounts.first, s.finaId, oldAccounts.second, s.finaId2}));
}

std::optional<StoredSpeciBusi> loadSpeciBusi(const QSqlDatabase& db, int speciId) {
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT BusiProp, BusiDate, FinaID, FinaID2, OccurBal, "
                                      "OccurBal2, MyMemo FROM tSpeciBusi WHERE SpeciID = ?"),
                       {speciId});
    if (!q.next())
        return std::nullopt;
    StoredSpeciBusi s;
    s.draft.speciId = speciId;
    s.draft.busiProp = q.value(0).toInt();
    s.draft.busiDate = store::Moment::fromStored(q.value(1));
    s.draft.finaId = q.value(2).toInt();
    s.draft.finaId2 = q.value(3).toInt();
    s.draft.occurBal = Money::fromVariant(q.value(4));
    s.draft.occurBal2 = Money::fromVariant(q.value(5));
    s.draft.myMemo = q.value(6).toString();
    // Releases the query's result before the currency lookups run further queries on the same
    // connection.
    q.finish();
    // The currencies are looked up from the accounts' current rows, not stored with the business.
    s.curType = accountCurType(db, *s.draft.finaId);
    s.curType2 = accountCurType(db, *s.draft.finaId2);
    return s;
}

// Item types 3 to 8 are exactly the type1 and type2 values of the kinds table, so other batches
// give no SpeciID.
int speciIdOfBatch(const QSqlDatabase& db, qint64 batchId) {
    return scalar(db,
                  QStringLiteral("SELECT SpeciID FROM tFinaBatch WHERE ID = ? AND FinaItemType "
                                 "BETWEEN 3 AND 8"),
                  {batchId})
        .toInt();
}

RepaymentDraft repaymentOf(const QSqlDatabase& db, int loanSpeciId, store::Moment now) {
    RepaymentDraft r;
    const std::optional<StoredSpeciBusi> loan = loadSpeciBusi(db, loanSpeciId);
    if (!loan) {
        r.refusal = kMsgSpeciGone;
        return r;
    }
    if (loan->draft.busiProp != kSpeciPreOut && loan->draft.busiProp != kSpeciPreIn) {
        r.refusal = kMsgSpeciNotLoan;
        return r;
    }
    // The repayment reuses the loan's accounts and amounts. speciId 0 makes it post as a new
    // business.
    r.draft = loan->draft;
    r.draft.speciId = 0;
    r.draft.busiProp = repaymentKindOf(loan->draft.busiProp);
    r.draft.busiDate = now;
    QString note = loan->draft.myMemo;
    // The repaid mark is not carried over. A note that is empty once the mark is removed becomes
    // the repayment kind's name, for example the name of kind 6 for a lending.
    if (isMarkedRepaid(note))
        note = note.mid(kRepaidMark.size());
    r.draft.myMemo = note.trimmed().isEmpty() ? speciKind(r.draft.busiProp).name : note;
    // Links the repayment to the loan so settleLoan can mark it when the full amount is repaid.
    r.draft.repaidSpeciId = loanSpeciId;
    return r;
}

bool isMarkedRepaid(const QString& memo) { return memo.startsWith(kRepaidMark); }

int repaymentKindOf(int loanKind) {
    // 3 gives 6, 4 gives 5, and any other code gives 0, which matches no kind in settleLoan.
    return loanKind == kSpeciPreOut ? kSpeciBackOut : loanKind == kSpeciPreIn ? kSpeciBackIn : 0;
}

PostingOutcome markLoanRepaid(const QSqlDatabase& db, int loanSpeciId) {
    // All refusals are decided before the transaction opens.
    const std::optional<StoredSpeciBusi> loan = loadSpeciBusi(db, loanSpeciId);
    if (!loan)
        return PostingOutcome::refused(kMsgSpeciGone);
    if (loan->draft.busiProp != kSpeciPreOut && loan->draft.busiProp != kSpeciPreIn)
        return PostingOutcome::refused(kMsgSpeciNotLoan);
    if (isMarkedRepaid(loan->draft.myMemo))
        return PostingOutcome::refused(kMsgSpeciAlreadyRepaid);
    store::Transaction tx(db);
    // coalesce turns a NULL note into the mark alone instead of a NULL result.
    exec(db, QStringLiteral("UPDATE tSpeciBusi SET MyMemo = ? || coalesce(MyMemo, '') WHERE SpeciID = ?"),
         {kRepaidMark, loanSpeciId});
    const SpeciKind& kind = speciKind(loan->draft.busiProp);
    // Only the loan kind's two batch item types are marked, so other batches with this SpeciID
    // keep their notes.
    exec(db,
         QStringLiteral("UPDATE tFinaBatch SET MyMemo = ? || coalesce(MyMemo, '') WHERE SpeciID = ? "
                        "AND FinaItemType IN (?, ?)"),
         {kRepaidMark, loanSpeciId, kind.type1, kind.type2});
    tx.commit();
    // No accounts are reported because no balance changes.
    return PostingOutcome::posted(loanSpeciId, {});
}

} // namespace tavenor::ledger
