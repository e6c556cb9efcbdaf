// The running-balance engine on a real data file. The oracle is independent of the engine:
// it sorts every account's batches in C++ and adds the amounts up in whole ten-thousandths, so
// "equal" below means bit-for-bit equal stored values, never "close".
#include "../store/QueryPlan.h"
#include "../store/TestDataFile.h"
#include "ledger/BalanceEngine.h"
#include "store/ConfigStore.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <map>

namespace tavenor::ledger {
namespace {

using store::exec;
using store::scalar;
using store::test::DataFileTest;

// Parses a decimal literal into Money and dereferences the result without a check, so every
// literal passed here must be one that Money::parse accepts.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
// Reads a timestamp in the stored "yyyy-MM-dd hh:mm:ss" form, the same text the INSERTs below
// write into BusiDate.
store::Moment at(const char* text) { return store::Moment::fromStored(QString::fromLatin1(text)); }

// Runs each test on a data file with four empty accounts. The helpers write tFinaBatch rows and
// then call the engine in the same order the application does, and matchesFullRecomputation checks
// the result against the oracle.
class BalanceEngineTest : public DataFileTest {
public:
    // The base SetUp runs first, so db() is ready before the accounts are inserted.
    void SetUp() override {
        DataFileTest::SetUp();
        // Inserts accounts 1001 to 1004, each with CurBal 0. Account 1004 gets CurType 2 and the
        // others get 0, so the random test also covers an account whose CurType is not 0.
        for (int finaId : {1001, 1002, 1003, 1004})
            exec(db(), "INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                       "BankID, BankLogin, IsUpdate, Status) VALUES(?, 1, 0, ?, ?, 0, 0, '', 0, 0)",
                 {finaId, QStringLiteral("账户%1").arg(finaId), finaId == 1004 ? 2 : 0});
    }

    // A new batch as the entry dialogs post it: the row with CurBal 0, then the engine.
    qint64 post(int finaId, const char* busiDate, Money amount) {
        // Both the row insert and the engine update run inside this transaction. The commit
        // happens only if neither step threw.
        store::Transaction tx(db());
        const int batchNo = store::nextId(db(), "BatchNo");
        // FinaItemType is 2 for a negative amount and 1 otherwise. CurBal is written as 0 and is
        // left for UpdateBatchBal to fill in.
        const qint64 id =
            exec(db(), "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                       "BatchName, OccurBal, CurBal, SpeciID) VALUES(?, ?, ?, ?, ?, '测试', ?, 0, 0)",
                 {batchNo, QString::fromLatin1(busiDate), QString::fromLatin1(busiDate), finaId,
                  amount < Money() ? 2 : 1, amount.toStored()})
                .lastInsertId()
                .toLongLong();
        // The row already holds its amount at this point. The engine is told the id, account,
        // moment and amount of the new batch.
        UpdateBatchBal(db(), TBusiOper::newBatch(id, finaId, at(busiDate), amount));
        tx.commit();
        return id;
    }

    // An edit of a stored batch: the row first, then the engine with the old values.
    void change(qint64 id, int finaId, store::Moment busiDate, Money amount) {
        // The old account, date and amount are read before the UPDATE overwrites them, because
        // changedBatch needs both the old and the new values to remove the old contribution and
        // add the new one.
        QSqlQuery q = exec(db(), "SELECT FinaID, BusiDate, OccurBal FROM tFinaBatch WHERE ID = ?", {id});
        // An ASSERT in a void helper only returns from the helper. The caller still goes on to its
        // own checks.
        ASSERT_TRUE(q.next());
        const int oldFina = q.value(0).toInt();
        const store::Moment oldDate = store::Moment::fromStored(q.value(1));
        const Money oldAmount = Money::fromVariant(q.value(2));
        // Finishes the read so the SELECT is closed before the write transaction starts.
        q.finish();
        store::Transaction tx(db());
        exec(db(), "UPDATE tFinaBatch SET FinaID = ?, BusiDate = ?, OccurBal = ? WHERE ID = ?",
             {finaId, busiDate.toStored(), amount.toStored(), id});
        // Called after the UPDATE, so the row already carries the new account, date and amount
        // when the engine runs.
        UpdateBatchBal(db(), TBusiOper::changedBatch(id, oldFina, oldDate, oldAmount, finaId,
                                                     busiDate, amount));
        tx.commit();
    }

