// Business-type and account-type texts, and the amount columns of the batch listings.
#include "ledger/BusinessTypes.h"

#include <gtest/gtest.h>

namespace tavenor::ledger {
namespace {

Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

TEST(BusinessTypes, TextsByCodeAndJournalMode) {
    const struct {
        int code, mode;
        const char* text;
    } cases[] = {
        {0, 0, "管理"},  {1, 0, "收入"},  {2, 0, "支出"},  {3, 0, "转入"},  {4, 0, "转出"},
        {5, 0, "借入"},  {6, 0, "借出"},  {7, 0, "收款"},  {8, 0, "付款"},  {9, 0, "卖出"},
        {10, 0, "买入"}, {11, 0, "销售"}, {12, 0, "采购"}, {11, 1, "付款"}, {12, 1, "收款"},
        {11, 2, "收款"}, {12, 2, "付款"}, {2, 1, "支出"},  {13, 0, ""},     {-1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(businessTypeText(c.code, c.mode), QString::fromUtf8(c.text)) << c.code << "/" << c.mode;
}

TEST(BusinessTypes, AccountTypeTexts) {
    EXPECT_EQ(accountTypeText(1), QStringLiteral("现金"));
    EXPECT_EQ(accountTypeText(2), QStringLiteral("银行"));
    EXPECT_EQ(accountTypeText(4), QStringLiteral("资产"));
    EXPECT_EQ(accountTypeText(31), QStringLiteral("应收款"));
    EXPECT_EQ(accountTypeText(32), QStringLiteral("应付款"));
    EXPECT_EQ(accountTypeText(3), QString());
}

TEST(BusinessTypes, JournalColumns) {
    EXPECT_EQ(journalAmounts(m("12.5")).allGet, m("12.5"));
    EXPECT_FALSE(journalAmounts(m("12.5")).allPay);
    EXPECT_EQ(journalAmounts(m("-7")).allPay, m("7"));
    EXPECT_EQ(journalAmounts(Money()).allGet, Money());
}

TEST(BusinessTypes, ChangeQueryColumns) {
    const ChangeAmounts saved = changeAmounts(3, QStringLiteral("存款业务"), m("100"), 6.82);
    EXPECT_EQ(saved.get, m("100"));
    EXPECT_EQ(saved.bankSave, m("682"));
    EXPECT_FALSE(saved.moneyGet);
    const ChangeAmounts spent = changeAmounts(2, QStringLiteral("午餐"), m("-30"), 1);
    EXPECT_EQ(spent.pay, m("-30")); // signed, as stored
    EXPECT_EQ(spent.moneyPay, m("-30"));
    // The bank and loan columns need their business name.
    EXPECT_FALSE(changeAmounts(3, QStringLiteral("转账业务"), m("5"), 1).bankSave);
    // A loan counts once, by its batch on the user's own account: what reached it (借入) or
    // left it (借出); the batch on the other side's account counts in neither.
    EXPECT_EQ(changeAmounts(5, QStringLiteral("借入业务"), m("5"), 0.88).preIn, m("4.4"));
    EXPECT_FALSE(changeAmounts(6, QStringLiteral("借入业务"), m("-5"), 0.88).preIn);
    EXPECT_EQ(changeAmounts(6, QStringLiteral("借出业务"), m("-5"), 1).preOut, m("-5"));
    EXPECT_FALSE(changeAmounts(5, QStringLiteral("借出业务"), m("5"), 1).preOut);
}

TEST(BusinessTypes, CategoryColumns) {
    const CategoryLineAmounts in = categoryLineAmounts(9, m("10"), 0.072);
    EXPECT_EQ(in.get, m("10"));
    EXPECT_EQ(in.get2, m("0.72"));
    const CategoryLineAmounts out = categoryLineAmounts(10, m("-10"), 1);
    EXPECT_EQ(out.pay, m("-10"));
    EXPECT_FALSE(categoryLineAmounts(11, m("10"), 1).get); // bills are not categories
    EXPECT_FALSE(categoryLineAmounts(0, m("10"), 1).get);
    EXPECT_EQ(categoryStatAmounts(7, m("3")).get, m("3"));
    EXPECT_EQ(categoryStatAmounts(8, m("-3")).pay, m("-3"));
    EXPECT_FALSE(categoryStatAmounts(12, m("-3")).pay);
}

} // namespace
} // namespace tavenor::ledger
