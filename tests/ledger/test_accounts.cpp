// Accounts: the lists, the save rules with their opening and balance-change batches, and the
// deletion of an account with everything recorded on it.
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "../store/TestDataFile.h"

using namespace tavenor;
using namespace tavenor::ledger;
using namespace tavenor::ledger::test;

namespace {

// Tests account saving, listing and deletion against a fresh data file provided by the
// DataFileTest fixture. The helper open saves a new account through saveAccount at the fixed
// moment kNow and returns its key. The helper editing rebuilds a draft from the stored row, as the
// account dialog would. The helper post inserts a batch and its detail directly and lets
// UpdateBatchBal carry the balance. Each test then reads dFinaInfo, tFinaBatch, tFinaDetail and
// tFinaBal, often ending with findBalanceViolations. kNow is fixed, so date columns can be
// compared as literal text.
const store::Moment kNow = store::Moment::of(QDate(2024, 5, 6), QTime(10, 30, 0));

class AccountTest : public store::test::DataFileTest {
protected:
    // A failed save is reported with its message, but the returned key is still passed back to the
    // caller. By default the account is a bank account in currency 0.
    int open(const char* name, const char* balance, int type = kFinaTypeBank, int curType = 0) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        d.curType = curType;
        const ActionResult r = saveAccount(db(), d, kNow);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }
    // The balance text keeps four decimals, so a field left untouched reproduces a four-decimal
    // stored balance exactly. oldBalance records the balance at the moment the draft was made.
    AccountDraft editing(int finaId) {
        const AccountRow a = *findAccount(db(), finaId);
        AccountDraft d;
        d.finaId = finaId;
        d.finaTypeId = a.finaTypeId;
        d.name = a.name;
        d.curType = a.curType;
        d.balanceText = a.curBal.toString(4);
        d.bankLogin = a.bankLogin;
        d.closed = a.status == kAccountClosed;
        d.oldBalance = a.curBal;
        return d;
    }
    int batches(int finaId) {
        return count(db(), QStringLiteral("SELECT count(*) FROM tFinaBatch WHERE FinaID = ?"), {finaId});
    }
    // A plain posted batch with one detail, through the balance engine.
    void post(int finaId, const char* when, const char* amt, int batchNo) {
        QSqlQuery q = store::exec(
            db(),
            QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                           "BatchName, OccurBal, CurBal, SpeciID, CurType) VALUES(?, ?, ?, ?, 1, "
                           "'工资', ?, 0, 0, 0)"),
            {batchNo, QString::fromLatin1(when), QString::fromLatin1(when), finaId, amount(amt).toStored()});
        store::exec(db(), QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal) VALUES(1, ?, 2, ?)"),
                    {batchNo, amount(amt).toStored()});
        UpdateBatchBal(db(), TBusiOper::newBatch(q.lastInsertId().toLongLong(), finaId,
                                                 store::Moment::fromStored(QString::fromLatin1(when)),
                                                 amount(amt)));
    }
};

} // namespace

// The first account in a fresh file gets number 1001. The opening batch has item type 0 and
// carries the currency type. Its single detail row uses item 999999.
TEST_F(AccountTest, NewAccountGetsTheNextNumberAnOpeningBatchADetailAndAPeriodRow) {
    const int finaId = open("工资卡", "1234.5", kFinaTypeBank, 2);
    EXPECT_EQ(finaId, 1001);
    const AccountRow a = *findAccount(db(), finaId);
    EXPECT_EQ(a.name, QStringLiteral("工资卡"));
    EXPECT_EQ(a.curBal, amount("1234.5"));
    EXPECT_EQ(a.curType, 2);
    EXPECT_EQ(a.status, kAccountNormal);

    QSqlQuery b = store::exec(db(), QStringLiteral("SELECT BatchName, BusiDate, OccurBal, CurBal, "
                                                   "FinaItemType, CurType, BatchNo, OccurDate "
                                                   "FROM tFinaBatch WHERE FinaID = ?"),
                              {finaId});
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toString(), QStringLiteral("开户"));
    // The opening batch's business date is a fixed early date, while OccurDate records kNow.
    EXPECT_EQ(b.value(1).toString(), QStringLiteral("2009-01-01 00:00:00"));
    EXPECT_EQ(Money::fromVariant(b.value(2)), amount("1234.5"));
    EXPECT_EQ(Money::fromVariant(b.value(3)), amount("1234.5"));
    EXPECT_EQ(b.value(4).toInt(), 0);
    EXPECT_EQ(b.value(5).toInt(), 2);
    EXPECT_EQ(b.value(7).toString(), QStringLiteral("2024-05-06 10:30:00"));
    const int batchNo = b.value(6).toInt();
    EXPECT_FALSE(b.next());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaDetail WHERE BatchNo = ? AND "
                                         "FinaItemID = 999999 AND RecNo = 1 AND OccurBal = 1234.5"),
                    {batchNo}),
              1);
    QSqlQuery p = store::exec(db(), QStringLiteral("SELECT BeginDate, BeginBal, EndDate, EndBal "
                                                   "FROM tFinaBal WHERE FinaID = ?"),
                              {finaId});
    ASSERT_TRUE(p.next());
    // The period row begins at midnight on the day of kNow and ends on 2050-12-31, with no end
    // balance yet.
    EXPECT_EQ(p.value(0).toString(), QStringLiteral("2024-05-06 00:00:00"));
    EXPECT_EQ(Money::fromVariant(p.value(1)), amount("1234.5"));
    EXPECT_EQ(p.value(2).toString(), QStringLiteral("2050-12-31 00:00:00"));
    EXPECT_TRUE(p.value(3).isNull());
    EXPECT_TRUE(findBalanceViolations(db()).isEmpty());
}

