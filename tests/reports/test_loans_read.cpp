// A loan or a repayment reads as what the user did, on both its batches, in every list: the
// journal in both styles (type column and totals), the account-change and history queries
// (type column and label), the business query's loan choices and the month statistics. Each
// kind of special business is posted for real and read back from each place.
#include "ledger/Accounts.h"
#include "ledger/BusinessTypes.h"
#include "ledger/SpeciBusiPosting.h"
#include "reports/AccountQueries.h"
#include "reports/ItemQueries.h"
#include "reports/Journal.h"
#include "reports/Statistics.h"
#include "store/GridModel.h"
#include "../store/TestDataFile.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;
using reports::JournalStyle;

namespace {

const QDate kDay(2025, 6, 18);

struct KindCase {
    int busiProp;
    const char* shown;       // what both batches and the business row read as
    const char* totals;      // the journal's totals line, the same in both styles
    const char* monthColumn; // the month statistics column that counts it ("" for none)
    int monthSign;           // the sign of that count: the own account's side
    int queryChoice;         // the 按业务查询 choice that lists it (-1: none of the loan ones)
};

std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << "kind " << c.busiProp; }

class LoansRead : public store::test::DataFileTest, public ::testing::WithParamInterface<KindCase> {
protected:
    int account(int type, const char* name) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QStringLiteral("0");
        return int(ledger::saveAccount(db(), d).key);
    }

    // Posts a business of the kind for 500 between cash and the account its first side takes.
    void post(int busiProp) {
        const int cash = account(ledger::kFinaTypeMoney, "钱包");
        const int bank = account(ledger::kFinaTypeBank, "工行");
        const int debit = account(ledger::kFinaTypeDebit, "张三欠款");
        const int credit = account(ledger::kFinaTypeCredit, "欠李四");
        const ledger::SpeciKind& kind = ledger::speciKind(busiProp);
        ledger::SpeciBusiDraft d;
        d.busiProp = busiProp;
        const int destType = kind.destTypes.first();
        d.finaId = destType == ledger::kFinaTypeDebit    ? debit
                   : destType == ledger::kFinaTypeCredit ? credit
                                                         : bank;
        d.finaId2 = cash;
        d.occurBal = d.occurBal2 = Money::fromUnits(500 * Money::kScale);
        d.busiDate = store::Moment::of(kDay, QTime(9, 0));
        ASSERT_TRUE(ledger::postSpeciBusi(db(), d).ok());
        currencies_.load(db());
    }

    QStringList typeTexts(JournalStyle style) {
        reports::JournalFilter f;
        f.tag = reports::kFilterTag;
        f.from = f.to = kDay;
        const store::GridStatement s = reports::journalStatement(style, f, kDay);
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        QStringList texts;
        while (q.next())
            texts << reports::journalTypeText(style, q.value(QStringLiteral("ShowType")),
                                              style == JournalStyle::Account ? q.value(QStringLiteral("SpeciID"))
                                                                             : QVariant());
        return texts;
    }

    QString totals(JournalStyle style) {
        reports::JournalFilter f;
        f.tag = reports::kFilterTag;
        f.from = f.to = kDay;
        model_.clear();
        model_.setDatabase(db());
        model_.setColumns(reports::journalColumns(style));
        model_.setTotalsRule(reports::journalTotalsRule());
        model_.setStatement(reports::journalStatement(style, f, kDay));
        return reports::journalTotalsText(model_.totalsGroups(), currencies_);
    }

    void TearDown() override {
        model_.clear();
        DataFileTest::TearDown();
    }

    store::GridModel model_;
    ledger::CurrencyCache currencies_;
};

