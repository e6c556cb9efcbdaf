// Special businesses through the draft API on a real data file: the eight kinds, the refusals
// (nothing written), edits that move date, account and amount, repayments and the repaid mark.
// After every posting every running balance must equal the running sum of its account.
#include "../store/TestDataFile.h"
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/Currencies.h"
#include "ledger/SpeciBusiPosting.h"
#include "store/PickLists.h"

#include <QSqlQuery>
#include <functional>
#include <map>

namespace tavenor::ledger {
namespace {

using store::exec;
using store::scalar;
using test::amount;
using test::count;
using test::money;

// Reads a moment in the stored text form used throughout, such as 2024-05-01 10:00:00.
store::Moment at(const char* text) { return store::Moment::fromStored(QString::fromLatin1(text)); }

// Accounts of the fixture, by a short name.
enum Acct { Cash, Bank, Dollar, Debit, Credit, Cash2, ClosedCash, Counterpart, Nobody };

// Uses a fresh data file with seven accounts of mixed types, currencies and states, two ids
// without a usable account, and three back-dated transfers. Every posting goes through post(),
// which rechecks all running balances.
class SpeciBusiTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ids_[Cash] = account(kFinaTypeMoney, "钱包", 0, "2000");
        ids_[Bank] = account(kFinaTypeBank, "工商银行", 0, "5000");
        // Held in currency type 2. The exchange case trades 100 of it for 682 in Bank.
        ids_[Dollar] = account(kFinaTypeBank, "美元户", 2, "300");
        ids_[Debit] = account(kFinaTypeDebit, "张三", 0, "0");
        ids_[Credit] = account(kFinaTypeCredit, "李四", 0, "0");
        ids_[Cash2] = account(kFinaTypeMoney, "零钱", 0, "100");
        // Closed from the start, for the closed-account refusal.
        ids_[ClosedCash] = account(kFinaTypeMoney, "旧钱包", 0, "0", true);
        // Id 101 exists but is not a receivable, so lending from it is refused.
        ids_[Counterpart] = 101; // 大众客户, built in
        // 9999 has no account row, so it stands for a deleted account.
        ids_[Nobody] = 9999;
        // Some history after which a back-dated business lands.
        for (const char* day : {"2024-03-01 09:00:00", "2024-06-01 09:00:00", "2024-09-01 09:00:00"})
            ASSERT_TRUE(post(draft(kSpeciTransfer, Bank, Cash, "10", "10", day)).ok());
    }

    // map::at throws std::out_of_range for an Acct missing from ids_.
    int id(Acct a) const { return ids_.at(a); }

