// Where the special-business window starts and what the journal offers on a business, on a real
// data file: the accounts a new business begins with (remembered ones while still offered,
// else the first of the side's type), a repayment entry's, and which stored businesses are
// loans, by their stored kind whatever their batches are named.
#include "../store/TestDataFile.h"
#include "LedgerTestSupport.h"
#include "ledger/Accounts.h"
#include "ledger/SpeciBusiChoices.h"
#include "ledger/SpeciBusiPosting.h"
#include "store/PickLists.h"

namespace tavenor::ledger {
namespace {

using store::exec;
using test::amount;

class SpeciBusiChoicesTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        cash = account(kFinaTypeMoney, "钱包");
        bank = account(kFinaTypeBank, "工商银行");
        bank2 = account(kFinaTypeBank, "建设银行");
        cash2 = account(kFinaTypeMoney, "零钱");
        debtor = account(kFinaTypeDebit, "张三");
        creditor = account(kFinaTypeCredit, "李四");
    }

    int account(int type, const char* name) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QStringLiteral("1000");
        const ActionResult r = saveAccount(db(), d);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return int(r.key);
    }

    int post(int kind, int first, int second) {
        SpeciBusiDraft d;
        d.busiProp = kind;
        d.finaId = first;
        d.finaId2 = second;
        d.occurBal = d.occurBal2 = amount("10");
        d.busiDate = store::Moment::of(QDate(2024, 5, 1), QTime(10, 0));
        const PostingOutcome r = postSpeciBusi(db(), d, &lists);
        EXPECT_TRUE(r.ok()) << r.refusal.toStdString();
        return r.key;
    }

    // What each side of a kind offers, as the window's lists hold them.
    SpeciAccounts start(int kind) {
        const SpeciKind& k = speciKind(kind);
        return newSpeciAccounts(kind, lists, activeAccounts(db(), k.destTypes), activeAccounts(db(), k.srcTypes));
    }

    int cash = 0, bank = 0, bank2 = 0, cash2 = 0, debtor = 0, creditor = 0;
    store::PickLists lists;
};

TEST_F(SpeciBusiChoicesTest, NewBusinessesStartWithTheRememberedAccountsElseTheSidesType) {
    // Nothing remembered: the first account of each side's preselected type.
    EXPECT_EQ(start(kSpeciSave).dest, bank);
    EXPECT_EQ(start(kSpeciSave).src, cash);
    EXPECT_EQ(start(kSpeciPreOut).dest, debtor);
    EXPECT_EQ(start(kSpeciTransfer).dest, bank);
    EXPECT_EQ(start(kSpeciTransfer).src, bank);

    post(kSpeciSave, bank2, cash2);   // remembered for 存款
    post(kSpeciTransfer, cash, bank2); // 转账 remembers nothing
    struct Case {
        int kind;
        int dest, src;
    };
    const Case cases[] = {
        {kSpeciSave, bank2, cash2},
        {kSpeciTake, bank, cash},   // another kind's memory is not its own
        {kSpeciTransfer, bank, bank},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(start(c.kind).dest, c.dest) << c.kind;
        EXPECT_EQ(start(c.kind).src, c.src) << c.kind;
    }

    // A remembered account the side no longer offers (closed meanwhile) gives way to the type's.
    exec(db(), QStringLiteral("UPDATE dFinaInfo SET Status = ? WHERE FinaID = ?"), {kAccountClosed, bank2});
    EXPECT_EQ(start(kSpeciSave).dest, bank);
    EXPECT_EQ(start(kSpeciSave).src, cash2);
    // No account of the type at all: none chosen.
    EXPECT_FALSE(newSpeciAccounts(kSpeciPreOut, lists, {}, activeAccounts(db(), {kFinaTypeMoney})).dest);
}

TEST_F(SpeciBusiChoicesTest, ARepaymentEntryStartsWithTheFirstAccountOfEachList) {
    const SpeciAccounts a = repaymentEntryAccounts(activeAccounts(db(), {kFinaTypeDebit}),
                                                   activeAccounts(db(), {kFinaTypeMoney, kFinaTypeBank}));
    EXPECT_EQ(a.dest, debtor);
    EXPECT_EQ(a.src, activeAccounts(db(), {kFinaTypeMoney, kFinaTypeBank}).first().finaId);
    EXPECT_FALSE(repaymentEntryAccounts({}, {}).dest);
}

TEST_F(SpeciBusiChoicesTest, LoansAreKnownByTheirStoredKind) {
    struct Case {
        int kind;
        int first, second;
        int loan;
    };
    const Case cases[] = {
        {kSpeciSave, bank, cash, 0},        {kSpeciTake, bank, cash, 0},
        {kSpeciPreOut, debtor, cash, kSpeciPreOut}, {kSpeciPreIn, creditor, cash, kSpeciPreIn},
        {kSpeciBackIn, creditor, cash, 0},  {kSpeciBackOut, debtor, cash, 0},
        {kSpeciTransfer, bank, cash, 0},    {kSpeciExchange, bank, cash, 0},
    };
    for (const Case& c : cases) {
        const int speciId = post(c.kind, c.first, c.second);
        // A name given to the batches by hand does not make a business a loan, nor unmake one.
        exec(db(), QStringLiteral("UPDATE tFinaBatch SET BatchName = ? WHERE SpeciID = ?"),
             {speciKind(c.loan == 0 ? kSpeciPreOut : kSpeciSave).name, speciId});
        EXPECT_EQ(loanKindOf(db(), speciId), c.loan) << c.kind;
    }
    EXPECT_EQ(loanKindOf(db(), 9999), 0);
}

} // namespace
} // namespace tavenor::ledger
