/*
 * Reads and writes the account table dFinaInfo. A shared helper turns a WHERE/ORDER tail and its
 * binds into AccountRow values, and the list functions differ only in the tail they pass.
 * saveAccount validates a draft and inserts or updates the account. It records a new account's
 * balance, or a changed balance, as a batch with one detail line, then runs that batch through
 * UpdateBatchBal so the running balances follow. A new account also gets a tFinaBal period row.
 * deleteAccount removes the child rows before the account, in one transaction.
 */
#include "Accounts.h"

#include "LedgerText.h"

#include "BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/AmountInput.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QSqlQuery>

namespace tavenor::ledger {

using store::exec;
using store::scalar;

namespace {

// accountRows reads the result by position, q.value(0) to q.value(8), in this order. Adding or
// moving a column means changing both places.
const QString kAccountColumns = QStringLiteral(
    "ID, FinaID, FinaTypeID, FinaName, CurType, CurBal, BankLogin, IsUpdate, Status");

// tail is pasted into the SQL text, so it carries only placeholders and fixed SQL; every value
// goes through binds.
QList<AccountRow> accountRows(const QSqlDatabase& db, const QString& tail,
                              const QVariantList& binds) {
    QList<AccountRow> rows;
    QSqlQuery q = exec(db, QStringLiteral("SELECT %1 FROM dFinaInfo %2").arg(kAccountColumns, tail),
                       binds);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(),
                     q.value(3).toString(), q.value(4).toInt(), Money::fromVariant(q.value(5)),
                     q.value(6).toString(), q.value(7).toBool(), q.value(8).toInt()});
    return rows;
}

// "?, ?, ?" and the values of a type list (never text of the user).
QString placeholders(qsizetype n) {
    // Builds n placeholders joined by commas, e.g. n = 3 gives "?, ?, ?". n = 0 would give an
    // empty string, which typeBinds prevents.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// An empty list stands for all four types, so the IN list always has at least one placeholder.
QVariantList typeBinds(const QList<int>& types) {
    QVariantList binds;
    for (int t : types.isEmpty() ? accountTypes() : types)
        binds << t;
    return binds;
}

} // namespace

const QList<int>& accountTypes() {
    static const QList<int> types{kFinaTypeMoney, kFinaTypeBank, kFinaTypeDebit, kFinaTypeCredit};
    return types;
}

QString finaTypeCaption(int finaTypeId) {
    switch (finaTypeId) {
    case kFinaTypeMoney: return QStringLiteral("现金");
    case kFinaTypeBank: return QStringLiteral("银行");
    case kFinaTypeDebit: return QStringLiteral("应收款");
    case kFinaTypeCredit: return QStringLiteral("应付款");
    default: return {};
    }
}

QString finaTypeShortCaption(int finaTypeId) {
    switch (finaTypeId) {
    case kFinaTypeDebit: return QStringLiteral("应收");
    case kFinaTypeCredit: return QStringLiteral("应付");
    default: return finaTypeCaption(finaTypeId);
    }
}

// Index 0 and anything outside 1–4 give 0. Index 3, for example, gives accountTypes().at(2), which
// is 31.
int finaTypeOfPickerIndex(int index) {
    return index >= 1 && index <= 4 ? accountTypes().at(index - 1) : 0;
}

FinaTypeHints finaTypeHints(int finaTypeId) {
    switch (finaTypeId) {
    case kFinaTypeBank:
        return {QStringLiteral("账户名称，如工资卡，某银行活期，某银行定期，证券投资账户，基金理财账户"),
                QStringLiteral("当前余额"),
                QStringLiteral("银行类:银行存折/卡,银行定期,股票资金户,理财账户,社保,医保"),
                QStringLiteral("FinaBank"), false};
    case kFinaTypeDebit:
        return {QStringLiteral("应收款账户(借出)，如客户欠款，借钱出去给某人. 他人将来付款或归还"),
                QStringLiteral("当前余额，一般为正数. 正数表示借出给他人尚未归还, 负数表示他人已归还并多收取"),
                QStringLiteral("应收类:借出款,赊账客户"), QStringLiteral("FinaDebit"), true};
    case kFinaTypeCredit:
        return {QStringLiteral("应付款账户(借入)，如某信用卡、银行贷款、从供应商赊账、向他人借钱. 自己将来付款或归还"),
                QStringLiteral("当前余额，信用卡或供应商欠款, 负数表示借入未还的欠款, 正数表示已还并有预存"),
                QStringLiteral("应付类:借入款,信用卡,银行贷款,私人借款,供应商"),
                QStringLiteral("FinaCredit"), true};
    default:
        return {QStringLiteral("账户名称，如我的钱包，某超市卡，现金券，公交月票"),
                QStringLiteral("当前余额"), QStringLiteral("现金类:钱包,超市卡,购物券,公交卡"),
                QStringLiteral("FinaMoney"), false};
    }
}

