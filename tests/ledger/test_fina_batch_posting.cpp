// Income and expense postings through the draft, on a real data file: what is written, what
// is refused (and that a refusal writes nothing), edits that move money, and the running
// balances after every posting.
#include "../store/TestDataFile.h"
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/FinaItems.h"
#include "store/Template.h"

#include <QSqlQuery>
#include <functional>

namespace tavenor::ledger {
namespace {

using store::exec;
using store::scalar;
using test::amount;
using test::count;
using test::money;

// Each test starts with two fresh accounts: cash is a money-type account holding 100 and bank is a
// bank account holding 1000. db is made public so that the refusal lambdas, which receive the
// fixture by reference, can reach the file.
class FinaBatchPostingTest : public store::test::DataFileTest {
public:
    using DataFileTest::db;

    // The base SetUp must run first so that db() exists. The pick lists load last, after the
    // accounts are saved, so they reflect the file the postings will see.
    void SetUp() override {
        DataFileTest::SetUp();
        cash = addAccount(kFinaTypeMoney, "钱包", "100");
        bank = addAccount(kFinaTypeBank, "工行", "1000");
        lists.load(db());
    }

    // Returns the new FinaID taken from r.key. A failed save records a test failure but still
    // returns whatever key came back.
    int addAccount(int type, const char* name, const char* balance) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        const ActionResult r = saveAccount(db(), d);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }

    // Returns the FinaItemID of the lowest-ID level-2 item with that name. An unknown name yields
    // a null value, so this returns 0.
    int item(const char* name) {
        return scalar(db(), "SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = ? AND "
                            "FinaItemLevel = 2 ORDER BY ID LIMIT 1",
                      {QString::fromUtf8(name)})
            .toInt();
    }

    // Builds a pay-kind draft dated 2026-05-01 12:00 on cash, or on finaId when that is nonzero.
    // Each pair gives an item name and amount text; a null name leaves item ID 0. Every line gets
    // the memo 说明.
    FinaBatchDraft expense(std::initializer_list<std::pair<const char*, const char*>> lines,
                           int finaId = 0) {
        FinaBatchDraft d = newFinaBatchDraft(kFinaPayKind, store::Moment::of(QDate(2026, 5, 1), QTime(12, 0)));
        d.finaId = finaId ? finaId : cash;
        for (const auto& [name, value] : lines)
            d.lines.append({name ? item(name) : 0, amount(value), QStringLiteral("说明")});
        return d;
    }

    // Reads the stored running balance CurBal rather than recomputing it.
    Money balance(int finaId) {
        return money(db(), "SELECT CurBal FROM dFinaInfo WHERE FinaID = ?", {finaId});
    }

    // What every posting must leave: each running balance the sum of its account's batches.
    void expectBalancesHold() {
        // The failure message names the first offending batch, or 0 when there is none.
        const QList<BalanceViolation> v = findBalanceViolations(db());
        EXPECT_TRUE(v.isEmpty()) << "first violation at batch " << (v.isEmpty() ? 0 : v[0].batchNo);
    }

    // The fixture's own lists are passed, so a successful posting updates them in place and later
    // checks can compare them.
    PostingOutcome post(const FinaBatchDraft& d) { return postFinaBatch(db(), d, lists); }