TEST_P(LoansRead, AsWhatTheUserDidInEveryList) {
    const KindCase& c = GetParam();
    post(c.busiProp);
    const QString shown = QString::fromUtf8(c.shown);

    // The journal: both batches in the account style, the one row of the business style.
    EXPECT_EQ(typeTexts(JournalStyle::Account), (QStringList{shown, shown}));
    EXPECT_EQ(typeTexts(JournalStyle::Business), QStringList{shown});
    EXPECT_EQ(totals(JournalStyle::Account), QString::fromUtf8(c.totals));
    EXPECT_EQ(totals(JournalStyle::Business), QString::fromUtf8(c.totals));

    // 账户变动查询 (all accounts): the type column of both batches and its label.
    reports::AccountChangeFilter f;
    f.from = f.to = kDay;
    model_.clear();
    model_.setDatabase(db());
    model_.setTotalsRule({});
    model_.setColumns(reports::accountChangeColumns());
    model_.setTextHook(reports::businessTypeTextHook());
    model_.setStatement(reports::accountChangeStatement(f));
    ASSERT_EQ(model_.rowCount(), 2);
    const int typeColumn = model_.columnOf(QStringLiteral("FinaItemType"));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(model_.data(model_.index(row, typeColumn)).toString(), shown) << "row " << row;
    const QString label = reports::changeTotalsText(reports::changeTotals(model_));
    const QString piece = c.busiProp == ledger::kSpeciPreOut  ? QStringLiteral(" 借出:-500.00元")
                          : c.busiProp == ledger::kSpeciPreIn ? QStringLiteral(" 借入:500.00元")
                                                              : QString();
    EXPECT_EQ(label, QStringLiteral(" 收入:0.00元 支出:0.00元 结余:0.00元") + piece);

    // 按业务查询: the loan choice of what the user did lists the business once, on the own
    // account; the others list nothing of it.
    for (int choice : {5, 6, 7, 8}) {
        const store::GridStatement s = reports::businessQueryStatement(choice, kDay, kDay);
        const int n = store::scalar(db(), QStringLiteral("SELECT count(*) FROM (") + s.sql + QStringLiteral(")"), s.binds)
                          .toInt();
        EXPECT_EQ(n, choice == c.queryChoice ? 1 : 0) << "choice " << choice;
    }

    // The month statistics: one column counts the business, once, as the own account moved.
    const store::GridStatement month = reports::monthStatStatement(kDay.year(), kDay.month(), 0);
    QSqlQuery q = store::exec(db(), month.selectAllSql(), month.binds);
    ASSERT_TRUE(q.next());
    for (const char* column : {"Bal5", "Bal6", "Bal7", "Bal8"}) {
        const Money v = Money::fromVariant(q.value(QString::fromLatin1(column)));
        const Money expected = qstrcmp(column, c.monthColumn) == 0
                                   ? Money::fromUnits(c.monthSign * 500 * Money::kScale)
                                   : Money();
        EXPECT_EQ(v, expected) << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LoansRead,
    ::testing::Values(
        // 借出: lent from the wallet; 借入: borrowed into it; 收款 collects, 付款 pays back.
        KindCase{ledger::kSpeciPreOut, "借出", "【合计】 借出:500元 ", "Bal5", -1, 5},
        KindCase{ledger::kSpeciPreIn, "借入", "【合计】 借入:500元 ", "Bal6", 1, 6},
        KindCase{ledger::kSpeciBackOut, "收款", "【合计】 收款:500元 ", "Bal7", 1, 7},
        KindCase{ledger::kSpeciBackIn, "付款", "【合计】 付款:500元 ", "Bal8", -1, 8}),
    [](const auto& info) { return "kind" + std::to_string(info.param.busiProp); });

// Transfers between the user's own accounts keep the side of each account.
TEST(LoansReadRule, OtherBatchesReadAsTheirStoredCode) {
    EXPECT_EQ(ledger::shownBusinessType(5, QStringLiteral("借出业务")), 6);
    EXPECT_EQ(ledger::shownBusinessType(6, QStringLiteral("借入业务")), 5);
    EXPECT_EQ(ledger::shownBusinessType(8, QStringLiteral("收款业务")), 7);
    EXPECT_EQ(ledger::shownBusinessType(7, QStringLiteral("付款业务")), 8);
    EXPECT_EQ(ledger::shownBusinessType(3, QStringLiteral("存款业务")), 3);
    EXPECT_EQ(ledger::shownBusinessType(4, QStringLiteral("转账业务")), 4);
    EXPECT_EQ(ledger::shownBusinessType(1, QStringLiteral("借出业务")), 1);
}

} // namespace