// Ordered by ID and limited to one row, so if a FinaID were repeated, the row with the lowest ID
// is returned.
std::optional<AccountRow> findAccount(const QSqlDatabase& db, int finaId) {
    const QList<AccountRow> rows =
        accountRows(db, QStringLiteral("WHERE FinaID = ? ORDER BY ID LIMIT 1"), {finaId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<AccountRow> accountsOfType(const QSqlDatabase& db, int finaTypeId) {
    // Status 2 (built-in) is left out. Closed accounts sort after normal ones because ORDER BY
    // Status puts 0 before 1.
    return accountRows(db, QStringLiteral("WHERE FinaTypeID = ? AND Status IN (0, 1) "
                                          "ORDER BY Status, ID"),
                       {finaTypeId});
}

// Status 0 is always included, and 2 only with withBuiltIn. With one type the rows sort built-in
// first, then by ID. With several, they are grouped by FinaTypeID first, e.g. 1, 2, 31, 32.
QList<AccountRow> pickerAccounts(const QSqlDatabase& db, const QList<int>& types,
                                 bool withBuiltIn) {
    const QVariantList binds = typeBinds(types);
    const QString statuses = withBuiltIn ? QStringLiteral("0, 2") : QStringLiteral("0");
    const QString order = binds.size() == 1 ? QStringLiteral("ORDER BY Status DESC, ID")
                                            : QStringLiteral("ORDER BY FinaTypeID, Status DESC, ID");
    return accountRows(db,
                       QStringLiteral("WHERE FinaTypeID IN (%1) AND Status IN (%2) %3")
                           .arg(placeholders(binds.size()), statuses, order),
                       binds);
}

QList<AccountRow> activeAccounts(const QSqlDatabase& db, const QList<int>& types) {
    const QVariantList binds = typeBinds(types);
    return accountRows(db,
                       QStringLiteral("WHERE FinaTypeID IN (%1) AND Status = 0 "
                                      "ORDER BY FinaTypeID, FinaID")
                           .arg(placeholders(binds.size())),
                       binds);
}

ActionResult saveAccount(const QSqlDatabase& db, const AccountDraft& draft, store::Moment now) {
    // A type outside the four fails before anything is read or written.
    if (!accountTypes().contains(draft.finaTypeId))
        return ActionResult::fail(kMsgBadAccountType);
    QString name = draft.name;
    if (const QString problem = checkName(name, QStringLiteral("dFinaInfo"),
                                          QStringLiteral("FinaName"), kMsgAccountNameEmpty,
                                          kMsgAccountNameTooLong);
        !problem.isEmpty())
        return ActionResult::fail(problem);
    // An empty balance field reads as 0, as a null balance does. Full-width digits are read;
    // a number beyond the range of the books has a message of its own. The field left as it
    // showed the stored balance keeps that balance exactly (an older file's four decimals).
    const store::AmountRules rules = store::balanceRules();
    const store::ShownAmount shown{plainAmount(draft.oldBalance), draft.oldBalance};
    const store::ParsedAmount typed = shown.read(draft.balanceText, rules);
    // An empty field passes through. Any other problem fails: NotNumber gets the account's own
    // message, and the rest get the amount rules' text.
    if (!typed.ok() && typed.problem != store::AmountProblem::Empty)
        return ActionResult::fail(typed.problem == store::AmountProblem::NotNumber
                                      ? kMsgBalanceNotNumber
                                      : store::amountProblemText(typed.problem, rules));
    const std::optional<Money> balance = typed.value;
    const int status = draft.closed ? kAccountClosed : kAccountNormal;

    store::Transaction tx(db);
    // A draft with finaId 0 is new. Its FinaID comes from nextId, not from the row's ID.
    const bool isNew = draft.finaId == 0;
    int finaId = draft.finaId;
    // change stays zero when an existing account's balance field was left untouched, so no batch
    // is written.
    Money change;
    if (isNew) {
        finaId = store::nextId(db, QStringLiteral("FinaID"));
        // The balance arrives through the opening batch, as every later change does.
        exec(db,
             QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, "
                            "CurBal, BankID, BankLogin, IsUpdate, Status) "
                            "VALUES(?, ?, 0, ?, ?, 0, 0, ?, 1, ?)"),
             {finaId, draft.finaTypeId, name, draft.curType, draft.bankLogin, status});
        // For a new account the whole balance is the change. A typed 500, for example, gives a
        // batch of 500 on top of the inserted CurBal 0.
        change = *balance;
    } else {
        // The stored row is reread inside the transaction. A vanished account returns
        // kMsgAccountGone before commit. Example of a touched balance: shown 100, now 120 after a
        // posting, typed 150 gives change 150 − 120 = 30, ending at 150.
        const std::optional<AccountRow> stored = findAccount(db, finaId);
        if (!stored)
            return ActionResult::fail(kMsgAccountGone);
        exec(db,
             QStringLiteral("UPDATE dFinaInfo SET FinaTypeID = ?, FinaName = ?, CurType = ?, "
                            "BankLogin = ?, Status = ?, IsUpdate = 1 WHERE FinaID = ?"),
             {draft.finaTypeId, name, draft.curType, draft.bankLogin, status, finaId});
        // Untouched balance: no batch. A touched one is measured against the balance as it is
        // now, so a posting made while the dialog was open is not undone.
        if (*balance != draft.oldBalance)
            change = *balance - stored->curBal;
    }

    // A new account always gets a batch, even of zero, so it starts with its opening batch.
    if (isNew || !change.isZero()) {
        const int batchNo = store::nextId(db, QStringLiteral("BatchNo"));
        // The opening batch is dated at the start of kOpeningBatchDate so it sorts before ordinary
        // entries. A balance change is dated now.
        const store::Moment busiDate = isNew ? store::Moment::startOf(kOpeningBatchDate) : now;
        QSqlQuery batch = exec(
            db,
            QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                           "FinaItemType, BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, "
                           "GoodsBatchID, Status) VALUES(?, ?, ?, ?, 0, ?, ?, 0, '', 0, ?, 0, 0)"),
            {batchNo, now.toStored(), busiDate.toStored(), finaId,
             isNew ? kOpeningBatchName : kBalanceChangeBatchName, change.toStored(),
             draft.curType});
        // The batch's row ID is what UpdateBatchBal uses to find its position among the account's
        // batches.
        const qint64 batchId = batch.lastInsertId().toLongLong();
        exec(db,
             QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                            "VALUES(1, ?, ?, ?, '')"),
             {batchNo, store::kBalanceCorrectionItemID, change.toStored()});
        // Adds change to the account's CurBal, shifts the account's later batches, and sets this
        // batch's own running balance.
        UpdateBatchBal(db, TBusiOper::newBatch(batchId, finaId, busiDate, change));
    }
    // The first period row begins at the start of today with the account's full new balance.
    if (isNew)
        exec(db,
             QStringLiteral("INSERT INTO tFinaBal(FinaID, BeginDate, BeginBal, EndDate) "
                            "VALUES(?, ?, ?, '2050-12-31 00:00:00')"),
             {finaId, store::dayStartText(now.date()), balance->toStored()});
    // Every early return above leaves before this commit is reached.
    tx.commit();
    return {{}, finaId};
}

