// Deleting batches and businesses with their balances restored, balance corrections new and
// edited, and the detail sentences, on a real data file. After every change the running
// balances must be what a full recomputation writes.
#include "../store/TestDataFile.h"
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchCorrection.h"
#include "ledger/BatchDeletion.h"
#include "ledger/BatchDetail.h"
#include "ledger/SpeciBusiPosting.h"
#include "store/ConfigStore.h"
#include "store/Template.h"

#include <QSqlQuery>
#include <functional>
#include <random>

namespace tavenor::ledger {
namespace {

using store::exec;
using store::scalar;
using test::amount;
using test::count;
using test::money;

// The router as the program builds it today: no remover for securities trades or goods bills.
const BatchDeletion kDeletion{BatchRemovers{}};

// Parses text in the stored form, such as "2024-05-01 10:00:00", into a Moment; this is the same
// text that `entry` writes into OccurDate and BusiDate.
store::Moment at(const char* text) { return store::Moment::fromStored(QString::fromLatin1(text)); }
// Parses a "yyyy-MM-dd" day such as "2024-05-02"; the correction calls and day-end queries take
// the result.
QDate day(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd")); }

// A data file that holds a cash account opening at 2000 and a bank account opening at 5000.
// Helpers write batches as the dialogs do, read back the running balances, and check them against
// a full recomputation.
class BatchCorrectionTest : public store::test::DataFileTest {
public:
    using DataFileTest::db;
    // Public accessors let the free lambdas in the RefusalCase table reach the fixture's protected
    // state.
    int cash() const { return cash_; }
    int bank() const { return bank_; }
    int opening(int finaId) { return openingBatch(finaId); }
    // Each call saves a new closed money account with balance 0 and returns its key.
    int closedAccount() { return account(kFinaTypeMoney, "旧钱包", "0", true); }

protected:
    // Every expected number below is derived from these two openings, e.g. cash 2000 − 10 − 30 + 5
    // − 7 = 1958 in the first deletion test.
    void SetUp() override {
        DataFileTest::SetUp();
        cash_ = account(kFinaTypeMoney, "钱包", "2000");
        bank_ = account(kFinaTypeBank, "工商银行", "5000");
    }

    // Saves the account through saveAccount, as the account dialog would. The balance text becomes
    // the account's opening, which `openingBatch` later finds by kOpeningBatchName.
    int account(int type, const char* name, const char* balance, bool closed = false) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        d.closed = closed;
        return int(saveAccount(db(), d).key);
    }

    // An income (kind 1) or expense (kind 2) batch with one line, written as the entry dialogs
    // write it: the rows first, then the engine.
    int entry(int finaId, int kind, const char* when, const char* signedAmount, const char* name = "午餐") {
        // The batch row, its detail line and the engine update commit together; nothing is
        // committed before the final `commit`.
        store::Transaction tx(db());
        // BatchNo comes from the BatchNo id counter, which is separate from the row id returned by
        // the insert.
        const int batchNo = store::nextId(db(), QStringLiteral("BatchNo"));
        // The sign decides the direction: expenses pass negative text such as "-30", incomes
        // positive.
        const Money a = amount(signedAmount);
        // CurBal starts at 0 here and is filled in by the balance engine below. The row id from
        // lastInsertId goes to the engine, while the test works with BatchNo.
        const qint64 id =
            exec(db(),
                 "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                 "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, 0, '', 0, 0, 0, 0)",
                 {batchNo, QString::fromLatin1(when), QString::fromLatin1(when), finaId, kind,
                  QString::fromUtf8(name), a.toStored()})
                .lastInsertId()
                .toLongLong();
        // The single line is booked to the lowest level-2 item of the batch's kind.
        const int item = scalar(db(), "SELECT min(FinaItemID) FROM dFinaItemInfo WHERE FinaItemType = ? "
                                      "AND FinaItemLevel = 2",
                                {kind})
                             .toInt();
        // The detail line, RecNo 1, carries the same amount as the batch, so batch and detail
        // totals agree, as the recomputation expects.
        exec(db(), "INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) VALUES(1, ?, ?, ?, '')",
             {batchNo, item, a.toStored()});
        // Hands the new batch to the balance engine at its moment. Without this step the rows
        // would hold CurBal 0, and expectRecomputed would report violations.
        UpdateBatchBal(db(), TBusiOper::newBatch(id, finaId, at(when), a));
        tx.commit();
        return batchNo;
    }

    // Posts a kSpeciSave business that by default moves money from cash into bank; passing 0 for
    // an account keeps its default. In the deposit deletion test, 1000 takes bank from 5008 to
    // 6008 and cash from 1995 to 995.
    int deposit(const char* when, const char* a, int first = 0, int second = 0) {
        SpeciBusiDraft d;
        d.busiProp = kSpeciSave;
        d.finaId = first ? first : bank_;
        d.finaId2 = second ? second : cash_;
        d.occurBal = d.occurBal2 = amount(a);
        d.busiDate = at(when);
        const PostingOutcome r = postSpeciBusi(db(), d);
        // A refused posting is reported here, but r.key is still returned, so the caller gets
        // whatever key the refusal carries.
        EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
        return r.key;
    }