    // RemoveBatchBal receives only the id. It therefore runs while the row still exists, and the
    // DELETE follows inside the same transaction.
    void remove(qint64 id) {
        store::Transaction tx(db());
        RemoveBatchBal(db(), id);
        exec(db(), "DELETE FROM tFinaBatch WHERE ID = ?", {id});
        tx.commit();
    }

    // For an id whose row was deleted, the SELECT yields no value. The change cases read such a
    // batch's balance as 0 through this helper.
    Money curBal(qint64 id) {
        return Money::fromVariant(scalar(db(), "SELECT CurBal FROM tFinaBatch WHERE ID = ?", {id}));
    }
    Money accountBal(int finaId) {
        return Money::fromVariant(scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId}));
    }

    // Every stored balance equals the running sum, exactly, or the first difference is named.
    ::testing::AssertionResult matchesFullRecomputation() {
        // One batch as the oracle sees it. stored keeps the raw CurBal so that a failure message
        // can print exactly what the file holds.
        struct Row {
            QString busiDate;
            qint64 id;
            Money amount;
            QVariant stored;
        };
        // Batches are grouped by FinaID. A batch whose account is missing from dFinaInfo is
        // grouped but never checked, because the loop below walks only dFinaInfo.
        std::map<int, std::vector<Row>> byAccount;
        QSqlQuery q = exec(db(), "SELECT FinaID, BusiDate, ID, OccurBal, CurBal FROM tFinaBatch");
        while (q.next())
            byAccount[q.value(0).toInt()].push_back(
                {q.value(1).toString(), q.value(2).toLongLong(), Money::fromVariant(q.value(3)), q.value(4)});
        QSqlQuery accounts = exec(db(), "SELECT FinaID, CurBal FROM dFinaInfo");
        while (accounts.next()) {
            // operator[] creates an empty list for an account with no batches. Its sum stays 0, so
            // its stored CurBal must also be 0.
            auto& rows = byAccount[accounts.value(0).toInt()];
            // Sorting by BusiDate text, then by ID, matches time order only because the stored
            // text has a fixed width. Ties on the same moment fall back to entry order, as the tie
            // test expects.
            std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                return a.busiDate < b.busiDate || (a.busiDate == b.busiDate && a.id < b.id);
            });
            Money sum;
            for (const Row& r : rows) {
                sum += r.amount;
                // Both values are compared as doubles with !=. Any difference at all fails, with
                // no tolerance.
                if (r.stored.toDouble() != sum.toDouble())
                    return ::testing::AssertionFailure()
                           << "batch " << r.id << " of " << accounts.value(0).toInt() << " holds "
                           << r.stored.toString().toStdString() << ", running sum "
                           << sum.toString(4).toStdString();
            }
            // After the last batch, the account's own CurBal must equal the total of all its
            // batches.
            if (accounts.value(1).toDouble() != sum.toDouble())
                return ::testing::AssertionFailure()
                       << "account " << accounts.value(0).toInt() << " holds "
                       << accounts.value(1).toString().toStdString() << ", sum " << sum.toString(4).toStdString();
        }
        return ::testing::AssertionSuccess();
    }
};

// ---- The cases of a batch change -----------------------------------------------------------

// Account 1001 holds batches on 1, 3, 5, 7 and 9 May of 10, 20, 30, 40 and 50; account 1002
// holds 100 on 2 May and 200 on 6 May. Each case changes one batch (or adds one) and names
// how much every batch's balance moves.
struct ChangeCase {
    // Becomes the test name through the instantiation's name generator.
    const char* name;
    // Receives the fixture and the seven ids posted in the order of the description above. ids[2],
    // for example, is 1001's 30 on 5 May.
    std::function<void(BalanceEngineTest&, const std::vector<qint64>&)> apply;
    // Each delta is compared at two decimals against the balance change of the batch at the same
    // index.
    std::vector<const char*> deltas; // for the seven batches in the order above (a removed
                                     // batch reads as 0)
    const char* account1001;
    const char* account1002;
};