    int cash = 0, bank = 0;
    store::PickLists lists;
};

// Lines of 10, 20 and 5 total 35. Because this is a pay kind, the batch stores OccurBal as -35 and
// the running balance as 100 − 35 = 65. The batch name joins the lines' groups in line order.
TEST_F(FinaBatchPostingTest, ThreeLinesWriteTheSignedTotalNumberedDetailsAndGroupNames) {
    const FinaBatchDraft d = expense({{"午餐", "10"}, {"出租车", "20"}, {"水费", "5"}});
    const PostingOutcome r = post(d);
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString();
    QSqlQuery b = exec(db(), "SELECT FinaID, FinaItemType, BatchName, OccurBal, CurBal, CurType, "
                             "SpeciID, GoodsBatchID, BusiDate FROM tFinaBatch WHERE BatchNo = ?",
                       {r.key});
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toInt(), cash);
    EXPECT_EQ(b.value(1).toInt(), kFinaPayKind);
    EXPECT_EQ(b.value(2).toString(), QStringLiteral("餐饮,交通,居住"));
    EXPECT_EQ(Money::fromVariant(b.value(3)), amount("-35"));
    EXPECT_EQ(Money::fromVariant(b.value(4)), amount("65"));
    EXPECT_EQ(b.value(6).toInt(), 0);
    EXPECT_EQ(b.value(7).toInt(), 0);
    EXPECT_EQ(b.value(8).toString(), QStringLiteral("2026-05-01 12:00:00"));
    // Releases the batch result set before the next query runs on the same connection.
    b.finish();
    QSqlQuery lines = exec(db(), "SELECT RecNo, OccurBal FROM tFinaDetail WHERE BatchNo = ? ORDER BY RecNo",
                           {r.key});
    QStringList got;
    while (lines.next())
        got << QStringLiteral("%1:%2").arg(lines.value(0).toInt()).arg(lines.value(1).toDouble());
    // Detail rows are numbered from 1 in line order and keep positive amounts, while the batch
    // total carries the sign.
    EXPECT_EQ(got, (QStringList{"1:10", "2:20", "3:5"}));
    lines.finish();
    EXPECT_EQ(balance(cash), amount("65"));
    EXPECT_EQ(r.accountsTouched, QList<int>{cash});
    // The business dialog remembers the account, the note and the batch name.
    EXPECT_EQ(lists.finaInfoSlot(kExpenseAccountSlot), QString::number(cash));
    EXPECT_EQ(lists.list("FinaPay").value(0), QStringLiteral("说明"));
    EXPECT_EQ(lists.list("BatchNamePay").value(0), QStringLiteral("餐饮,交通,居住"));
    expectBalancesHold();
}