    // The account's stored current balance, as the account list shows it.
    Money balance(int finaId) { return money(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}); }
    // The running balance stored on one batch, i.e. the account balance just after that batch.
    Money batchBal(int batchNo) { return money(db(), "SELECT CurBal FROM tFinaBatch WHERE BatchNo = ?", {batchNo}); }

    // The balances hold, and a full recomputation would change nothing.
    void expectRecomputed() {
        // value(0) yields a default entry on an empty list, so the failure message can be built
        // even when there are no violations.
        const QList<BalanceViolation> v = findBalanceViolations(db());
        EXPECT_TRUE(v.isEmpty()) << "first violation: batch " << v.value(0).id << " account " << v.value(0).finaId;
        // RecalcAllBal rewrites every balance from scratch. Zero changed batches and zero changed
        // accounts prove that the incremental updates had already written the same values.
        const RecalcResult r = RecalcAllBal(db());
        EXPECT_EQ(r.batchesChanged, 0);
        EXPECT_EQ(r.accountsChanged, 0);
    }

    // Everything a refusal must leave alone.
    QString fingerprint() {
        // Joins the business count, every batch's amount, balance, date and memo, the detail count
        // and total, every account balance and every id counter into one string. If it is
        // unchanged after a refused call, that call wrote nothing and used up no id.
        return scalar(db(), "SELECT (SELECT count(*) FROM tSpeciBusi) || '/' || "
                            "(SELECT count(*) || ':' || group_concat(OccurBal || '@' || CurBal || '@' || BusiDate "
                            "|| '@' || coalesce(MyMemo, '')) FROM tFinaBatch) || '/' || "
                            "(SELECT count(*) || ':' || total(OccurBal) FROM tFinaDetail) || '/' || "
                            "(SELECT group_concat(CurBal) FROM dFinaInfo) || '/' || "
                            "(SELECT group_concat(IDValue) FROM dIDInfo)")
            .toString();
    }

    // Finds the account's opening batch by its fixed batch name.
    int openingBatch(int finaId) {
        return scalar(db(), "SELECT BatchNo FROM tFinaBatch WHERE FinaID = ? AND BatchName = ?",
                      {finaId, kOpeningBatchName})
            .toInt();
    }

    // Set in SetUp; 0 until then.
    int cash_ = 0, bank_ = 0;
};

// ---- Deletion ----------------------------------------------------------------------------

TEST_F(BatchCorrectionTest, DeletingAnExpenseRaisesEveryLaterBatchIncludingTheSameMoment) {
    // Cash after each entry: 1990, 1960, 1965, 1958. The deleted −30 sits at the same moment as
    // the +5 that is written after it.
    const int before = entry(cash_, 2, "2024-05-01 10:00:00", "-10");
    const int gone = entry(cash_, 2, "2024-05-02 10:00:00", "-30");
    const int sameMoment = entry(cash_, 1, "2024-05-02 10:00:00", "5");
    const int later = entry(cash_, 2, "2024-06-01 08:00:00", "-7");
    const int otherAccount = entry(bank_, 2, "2024-06-01 08:00:00", "-1");
    // Balances are captured before the deletion so that each can be compared with its value
    // afterwards.
    const Money beforeBal = batchBal(before), sameBal = batchBal(sameMoment), laterBal = batchBal(later);
    const Money otherBal = batchBal(otherAccount), bankBal = balance(bank_);

    // kDeletion has no removers, but a plain expense does not need one.
    const PostingOutcome r = kDeletion.batch(db(), gone);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(r.accountsTouched, QList<int>{cash_});
    // 1958 + 30: removing the expense gives its 30 back to the account's current balance.
    EXPECT_EQ(balance(cash_), amount("1988"));
    EXPECT_EQ(batchBal(before), beforeBal);
    // The batch at the same moment, written after the deleted one, counts as later and rises too.
    EXPECT_EQ(batchBal(sameMoment), sameBal + amount("30"));
    EXPECT_EQ(batchBal(later), laterBal + amount("30"));
    // The bank batch at the same moment as `later` is on another account and stays unchanged, as
    // does the bank balance below.
    EXPECT_EQ(batchBal(otherAccount), otherBal);
    EXPECT_EQ(balance(bank_), bankBal);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaBatch WHERE BatchNo = ?", {gone}), 0);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaDetail WHERE BatchNo = ?", {gone}), 0);
    expectRecomputed();
}