class BalanceChangeTest : public BalanceEngineTest,
                          public ::testing::WithParamInterface<ChangeCase> {};

// Starts with 1001's running balances at 10, 30, 60, 100 and 150, and 1002's at 100 and 300.
TEST_P(BalanceChangeTest, MovesExactlyTheAffectedBalances) {
    const ChangeCase& c = GetParam();
    std::vector<qint64> ids = {post(1001, "2024-05-01 09:00:00", m("10")),
                               post(1001, "2024-05-03 09:00:00", m("20")),
                               post(1001, "2024-05-05 09:00:00", m("30")),
                               post(1001, "2024-05-07 09:00:00", m("40")),
                               post(1001, "2024-05-09 09:00:00", m("50")),
                               post(1002, "2024-05-02 09:00:00", m("100")),
                               post(1002, "2024-05-06 09:00:00", m("200"))};
    // Snapshots every balance so that each case states only how much a balance moved.
    std::vector<Money> before;
    for (qint64 id : ids)
        before.push_back(curBal(id));
    // Runs the one change that the case describes.
    c.apply(*this, ids);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ((curBal(ids[i]) - before[i]).toString(2), m(c.deltas[i]).toString(2))
            << "batch " << i + 1;
    // Exact comparisons of both account totals, then the full oracle run over every batch.
    EXPECT_EQ(accountBal(1001), m(c.account1001));
    EXPECT_EQ(accountBal(1002), m(c.account1002));
    EXPECT_TRUE(matchesFullRecomputation());
}

// The expected values below follow from the starting balances 10, 30, 60, 100, 150 and 100, 300.
// Each case is traced at its own line.
const ChangeCase kChangeCases[] = {
    {"BackDatedExpenseLowersLaterBatches",
     [](BalanceEngineTest& t, const std::vector<qint64>&) { t.post(1001, "2024-05-04 10:00:00", m("-30")); },
     {"0", "0", "-30", "-30", "-30", "0", "0"}, "120", "300"},
    {"AmountOnlyRaisesLaterBatches",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) {
         // The 30 becomes 60, so batches 3, 4 and 5 each rise by 30 and account 1001 ends at 180.
         t.change(ids[2], 1001, at("2024-05-05 09:00:00"), m("60"));
     },
     {"0", "0", "30", "30", "30", "0", "0"}, "180", "300"},
    {"MovedEarlierRaisesTheBatchesBetween",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) {
         // The 50 moves from 9 May to 2 May. It now follows only the 10, so it holds 60, down from
         // 150 (-90). Batches 2 to 4 each gain 50. The account total stays 150.
         t.change(ids[4], 1001, at("2024-05-02 09:00:00"), m("50"));
     },
     {"0", "50", "50", "50", "-90", "0", "0"}, "150", "300"},
    {"MovedLaterLowersTheBatchesBetween",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) {
         // The 20 moves from 3 May to 8 May. The order becomes 10, 30, 40, 20, 50, giving balances
         // 10, 40, 80, 100, 150. That is +70 for batch 2, -20 each for batches 3 and 4, and 0 for
         // batch 5.
         t.change(ids[1], 1001, at("2024-05-08 09:00:00"), m("20"));
     },
     {"0", "70", "-20", "-20", "0", "0", "0"}, "150", "300"},
    {"MovedLaterWithANewAmount",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) {
         // Same move as the case above, with 25.5 instead of 20. Batch 2 holds 80 + 25.5 = 105.5
         // (+75.5), and batch 5 and the account end at 155.5.
         t.change(ids[1], 1001, at("2024-05-08 09:00:00"), m("25.5"));
     },
     {"0", "75.5", "-20", "-20", "5.5", "0", "0"}, "155.5", "300"},
    {"MovedToAnotherAccount",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) {
         // The 30 leaves 1001, so batches 4 and 5 lose 30. In 1002 it sits between the 100 and the
         // 200. It now holds 130 (+70 from 60), and 1002's second batch becomes 330.
         t.change(ids[2], 1002, at("2024-05-05 09:00:00"), m("30"));
     },
     {"0", "0", "70", "-30", "-30", "0", "30"}, "120", "330"},
    {"MovedToAnotherAccountAndDayWithANewAmount",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) {
         // The 10 of 1 May becomes -5 in 1002 at 08:00. It holds -5 (-15). Every other 1001 batch
         // loses 10, and both 1002 batches lose 5, giving 95 and 295.
         t.change(ids[0], 1002, at("2024-05-01 08:00:00"), m("-5"));
     },
     {"-15", "-10", "-10", "-10", "-10", "-5", "-5"}, "140", "295"},
    {"RemovalTakesTheAmountBack",
     [](BalanceEngineTest& t, const std::vector<qint64>& ids) { t.remove(ids[3]); },
     {"0", "0", "0", "-100", "-40", "0", "0"}, "110", "300"},
};