void deleteAccount(const QSqlDatabase& db, int finaId) {
    store::Transaction tx(db);
    // Children go before parents. Stock lines and details are found through their batches, so they
    // must be deleted while tFinaBatch still holds the account's rows.
    exec(db, QStringLiteral("DELETE FROM tStockDetail WHERE EXISTS (SELECT 1 FROM tFinaBatch b "
                            "WHERE tStockDetail.BatchNo = b.BatchNo AND b.FinaID = ?)"),
         {finaId});
    exec(db, QStringLiteral("DELETE FROM tFinaDetail WHERE EXISTS (SELECT 1 FROM tFinaBatch b "
                            "WHERE tFinaDetail.BatchNo = b.BatchNo AND b.FinaID = ?)"),
         {finaId});
    exec(db, QStringLiteral("DELETE FROM tFinaBatch WHERE FinaID = ?"), {finaId});
    exec(db, QStringLiteral("DELETE FROM dFinaInfo WHERE FinaID = ?"), {finaId});
    tx.commit();
}

// Each balance is converted with its own currency's rate by curBalTran, then summed. An empty list
// gives a default Money.
Money totalInBaseUnit(const QList<AccountRow>& accounts, const CurrencyCache& currencies) {
    Money total;
    for (const AccountRow& a : accounts)
        total += curBalTran(a.curBal, currencies.rate(a.curType));
    return total;
}

} // namespace tavenor::ledger