// An empty balance text counts as zero, yet the account still gets one opening batch and one
// period row.
TEST_F(AccountTest, NewAccountWithBalanceZeroStillGetsItsOpeningBatch) {
    const int finaId = open("钱包", "", kFinaTypeMoney);
    EXPECT_EQ(batches(finaId), 1);
    EXPECT_EQ(money(db(), QStringLiteral("SELECT OccurBal FROM tFinaBatch WHERE FinaID = ?"), {finaId}), Money());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaBal WHERE FinaID = ?"), {finaId}), 1);
}

// Only the name and bank-login text change, so the batch count stays at the opening one. The row
// is marked isUpdate.
TEST_F(AccountTest, EditingOnlyNameOrMemoWritesNoBatch) {
    const int finaId = open("工资卡", "100");
    AccountDraft d = editing(finaId);
    d.name = QStringLiteral("工资卡(招行)");
    d.bankLogin = QStringLiteral("招商银行 6225 **** 挂失 95555");
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    EXPECT_EQ(batches(finaId), 1);
    const AccountRow a = *findAccount(db(), finaId);
    EXPECT_EQ(a.name, QStringLiteral("工资卡(招行)"));
    EXPECT_EQ(a.bankLogin, d.bankLogin);
    EXPECT_TRUE(a.isUpdate);
}

// The balance field takes three decimals when typed; left as it showed a stored balance of
// four (an older file), it keeps that balance and writes no change.
TEST_F(AccountTest, TheBalanceFieldTakesThreeDecimalsAndAnUntouchedOneKeepsTheStoredValue) {
    const int finaId = open("工资卡", "100");
    // The four-decimal balance is written directly to both tables, because saveAccount itself
    // refuses four decimals.
    store::exec(db(), QStringLiteral("UPDATE tFinaBatch SET OccurBal = 12.3456, CurBal = 12.3456 WHERE FinaID = ?"),
                {finaId});
    store::exec(db(), QStringLiteral("UPDATE dFinaInfo SET CurBal = 12.3456 WHERE FinaID = ?"), {finaId});
    AccountDraft d = editing(finaId);
    d.balanceText = QStringLiteral("12.3456");
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    EXPECT_EQ(batches(finaId), 1);
    d = editing(finaId);
    d.balanceText = QStringLiteral("1.2345");
    // The refusal leaves the batch count at one.
    EXPECT_EQ(saveAccount(db(), d, kNow).message, QStringLiteral("金额最多只能有3位小数！"));
    EXPECT_EQ(batches(finaId), 1);
}