// Four items from four different groups produce a name with only the first three groups. Three
// items from one group produce that group's name once.
TEST_F(FinaBatchPostingTest, FourGroupsGiveThreeNamesAndRepeatedGroupsOneName) {
    PostingOutcome r = post(expense({{"早餐", "1"}, {"公交地铁", "1"}, {"房租", "1"}, {"门诊", "1"}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(scalar(db(), "SELECT BatchName FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString(),
              QStringLiteral("餐饮,交通,居住"));
    r = post(expense({{"早餐", "1"}, {"午餐", "2"}, {"晚餐", "3"}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(scalar(db(), "SELECT BatchName FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString(),
              QStringLiteral("餐饮"));
    expectBalancesHold();
}

// Every refusal leaves the file and the pick-lists exactly as they were.
struct RefusalCase {
    const char* name;
    std::function<void(FinaBatchPostingTest&, FinaBatchDraft&)> shape;
    QString message;
};

class FinaBatchRefusal : public FinaBatchPostingTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

// Every case starts from the two-line expense of 午餐 10 and 出租车 20 on cash. Amounts of 0.005 fall
// below one fen, so they count as no total in business input and no amount in simple input. An
// income item on an expense line is reported the same way as an item that is gone.
const RefusalCase kRefusals[] = {
    {"NoAccount", [](auto&, FinaBatchDraft& d) { d.finaId = 0; }, kMsgNoAccount},
    {"BusinessTotalBelowOneFen",
     [](auto& t, FinaBatchDraft& d) { d.lines = {{t.item("午餐"), amount("0.005"), {}}}; },
     kMsgNoTotal},
    {"SimpleAmountBelowOneFen",
     [](auto& t, FinaBatchDraft& d) {
         // Simple input reports a missing amount with its own message, distinct from the business
         // total message.
         d.inputMode = kSimpleInput;
         d.lines = {{t.item("午餐"), amount("0.005"), {}}};
     },
     kMsgNoAmount},
    {"NoLinesAtAll", [](auto&, FinaBatchDraft& d) { d.lines.clear(); }, kMsgNoTotal},
    {"BlankLineAtTheEnd",
     [](auto&, FinaBatchDraft& d) { d.lines.append({0, Money(), {}}); },
     kMsgBlankLine},
    {"SimpleWithoutItem",
     [](auto&, FinaBatchDraft& d) {
         // Item ID 0 is refused only because simple input needs a chosen item; in business input
         // the same line would be blank.
         d.inputMode = kSimpleInput;
         d.lines = {{0, amount("3"), {}}};
     },
     kMsgNoItemChosen},
    {"ItemDeletedMeanwhile",
     [](auto& t, FinaBatchDraft& d) {
         softDeleteItem(t.db(), scalar(t.db(), "SELECT ID FROM dFinaItemInfo WHERE FinaItemID = ?",
                                       {d.lines[1].finaItemId})
                                    .toLongLong());
     },
     kMsgLineItemGone.arg(2)},
    {"IncomeItemOnAnExpense",
     [](auto& t, FinaBatchDraft& d) { d.lines[0].finaItemId = t.item("工资"); },
     kMsgLineItemGone.arg(1)},
    {"AccountClosedMeanwhile",
     [](auto& t, FinaBatchDraft& d) {
         // In this case Status 1 closes the account after the draft was built.
         exec(t.db(), "UPDATE dFinaInfo SET Status = 1 WHERE FinaID = ?", {d.finaId});
     },
     kMsgAccountClosed},
    {"AccountDeletedMeanwhile",
     [](auto& t, FinaBatchDraft& d) { deleteAccount(t.db(), d.finaId); }, kMsgAccountGone},
    {"BuiltInCounterpartAccount", [](auto&, FinaBatchDraft& d) { d.finaId = 101; },
     kMsgAccountNotOffered},
    {"TotalBeyondTheRange",
     [](auto&, FinaBatchDraft& d) {
         // max plus one more unit of 1 takes the total past the range.
         d.lines[0].amount = Money::max();
         d.lines[1].amount = amount("1");
     },
     kMsgTotalOutOfRange},
    {"BalanceBeyondTheRange",
     [](auto& t, FinaBatchDraft& d) {
         // An income of max on cash, which already holds 100, would push the running balance past
         // the range even though the total alone fits.
         d.kind = kFinaGetKind;
         d.lines = {{t.item("工资"), Money::max(), {}}};
     },
     kMsgBalanceOutOfRange},
    {"NoteLongerThanItsColumn",
     [](auto&, FinaBatchDraft& d) { d.lines[0].memo = QString(kMemoMaxChars + 1, QLatin1Char('x')); },
     kMsgLineNoteTooLong.arg(1).arg(kMemoMaxChars)},
};

// Counts of batches and details, the BatchNo counter, the cash balance and a copy of the lists are
// taken after shaping and before posting. Every one must be unchanged after the refusal, so a
// refused posting draws no batch number and remembers nothing.
TEST_P(FinaBatchRefusal, WritesNothing) {
    FinaBatchDraft d = expense({{"午餐", "10"}, {"出租车", "20"}});
    GetParam().shape(*this, d);
    const int batches = count(db(), "SELECT count(*) FROM tFinaBatch");
    const int details = count(db(), "SELECT count(*) FROM tFinaDetail");
    const int counter = count(db(), "SELECT IDValue FROM dIDInfo WHERE IDType = 'BatchNo'");
    const Money cashBefore = balance(cash);
    const store::PickLists before = lists;
    const PostingOutcome r = post(d);
    EXPECT_EQ(r.refusal, GetParam().message);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaBatch"), batches);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaDetail"), details);
    EXPECT_EQ(count(db(), "SELECT IDValue FROM dIDInfo WHERE IDType = 'BatchNo'"), counter);
    EXPECT_EQ(balance(cash), cashBefore);
    EXPECT_EQ(lists.list("FinaPay"), before.list("FinaPay"));
    EXPECT_EQ(lists.finaInfoSlot(kExpenseAccountSlot), before.finaInfoSlot(kExpenseAccountSlot));
}

// Each instance is named after its case, so a failure reads as
// Checks/FinaBatchRefusal.WritesNothing/NoAccount and so on.
INSTANTIATE_TEST_SUITE_P(Checks, FinaBatchRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// An income of 300 takes cash to 400, and the expense of 7 takes it to 393. Bank drops to 991
// after the expense of 9. The edit below then moves the income and changes its amount.
TEST_F(FinaBatchPostingTest, EditingFromOneAccountToAnotherMovesTheMoney) {
    FinaBatchDraft d = newFinaBatchDraft(kFinaGetKind, store::Moment::of(QDate(2026, 5, 2), QTime(9, 0)));
    d.finaId = cash;
    d.lines = {{item("工资"), amount("300"), QStringLiteral("五月")}};
    const PostingOutcome first = post(d);
    ASSERT_TRUE(first.ok());
    // A later batch on each account, so the shift of running balances shows.
    ASSERT_TRUE(post(expense({{"午餐", "7"}}, cash)).ok());
    ASSERT_TRUE(post(expense({{"午餐", "9"}}, bank)).ok());
    EXPECT_EQ(balance(cash), amount("393"));

    // The loaded draft remembers the account and amount it was booked with in change, which the
    // posting needs in order to reverse the old effect.
    std::optional<FinaBatchDraft> edit = loadFinaBatch(db(), first.key);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->change.oldFinaId, cash);
    EXPECT_EQ(edit->change.oldAmount, amount("300"));
    EXPECT_EQ(edit->entryMode(), 2);
    edit->finaId = bank;
    edit->lines[0].amount = amount("250.125");
    const PostingOutcome moved = post(*edit);
    ASSERT_TRUE(moved.ok()) << moved.refusal.toStdString();
    EXPECT_EQ(moved.key, first.key);
    EXPECT_EQ(moved.accountsTouched, (QList<int>{cash, bank}));
    // The edit reverses the old booking and applies the new one. Cash is 393 − 300 = 93 and bank
    // is 991 + 250.125 = 1241.125; the sub-fen 0.125 is kept, not rounded. The batch keeps its
    // number and still has exactly one detail row.
    EXPECT_EQ(balance(cash), amount("93"));
    EXPECT_EQ(balance(bank), amount("1241.125"));
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaDetail WHERE BatchNo = ?", {first.key}), 1);
    expectBalancesHold();

    // Back-dated a year and changed again on the same account.
    edit = loadFinaBatch(db(), first.key);
    // Moving the batch a year back and cutting it to 50 gives bank 1241.125 − 250.125 + 50 = 1041.
    // expectBalancesHold then checks the running balances after the move in time.
    edit->busiDate = store::Moment::of(QDate(2025, 5, 2), QTime(9, 0));
    edit->lines[0].amount = amount("50");
    ASSERT_TRUE(post(*edit).ok());
    EXPECT_EQ(balance(bank), amount("1041"));
    expectBalancesHold();
}

// In simple input the batch is named after the single item's group, 加油 under 交通. The note, the
// batch name and the account slot are not remembered.
TEST_F(FinaBatchPostingTest, SimpleEntryNamesTheBatchAfterItsItemsGroupAndRemembersNothing) {
    FinaBatchDraft d = expense({{"加油", "88.8"}});
    d.inputMode = kSimpleInput;
    const store::PickLists before = lists;
    const PostingOutcome r = post(d);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(scalar(db(), "SELECT BatchName FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString(),
              QStringLiteral("交通"));
    EXPECT_EQ(lists.list("FinaPay"), before.list("FinaPay"));
    EXPECT_EQ(lists.finaInfoSlot(kExpenseAccountSlot), before.finaInfoSlot(kExpenseAccountSlot));
    // Edited to another group, the name follows the item, as the detail does.
    std::optional<FinaBatchDraft> edit = loadFinaBatch(db(), r.key);
    edit->inputMode = kSimpleInput;
    edit->lines[0].finaItemId = item("水费");
    ASSERT_TRUE(post(*edit).ok());
    EXPECT_EQ(scalar(db(), "SELECT BatchName FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString(),
              QStringLiteral("居住"));
    expectBalancesHold();
}

// After its detail rows are removed, the batch loads with one in-memory line on kUnassignedItemID
// holding the full 12. Nothing is written until the draft is posted.
TEST_F(FinaBatchPostingTest, BatchWithoutLinesLoadsAnUnassignedLineWrittenOnlyOnSave) {
    const PostingOutcome r = post(expense({{"午餐", "12"}}));
    exec(db(), "DELETE FROM tFinaDetail WHERE BatchNo = ?", {r.key});
    std::optional<FinaBatchDraft> d = loadFinaBatch(db(), r.key);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->lines.size(), 1);
    EXPECT_EQ(d->lines[0].finaItemId, store::kUnassignedItemID);
    EXPECT_EQ(d->lines[0].amount, amount("12"));
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaDetail WHERE BatchNo = ?", {r.key}), 0);
    // A batch with no detail rows opens in business input even when simple input is asked for.
    EXPECT_EQ(editDialogFor(db(), r.key, kSimpleInput), kBusinessInput);
    d->inputMode = kSimpleInput;
    // Posting in simple input writes the unassigned line as a real detail and names the batch 未分类.
    ASSERT_TRUE(post(*d).ok());
    EXPECT_EQ(count(db(), "SELECT count(*) FROM tFinaDetail WHERE BatchNo = ? AND FinaItemID = ?",
                    {r.key, store::kUnassignedItemID}),
              1);
    EXPECT_EQ(scalar(db(), "SELECT BatchName FROM tFinaBatch WHERE BatchNo = ?", {r.key}).toString(),
              QStringLiteral("未分类"));
    expectBalancesHold();
}

// A one-line batch may open in the simple dialog that was asked for. A three-line batch is forced
// into business input, and business input is never narrowed to simple.
TEST_F(FinaBatchPostingTest, EditsOpenInTheDialogTheirLinesAllow) {
    const int one = post(expense({{"午餐", "12"}})).key;
    const int three = post(expense({{"午餐", "1"}, {"晚餐", "2"}, {"房租", "3"}})).key;
    EXPECT_EQ(editDialogFor(db(), one, kSimpleInput), kSimpleInput);
    EXPECT_EQ(editDialogFor(db(), three, kSimpleInput), kBusinessInput);
    EXPECT_EQ(editDialogFor(db(), one, kBusinessInput), kBusinessInput);
}

// The item is soft-deleted after the booking. Reposting that batch with only a new memo still
// succeeds, unlike a new draft whose item goes away before posting.
TEST_F(FinaBatchPostingTest, AnItemDeletedAfterBookingStaysUsableOnThatBatch) {
    const PostingOutcome r = post(expense({{"午餐", "12"}}));
    softDeleteItem(db(), scalar(db(), "SELECT ID FROM dFinaItemInfo WHERE FinaItemID = ?", {item("午餐")})
                             .toLongLong());
    std::optional<FinaBatchDraft> d = loadFinaBatch(db(), r.key);
    d->memo = QStringLiteral("改了备注");
    EXPECT_TRUE(post(*d).ok());
}

// With no remembered slot, the income kind starts on bank and the pay kind on cash. A slot naming
// an open account wins; a slot naming an account not in the list falls back to the kind's type.
// When only bank is open, the pay kind gets 0.
TEST_F(FinaBatchPostingTest, StartAccountFollowsTheRememberedSlotThenTheKindsType) {
    const QList<AccountChoice> open{{cash, kFinaTypeMoney}, {bank, kFinaTypeBank}};
    EXPECT_EQ(defaultEntryAccount(kFinaGetKind, lists, open), bank);
    EXPECT_EQ(defaultEntryAccount(kFinaPayKind, lists, open), cash);
    lists.setFinaInfoSlot(kExpenseAccountSlot, QString::number(bank));
    EXPECT_EQ(defaultEntryAccount(kFinaPayKind, lists, open), bank);
    lists.setFinaInfoSlot(kExpenseAccountSlot, QStringLiteral("4711")); // gone meanwhile
    EXPECT_EQ(defaultEntryAccount(kFinaPayKind, lists, open), cash);
    EXPECT_EQ(defaultEntryAccount(kFinaPayKind, lists, {{bank, kFinaTypeBank}}), 0);
    // The tip embeds the running count of successful additions for the kind.
    EXPECT_EQ(continueTip(kFinaGetKind, 1), QStringLiteral("第[1]次新增成功。继续增加下一项收入..."));
}

// The one total of lines, for the posting and the dialog's running total alike: exact, and
// nothing once an amount or the sum leaves the range of the books.
TEST(AmountsTotal, ExactWithinTheRangeElseNothing) {
    // Cases: no amounts sum to zero, and 15000 + 22500 units give 37500. max and -max cancel to
    // zero. Two amounts of kMaxUnits/2 + 1 each always exceed kMaxUnits together, so their sum is
    // nothing. A single amount past kMaxUnits is nothing on its own.
    struct Case {
        QList<Money> amounts;
        std::optional<Money> expected;
    };
    const Money half = Money::fromUnits(Money::kMaxUnits / 2 + 1);
    const Case cases[] = {
        {{}, Money()},
        {{Money::fromUnits(15000), Money::fromUnits(22500)}, Money::fromUnits(37500)},
        {{Money::max(), -Money::max()}, Money()},
        {{half, half}, std::nullopt},
        {{Money::fromUnits(Money::kMaxUnits + 1)}, std::nullopt},
    };
    // draftTotal over lines on item 1 must agree with amountsTotal for each case, so posting and
    // the dialog share one total.
    for (const Case& c : cases) {
        EXPECT_EQ(amountsTotal(c.amounts), c.expected);
        FinaBatchDraft d;
        for (const Money& m : c.amounts)
            d.lines << FinaBatchLine{1, m, QString(), QString()};
        EXPECT_EQ(draftTotal(d), c.expected);
    }
}

} // namespace
} // namespace tavenor::ledger