TEST_F(BatchCorrectionTest, DeletingADepositRestoresBothAccountsAndRemovesTheBusiness) {
    // These batches are written first but dated July, so they fall after the May deposit. Bank
    // goes 5000 → 5008 and cash 2000 → 1995 before the deposit.
    const int laterCash = entry(cash_, 2, "2024-07-01 09:00:00", "-5");
    const int laterBank = entry(bank_, 1, "2024-07-01 09:00:00", "8");
    const int speciId = deposit("2024-05-01 10:00:00", "1000");
    ASSERT_EQ(balance(bank_), amount("6008"));
    ASSERT_EQ(balance(cash_), amount("995"));

    // Deleting the business must reverse both sides at once: bank 6008 → 5008 and cash 995 → 1995.
    const PostingOutcome r = deleteSpeciBusi(db(), speciId);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(balance(bank_), amount("5008"));
    EXPECT_EQ(balance(cash_), amount("1995"));
    // The July batches return to their pre-deposit running balances because the deposit was
    // earlier than them.
    EXPECT_EQ(batchBal(laterCash), amount("1995"));
    EXPECT_EQ(batchBal(laterBank), amount("5008"));
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tSpeciBusi WHERE SpeciID = ?", {speciId}), 0);
    // Both of the business's batches are gone along with its tSpeciBusi row.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaBatch WHERE SpeciID = ? AND FinaItemType BETWEEN 3 AND 8",
                    {speciId}),
              0);
    expectRecomputed();
}

TEST_F(BatchCorrectionTest, DeletingAnOpeningLeavesTheRecomputedBalances) {
    // Cash: opening 2000, then −30 gives 1970. The correction to 100 on May 2 stores the change
    // 100 − 1970 = −1870.
    entry(cash_, 2, "2024-05-01 10:00:00", "-30");
    // Field order as used throughout: batch to edit (0 for new), account (0 when editing), day,
    // target balance, memo.
    const int correction = postCorrection(db(), {0, cash_, day("2024-05-02"), amount("100"), {}}).key;
    ASSERT_GT(correction, 0);
    // After the opening of 2000 is deleted, cash is −30 − 1870 = −1900. The correction keeps its
    // stored change rather than re-aiming at its target of 100.
    ASSERT_TRUE(kDeletion.batch(db(), openingBatch(cash_)).ok());
    EXPECT_EQ(balance(cash_), amount("-1900"));
    expectRecomputed();
    // Deleting the correction as a plain batch leaves only the −30.
    ASSERT_TRUE(kDeletion.batch(db(), correction).ok());
    EXPECT_EQ(balance(cash_), amount("-30"));
    expectRecomputed();
}

// Removers handed to the router: a goods bill goes by its GoodsBatchID (from the journal's row
// or from one of its batches), a securities trade by its BatchNo, inside the deletion's
// transaction; a remover's refusal leaves everything as it was, its own writes too.
TEST_F(BatchCorrectionTest, RemoversHandedToTheRouterTakeTradesAndBillsByTheirKeys) {
    // One row per way into a remover; `type` is the FinaItemType written onto the batch: 9 and 10
    // for trades, 11 and 12 for bills.
    struct Case {
        const char* what;
        int type;
        bool fromBatch; // deleted by one of its batches' BatchNo, not from the journal's row
        bool refuse;
    };
    // The two refusing cases cover both removers; each refuses after it has already deleted rows.
    const Case cases[] = {
        {"bill from the journal", 11, false, false}, {"bill from one of its batches", 12, true, false},
        {"trade from the journal", 9, false, false}, {"trade from its batch", 10, true, false},
        {"bill refused midway", 11, false, true},    {"trade refused midway", 9, true, true},
    };
    // Each pass adds two fresh cash batches. Batches left behind by earlier refused passes stay in
    // the file and are rechecked by expectRecomputed.
    for (const Case& c : cases) {
        const int batchNo = entry(cash_, 2, "2024-05-01 10:00:00", "-30");
        const int later = entry(cash_, 2, "2024-06-01 10:00:00", "-5");
        const bool bill = c.type >= 11;
        // Putting the bill key at 7000 + BatchNo makes it differ from BatchNo, so keysSeen shows
        // whether the router passed the GoodsBatchID or the BatchNo.
        const int key = bill ? 7000 + batchNo : batchNo;
        // Turns the plain expense into a trade or bill batch. Only bills get a GoodsBatchID.
        exec(db(), "UPDATE tFinaBatch SET FinaItemType = ?, GoodsBatchID = ? WHERE BatchNo = ?",
             {c.type, bill ? key : 0, batchNo});
        QList<int> keysSeen;
        // Records each key it receives and deletes the rows matching that key. It then either
        // refuses or reports the accounts touched, so a refusal comes after real writes that must
        // be rolled back.
        const BatchRemover remover = [&](const QSqlDatabase& db, int k) {
            keysSeen << k;
            const QList<int> touched =
                removeBatchRows(db, bill ? QStringLiteral("GoodsBatchID = ?") : QStringLiteral("BatchNo = ?"), {k});
            return c.refuse ? PostingOutcome::refused(QStringLiteral("库存不足")) : PostingOutcome::posted(k, touched);
        };
        BatchRemovers removers;
        (bill ? removers.goodsBill : removers.securities) = remover;
        const BatchDeletion deletion(removers);
        const QString before = fingerprint();
        const Money laterBal = batchBal(later);

        // fromBatch starts from a BatchNo and leaves the router to find the key. The journal path
        // passes the type and key directly.
        const PostingOutcome r = c.fromBatch ? deletion.batch(db(), batchNo) : deletion.byType(db(), c.type, key);
        // The remover must run exactly once, and with the bill's GoodsBatchID even when deletion
        // started from a BatchNo.
        EXPECT_EQ(keysSeen, QList<int>{key}) << c.what;
        if (c.refuse) {
            EXPECT_EQ(r.refusal, QStringLiteral("库存不足")) << c.what;
            // The unchanged fingerprint shows that the remover's own deletes were undone together
            // with everything else.
            EXPECT_EQ(fingerprint(), before) << c.what;
        } else {
            ASSERT_TRUE(r.ok()) << c.what << " " << r.refusal.toStdString();
            EXPECT_EQ(r.accountsTouched, QList<int>{cash_}) << c.what;
            EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaBatch WHERE BatchNo = ?", {batchNo}), 0) << c.what;
            // The later cash batch rises by the 30 the removed batch had taken.
            EXPECT_EQ(batchBal(later), laterBal + amount("30")) << c.what;
        }
        expectRecomputed();
        // The other kind has no remover: refused as before.
        EXPECT_EQ(deletion.byType(db(), bill ? 9 : 12, key).refusal, kMsgUnderConstruction) << c.what;
    }
}