// Changing 100 to 80 writes a 修改余额 batch dated kNow with OccurBal 80 − 100 = −20, a detail of −20,
// and CurBal 80. No new period row is added.
TEST_F(AccountTest, ChangingTheBalanceWritesABalanceChangeBatchDatedNow) {
    const int finaId = open("工资卡", "100");
    AccountDraft d = editing(finaId);
    d.balanceText = QStringLiteral("80");
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    QSqlQuery b = store::exec(db(), QStringLiteral("SELECT BatchName, BusiDate, OccurBal, CurBal, BatchNo "
                                                   "FROM tFinaBatch WHERE FinaID = ? ORDER BY ID DESC"),
                              {finaId});
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toString(), QStringLiteral("修改余额"));
    EXPECT_EQ(b.value(1).toString(), QStringLiteral("2024-05-06 10:30:00"));
    EXPECT_EQ(Money::fromVariant(b.value(2)), amount("-20"));
    EXPECT_EQ(Money::fromVariant(b.value(3)), amount("80"));
    EXPECT_EQ(money(db(), QStringLiteral("SELECT OccurBal FROM tFinaDetail WHERE BatchNo = ?"), {b.value(4)}),
              amount("-20"));
    EXPECT_EQ(findAccount(db(), finaId)->curBal, amount("80"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaBal WHERE FinaID = ?"), {finaId}), 1);
}

// The 2030 posting lifts the balance to 150, so typing 120 means a change of −30 at kNow. That
// change batch ends at 100 − 30 = 70, and the later 2030 batch is shifted to 70 + 50 = 120.
TEST_F(AccountTest, BalanceChangeShiftsBatchesDatedLater) {
    const int finaId = open("工资卡", "100");
    post(finaId, "2030-01-01 09:00:00", "50", 900);
    AccountDraft d = editing(finaId);
    ASSERT_EQ(d.oldBalance, amount("150"));
    d.balanceText = QStringLiteral("120");
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    EXPECT_EQ(findAccount(db(), finaId)->curBal, amount("120"));
    EXPECT_EQ(money(db(), QStringLiteral("SELECT CurBal FROM tFinaBatch WHERE BatchNo = 900")), amount("120"));
    EXPECT_TRUE(findBalanceViolations(db()).isEmpty());
}

// The draft was made at 100, but the posting of 10 makes the balance 110. Typing 80 still ends at
// 80, so the change is −30, measured against 110 rather than −20 against the draft.
TEST_F(AccountTest, BalanceTypedWhileAPostingLandedIsMeasuredAgainstTheBalanceNow) {
    const int finaId = open("工资卡", "100");
    AccountDraft d = editing(finaId);
    post(finaId, "2024-05-01 09:00:00", "10", 901); // posted while the dialog was open
    d.balanceText = QStringLiteral("80");
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    EXPECT_EQ(findAccount(db(), finaId)->curBal, amount("80"));
    EXPECT_TRUE(findBalanceViolations(db()).isEmpty());
}

// Only the type is changed. The account then shows up under the debit type and no longer under
// bank.
TEST_F(AccountTest, TypeChangeMovesTheAccountToTheOtherList) {
    const int finaId = open("借给小王", "500", kFinaTypeBank);
    AccountDraft d = editing(finaId);
    d.finaTypeId = kFinaTypeDebit;
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    EXPECT_TRUE(accountsOfType(db(), kFinaTypeBank).isEmpty());
    EXPECT_EQ(accountsOfType(db(), kFinaTypeDebit).size(), 1);
}

// Closing a makes it sort after b and c, even though it was opened first.
TEST_F(AccountTest, ManagementListPutsClosedAccountsLastAndNeverShowsBuiltIns) {
    const int a = open("甲", "1", kFinaTypeDebit);
    const int b = open("乙", "2", kFinaTypeDebit);
    const int c = open("丙", "3", kFinaTypeDebit);
    AccountDraft d = editing(a);
    d.closed = true;
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    QList<int> order;
    for (const AccountRow& r : accountsOfType(db(), kFinaTypeDebit))
        order << r.finaId;
    EXPECT_EQ(order, (QList<int>{b, c, a})); // 101 大众客户 is built-in
}

// Passing true adds built-in accounts 101 and 102. The closed card never appears, not even through
// activeAccounts limited to money and bank.
TEST_F(AccountTest, PickersNeverOfferClosedAccountsAndBuiltInsOnlyWhenAsked) {
    const int open1 = open("现金", "1", kFinaTypeMoney);
    const int debit = open("欠款客户", "1", kFinaTypeDebit);
    AccountDraft d = editing(open("旧卡", "1", kFinaTypeBank));
    d.closed = true;
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    auto ids = [](const QList<AccountRow>& rows) {
        QList<int> out;
        for (const AccountRow& r : rows)
            out << r.finaId;
        return out;
    };
    EXPECT_EQ(ids(pickerAccounts(db(), {}, false)), (QList<int>{open1, debit}));
    EXPECT_EQ(ids(pickerAccounts(db(), {}, true)), (QList<int>{open1, 101, debit, 102}));
    EXPECT_EQ(ids(pickerAccounts(db(), {kFinaTypeDebit}, true)), (QList<int>{101, debit}));
    EXPECT_EQ(ids(activeAccounts(db(), {kFinaTypeMoney, kFinaTypeBank})), (QList<int>{open1}));
}

// The accounts page's total line: every account converted to 元 at its currency's rate (seed
// rates: 港元 0.88, 美元 6.82), each rounded to the fen, closed accounts included.
TEST_F(AccountTest, TotalInBaseUnitConvertsEveryAccountAtItsRate) {
    open("人民币卡", "50", kFinaTypeBank, 0);
    open("港币卡", "1.01", kFinaTypeBank, 1);
    const int usd = open("美元卡", "100", kFinaTypeBank, 2);
    AccountDraft d = editing(usd);
    d.closed = true;
    ASSERT_TRUE(saveAccount(db(), d, kNow).ok());
    open("欠款", "-20", kFinaTypeCredit, 0);
    CurrencyCache currencies;
    currencies.load(db());
    EXPECT_EQ(totalInBaseUnit(accountsOfType(db(), kFinaTypeBank), currencies), amount("732.89"));
    EXPECT_EQ(totalInBaseUnit(accountsOfType(db(), kFinaTypeCredit), currencies), amount("-20"));
    EXPECT_EQ(totalInBaseUnit({}, currencies), Money());
}

// One refused draft: the name and balance text to save, and the exact message expected back.
struct BadDraftCase {
    const char* name;
    const char* balance;
    const char* message;
};

class AccountBadInputTest : public AccountTest, public ::testing::WithParamInterface<BadDraftCase> {};

// Beyond the message, the check is that nothing is written: dFinaInfo keeps the template's two
// rows, tFinaBatch stays empty, and the FinaID counter does not advance.
TEST_P(AccountBadInputTest, IsRefusedWithNothingWritten) {
    const BadDraftCase c = GetParam();
    AccountDraft d;
    d.finaTypeId = kFinaTypeMoney;
    d.name = QString::fromUtf8(c.name);
    d.balanceText = QString::fromUtf8(c.balance);
    const int counter = count(db(), QStringLiteral("SELECT IDValue FROM dIDInfo WHERE IDType = 'FinaID'"));
    EXPECT_EQ(saveAccount(db(), d, kNow).message, QString::fromUtf8(c.message));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM dFinaInfo")), 2);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaBatch")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT IDValue FROM dIDInfo WHERE IDType = 'FinaID'")), counter);
}

