// The account queries on a small data file made from the template: texts with quotes, "%", "_",
// "\" and emoji in names, memos and detail lines; a batch whose two lines match; a batch without
// name, memo or details; accounts of three types in three currencies (one no longer listed);
// batches at the first and last moments around the chosen days.
#include "reports/AccountQueries.h"
#include "ledger/BusinessTypes.h"
#include "store/GridModel.h"
#include "../store/TestDataFile.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tavenor;
using reports::AccountChangeFilter;
using reports::AccountChoice;

namespace {

const QDate kMar1(2025, 3, 1), kMar31(2025, 3, 31);

class AccountQueriesTest : public store::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        store::exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES (5, '新币', 6.5)"));
        const struct {
            int finaId, type, curType;
            const char* name;
        } accounts[] = {{1001, 1, 0, "现金"}, {1002, 2, 5, "外币卡"}, {1003, 31, 9, "借给老王"}, {1004, 1, 0, "零钱"}};
        for (const auto& a : accounts)
            store::exec(db(),
                        QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                                       "Status) VALUES (?, ?, 0, ?, ?, 0, 0)"),
                        {a.finaId, a.type, QString::fromUtf8(a.name), a.curType});
        item_ = store::scalar(db(), QStringLiteral("SELECT min(FinaItemID) FROM dFinaItemInfo WHERE FinaItemLevel = 2"))
                    .toInt();
        // batchNo, account, type, name (nullptr: NULL), moment, amount, currency, memo (nullptr: NULL)
        batch(1, 1001, 1, "工资", "2025-03-05 10:00:00", 1200, 0, "");
        detail(1, 1, "三月奖金");
        detail(1, 2, "奖金补发");
        batch(2, 1002, 2, "餐饮", "2025-03-10 12:00:00", -30, 5, "100%纯");
        detail(2, 1, "a_b");
        batch(3, 1001, 2, nullptr, "2025-03-12 09:00:00", -5, 0, nullptr); // no name, memo, details
        batch(4, 1001, 3, "存款业务", "2025-03-12 15:00:00", 300, 0, "");
        batch(5, 1003, 5, "借出业务", "2025-03-15 08:00:00", 100, 9, "");
        batch(6, 1004, 1, "红包😀", "2025-03-31 23:59:59", 50, 0, ""); // the last moment
        batch(7, 1001, 1, "四月", "2025-04-01 00:00:00", 999, 0, "");    // the next day
        batch(8, 1001, 2, "O'Brien \"B\"", "2025-03-20 08:00:00", -8, 0, "");
        detail(8, 1, "C:\\temp");
        batch(9, 1001, 4, "转账业务", "2025-03-21 08:00:00", -70, 0, ""); // a plain transfer
        batch(10, 1002, 4, "取款业务", "2025-03-22 08:00:00", -10, 5, "");
        batch(11, 1001, 1, "二月", "2025-02-28 23:59:59", 1, 0, "");
    }

    void batch(int batchNo, int finaId, int type, const char* name, const char* moment, double amount, int curType,
               const char* memo) {
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, BatchName, "
                                   "OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, 0)"),
                    {batchNo, QString::fromLatin1(moment), QString::fromLatin1(moment), finaId, type,
                     name ? QVariant(QString::fromUtf8(name)) : QVariant(QMetaType(QMetaType::QString)), amount,
                     memo ? QVariant(QString::fromUtf8(memo)) : QVariant(QMetaType(QMetaType::QString)), curType});
    }
    void detail(int batchNo, int recNo, const char* memo, double amount = 1) {
        store::exec(db(),
                    QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {recNo, batchNo, item_, amount, QString::fromUtf8(memo)});
    }

    // The BatchNo of every row, in the order of the list.
    QList<int> batchNos(const store::GridStatement& s) {
        QList<int> out;
        QSqlQuery q = store::exec(db(), s.selectAllSql(), s.binds);
        while (q.next())
            out << q.value(QStringLiteral("BatchNo")).toInt();
        return out;
    }

    int item_ = 0;
};

AccountChangeFilter march(const QString& text, AccountChoice account = {}) {
    return AccountChangeFilter{account, text, kMar1, kMar31};
}