// ---- Refusals: a clear message and nothing written ----------------------------------------

struct RefusalCase {
    const char* what;
    // What happens first (another dialog, the CLI); its answer is handed to `act`.
    std::function<int(BatchCorrectionTest&, int expense, int speciId)> prepare;
    // Receives whatever `prepare` returned (or the expense's BatchNo when there is no prepare);
    // its outcome must be a refusal.
    std::function<PostingOutcome(BatchCorrectionTest&, int prepared)> act;
    // The exact refusal text expected from `act`.
    QString message;
};

// Each RefusalCase below runs once on this fixture.
class Refusals : public BatchCorrectionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, LeaveEverythingAsItWas) {
    // Every case starts with the same two postings; `prepare` can use their keys or ignore them.
    const int expense = entry(cash_, 2, "2024-05-01 10:00:00", "-30");
    const int speciId = deposit("2024-05-03 10:00:00", "100");
    const int prepared = GetParam().prepare ? GetParam().prepare(*this, expense, speciId) : expense;
    // The fingerprint is taken after `prepare`, so the preparatory deletion or account creation
    // does not count against the refused call.
    const QString before = fingerprint();
    const PostingOutcome r = GetParam().act(*this, prepared);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.refusal, GetParam().message);
    EXPECT_EQ(fingerprint(), before);
}