// The case name becomes the test name, so any failure names its scenario.
INSTANTIATE_TEST_SUITE_P(Cases, BalanceChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Order, ties and small changes ------------------------------------------------------------

TEST_F(BalanceEngineTest, FirstBatchOfAnAccountHoldsItsOwnAmount) {
    // With nothing before it, the first batch's balance is its own amount, and the account total
    // equals it too.
    const qint64 id = post(1003, "2024-01-01 00:00:00", m("12.34"));
    EXPECT_EQ(curBal(id), m("12.34"));
    EXPECT_EQ(accountBal(1003), m("12.34"));
}

// Tested order: early (4), then a, b and c by ID at 12:00. The running balances are 4, 5, 7 and
// 15.
TEST_F(BalanceEngineTest, TiesOnTheSameMomentCountByEntryOrder) {
    const qint64 a = post(1001, "2024-06-01 12:00:00", m("1"));
    const qint64 b = post(1001, "2024-06-01 12:00:00", m("2"));
    // Entered third, but on an earlier moment of the same day: counts first.
    const qint64 early = post(1001, "2024-06-01 08:00:00", m("4"));
    const qint64 c = post(1001, "2024-06-01 12:00:00", m("8"));
    EXPECT_EQ(curBal(early), m("4"));
    EXPECT_EQ(curBal(a), m("5"));
    EXPECT_EQ(curBal(b), m("7"));
    EXPECT_EQ(curBal(c), m("15"));
    EXPECT_TRUE(matchesFullRecomputation());
}

TEST_F(BalanceEngineTest, ChangeThatIsOnlyRoundingNoiseTouchesNoLaterBatch) {
    // 0.1 + 0.2 as a double is not exactly 0.3. The test expects it to be stored as the same
    // ten-thousandths as m("0.3"), so the edit changes no amount.
    const qint64 first = post(1001, "2024-06-01 00:00:00", Money::fromDouble(0.1 + 0.2));
    post(1001, "2024-06-02 00:00:00", m("1"));
    post(1001, "2024-06-03 00:00:00", m("1"));
    // SQLite's total_changes() counts the rows this connection has modified so far. The difference
    // therefore counts the row writes made by change() alone.
    const int changesBefore = scalar(db(), "SELECT total_changes()").toInt();
    change(first, 1001, at("2024-06-01 00:00:00"), m("0.3"));
    // The edited row itself, its own balance and the account; no later batch.
    EXPECT_EQ(scalar(db(), "SELECT total_changes()").toInt() - changesBefore, 3);
    EXPECT_TRUE(matchesFullRecomputation());
}

// Amounts are exact to four decimals: a real change below 0.001 still moves the later
// balances, so they never drift from the running sum.
TEST_F(BalanceEngineTest, RealChangeBelowOneThousandthStillMovesLaterBatches) {
    const qint64 first = post(1001, "2024-06-01 00:00:00", m("10"));
    const qint64 later = post(1001, "2024-06-02 00:00:00", m("1"));
    // A change of 0.0005 (five ten-thousandths) must reach the later batch, which moves from 11 to
    // 11.0005.
    change(first, 1001, at("2024-06-01 00:00:00"), m("10.0005"));
    EXPECT_EQ(curBal(later), m("11.0005"));
    EXPECT_TRUE(matchesFullRecomputation());
}

TEST_F(BalanceEngineTest, SumsStayExactWhereFloatingPointWouldNot) {
    qint64 last = 0;
    // Ten postings on the same moment. Entry order by ID makes the tenth one last in the running
    // order.
    for (int i = 0; i < 10; ++i)
        last = post(1001, "2024-06-01 00:00:00", m("0.1"));
    // Ten doubles of 0.1 added one by one give 0.9999999999999999. The test requires the stored
    // values to be exactly 1.0.
    EXPECT_EQ(scalar(db(), "SELECT CurBal FROM tFinaBatch WHERE ID = ?", {last}).toDouble(), 1.0);
    EXPECT_EQ(scalar(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = 1001").toDouble(), 1.0);
}

// A posting that fails half-way leaves nothing behind.
TEST_F(BalanceEngineTest, FailedPostingChangesNoBalance) {
    // One real batch gives account 1001 a balance of 10 before the failing call.
    post(1001, "2024-06-01 00:00:00", m("10"));
    // No row with ID 999999 exists, and the call runs outside any Transaction. The test still
    // requires the throw to leave the account at 10 and every stored balance matching the oracle.
    EXPECT_THROW(UpdateBatchBal(db(), TBusiOper::newBatch(999999, 1001, at("2024-06-02 00:00:00"), m("5"))),
                 store::DbError);
    EXPECT_EQ(accountBal(1001), m("10"));
    EXPECT_TRUE(matchesFullRecomputation());
}

TEST_F(BalanceEngineTest, SpecialBusinessMovesBothAccounts) {
    post(1001, "2024-06-01 00:00:00", m("100"));
    const qint64 later2 = post(1002, "2024-06-09 00:00:00", m("7"));
    // Inserts one side of a transfer with BatchNo 0, CurBal 0 and SpeciID 1. FinaItemType is 4 for
    // the negative side and 3 otherwise. UpdateSpeciBusiBal is expected to fill in both balances.
    auto addRow = [&](int finaId, Money amount) {
        return exec(db(), "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                          "BatchName, OccurBal, CurBal, SpeciID) VALUES(0, '2024-06-05 10:00:00', "
                          "'2024-06-05 10:00:00', ?, ?, '转账业务', ?, 0, 1)",
                    {finaId, amount < Money() ? 4 : 3, amount.toStored()})
            .lastInsertId()
            .toLongLong();
    };
    // A new transfer of 25 from 1001 to 1002 on 5 June. Both rows exist before the engine is
    // called, as in post().
    TSpeciBusiOper op;
    op.speciId = 1;
    op.businessIsNew = true;
    op.newBusiDate = at("2024-06-05 10:00:00");
    op.id1 = addRow(1001, m("-25"));
    op.id2 = addRow(1002, m("25"));
    op.newFinaId1 = 1001;
    op.newFinaId2 = 1002;
    op.newAmount1 = m("-25");
    op.newAmount2 = m("25");
    UpdateSpeciBusiBal(db(), op);
    // 1001 ends at 100 - 25 = 75. 1002's 7 on 9 June now follows the 25, so it holds 32.
    EXPECT_EQ(accountBal(1001), m("75"));
    EXPECT_EQ(curBal(later2), m("32"));
    EXPECT_TRUE(matchesFullRecomputation());

    // Edited to 40 and moved after the other account's later batch.
    TSpeciBusiOper edit = op;
    // The old fields carry what the rows held before the edit, and the new fields carry what they
    // hold after it.
    edit.businessIsNew = false;
    edit.oldBusiDate = op.newBusiDate;
    edit.newBusiDate = at("2024-06-10 00:00:00");
    edit.oldFinaId1 = 1001;
    edit.oldFinaId2 = 1002;
    edit.oldAmount1 = op.newAmount1;
    edit.oldAmount2 = op.newAmount2;
    edit.newAmount1 = m("-40");
    edit.newAmount2 = m("40");
    // The rows are rewritten before the engine call, as in change(). The CASE gives id1 -40 and
    // id2 40.
    exec(db(), "UPDATE tFinaBatch SET BusiDate = '2024-06-10 00:00:00', OccurBal = CASE WHEN ID = ? "
               "THEN -40 ELSE 40 END WHERE ID IN (?, ?)",
         {op.id1, op.id1, op.id2});
    UpdateSpeciBusiBal(db(), edit);
    // On 10 June the transfer now follows 1002's 7. The 7 drops back to its own amount, and 1002
    // ends at 7 + 40 = 47.
    EXPECT_EQ(curBal(later2), m("7"));
    EXPECT_EQ(accountBal(1002), m("47"));
    EXPECT_TRUE(matchesFullRecomputation());
}

// 10 on 1 June, then 5 on 3 June holding 15. A -3 is inserted on 2 June without going through
// post().
TEST_F(BalanceEngineTest, ShiftLaterBalForDirectPostings) {
    post(1001, "2024-06-01 00:00:00", m("10"));
    const qint64 later = post(1001, "2024-06-03 00:00:00", m("5"));
    // A scheduled posting writes its row and own balance itself, then shifts what follows.
    const qint64 id = exec(db(), "INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, "
                                 "FinaItemType, BatchName, OccurBal, CurBal, SpeciID) VALUES(0, "
                                 "'2024-06-02 00:00:00', '2024-06-02 00:00:00', 1001, 2, '房租', -3, 0, 0)")
                          .lastInsertId()
                          .toLongLong();
    // The row is already inserted with OccurBal -3, and the balance read for it is 7, as checked
    // below.
    exec(db(), "UPDATE tFinaBatch SET CurBal = ? WHERE ID = ?",
         {GetBatchCurBal(db(), 1001, id).toStored(), id});
    // Shifts the batches after the new one by -3, so the 3 June batch goes from 15 to 12.
    ShiftLaterBal(db(), 0, 1001, id, Money(), m("-3"), m("-3"));
    // The test lowers the account total itself so that the oracle's account check sees 1001 at 12.
    exec(db(), "UPDATE dFinaInfo SET CurBal = CurBal - 3 WHERE FinaID = 1001");
    EXPECT_EQ(curBal(id), m("7"));
    EXPECT_EQ(curBal(later), m("12"));
    EXPECT_TRUE(matchesFullRecomputation());
}

// ---- Day-end balance ------------------------------------------------------------------------

TEST_F(BalanceEngineTest, DayEndBalance) {
    // Two batches on 10 March make 15, and the midnight batch on 12 March brings the total to 115.
    post(1001, "2024-03-10 08:00:00", m("10"));
    post(1001, "2024-03-10 20:00:00", m("5"));
    post(1001, "2024-03-12 00:00:00", m("100"));
    // Each day is checked against the balance after its last batch, including days with no batches
    // and a day far past the data.
    const struct {
        const char* day;
        const char* balance;
    } cases[] = {
        {"2024-03-09", "0"},   // before the first batch
        {"2024-03-10", "15"},  // the last of the day
        {"2024-03-11", "15"},  // a day without batches
        {"2024-03-12", "115"}, // midnight belongs to its own day
        {"2030-01-01", "115"},
    };
    // The day is parsed from ISO text, and the failure message names the day that was checked.
    for (const auto& c : cases)
        EXPECT_EQ(GetDayEndBal(db(), 1001, QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate)),
                  m(c.balance))
            << c.day;
}

TEST_F(BalanceEngineTest, DayEndBalanceUsesTheAccountIndex) {
    // Checks that this day-end lookup query, run for account 1001 with the bound date
    // "2024-01-01", searches tFinaBatch through the named account index.
    store::test::expectIndexedSearch(db(),
                                     "SELECT CurBal FROM tFinaBatch WHERE FinaID = ? AND BusiDate < ? "
                                     "ORDER BY BusiDate DESC, ID DESC LIMIT 1",
                                     {1001, "2024-01-01"}, "tFinaBatch",
                                     "ix_tFinaBatch_FinaID_BusiDate_ID");
}

// ---- Period rows ----------------------------------------------------------------------------

TEST_F(BalanceEngineTest, DailyRollClosesAndOpensPeriodsOfChangedAccounts) {
    // One open period for 1001 that runs to 2050-12-31 with no EndBal.
    exec(db(), "INSERT INTO tFinaBal(FinaID, BeginDate, BeginBal, EndDate) "
               "VALUES(1001, '2024-01-01 00:00:00', 0, '2050-12-31 00:00:00')");
    post(1001, "2024-06-01 00:00:00", m("42"));
    // 1001 has changed since the posting. Rolling from 1 June to 3 June closes the open period at
    // 1 June with 42 and opens a new one on 3 June that starts at 42 and ends 2050-12-31.
    RollFinaBal(db(), QDate(2024, 6, 1), QDate(2024, 6, 3));
    // SQLite concatenation prints the REAL balance as "42.0". The expected text therefore pins
    // both the value and its storage class.
    EXPECT_EQ(scalar(db(), "SELECT EndDate || '|' || EndBal FROM tFinaBal WHERE FinaID = 1001 AND "
                           "BeginDate = '2024-01-01 00:00:00'").toString(),
              QStringLiteral("2024-06-01 00:00:00|42.0"));
    EXPECT_EQ(scalar(db(), "SELECT BeginDate || '|' || BeginBal || '|' || EndDate || '|' || "
                           "coalesce(EndBal, 'open') FROM tFinaBal WHERE FinaID = 1001 AND "
                           "BeginDate = '2024-06-03 00:00:00'").toString(),
              QStringLiteral("2024-06-03 00:00:00|42.0|2050-12-31 00:00:00|open"));
    // After the roll, no account is left flagged in IsUpdate.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM dFinaInfo WHERE IsUpdate <> 0").toInt(), 0);

    // A day on which nothing changed closes and opens nothing.
    const int rows = scalar(db(), "SELECT count(*) FROM tFinaBal").toInt();
    // With no flagged account, the table keeps the same row count and a single open period.
    RollFinaBal(db(), QDate(2024, 6, 3), QDate(2024, 6, 4));
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM tFinaBal").toInt(), rows);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM tFinaBal WHERE EndBal IS NULL").toInt(), 1);
}