    // Saves the account through the ledger API and returns its new FinaID.
    int account(int type, const char* name, int curType, const char* balance, bool closed = false) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.curType = curType;
        d.balanceText = QString::fromLatin1(balance);
        d.closed = closed;
        const ActionResult r = saveAccount(db(), d);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }

    // a1 and a2 are the first and second amounts as a user enters them, unsigned. The kind decides
    // each side's sign when posting.
    SpeciBusiDraft draft(int kind, Acct first, Acct second, const char* a1, const char* a2,
                         const char* date = "2024-05-01 10:00:00", const char* memo = "") {
        SpeciBusiDraft d;
        d.busiProp = kind;
        d.finaId = id(first);
        d.finaId2 = id(second);
        d.occurBal = amount(a1);
        d.occurBal2 = amount(a2);
        d.busiDate = at(date);
        d.myMemo = QString::fromUtf8(memo);
        return d;
    }

    // Passes the fixture's pick lists, which a successful posting fills with the accounts it
    // remembers. Balances are checked after refused postings too.
    PostingOutcome post(const SpeciBusiDraft& d) {
        const PostingOutcome r = postSpeciBusi(db(), d, &lists_);
        expectBalancesHold();
        return r;
    }

    void expectBalancesHold() {
        const QList<BalanceViolation> v = findBalanceViolations(db());
        // value(0) gives a default row when the list is empty, so the message can always be built.
        EXPECT_TRUE(v.isEmpty()) << "first violation: batch " << v.value(0).id << " account "
                                 << v.value(0).finaId;
    }

    Money balance(Acct a) {
        return money(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {id(a)});
    }

    struct BatchRow {
        int finaId = 0, type = 0, curType = 0;
        Money amount;
        QString name, memo, busiDate;
    };
    // A business's batches in insertion order, limited to item types 3 to 8, which the kind table
    // shows as the types these postings use.
    QList<BatchRow> batches(int speciId) {
        QSqlQuery q = exec(db(), "SELECT FinaID, FinaItemType, OccurBal, BatchName, MyMemo, "
                                 "BusiDate, CurType FROM tFinaBatch WHERE SpeciID = ? AND "
                                 "FinaItemType BETWEEN 3 AND 8 ORDER BY ID", {speciId});
        QList<BatchRow> rows;
        while (q.next())
            rows << BatchRow{q.value(0).toInt(), q.value(1).toInt(), q.value(6).toInt(),
                             Money::fromVariant(q.value(2)), q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString()};
        return rows;
    }

    // Everything a refused posting must leave alone.
    QString fingerprint() {
        return scalar(db(), "SELECT (SELECT count(*) FROM tSpeciBusi) || '/' || "
                            "(SELECT count(*) FROM tFinaBatch) || '/' || "
                            "(SELECT group_concat(CurBal) FROM dFinaInfo) || '/' || "
                            "(SELECT group_concat(IDValue) FROM dIDInfo)")
            .toString();
    }

    std::map<Acct, int> ids_;
    // Slots of remembered accounts that postSpeciBusi updates after a successful posting.
    store::PickLists lists_;
};

// ---- The eight kinds ----------------------------------------------------------------------

struct KindCase {
    // One row per kind: the sides, the amounts as entered and the expected fee text. For each
    // batch it gives the item type and the signed amount, plus the shared batch name.
    const char* what;
    int kind;
    Acct first, second;
    const char* a1;
    const char* a2;
    const char* fee;
    int type1;
    const char* signed1;
    int type2;
    const char* signed2;
    const char* batchName;
};

class SpeciKinds : public SpeciBusiTest, public ::testing::WithParamInterface<KindCase> {};

// The fee label says 元: a fee in another currency is converted at its rate.
TEST(SpeciFee, IsSaidInYuan) {
    const Money in = Money::fromUnits(100 * Money::kScale), out = Money::fromUnits(105 * Money::kScale);
    // Fee 105 - 100 = 5 in currency type 2, times rate 6.82 = 34.10 yuan.
    EXPECT_EQ(speciFeeText(kSpeciTransfer, in, out, 2, 2, 6.82), QStringLiteral("手续费: 34.10 元"));
    // Both sides are in type 0 and no rate is given, so the fee of 5 is shown unchanged.
    EXPECT_EQ(speciFeeText(kSpeciTransfer, in, out, 0, 0), QStringLiteral("手续费: 5.00 元"));
}