INSTANTIATE_TEST_SUITE_P(
    BatchCorrection, Refusals,
    ::testing::Values(
        RefusalCase{"batch deleted meanwhile",
                    [](BatchCorrectionTest& t, int expense, int) {
                        // This first deletion succeeds; the call in `act` then finds the batch
                        // gone.
                        kDeletion.batch(t.db(), expense);
                        return expense;
                    },
                    [](BatchCorrectionTest& t, int expense) { return kDeletion.batch(t.db(), expense); }, kMsgBatchGone},
        RefusalCase{"business deleted meanwhile",
                    [](BatchCorrectionTest& t, int, int speciId) {
                        // As above: the business is already gone when `act` runs.
                        deleteSpeciBusi(t.db(), speciId);
                        return speciId;
                    },
                    [](BatchCorrectionTest& t, int speciId) { return deleteSpeciBusi(t.db(), speciId); },
                    kMsgBatchGone},
        RefusalCase{"securities not built yet", nullptr,
                    [](BatchCorrectionTest& t, int expense) { return kDeletion.byType(t.db(), 9, expense); },
                    kMsgUnderConstruction},
        RefusalCase{"goods bill not built yet", nullptr,
                    [](BatchCorrectionTest& t, int) { return kDeletion.byType(t.db(), 12, 1); }, kMsgUnderConstruction},
        RefusalCase{"correction on a closed account",
                    [](BatchCorrectionTest& t, int, int) { return t.closedAccount(); },
                    [](BatchCorrectionTest& t, int closed) {
                        // The closed account is a real, existing account, so the refusal comes
                        // from its closed state alone.
                        return postCorrection(t.db(), {0, closed, day("2024-05-01"), amount("50"), {}});
                    },
                    kMsgCorrectionAccountClosed},
        RefusalCase{"correction on an account that is gone", nullptr,
                    [](BatchCorrectionTest& t, int) {
                        // Relies on no account with key 98765 existing in the test file.
                        return postCorrection(t.db(), {0, 98765, day("2024-05-01"), amount("50"), {}});
                    },
                    kMsgCorrectionAccountGone},
        RefusalCase{"correction beyond the range", nullptr,
                    [](BatchCorrectionTest& t, int) {
                        // The target is one above the 900000000000 limit that the message names.
                        return postCorrection(t.db(), {0, t.cash(), day("2024-05-01"), amount("900000000001"), {}});
                    },
                    QStringLiteral("调整后余额超出范围，不能超过900000000000！")},
        RefusalCase{"editing an expense as a correction", nullptr,
                    [](BatchCorrectionTest& t, int expense) {
                        // The expense from the fixture is type 2, not a balance-change batch, so
                        // editing it as a correction is refused.
                        return postCorrection(t.db(), {expense, 0, day("2024-05-01"), amount("50"), {}});
                    },
                    kMsgNotCorrection},
        RefusalCase{"editing a correction deleted meanwhile",
                    [](BatchCorrectionTest& t, int, int) {
                        // Deleting the bank opening leaves a correction edit aimed at a batch that
                        // no longer exists.
                        const int opening = t.opening(t.bank());
                        kDeletion.batch(t.db(), opening);
                        return opening;
                    },
                    [](BatchCorrectionTest& t, int opening) {
                        return postCorrection(t.db(), {opening, 0, day("2009-01-01"), amount("50"), {}});
                    },
                    kMsgBatchGone}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Empty text and letters are both refused as not a number; "1e15" gives no value; and surrounding
// spaces are ignored, so " -12.5 " reads as −12.5.
TEST(CorrectionTarget, TextIsANumberWithinRange) {
    EXPECT_EQ(parseCorrectionTarget(QStringLiteral("abc")).refusal, kMsgCorrectionNotNumber);
    EXPECT_EQ(parseCorrectionTarget(QString()).refusal, kMsgCorrectionNotNumber);
    EXPECT_FALSE(parseCorrectionTarget(QStringLiteral("1e15")).value.has_value());
    EXPECT_EQ(parseCorrectionTarget(QStringLiteral(" -12.5 ")).value, Money::parse(u"-12.5"));
}

// ---- Corrections --------------------------------------------------------------------------

struct PlacementCase {
    const char* what;
    // Days that already have batches, all on the bank account; the cash correction is still placed
    // after them.
    QList<const char*> batchesThatDay; // on the bank account, so any account counts
    const char* expected;
};

// Each PlacementCase below runs once on this fixture.
class CorrectionPlacement : public BatchCorrectionTest, public ::testing::WithParamInterface<PlacementCase> {};

// A new correction lands 2 seconds after the day's last batch on any account, or at 00:02:00 when
// the day is empty. On 23:59:59 it stays at 23:59:59 rather than crossing into the next day.
TEST_P(CorrectionPlacement, LandsAfterTheDaysLastBatch) {
    for (const char* when : GetParam().batchesThatDay)
        entry(bank_, 1, when, "1");
    // A cash batch at midnight of the next day must not count as the 2nd's last batch.
    entry(cash_, 1, "2024-05-03 00:00:00", "1"); // the next day does not count
    const PostingOutcome r = postCorrection(db(), {0, cash_, day("2024-05-02"), amount("80"), {}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(scalar(db(), "SELECT BusiDate FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString(),
              QString::fromLatin1(GetParam().expected));
    // Wherever the correction lands, the cash day-end balance for the 2nd becomes the target of
    // 80.
    EXPECT_EQ(GetDayEndBal(db(), cash_, day("2024-05-02")), amount("80"));
    expectRecomputed();
}

INSTANTIATE_TEST_SUITE_P(
    BatchCorrection, CorrectionPlacement,
    ::testing::Values(PlacementCase{"last at midnight", {"2024-05-02 00:00:00"}, "2024-05-02 00:00:02"},
                      PlacementCase{"empty day", {}, "2024-05-02 00:02:00"},
                      PlacementCase{"latest of several", {"2024-05-02 09:00:00", "2024-05-02 18:30:10"},
                                    "2024-05-02 18:30:12"},
                      PlacementCase{"last second of the day", {"2024-05-02 23:59:59"}, "2024-05-02 23:59:59"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Cash 2000 − 1920 leaves 80 at the end of May 2; a target of 100 must book +20.
TEST_F(BatchCorrectionTest, RaisingTheDayEndFrom80To100WritesPlus20AndRaisesLaterBatches) {
    const int spend = entry(cash_, 2, "2024-05-02 10:00:00", "-1920"); // 80 at the day's end
    const int later = entry(cash_, 2, "2024-05-04 10:00:00", "-5");
    ASSERT_EQ(GetDayEndBal(db(), cash_, day("2024-05-02")), amount("80"));
    const Money laterBal = batchBal(later);

    // The extra moment argument is passed without its effect being checked here; BusiDate still
    // follows the placement rule, 10:00:00 + 2 s.
    const PostingOutcome r = postCorrection(db(), {0, cash_, day("2024-05-02"), amount("100"), QStringLiteral("盘点")},
                                            at("2024-05-05 12:00:00"));
    ASSERT_TRUE(r.ok());
    QSqlQuery q = exec(db(), "SELECT OccurBal, CurBal, BatchName, FinaItemType, MyMemo, BusiDate FROM tFinaBatch "
                             "WHERE BatchNo = ?",
                       {r.key});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Money::fromVariant(q.value(0)), amount("20"));
    EXPECT_EQ(Money::fromVariant(q.value(1)), amount("100"));
    EXPECT_EQ(q.value(2).toString(), kBalanceChangeBatchName);
    // Balance-change batches carry FinaItemType 0, which the listings show as 管理.
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("盘点"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("2024-05-02 10:00:02"));
    // The single detail line, RecNo 1, is booked to the balance-correction item with the same +20.
    EXPECT_EQ(money(db(), "SELECT OccurBal FROM tFinaDetail WHERE BatchNo = ? AND FinaItemID = ? AND RecNo = 1",
                    {r.key, store::kBalanceCorrectionItemID}),
              amount("20"));
    // The −5 on May 4 was at 75 and is now at 95, which is also the account's current balance.
    EXPECT_EQ(batchBal(later), laterBal + amount("20"));
    // The earlier spend is left at 80, since the correction comes after it.
    EXPECT_EQ(batchBal(spend), amount("80"));
    EXPECT_EQ(balance(cash_), amount("95"));
    expectRecomputed();
}

TEST_F(BatchCorrectionTest, ConfirmingUnchangedWritesNothing) {
    entry(cash_, 2, "2024-05-02 10:00:00", "-30");
    const QString before = fingerprint();
    // newCorrection proposes the day-end balance, 2000 − 30 = 1970, as both the current balance
    // and the starting target.
    const std::optional<CorrectionStart> s = newCorrection(db(), cash_, day("2024-05-02"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->current, amount("1970"));
    EXPECT_EQ(s->target, s->current);
    // Even a target 9 units above the current balance counts as unchanged: the call succeeds with
    // key 0 and writes nothing.
    const PostingOutcome fresh = postCorrection(db(), {0, cash_, day("2024-05-02"), s->target + Money::fromUnits(9), {}});
    EXPECT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.key, 0);
    const std::optional<CorrectionStart> opening = loadCorrection(db(), openingBatch(cash_));
    ASSERT_TRUE(opening);
    // Posting the opening's own loaded target back unchanged likewise succeeds with key 0.
    const PostingOutcome edit = postCorrection(db(), {opening->batchNo, 0, opening->busiDate.date(), opening->target, {}});
    EXPECT_TRUE(edit.ok());
    EXPECT_EQ(edit.key, 0);
    // Neither call changed any row, balance or id counter.
    EXPECT_EQ(fingerprint(), before);
}

// Editing a type-0 batch: its own balance becomes the target wherever it lands.
struct EditCase {
    const char* what;
    // When set, the correction is moved to this day.
    const char* newDay; // nullptr: the batch's own day
    const char* target;
    // The BusiDate expected after the move, following the same placement rule as new corrections.
    const char* expectedMoment;
};

// Each EditCase below runs once on this fixture.
class CorrectionEdits : public BatchCorrectionTest, public ::testing::WithParamInterface<EditCase> {};

// Cash: 2000 → 1970 on May 1 and −40 on June 1. The May 10 correction to 1500 stores −470.
TEST_P(CorrectionEdits, OwnBalanceBecomesTheTarget) {
    entry(cash_, 2, "2024-05-01 10:00:00", "-30");
    entry(cash_, 2, "2024-06-01 10:00:00", "-40");
    const int corr = postCorrection(db(), {0, cash_, day("2024-05-10"), amount("1500"), {}}).key;
    ASSERT_GT(corr, 0);
    const QDate target = GetParam().newDay ? day(GetParam().newDay) : day("2024-05-10");
    // The day-end balance on the target day with the correction still in place. For "same day"
    // this is 1500, so a target of 1600 shows a change of +100, and the stored amount goes from
    // −470 to −370.
    const Money shownCurrent = correctionCurrentBalance(db(), cash_, target, corr);
    const Money oldAmount = money(db(), "SELECT OccurBal FROM tFinaBatch WHERE BatchNo = ?", {corr});
    const PostingOutcome r =
        postCorrection(db(), {corr, 0, target, amount(GetParam().target), QStringLiteral("改")});
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(batchBal(corr), amount(GetParam().target));
    // The batch amount and its detail line must stay equal after an edit.
    EXPECT_EQ(money(db(), "SELECT OccurBal FROM tFinaBatch WHERE BatchNo = ?", {corr}),
              money(db(), "SELECT OccurBal FROM tFinaDetail WHERE BatchNo = ?", {corr}));
    // The change booked is exactly what the dialog showed: target − 当前余额.
    EXPECT_EQ(money(db(), "SELECT OccurBal FROM tFinaBatch WHERE BatchNo = ?", {corr}) - oldAmount,
              amount(GetParam().target) - shownCurrent);
    EXPECT_EQ(scalar(db(), "SELECT BusiDate FROM tFinaBatch WHERE BatchNo = ?", {corr}).toString(),
              QString::fromLatin1(GetParam().expectedMoment));
    // After the move, the new day ends at the target, e.g. 1000 on June 5 after the June 1 −40.
    EXPECT_EQ(GetDayEndBal(db(), cash_, target), amount(GetParam().target));
    expectRecomputed();
}

INSTANTIATE_TEST_SUITE_P(
    BatchCorrection, CorrectionEdits,
    ::testing::Values(EditCase{"same day", nullptr, "1600", "2024-05-10 00:02:00"},
                      EditCase{"moved later past a batch", "2024-06-05", "1000", "2024-06-05 00:02:00"},
                      EditCase{"moved earlier before a batch", "2024-04-20", "1000", "2024-04-20 00:02:00"},
                      EditCase{"onto a day with a batch", "2024-06-01", "900", "2024-06-01 10:00:02"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(BatchCorrectionTest, EditingTheOpeningMovesEveryLaterBalance) {
    const int spend = entry(cash_, 2, "2024-05-01 10:00:00", "-30");
    const int opening = openingBatch(cash_);
    // The opening loads as an editable correction with its balance, 2000, as the current value.
    const std::optional<CorrectionStart> s = loadCorrection(db(), opening);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->current, amount("2000"));
    // Raising the opening by 500 lifts the later spend from 1970 to 2470.
    ASSERT_TRUE(postCorrection(db(), {opening, 0, s->busiDate.date(), amount("2500"), s->memo}).ok());
    EXPECT_EQ(batchBal(opening), amount("2500"));
    EXPECT_EQ(batchBal(spend), amount("2470"));
    EXPECT_EQ(balance(cash_), amount("2470"));
    // Editing on its own day keeps the opening's moment, instead of moving it to the 00:02:00 slot
    // used for new corrections.
    EXPECT_EQ(scalar(db(), "SELECT BusiDate FROM tFinaBatch WHERE BatchNo = ?", {opening}).toString(),
              QStringLiteral("2009-01-01 00:00:00"));
    expectRecomputed();
}

// ---- Detail sentences (golden text) --------------------------------------------------------

TEST_F(BatchCorrectionTest, DetailSentencesOfEachFamily) {
    // Expense 30 leaves cash at 1970, the balance the sentence quotes.
    const int expense = entry(cash_, 2, "2024-05-01 10:00:00", "-30", "午餐");
    // Bank 5000 → 6000 and cash 1970 → 970; each sentence quotes its own side's balance after the
    // business.
    const int speciId = deposit("2024-05-03 10:00:00", "1000");
    // Bank is 6000 on May 4, so a target of 6100 books a change of 100.
    const int corr = postCorrection(db(), {0, bank_, day("2024-05-04"), amount("6100"), {}}).key;

    const std::optional<BatchDetail> e = detailOfBatch(db(), expense);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->sentences, QStringLiteral("2024年05月01日 在钱包账户支出午餐30.00，钱包账户当时余额是1970.00"));
    EXPECT_EQ(e->panel, QStringLiteral("账户:钱包           午餐        :30.00      余额:1970.00\n\n\n\n"));
    // Only the expense has a line grid, and the total label shows its signed −30.
    EXPECT_TRUE(e->hasGrid);
    ASSERT_EQ(e->lines.size(), 1);
    EXPECT_EQ(e->lines[0].amount, amount("-30"));
    EXPECT_EQ(e->totalLabel, QStringLiteral("合计金额: -30.00 元 "));

    const std::optional<BatchDetail> b = detailOfBusiness(db(), speciId);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->sentences, QStringLiteral("2024年05月03日 转入1000.00到工商银行账户，工商银行账户当时余额是6000.00\n"
                                           "2024年05月03日 从钱包账户转出1000.00，钱包账户当时余额是970.00\n"));
    EXPECT_EQ(b->panel, QStringLiteral("账户:工商银行         转入        :1000.00    余额:6000.00\n"
                                       "账户:钱包           转出        :1000.00    余额:970.00\n\n\n\n"));
    EXPECT_FALSE(b->hasGrid);
    // Asking by journal type 4 with the SpeciID yields the same sentences as asking for the
    // business directly.
    EXPECT_EQ(detailByType(db(), 4, speciId)->sentences, b->sentences);

    const std::optional<BatchDetail> c = detailOfBatch(db(), corr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sentences, QStringLiteral("2024年05月04日 在工商银行账户管理修改余额100.00，工商银行账户当时余额是6100.00"));
    EXPECT_FALSE(c->hasGrid);
    // An unknown BatchNo gives no detail at all rather than an empty one.
    EXPECT_FALSE(detailOfBatch(db(), 987654).has_value());
}

// ---- A random mix of postings, edits, corrections and deletions ----------------------------

TEST_F(BatchCorrectionTest, RandomChangesKeepTheRecomputedBalances) {
    // A fixed seed makes each run replay the same 400 steps, so a failure repeats.
    std::mt19937 rng(20241213);
    // Returns 0 to n − 1; the small modulo bias does not matter here.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QList<int> accounts{cash_, bank_, account(kFinaTypeBank, "招商银行", "300"),
                              account(kFinaTypeMoney, "零钱", "50")};
    // Forty days with three hours each (0, 8, 16) make ties at the same moment common.
    auto moment = [&]() {
        // Few distinct days and times, so same-moment ties are common.
        return store::Moment::of(QDate(2024, 1, 1).addDays(pick(40)), QTime(pick(3) * 8, 0, 0));
    };
    // Whole multiples of 100 units from −100000·100 to 99999·100, so both signs and zero occur.
    auto someAmount = [&]() { return Money::fromUnits(qint64(pick(200000) - 100000) * 100); };
    QList<int> batches, businesses, corrections;
    for (int step = 0; step < 400; ++step) {
        switch (pick(7)) {
        case 0: { // income or expense
            const QByteArray when = moment().toString().toLatin1();
            const Money a = someAmount();
            // Negative amounts become expenses (kind 2); zero and positive become incomes (kind
            // 1).
            batches << entry(accounts[pick(4)], a < Money() ? 2 : 1, when.constData(), a.toString(2).toLatin1().constData());
            break;
        }
        case 1: { // a business between two accounts, new or changed
            SpeciBusiDraft d;
            d.busiProp = kSpeciTransfer;
            const int a = pick(4);
            d.finaId = accounts[a];
            // Adding 1 to 3 modulo 4 always picks an account other than the first.
            d.finaId2 = accounts[(a + 1 + pick(3)) % 4];
            d.occurBal = d.occurBal2 = Money::fromUnits(qint64(1 + pick(50000)) * 100);
            d.busiDate = moment();
            // Half the time, when businesses exist, an existing one is changed instead of a new
            // one being posted.
            if (!businesses.isEmpty() && pick(2))
                d.speciId = businesses[pick(int(businesses.size()))];
            const PostingOutcome r = postSpeciBusi(db(), d);
            ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
            // Only new businesses are tracked, so a changed one is not listed twice.
            if (d.speciId == 0)
                businesses << r.key;
            break;
        }
        case 2: { // a new correction
            const PostingOutcome r = postCorrection(
                db(), {0, accounts[pick(4)], moment().date(), someAmount(), QStringLiteral("随机")});
            ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
            // Key 0 means the target matched and nothing was written, so there is no batch to
            // track.
            if (r.key)
                corrections << r.key;
            break;
        }
        case 3: { // an edited correction or opening, sometimes to another day
            // Edits either a tracked correction or a random account's opening.
            const int no = !corrections.isEmpty() && pick(2) ? corrections[pick(int(corrections.size()))]
                                                             : openingBatch(accounts[pick(4)]);
            const std::optional<CorrectionStart> s = loadCorrection(db(), no);
            // Nothing loads for that batch number, so this step does nothing.
            if (!s)
                break;
            // Half the edits keep the batch's day; the rest move it to a random day.
            const QDate d = pick(2) ? s->busiDate.date() : moment().date();
            ASSERT_TRUE(postCorrection(db(), {no, 0, d, someAmount(), s->memo}).ok());
            break;
        }
        case 4:
            if (!batches.isEmpty()) {
                // takeAt drops the BatchNo from the list, so no batch is deleted twice.
                ASSERT_TRUE(kDeletion.batch(db(), batches.takeAt(pick(int(batches.size())))).ok());
            }
            break;
        case 5:
            if (!businesses.isEmpty()) {
                ASSERT_TRUE(deleteSpeciBusi(db(), businesses.takeAt(pick(int(businesses.size())))).ok());
            }
            break;
        case 6:
            if (!corrections.isEmpty()) {
                // Corrections are deleted through the journal path by type 0 and BatchNo.
                ASSERT_TRUE(kDeletion.byType(db(), 0, corrections.takeAt(pick(int(corrections.size())))).ok());
            }
            break;
        }
        // A cheaper violation scan runs every 50 steps, starting at step 0, so a failure points
        // near the step that caused it.
        if (step % 50 == 0) {
            ASSERT_TRUE(findBalanceViolations(db()).isEmpty()) << "after step " << step;
        }
    }
    // The full recomputation at the end must find nothing to change after all 400 steps.
    expectRecomputed();
}

} // namespace
} // namespace tavenor::ledger