// ---- Full recomputation and the check ------------------------------------------------------

TEST_F(BalanceEngineTest, RecalcRepairsEverythingAndThenHasNothingToDo) {
    post(1001, "2024-06-01 00:00:00", m("10"));
    const qint64 b = post(1001, "2024-06-02 00:00:00", m("20"));
    post(1002, "2024-06-02 00:00:00", m("5"));
    // Wipes every stored balance and nulls one amount, so the check and the repair both have work
    // to do.
    exec(db(), "UPDATE tFinaBatch SET CurBal = 0");
    exec(db(), "UPDATE tFinaBatch SET OccurBal = NULL WHERE ID = ?", {b});
    exec(db(), "UPDATE dFinaInfo SET CurBal = 99 WHERE FinaID = 1002");
    const QList<BalanceViolation> found = findBalanceViolations(db());
    ASSERT_FALSE(found.isEmpty());
    // The first violation reported is 1001's first batch, which holds 0 where 10 is expected.
    EXPECT_EQ(found.first().finaId, 1001);
    EXPECT_EQ(found.first().expected, m("10"));

    const RecalcResult first = RecalcAllBal(db());
    // Three batches change: 1001's 10 and 10 (the batch with no amount counts as 0) and 1002's 5.
    EXPECT_EQ(first.batchesChanged, 3);
    EXPECT_EQ(first.accountsChanged, 2); // 1001 lost its 20, 1002 had 99
    EXPECT_TRUE(matchesFullRecomputation());
    // The repair also stores 0 in place of the NULL amount.
    EXPECT_TRUE(scalar(db(), "SELECT OccurBal FROM tFinaBatch WHERE ID = ?", {b}).toDouble() == 0.0);
    EXPECT_TRUE(findBalanceViolations(db()).isEmpty());
    // A second run over the now-consistent data changes nothing, in either count.
    const RecalcResult second = RecalcAllBal(db());
    EXPECT_EQ(second.batchesChanged, 0);
    EXPECT_EQ(second.accountsChanged, 0);
}