TEST_P(SpeciKinds, WritesTheBusinessAndTwoSignedBatches) {
    const KindCase& c = GetParam();
    const Money before1 = balance(c.first), before2 = balance(c.second);
    // The first account's currency type, whichever account that is in the case.
    const int dollarType = accountCurType(db(), id(c.first));
    const int type2Cur = accountCurType(db(), id(c.second));
    // The fee label is computed from the amounts as entered, before anything is posted.
    EXPECT_EQ(speciFeeText(c.kind, amount(c.a1), amount(c.a2), dollarType, type2Cur),
              QString::fromUtf8(c.fee));

    const PostingOutcome r = post(draft(c.kind, c.first, c.second, c.a1, c.a2));
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    // The key equals the SpeciID counter after posting, so a new business takes the counter's
    // current value.
    EXPECT_EQ(r.key, count(db(), "SELECT IDValue FROM dIDInfo WHERE IDType = 'SpeciID'"));
    // The first account is listed before the second.
    EXPECT_EQ(r.accountsTouched, (QList<int>{id(c.first), id(c.second)}));

    QSqlQuery q = exec(db(), "SELECT BusiProp, FinaID, FinaID2, OccurBal, OccurBal2, MyMemo "
                             "FROM tSpeciBusi WHERE SpeciID = ?", {r.key});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), c.kind);
    EXPECT_EQ(q.value(1).toInt(), id(c.first));
    EXPECT_EQ(q.value(2).toInt(), id(c.second));
    EXPECT_EQ(Money::fromVariant(q.value(3)), amount(c.a1)); // as entered, unsigned
    EXPECT_EQ(Money::fromVariant(q.value(4)), amount(c.a2));
    // No note was given, and the business row keeps an empty note although its batches get a
    // generated one.
    EXPECT_EQ(q.value(5).toString(), QString());
    // Releases the statement before the next queries run on the same connection.
    q.finish();

    const QList<BatchRow> rows = batches(r.key);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].finaId, id(c.first));
    // Example: a deposit of 1000 gives Bank +1000 as type 3 and Cash -1000 as type 4.
    EXPECT_EQ(rows[0].type, c.type1);
    EXPECT_EQ(rows[0].amount, amount(c.signed1));
    EXPECT_EQ(rows[0].curType, dollarType);
    EXPECT_EQ(rows[1].finaId, id(c.second));
    EXPECT_EQ(rows[1].type, c.type2);
    EXPECT_EQ(rows[1].amount, amount(c.signed2));
    EXPECT_EQ(rows[1].curType, type2Cur);
    for (const BatchRow& b : rows) {
        EXPECT_EQ(b.name, QString::fromUtf8(c.batchName));
        EXPECT_EQ(b.busiDate, QStringLiteral("2024-05-01 10:00:00"));
    }
    // Every batch of a business keeps BatchNo 0.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaBatch WHERE SpeciID = ? AND BatchNo <> 0", {r.key}), 0);
    // Each account moves by exactly its signed amount, even though the posting is back-dated.
    EXPECT_EQ(balance(c.first), before1 + amount(c.signed1));
    EXPECT_EQ(balance(c.second), before2 + amount(c.signed2));
}