// Blanks alone count as an empty name. "12,5" fails because its grouping is not in threes. Twenty
// digits exceed the range, and the last name has fifty-one characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountBadInputTest,
    ::testing::Values(
        BadDraftCase{"", "1", "账户名称不能为空！"},
        BadDraftCase{"   ", "1", "账户名称不能为空！"},
        BadDraftCase{"钱包", "一百", "账户余额必须是数字！"},
        BadDraftCase{"钱包", "100元", "账户余额必须是数字！"},
        BadDraftCase{"钱包", "1.2.3", "账户余额必须是数字！"},
        BadDraftCase{"钱包", "12,5", "账户余额必须是数字！"},
        BadDraftCase{"钱包", "99999999999999999999", "金额超出范围！金额不能超过9000亿（900000000000）。"},
        BadDraftCase{"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十零", "1",
                     "账户名称不能超过50个字！"}));

// Surrounding blanks are trimmed from the name, while quotes, percent, underscore and emoji are
// stored unchanged.
TEST_F(AccountTest, NamesWithQuotesPercentAndEmojiAreStoredAsTyped) {
    const QString odd = QStringLiteral("老王's \"小金库\" 100%_😀");
    AccountDraft d;
    d.finaTypeId = kFinaTypeMoney;
    d.name = QStringLiteral("  ") + odd + QStringLiteral(" ");
    d.balanceText = QStringLiteral("1,234.56");
    const ActionResult r = saveAccount(db(), d, kNow);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(findAccount(db(), int(r.key))->name, odd);
    EXPECT_EQ(findAccount(db(), int(r.key))->curBal, amount("1234.56"));
    // Full-width digits and separators, as Chinese input methods type them.
    d.balanceText = QStringLiteral("１，２３４．５");
    // The draft still has no account number, so this saves a second account under the same name.
    // It succeeds, so repeated names are not refused.
    const ActionResult fullWidth = saveAccount(db(), d, kNow);
    ASSERT_TRUE(fullWidth.ok());
    EXPECT_EQ(findAccount(db(), int(fullWidth.key))->curBal, amount("1234.5"));
    // Blanks only would be an empty name, shown as "[]" in every caption: refused.
    d.name = QStringLiteral("   ");
    EXPECT_EQ(saveAccount(db(), d, kNow).message, kMsgAccountNameEmpty);
}