// ---- Random postings against the oracle -----------------------------------------------------

TEST_F(BalanceEngineTest, ThousandsOfRandomChangesAlwaysMatchTheFullRecomputation) {
    // A fixed seed makes every run draw the same sequence. A failure reported at a given step can
    // therefore be replayed.
    QRandomGenerator rng(20261212);
    const int accounts[] = {1001, 1002, 1003, 1004};
    std::vector<qint64> live;
    // 20 days × 3 hours (0, 8, 16) × 2 seconds (0, 30) gives 120 possible moments.
    auto randomMoment = [&] {
        // Few distinct days and times, so ties on BusiDate are common.
        return store::Moment::of(QDate(2024, 1, 1).addDays(rng.bounded(20)),
                                 QTime(rng.bounded(3) * 8, 0, rng.bounded(2) * 30));
    };
    // The amount is a count of units between -1000000 and 1000000. Three draws in four multiply it
    // by 100, so both fine and coarse amounts occur.
    auto randomAmount = [&] {
        return Money::fromUnits((qint64(rng.bounded(2000001)) - 1000000) * (rng.bounded(4) == 0 ? 1 : 100));
    };
    for (int step = 0; step < 2500; ++step) {
        // kind 0 to 3 posts a new batch, and it is forced to 0 while no batch exists. kinds 4 to 7
        // edit an existing batch, and 8 to 9 remove one.
        const int kind = live.empty() ? 0 : rng.bounded(10);
        if (kind < 4) {
            const QByteArray when = randomMoment().toString().toLatin1();
            live.push_back(post(accounts[rng.bounded(4)], when.constData(), randomAmount()));
        } else {
            // Picks one of the live ids. Its current values are read so that each edit can keep
            // the fields it does not change.
            const size_t pick = rng.bounded(quint32(live.size()));
            const qint64 id = live[pick];
            QSqlQuery q = exec(db(), "SELECT FinaID, BusiDate, OccurBal FROM tFinaBatch WHERE ID = ?", {id});
            ASSERT_TRUE(q.next());
            const int finaId = q.value(0).toInt();
            const store::Moment busiDate = store::Moment::fromStored(q.value(1));
            const Money amount = Money::fromVariant(q.value(2));
            q.finish();
            switch (kind) {
            // Case 4 changes only the amount, 5 only the moment, and 6 only the account. Case 7
            // changes all three at once.
            case 4: change(id, finaId, busiDate, randomAmount()); break;
            case 5: change(id, finaId, randomMoment(), amount); break;
            case 6: change(id, accounts[rng.bounded(4)], busiDate, amount); break;
            case 7: change(id, accounts[rng.bounded(4)], randomMoment(), randomAmount()); break;
            default:
                remove(id);
                // A removed id leaves the live list, so it is never picked again.
                live.erase(live.begin() + qsizetype(pick));
            }
        }
        // The check runs after every step, so a failure points at the single change that broke a
        // balance.
        ASSERT_TRUE(matchesFullRecomputation()) << "after step " << step;
    }
    // After all the steps, a full recomputation finds no stored batch balance to change.
    EXPECT_EQ(RecalcAllBal(db()).batchesChanged, 0);
}

} // namespace
} // namespace tavenor::ledger