// The last two rows show the fee cases. An exchange reports a currency change instead of a fee. A
// withdrawal taking 102.5 from Bank and giving 100 to Cash reports 2.50.
INSTANTIATE_TEST_SUITE_P(
    , SpeciKinds,
    ::testing::Values(
        KindCase{"deposit 1000 from cash to bank", kSpeciSave, Bank, Cash, "1000", "1000",
                 "手续费: 0.00 元", 3, "1000", 4, "-1000", "存款业务"},
        KindCase{"withdrawal", kSpeciTake, Bank, Cash, "200", "200", "手续费: 0.00 元", 4, "-200",
                 3, "200", "取款业务"},
        KindCase{"lending 500", kSpeciPreOut, Debit, Cash, "500", "500", "手续费: 0.00 元", 5,
                 "500", 6, "-500", "借出业务"},
        KindCase{"borrowing", kSpeciPreIn, Credit, Bank, "300", "300", "手续费: 0.00 元", 6,
                 "-300", 5, "300", "借入业务"},
        KindCase{"paying a debt", kSpeciBackIn, Credit, Bank, "120", "120", "手续费: 0.00 元", 7,
                 "120", 8, "-120", "付款业务"},
        KindCase{"collecting a debt", kSpeciBackOut, Debit, Cash, "80", "80", "手续费: 0.00 元", 8,
                 "-80", 7, "80", "收款业务"},
        KindCase{"transfer 100 in, 105 out", kSpeciTransfer, Bank, Cash, "100", "105",
                 "手续费: 5.00 元", 3, "100", 4, "-105", "转账业务"},
        KindCase{"exchange 100 美元 to 682 元", kSpeciExchange, Dollar, Bank, "100", "682",
                 "币种转换", 4, "-100", 3, "682", "兑换业务"},
        KindCase{"withdrawal with a fee", kSpeciTake, Bank, Cash, "102.5", "100",
                 "手续费: 2.50 元", 4, "-102.5", 3, "100", "取款业务"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SpeciBusiTest, AnEmptyNoteNamesTheOtherAccountAndAGivenNoteIsKept) {
    // With no note, each batch names the other side's account in brackets: Bank's batch names 钱包
    // and Cash's names 工商银行.
    PostingOutcome r = post(draft(kSpeciSave, Bank, Cash, "1000", "1000"));
    ASSERT_TRUE(r.ok());
    QList<BatchRow> rows = batches(r.key);
    EXPECT_EQ(rows[0].memo, QStringLiteral("对方名称[钱包]"));
    EXPECT_EQ(rows[1].memo, QStringLiteral("对方名称[工商银行]"));

    // A note holding a quote and SQL words is kept verbatim on both batches.
    r = post(draft(kSpeciSave, Bank, Cash, "50", "50", "2024-05-02 10:00:00", "工资卡'; DROP"));
    ASSERT_TRUE(r.ok());
    rows = batches(r.key);
    EXPECT_EQ(rows[0].memo, QStringLiteral("工资卡'; DROP"));
    EXPECT_EQ(rows[1].memo, QStringLiteral("工资卡'; DROP"));
}

TEST_F(SpeciBusiTest, KindsOneToFourRememberBothAccountsTheOthersNothing) {
    ASSERT_TRUE(post(draft(kSpeciSave, Bank, Cash2, "1", "1")).ok());
    ASSERT_TRUE(post(draft(kSpeciPreIn, Credit, Bank, "1", "1")).ok());
    ASSERT_TRUE(post(draft(kSpeciTransfer, Cash, Bank, "1", "1")).ok());
    QStringList slots;
    // The deposit remembers Bank and Cash2 in slots 3 and 4, and the borrowing remembers Credit
    // and Bank in slots 9 and 10. The transfer, like the SetUp transfers, leaves every slot at
    // "0".
    for (int s = 1; s <= 12; ++s)
        slots << lists_.finaInfoSlot(s);
    const QString b = QString::number(id(Bank)), c2 = QString::number(id(Cash2)),
                  cr = QString::number(id(Credit));
    EXPECT_EQ(slots, (QStringList{"0", "0", b, c2, "0", "0", "0", "0", cr, b, "0", "0"}));
}

// ---- Refusals -----------------------------------------------------------------------------

struct RefusalCase {
    // spoil breaks a valid deposit draft, and gets the fixture's ids for account lookups.
    const char* what;
    std::function<void(SpeciBusiDraft&, const std::map<Acct, int>&)> spoil;
    const char* message;
};

class SpeciRefusals : public SpeciBusiTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SpeciRefusals, AreRefusedInOrderWithTheirMessageAndNothingWritten) {
    const QString before = fingerprint();
    SpeciBusiDraft d = draft(kSpeciSave, Bank, Cash, "1000", "1000");
    GetParam().spoil(d, ids_);
    const PostingOutcome r = post(d);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.refusal, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(fingerprint(), before);
    // A refused deposit does not fill the deposit's first remembered slot.
    EXPECT_EQ(lists_.finaInfoSlot(3), QStringLiteral("0"));
}

// Where a spoil breaks two rules, the message of the earlier check is expected. Both accounts
// missing reports the first one, and the same account with a zero amount reports the same-account
// rule. Both range cases also come before the negative-amount check.
INSTANTIATE_TEST_SUITE_P(
    , SpeciRefusals,
    ::testing::Values(
        RefusalCase{"no first account, same sides too",
                    [](auto& d, auto&) { d.finaId.reset(); d.finaId2.reset(); }, "请选择存入账户"},
        RefusalCase{"no second account", [](auto& d, auto&) { d.finaId2.reset(); }, "请选择现金"},
        RefusalCase{"a zero account", [](auto& d, auto&) { d.finaId = 0; }, "没有选择账户！"},
        RefusalCase{"the same account, zero amount too",
                    [](auto& d, auto&) { d.finaId2 = *d.finaId; d.occurBal = {}; },
                    "存款业务中两个账户不能相同!"},
        RefusalCase{"second amount zero", [](auto& d, auto&) { d.occurBal2 = {}; },
                    "存款业务中发生金额不能是0!"},
        RefusalCase{"lending from the first amount zero",
                    [](auto& d, auto& ids) {
                        // A lending draft with a valid receivable but a zero first amount.
                        d.busiProp = kSpeciPreOut; d.finaId = ids.at(Debit); d.occurBal = {};
                    },
                    "借出业务中发生金额不能是0!"},
        RefusalCase{"a deleted account", [](auto& d, auto& ids) { d.finaId2 = ids.at(Nobody); },
                    "现金已不存在，可能已被删除！"},
        RefusalCase{"a closed account", [](auto& d, auto& ids) { d.finaId2 = ids.at(ClosedCash); },
                    "现金已销户，不能再记账！"},
        RefusalCase{"lending into a cash account",
                    [](auto& d, auto&) { d.busiProp = kSpeciPreOut; },
                    "对方名称只能是应收款账户！"},
        RefusalCase{"a built-in counterpart",
                    [](auto& d, auto& ids) { d.busiProp = kSpeciPreOut; d.finaId = ids.at(Counterpart); },
                    "对方名称只能是应收款账户！"},
        RefusalCase{"a deposit into a receivable",
                    [](auto& d, auto& ids) { d.finaId = ids.at(Debit); },
                    "存入账户只能是现金或银行账户！"},
        RefusalCase{"an amount beyond the range",
                    [](auto& d, auto&) { d.occurBal2 = amount("900000000000.01"); },
                    "减少金额超出范围，不能超过900000000000！"},
        RefusalCase{"a negative amount beyond the range",
                    [](auto& d, auto&) { d.occurBal = amount("-900000000001"); },
                    "增加金额超出范围，不能超过900000000000！"},
        // The sides' amount rule holds for every caller, not only for typed text.
        RefusalCase{"a negative amount", [](auto& d, auto&) { d.occurBal = amount("-500"); },
                    "增加金额不能是负数！"},
        RefusalCase{"four decimals", [](auto& d, auto&) { d.occurBal2 = amount("10.0001"); },
                    "减少金额最多只能有3位小数！"},
        RefusalCase{"a note of 100 KB", [](auto& d, auto&) { d.myMemo = QString(100 * 1024, QLatin1Char('x')); },
                    "备注不能超过65535个字！"},
        RefusalCase{"an unknown kind", [](auto& d, auto&) { d.busiProp = 9; }, "业务类型只能是1到8！"},
        RefusalCase{"an edit of a business that is gone", [](auto& d, auto&) { d.speciId = 4711; },
                    "这笔业务已不存在，可能已被删除！"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A failing statement midway takes back everything: the business row, the first batch, the
// counter and every balance.
TEST_F(SpeciBusiTest, AFailureMidwayLeavesNothingBehind) {
    const QString before = fingerprint();
    // The temporary trigger aborts the insert of the deposit's second batch (item type 4). By then
    // the business row and the first batch are already written.
    exec(db(), "CREATE TEMP TRIGGER failSecond BEFORE INSERT ON tFinaBatch WHEN NEW.FinaItemType = 4 "
               "AND NEW.SpeciID > 0 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The DbError reaches the caller instead of being turned into a refusal.
    EXPECT_THROW(postSpeciBusi(db(), draft(kSpeciSave, Bank, Cash, "1000", "1000"), &lists_),
                 store::DbError);
    exec(db(), "DROP TRIGGER failSecond");
    // Counts, balances and counters are all back to their earlier values.
    EXPECT_EQ(fingerprint(), before);
    // The remembered slots are not updated either.
    EXPECT_EQ(lists_.finaInfoSlot(3), QStringLiteral("0"));
    expectBalancesHold();
}

// ---- Edits --------------------------------------------------------------------------------

struct EditCase {
    // The new sides, amounts and date given to an edit of the same stored transfer.
    const char* what;
    Acct first, second;
    const char* a1;
    const char* a2;
    const char* date;
};

class SpeciEdits : public SpeciBusiTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SpeciEdits, MoveDateAccountAndAmountOnEitherSide) {
    const EditCase& c = GetParam();
    // The original is a transfer: Bank +100 and Cash -105.
    const PostingOutcome made = post(draft(kSpeciTransfer, Bank, Cash, "100", "105"));
    ASSERT_TRUE(made.ok());
    std::map<Acct, Money> expected;
    for (Acct a : {Cash, Bank, Cash2, Dollar, Debit, Credit})
        expected[a] = balance(a);
    // Takes the original postings back out of the expected balances.
    expected[Bank] -= amount("100");
    expected[Cash] += amount("105");
    // Applies the edit with transfer signs (first side +, second side -), because the stored kind
    // holds.
    expected[c.first] += amount(c.a1);
    expected[c.second] -= amount(c.a2);

    // The draft claims an exchange and carries a new note. Setting speciId makes it an edit.
    SpeciBusiDraft d = draft(kSpeciExchange, c.first, c.second, c.a1, c.a2, c.date, "改过");
    d.speciId = made.key; // the stored kind (transfer) holds
    const PostingOutcome r = post(d);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    EXPECT_EQ(r.key, made.key);
    for (const auto& [a, m] : expected)
        EXPECT_EQ(balance(a), m) << a;
    const QList<BatchRow> rows = batches(made.key);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].finaId, id(c.first));
    EXPECT_EQ(rows[0].amount, amount(c.a1));
    EXPECT_EQ(rows[1].amount, -amount(c.a2));
    EXPECT_EQ(rows[0].busiDate, QString::fromLatin1(c.date));
    EXPECT_EQ(rows[0].memo, QStringLiteral("改过"));
    // Three SetUp transfers plus this one: the edit added no business row.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tSpeciBusi"), 4);
    // count() reads back a single number, here BusiProp, which is still the transfer kind.
    EXPECT_EQ(count(db(), "SELECT BusiProp FROM tSpeciBusi WHERE SpeciID = ?", {made.key}),
              kSpeciTransfer);
}

// The earlier date (January) lands before all of the SetUp history.
INSTANTIATE_TEST_SUITE_P(
    , SpeciEdits,
    ::testing::Values(EditCase{"nothing changed", Bank, Cash, "100", "105", "2024-05-01 10:00:00"},
                      EditCase{"moved later", Bank, Cash, "100", "105", "2024-08-01 10:00:00"},
                      EditCase{"moved earlier", Bank, Cash, "100", "105", "2024-01-01 10:00:00"},
                      EditCase{"amounts changed", Bank, Cash, "70", "71.25", "2024-05-01 10:00:00"},
                      EditCase{"first account changed", Cash2, Cash, "100", "105", "2024-05-01 10:00:00"},
                      EditCase{"second account changed", Bank, Cash2, "100", "105", "2024-05-01 10:00:00"},
                      EditCase{"sides swapped", Cash, Bank, "100", "105", "2024-05-01 10:00:00"},
                      EditCase{"everything at once", Cash2, Bank, "33", "44", "2024-12-24 08:00:00"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SpeciBusiTest, AnEditMovedToAnotherDateShiftsBothAccountsLaterBalances) {
    const PostingOutcome made = post(draft(kSpeciSave, Bank, Cash, "1000", "1000", "2024-10-01 10:00:00"));
    ASSERT_TRUE(made.ok());
    // Running CurBal of the account's batch at exactly that moment.
    auto curBalAt = [&](Acct a, const char* day) {
        return money(db(), "SELECT CurBal FROM tFinaBatch WHERE FinaID = ? AND BusiDate = ?",
                     {id(a), QString::fromLatin1(day)});
    };
    const Money bankJune = curBalAt(Bank, "2024-06-01 09:00:00");
    const Money cashJune = curBalAt(Cash, "2024-06-01 09:00:00");
    // The deposit moves from October back to April, before the June transfer.
    SpeciBusiDraft d = loadSpeciBusi(db(), made.key)->draft;
    d.busiDate = at("2024-04-01 10:00:00");
    ASSERT_TRUE(post(d).ok());
    // With the deposit now before June, Bank's June running balance rises by 1000 and Cash's falls
    // by 1000.
    EXPECT_EQ(curBalAt(Bank, "2024-06-01 09:00:00"), bankJune + amount("1000"));
    EXPECT_EQ(curBalAt(Cash, "2024-06-01 09:00:00"), cashJune - amount("1000"));
}

// A business whose second batch went missing (an older program wrote without a transaction)
// gets it back on its next save.
TEST_F(SpeciBusiTest, SavingAHalfWrittenBusinessWritesTheMissingBatch) {
    const PostingOutcome made = post(draft(kSpeciSave, Bank, Cash, "1000", "1000"));
    ASSERT_TRUE(made.ok());
    const qint64 cashBatch =
        scalar(db(), "SELECT ID FROM tFinaBatch WHERE SpeciID = ? AND FinaItemType = 4", {made.key})
            .toLongLong();
    // Takes the Cash batch out of the running balances first and only then deletes its row.
    // Balances still hold, but the business now has only its Bank batch.
    RemoveBatchBal(db(), cashBatch);
    exec(db(), "DELETE FROM tFinaBatch WHERE ID = ?", {cashBatch});
    expectBalancesHold();
    const Money cash = balance(Cash);

    SpeciBusiDraft d = loadSpeciBusi(db(), made.key)->draft;
    // Changes only the first amount, so the rewritten Cash batch is again -1000.
    d.occurBal = amount("900");
    ASSERT_TRUE(post(d).ok());
    EXPECT_EQ(batches(made.key).size(), 2);
    // The missing batch is written back and takes 1000 off Cash.
    EXPECT_EQ(balance(Cash), cash - amount("1000"));
}

// ---- Repayments and the repaid mark -------------------------------------------------------

struct LoanCase {
    // A loan kind, its receivable or payable account, and the kind that repays it.
    const char* what;
    int loanKind;
    Acct counterpart;
    int repaymentKind;
};

class SpeciRepayments : public SpeciBusiTest, public ::testing::WithParamInterface<LoanCase> {};

TEST_P(SpeciRepayments, RepayingALoanInFullBringsTheDebtBackToZeroAndMarksIt) {
    const LoanCase& c = GetParam();
    const Money cash = balance(Cash);
    const PostingOutcome loan = post(draft(c.loanKind, c.counterpart, Cash, "500", "500"));
    ASSERT_TRUE(loan.ok());
    // The counterpart account now carries the debt.
    EXPECT_NE(balance(c.counterpart), Money());

    // Builds a repayment draft from the stored loan, dated at the given moment.
    const RepaymentDraft rep = repaymentOf(db(), loan.key, at("2024-11-11 11:11:11"));
    ASSERT_TRUE(rep.ok()) << rep.refusal.toStdString();
    // speciId 0 makes the repayment a new business, not an edit of the loan.
    EXPECT_EQ(rep.draft.speciId, 0);
    EXPECT_EQ(rep.draft.busiProp, c.repaymentKind);
    EXPECT_EQ(rep.draft.finaId, id(c.counterpart));
    EXPECT_EQ(rep.draft.finaId2, id(Cash));
    EXPECT_EQ(rep.draft.occurBal, amount("500"));
    EXPECT_EQ(rep.draft.occurBal2, amount("500"));
    // The note defaults to the repayment kind's name.
    EXPECT_EQ(rep.draft.myMemo, speciKind(c.repaymentKind).name);
    EXPECT_EQ(rep.draft.busiDate, at("2024-11-11 11:11:11"));
    // Links back to the loan, which is marked repaid once the full repayment posts.
    EXPECT_EQ(rep.draft.repaidSpeciId, loan.key);

    const PostingOutcome repaid = post(rep.draft);
    ASSERT_TRUE(repaid.ok());
    // The counterpart is back at zero and Cash is back at its balance before the loan.
    EXPECT_EQ(balance(c.counterpart), Money());
    EXPECT_EQ(balance(Cash), cash);
    EXPECT_TRUE(isMarkedRepaid(loadSpeciBusi(db(), loan.key)->draft.myMemo));
    // Marking an already marked loan is refused.
    EXPECT_EQ(markLoanRepaid(db(), loan.key).refusal, kMsgSpeciAlreadyRepaid);
}

TEST_P(SpeciRepayments, APartRepaymentLowersTheDebtAndLeavesTheLoanOpen) {
    const LoanCase& c = GetParam();
    const PostingOutcome loan = post(draft(c.loanKind, c.counterpart, Cash, "500", "500"));
    ASSERT_TRUE(loan.ok());
    const Money debt = balance(c.counterpart);
    RepaymentDraft rep = repaymentOf(db(), loan.key);
    rep.draft.occurBal = rep.draft.occurBal2 = amount("200");
    ASSERT_TRUE(post(rep.draft).ok());
    // Lending puts +500 on Debit, so 200 comes off. Borrowing puts -500 on Credit, so 200 is
    // added. Either way the debt moves 200 toward zero.
    EXPECT_EQ(balance(c.counterpart), debt - (debt > Money() ? amount("200") : -amount("200")));
    // A part repayment leaves the loan unmarked.
    EXPECT_FALSE(isMarkedRepaid(loadSpeciBusi(db(), loan.key)->draft.myMemo));
}

INSTANTIATE_TEST_SUITE_P(, SpeciRepayments,
                         ::testing::Values(LoanCase{"lent", kSpeciPreOut, Debit, kSpeciBackOut},
                                           LoanCase{"borrowed", kSpeciPreIn, Credit, kSpeciBackIn}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SpeciBusiTest, OnlyLoansAreRepaidAndTheMarkKeepsBalancesAndTheOtherName) {
    const PostingOutcome deposit = post(draft(kSpeciSave, Bank, Cash, "10", "10"));
    // A deposit is neither repaid nor marked, and an unknown id reports the business as gone.
    EXPECT_EQ(repaymentOf(db(), deposit.key).refusal, kMsgSpeciNotLoan);
    EXPECT_EQ(markLoanRepaid(db(), deposit.key).refusal, kMsgSpeciNotLoan);
    EXPECT_EQ(repaymentOf(db(), 4711).refusal, kMsgSpeciGone);

    const PostingOutcome loan = post(draft(kSpeciPreOut, Debit, Cash, "500", "500"));
    const Money debt = balance(Debit);
    // Marks the loan directly, without posting a repayment.
    ASSERT_TRUE(markLoanRepaid(db(), loan.key).ok());
    // The mark changes notes only, not balances.
    EXPECT_EQ(balance(Debit), debt);
    expectBalancesHold();
    // The first batch's generated note gets the repaid prefix in front of it.
    EXPECT_EQ(batches(loan.key)[0].memo, QStringLiteral("[已还款]对方名称[钱包]"));
    // Saving the marked loan again keeps the mark and the other side's name.
    ASSERT_TRUE(post(loadSpeciBusi(db(), loan.key)->draft).ok());
    // After a re-save, the second batch also carries the mark ahead of the other side's name.
    EXPECT_EQ(batches(loan.key)[1].memo, QStringLiteral("[已还款]对方名称[张三]"));
    // A repayment draft of a marked loan still takes the plain kind name as its note.
    EXPECT_EQ(repaymentOf(db(), loan.key).draft.myMemo, QStringLiteral("收款业务"));
}

TEST_F(SpeciBusiTest, TheBatchOfABusinessLeadsToItsSpeciId) {
    const PostingOutcome r = post(draft(kSpeciSave, Bank, Cash, "10", "10"));
    // The newest batch written for the business.
    const qint64 batch =
        scalar(db(), "SELECT max(ID) FROM tFinaBatch WHERE SpeciID = ?", {r.key}).toLongLong();
    EXPECT_EQ(speciIdOfBatch(db(), batch), r.key);
    // Cash's earliest batch was written when the account was created, before any business, so it
    // leads to SpeciID 0.
    const qint64 opening =
        scalar(db(), "SELECT min(ID) FROM tFinaBatch WHERE FinaID = ?", {id(Cash)}).toLongLong();
    EXPECT_EQ(speciIdOfBatch(db(), opening), 0);
}

} // namespace
} // namespace tavenor::ledger