// The draft was made before the deletion. Saving it afterwards must be refused and must not
// recreate the account or any batch.
TEST_F(AccountTest, SavingAnAccountDeletedMeanwhileWritesNothing) {
    const int finaId = open("工资卡", "100");
    AccountDraft d = editing(finaId);
    deleteAccount(db(), finaId);
    d.balanceText = QStringLiteral("80");
    EXPECT_EQ(saveAccount(db(), d, kNow).message, QStringLiteral("该账户已不存在，可能已被删除！"));
    EXPECT_FALSE(findAccount(db(), finaId));
    EXPECT_EQ(batches(finaId), 0);
}

// The deleted account's batches lose their detail and securities lines too. The special business,
// the timer row and the account's period row all remain, as does everything belonging to the other
// account.
TEST_F(AccountTest, DeletionRemovesItsBatchesDetailsAndSecuritiesLinesAndNothingElse) {
    const int gone = open("股票资金", "1000");
    const int kept = open("工资卡", "500");
    post(gone, "2024-02-01 09:00:00", "10", 910);
    post(kept, "2024-02-01 09:00:00", "20", 911);
    for (int batchNo : {910, 911})
        store::exec(db(), QStringLiteral("INSERT INTO tStockDetail(RecNo, BatchNo, StockNo, StockName, "
                                         "OccurNum, CurNum, Price, Amt, Fare) VALUES(1, ?, '600000', "
                                         "'浦发银行', 100, 100, 10, 1000, 5)"),
                    {batchNo});
    store::exec(db(), QStringLiteral("INSERT INTO tSpeciBusi(SpeciID, BusiProp, BusiDate, FinaID, "
                                     "FinaID2, OccurBal) VALUES(1, 7, '2024-02-01 09:00:00', ?, ?, 5)"),
                {gone, kept});
    store::exec(db(), QStringLiteral("INSERT INTO dFinaTimer(FinaID, FinaItemType, FinaItemID, OccurBal, "
                                     "BusiType) VALUES(?, 1, 2, 10, 1)"),
                {gone});
    const int keptBatches = batches(kept);
    const int keptDetails = count(db(), QStringLiteral("SELECT count(*) FROM tFinaDetail a INNER JOIN "
                                                       "tFinaBatch b ON a.BatchNo = b.BatchNo WHERE b.FinaID = ?"),
                                  {kept});

    deleteAccount(db(), gone);

    EXPECT_FALSE(findAccount(db(), gone));
    EXPECT_EQ(batches(gone), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaDetail WHERE BatchNo = 910")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tStockDetail WHERE BatchNo = 910")), 0);
    EXPECT_EQ(batches(kept), keptBatches);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaDetail a INNER JOIN tFinaBatch b "
                                         "ON a.BatchNo = b.BatchNo WHERE b.FinaID = ?"),
                    {kept}),
              keptDetails);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tStockDetail WHERE BatchNo = 911")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tSpeciBusi")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM dFinaTimer")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM tFinaBal WHERE FinaID = ?"), {gone}), 1);
    EXPECT_TRUE(findAccount(db(), kept));
}

// The FinaID counter keeps rising after a deletion, so the freed number is skipped.
TEST_F(AccountTest, NumbersAreNeverReusedAfterADeletion) {
    const int first = open("甲", "1");
    deleteAccount(db(), first);
    EXPECT_EQ(open("乙", "1"), first + 1);
}

TEST_F(AccountTest, HintsFollowTheType) {
    EXPECT_EQ(finaTypeHints(kFinaTypeMoney).nameList, QStringLiteral("FinaMoney"));
    EXPECT_EQ(finaTypeHints(kFinaTypeBank).tip,
              QStringLiteral("银行类:银行存折/卡,银行定期,股票资金户,理财账户,社保,医保"));
    EXPECT_TRUE(finaTypeHints(kFinaTypeDebit).showBalanceTip);
    EXPECT_FALSE(finaTypeHints(kFinaTypeBank).showBalanceTip);
    EXPECT_EQ(finaTypeHints(kFinaTypeCredit).nameList, QStringLiteral("FinaCredit"));
    EXPECT_EQ(finaTypeCaption(kFinaTypeCredit), QStringLiteral("应付款"));
    EXPECT_EQ(finaTypeShortCaption(kFinaTypeCredit), QStringLiteral("应付"));
    // Picker index 3 maps to the debit type, and index 0 maps to no type.
    EXPECT_EQ(finaTypeOfPickerIndex(3), kFinaTypeDebit);
    EXPECT_EQ(finaTypeOfPickerIndex(0), 0);
}