TEST_F(AccountQueriesTest, SearchTextsFindExactlyWhatTheySay) {
    const struct {
        const char* text;
        QList<int> expected;
    } cases[] = {
        {"", {6, 10, 9, 8, 5, 4, 3, 2, 1}}, // everything, also batch 3 without name, memo or details
        {"   ", {6, 10, 9, 8, 5, 4, 3, 2, 1}},
        {"奖金", {1}},   // two matching lines, one row
        {" 奖金 ", {1}}, // trimmed
        {"%", {2}},      // the memo's percent sign, not "anything"
        {"100%纯", {2}},
        {"_", {2}},      // the line "a_b", not "any one character"
        {"1_0", {}},     // would match "100" if "_" were a wildcard
        {"a%b", {}},     // would match "a_b" if "%" were a wildcard
        {"A_B", {2}},    // letters compare without regard to case
        {"\\", {8}},
        {"C:\\temp", {8}},
        {"'", {8}},
        {"\"B\"", {8}},
        {"😀", {6}},
        {"业务", {10, 9, 5, 4}},
        {"不存在", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batchNos(reports::accountChangeStatement(march(QString::fromUtf8(c.text)))), c.expected)
            << c.text;
}

TEST_F(AccountQueriesTest, AccountConditionByTypeOrAccount) {
    const struct {
        AccountChoice choice;
        QList<int> expected;
        bool accountColumn;
    } cases[] = {
        {{1, 0}, {6, 10, 9, 8, 5, 4, 3, 2, 1}, true},
        {{1, 1}, {6, 9, 8, 4, 3, 1}, true}, // 现金: both cash accounts
        {{1, 2}, {10, 2}, true},
        {{1, 31}, {5}, true},
        {{1, 32}, {}, true},
        {{2, 1001}, {9, 8, 4, 3, 1}, false},
        {{2, 1004}, {6}, false},
        {{2, 4242}, {}, false}, // an account that does not exist
    };
    for (const auto& c : cases) {
        EXPECT_EQ(batchNos(reports::accountChangeStatement(march(QString(), c.choice))), c.expected)
            << c.choice.kind << ":" << c.choice.id;
        EXPECT_EQ(reports::accountColumnShown(c.choice), c.accountColumn);
    }
    // The picker's type items 3 and 4 are the debt types.
    EXPECT_EQ(QList<int>({reports::choiceTypeOfPickerItem(0), reports::choiceTypeOfPickerItem(1),
                          reports::choiceTypeOfPickerItem(2), reports::choiceTypeOfPickerItem(3),
                          reports::choiceTypeOfPickerItem(4)}),
              QList<int>({0, 1, 2, 31, 32}));
    // Text and account together.
    EXPECT_EQ(batchNos(reports::accountChangeStatement(march(QStringLiteral("业务"), {1, 2}))), QList<int>{10});
}

TEST_F(AccountQueriesTest, AmountColumnsMatchTheLedgersRuleAndTheLabelAddsThemUp) {
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(reports::accountChangeColumns());
    model.setStatement(reports::accountChangeStatement(march(QString())));
    ASSERT_EQ(model.rowCount(), 9);
    const char* fields[] = {"AmtGet", "AmtPay", "AmtMoneyGet", "AmtMoneyPay", "AmtBankSave", "AmtBankTake", "AmtPreOut",
                            "AmtPreIn"};
    for (int row = 0; row < model.rowCount(); ++row) {
        const int curType = model.value(row, QStringLiteral("CurType")).toInt();
        const double rate = curType == 5 ? 6.5 : 1; // code 9 is not listed: rate 1
        const ledger::ChangeAmounts expected = ledger::changeAmounts(
            model.value(row, QStringLiteral("FinaItemType")).toInt(), model.value(row, QStringLiteral("BatchName")).toString(),
            Money::fromVariant(model.value(row, QStringLiteral("OccurBal"))), rate);
        const std::optional<Money> wanted[] = {expected.get,      expected.pay,      expected.moneyGet, expected.moneyPay,
                                               expected.bankSave, expected.bankTake, expected.preOut,   expected.preIn};
        for (int i = 0; i < 8; ++i) {
            const QVariant v = model.value(row, QString::fromLatin1(fields[i]));
            EXPECT_EQ(v.isNull() ? std::optional<Money>() : std::optional<Money>(Money::fromVariant(v)), wanted[i])
                << "row " << row << " " << fields[i];
        }
    }
    // 收入 1200 + 50; 支出 -30×6.5 - 5 - 8; 存入 300; 取出 -10×6.5; no 借出: a loan counts by its
    // batch on the user's own account, and batch 5 is the receivable's side; no 借入.
    EXPECT_EQ(reports::changeTotalsText(reports::changeTotals(model)),
              QStringLiteral(" 收入:1250.00元 支出:-208.00元 结余:1042.00元 存入:300.00元 取出:-65.00元"));
    // The shown amounts carry no sign; the footer neither. The footer adds them in 元, each at
    // its currency's rate, as its label says.
    const int pay = model.columnOf(QStringLiteral("AmtPay"));
    EXPECT_EQ(model.footerText(pay), QStringLiteral("343.00")); // -30×6.5 - 5 - 8 - 70 - 10×6.5
    EXPECT_EQ(model.footerText(0), QStringLiteral("合计(元)"));
}

TEST_F(AccountQueriesTest, TotalsLabelLeavesOutZeroPieces) {
    auto m = [](const char* text) { return *Money::parse(QString::fromLatin1(text)); };
    const struct {
        reports::ChangeTotals totals;
        const char* expected;
    } cases[] = {
        {{}, " 收入:0.00元 支出:0.00元 结余:0.00元"},
        {{m("10.5"), m("-0.125"), {}, {}, {}, {}}, " 收入:10.50元 支出:-0.13元 结余:10.38元"},
        {{m("0"), m("0"), m("1"), m("0"), m("0"), m("0")}, " 收入:0.00元 支出:0.00元 结余:0.00元 存入:1.00元"},
        {{m("0"), m("0"), m("0"), m("-2"), m("0"), m("0")}, " 收入:0.00元 支出:0.00元 结余:0.00元 取出:-2.00元"},
        {{m("0"), m("0"), m("0"), m("0"), m("3"), m("-4")},
         " 收入:0.00元 支出:0.00元 结余:0.00元 借出:3.00元 借入:-4.00元"},
        // A sum that shows as 0.00 is still not zero.
        {{m("0"), m("0"), m("0.001"), m("0"), m("0"), m("0")}, " 收入:0.00元 支出:0.00元 结余:0.00元 存入:0.00元"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::changeTotalsText(c.totals), QString::fromUtf8(c.expected));
}

TEST_F(AccountQueriesTest, HistoryCoversTheWholeDay) {
    const struct {
        QDate day;
        QList<int> expected;
    } cases[] = {
        {kMar31, {6}},                   // 23:59:59 included
        {QDate(2025, 4, 1), {7}},        // 00:00:00 belongs to its own day
        {QDate(2025, 3, 12), {4, 3}},    // newest first
        {QDate(2025, 2, 28), {11}},
        {QDate(2025, 3, 13), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batchNos(reports::historyStatement(c.day)), c.expected) << c.day.toString(Qt::ISODate).toStdString();
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(reports::historyColumns());
    model.setStatement(reports::historyStatement(QDate(2025, 3, 12)));
    EXPECT_EQ(reports::changeTotalsText(reports::changeTotals(model)),
              QStringLiteral(" 收入:0.00元 支出:-5.00元 结余:-5.00元 存入:300.00元"));
    EXPECT_EQ(model.index(0, model.columnOf(QStringLiteral("AmtGet"))).data().toString(), QStringLiteral("300.00"));
    EXPECT_EQ(model.index(1, model.columnOf(QStringLiteral("AmtPay"))).data().toString(), QStringLiteral("5.00"));
}

TEST_F(AccountQueriesTest, BatchDetailsInLineOrderWithTheirSum) {
    detail(1, 3, "第三行", 0.5);
    store::GridModel model;
    model.setDatabase(db());
    model.setColumns(reports::batchDetailColumns());
    model.setStatement(reports::batchDetailStatement(1));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.value(0, QStringLiteral("MyMemo")).toString(), QStringLiteral("三月奖金"));
    EXPECT_EQ(model.value(2, QStringLiteral("RecNo")).toInt(), 3);
    EXPECT_FALSE(model.value(0, QStringLiteral("FinaItemName")).toString().isEmpty());
    EXPECT_EQ(model.footerText(model.columnOf(QStringLiteral("OccurBal"))), QStringLiteral("2.5"));
    model.setStatement(reports::batchDetailStatement(3)); // a batch without details
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
