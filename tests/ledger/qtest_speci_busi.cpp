// The special-business dialog offscreen, driven by object name on a real data file: each
// kind's captions, colours, labels, hint and preselected accounts; the fee label; refusals
// through the prompts; a save; the edit and the repayment of a loan.
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/forms/uFinaDBCombo.h"
#include "ledger/forms/uSpeciBusi.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace tavenor;
using namespace tavenor::ledger;

namespace {

// Sets up a fresh data file for each test, opens the special-business form on it offscreen, then
// drives the form's widgets by object name and checks both the form and the stored rows. Books
// builds the file from the template and seeds accounts. It then loads the pick lists and
// dictionaries, and env() hands all of this to the form together with a Prompts object. Prompts
// records every info and warning and declines every question, so tests can compare exactly which
// warnings a step raised. Each test's Books is local, so no test sees another test's rows.
struct Prompts : store::UserPrompts {
    // Both lists keep messages in the order they arrived, so a test can check the first warning or
    // the whole list.
    QStringList warnings, infos;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { warnings << t; }
    // Every yes/no question is answered no, and nothing is recorded for it.
    bool ask(const QString&) override { return false; }
};

// A data file from the template with accounts of every type and the data module's lists.
struct Books {
    // The directory is declared before db, so it is destroyed after it; the destructor body closes
    // the database before the directory and its file are removed.
    QTemporaryDir dir;
    QSqlDatabase db;
    TLedgerDicts dicts;
    store::PickLists pickLists;
    Prompts prompts;
    // Maps each seeded account name to the key saveAccount returned. Tests look accounts up by
    // name, so a repeated name would keep only the last key.
    QMap<QString, int> ids;

    // Passing false leaves only what the template holds. Accounts are saved before the pick lists
    // and dictionaries load, so the loaded lists include them.
    explicit Books(bool withAccounts = true) {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        if (withAccounts) {
            account(kFinaTypeDebit, "张三", 0);
            account(kFinaTypeMoney, "钱包", 0);
            account(kFinaTypeBank, "工商银行", 0);
            // This is the only seeded account with currency type 2; the exchange test picks it to
            // get a different currency label.
            account(kFinaTypeBank, "美元户", 2);
            account(kFinaTypeCredit, "信用卡", 0);
            account(kFinaTypeMoney, "零钱", 0);
        }
        pickLists.load(db);
        dicts.load(db);
    }
    ~Books() { store::closeDatabase(db); }
    // Every seeded account opens with a balance of 1000. The repayment test's expected balance
    // starts from that figure.
    void account(int type, const char* name, int curType) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.curType = curType;
        d.balanceText = QStringLiteral("1000");
        ids[d.name] = int(saveAccount(db, d).key);
    }
    TLedgerEnv env() { return {db, dicts, pickLists, prompts, nullptr}; }
    // Runs a single-value query and converts the result with toInt. It also serves to read
    // whole-number amounts such as OccurBal.
    int count(const char* sql) { return store::scalar(db, QString::fromUtf8(sql)).toInt(); }
};

// When no widget has the name, this logs "no <name>" and returns a null pointer.
template <typename T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

QString text(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }

// Takes the seven characters from the first '#', so a sheet such as "color: #0000ff;" yields
// "#0000ff".
QString colour(QWidget* w, const char* name) {
    const QString sheet = child<QLabel>(w, name)->styleSheet();
    return sheet.mid(sheet.indexOf(QLatin1Char('#')), 7);
}

QString comboText(QWidget* w, const char* name) { return child<QComboBox>(w, name)->currentText(); }

// Types into an amount field and leaves it, as a user does.
void typeAmount(QWidget* w, const char* name, const QString& value) {
    // Focus and select-all come first, so the typed text replaces the field's current content
    // rather than being appended to it.
    auto* edit = child<QLineEdit>(w, name);
    edit->setFocus();
    edit->selectAll();
    // A single non-ASCII character, such as one of the Chinese digits in the not-a-number case,
    // sends the whole value down the input-method path.
    bool ascii = true;
    for (QChar c : value)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, value);
    } else { // the test's key mapping knows ASCII only; an input method types the rest
        edit->setText(value);
        // textEdited is emitted by hand because setText alone does not emit it, and the form would
        // otherwise not see a user edit.
        Q_EMIT edit->textEdited(value);
    }
    // Emitted directly, so the form reacts as it would when focus leaves the field, without moving
    // focus elsewhere.
    Q_EMIT edit->editingFinished();
}

} // namespace

// Each slot builds its own Books and form, so a save in one test never shows up in another.
class SpeciBusiWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row for each kind, 1 to 8. The destination colour and amount caption are also fetched
    // again in the test, where they are used to derive the source side's expectations.
    void eachKindShowsItsCaptionsColoursAndAccounts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("titleColour");
        QTest::addColumn<QString>("destLabel");
        QTest::addColumn<QString>("srcLabel");
        QTest::addColumn<QString>("destColour");
        QTest::addColumn<QString>("destAmount");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("hint");
        // The two amount captions are opposites: whichever one the destination shows, the source
        // shows the other.
        const QString blue = QStringLiteral("#0000ff"), red = QStringLiteral("#ff0000"),
                      fuchsia = QStringLiteral("#ff00ff"), up = QStringLiteral("增加金额"),
                      down = QStringLiteral("减少金额");
        QTest::newRow("存款") << 1 << QStringLiteral("存款业务") << QStringLiteral("存 款 业 务") << blue << QStringLiteral("存入账户") << QStringLiteral("现金") << blue << up
                            << QStringLiteral("工商银行") << QStringLiteral("钱包") << QStringLiteral("从现金（银行）账户存款到银行（现金）账户");
        QTest::newRow("取款") << 2 << QStringLiteral("取款业务") << QStringLiteral("取 款 业 务") << red << QStringLiteral("取出账户") << QStringLiteral("现金") << red << down
                            << QStringLiteral("工商银行") << QStringLiteral("钱包") << QStringLiteral("从银行（现金）取款到现金（银行）账户");
        QTest::newRow("借出") << 3 << QStringLiteral("借出业务") << QStringLiteral("借 出 业 务") << red << QStringLiteral("对方名称") << QStringLiteral("我方账户") << blue
                            << up << QStringLiteral("张三") << QStringLiteral("钱包") << QStringLiteral("从现金（银行）账户借款到应收账户");
        QTest::newRow("借入") << 4 << QStringLiteral("借入业务") << QStringLiteral("借 入 业 务") << blue << QStringLiteral("对方名称") << QStringLiteral("我方账户") << red
                            << down << QStringLiteral("信用卡") << QStringLiteral("钱包") << QStringLiteral("从应付账户借款到现金（银行）账户");
        QTest::newRow("付款") << 5 << QStringLiteral("付款业务") << QStringLiteral("付 款 业 务") << red << QStringLiteral("对方名称") << QStringLiteral("我方账户") << blue
                            << up << QStringLiteral("信用卡") << QStringLiteral("钱包")
                            << QStringLiteral("从我方账户还款（付款）到对方应付款（如信用卡，供应商）账户");
        QTest::newRow("收款") << 6 << QStringLiteral("收款业务") << QStringLiteral("收 款 业 务") << blue << QStringLiteral("对方名称") << QStringLiteral("我方账户") << red
                            << down << QStringLiteral("张三") << QStringLiteral("钱包")
                            << QStringLiteral("从对方应收（如欠款客户）账户收款到我方现金（银行）账户");
        QTest::newRow("转账") << 7 << QStringLiteral("转账业务") << QStringLiteral("转 账 业 务") << fuchsia << QStringLiteral("转入账户") << QStringLiteral("转出账户")
                            << blue << up << QStringLiteral("工商银行") << QStringLiteral("工商银行")
                            << QStringLiteral("从现金（银行，应收，应付）账户转款到银行（现金，应收，应付）账户");
        QTest::newRow("兑换") << 8 << QStringLiteral("兑换业务") << QStringLiteral("兑 换 业 务") << fuchsia << QStringLiteral("原币账户") << QStringLiteral("新币账户")
                            << blue << down << QStringLiteral("工商银行") << QStringLiteral("工商银行") << QStringLiteral("从一个币种账户兑换到另一币种账户");
    }
    void eachKindShowsItsCaptionsColoursAndAccounts() {
        QFETCH(int, kind);
        Books b;
        TSpeciBusiForm form(b.env(), b.prompts);
        // The date-to-lunar hook is replaced with a fixed formatter, so labelCN can be compared
        // against today's date. For example, 1 May gives "农历5-1".
        form.setLunarText([](const QDate& d) { return QStringLiteral("农历") + d.toString(QStringLiteral("M-d")); });
        // The form is never shown by the test: a successful openNew shows it by itself.
        QVERIFY(form.openNew(kind));
        QVERIFY(form.isVisible());
        QTEST(form.windowTitle(), "caption");
        QTEST(text(&form, "lbTitle"), "title");
        QTEST(colour(&form, "lbTitle"), "titleColour");
        QTEST(text(&form, "lbActDest"), "destLabel");
        QTEST(text(&form, "lbActSrc"), "srcLabel");
        QTEST(colour(&form, "lbActDest"), "destColour");
        QFETCH(QString, destColour);
        // The source label must not share the destination's colour. For a deposit the destination
        // is blue, so the source may be any colour but blue.
        QCOMPARE(colour(&form, "lbActSrc") == destColour, false);
        QTEST(text(&form, "lbBalDest"), "destAmount");
        QFETCH(QString, destAmount);
        // A deposit's destination reads 增加金额, so its source must read 减少金额. A withdrawal is the
        // reverse.
        QCOMPARE(text(&form, "lbBalSrc"), destAmount == QStringLiteral("增加金额") ? QStringLiteral("减少金额")
                                                                                  : QStringLiteral("增加金额"));
        QTEST(comboText(&form, "comboFinaAcctDest"), "dest");
        QTEST(comboText(&form, "comboFinaAcctSrc"), "src");
        QFETCH(QString, hint);
        QCOMPARE(text(&form, "StatusBar1"), QStringLiteral("  【提示】") + hint);
        QCOMPARE(text(&form, "lbFare"), QStringLiteral("手续费: 0.00 元"));
        QCOMPARE(text(&form, "lbCurDest"), QStringLiteral("元"));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal")->text(), QStringLiteral("0.00"));
        QVERIFY(child<QGroupBox>(&form, "rgBusiProp")->isVisible());
        // The radio button whose number equals the kind (radioBusiProp1 to radioBusiProp8) must be
        // the checked one.
        QVERIFY(child<QRadioButton>(&form, QStringLiteral("radioBusiProp%1").arg(kind).toLatin1().constData())->isChecked());
        QCOMPARE(text(&form, "labelCN"),
                 QStringLiteral("农历") + QDate::currentDate().toString(QStringLiteral("M-d")));
    }

    // In a transfer, the second amount copies the first until it is typed over. The fee is the
    // difference between them: 105 − 100 shows 5.00.
    void theFeeFollowsTheAmountsAndTwoCurrenciesReadAsAnExchange() {
        Books b;
        TSpeciBusiForm form(b.env(), b.prompts);
        form.show();
        QVERIFY(form.openNew(kSpeciTransfer));
        auto* src = child<TFinaDBComboBox>(&form, "comboFinaAcctSrc");
        // The wallet is chosen as the source, so the transfer does not run between the preselected
        // bank account and itself.
        src->setValue(b.ids[QStringLiteral("钱包")]);
        typeAmount(&form, "edCurBal", QStringLiteral("100"));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal2")->text(), QStringLiteral("100.00"));
        QCOMPARE(text(&form, "lbFare"), QStringLiteral("手续费: 0.00 元"));
        typeAmount(&form, "edCurBal2", QStringLiteral("105"));
        QCOMPARE(text(&form, "lbFare"), QStringLiteral("手续费: 5.00 元"));

        // The radio group restarts a new business of another kind.
        child<QRadioButton>(&form, "radioBusiProp8")->click();
        QCOMPARE(form.windowTitle(), QStringLiteral("兑换业务"));
        // The only currency-type-2 account becomes the destination, so the two sides now differ in
        // currency.
        child<TFinaDBComboBox>(&form, "comboFinaAcctDest")->setValue(b.ids[QStringLiteral("美元户")]);
        QCOMPARE(text(&form, "lbCurDest"), QStringLiteral("美元"));
        typeAmount(&form, "edCurBal", QStringLiteral("100"));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal2")->text(), QStringLiteral("0.00")); // no follow
        typeAmount(&form, "edCurBal2", QStringLiteral("682"));
        // With two currencies, the fee label names the conversion instead of showing 682 − 100 as
        // a fee.
        QCOMPARE(text(&form, "lbFare"), QStringLiteral("币种转换"));
        QSignalSpy saved(&form, &TSpeciBusiForm::saved);
        child<QPushButton>(&form, "btnOK")->click();
        QCOMPARE(saved.count(), 1);
        QVERIFY(!form.isVisible());
        // The query relies on the first business saved in a fresh file having ID 1. The row of
        // item type 4 carries the outgoing −100, and the row of item type 3 carries the incoming
        // 682.
        QCOMPARE(b.count("SELECT OccurBal FROM tFinaBatch WHERE SpeciID = 1 AND FinaItemType = 4"), -100);
        QCOMPARE(b.count("SELECT OccurBal FROM tFinaBatch WHERE SpeciID = 1 AND FinaItemType = 3"), 682);
        // After the save, the balance engine must find every batch's running balance consistent.
        QVERIFY(findBalanceViolations(b.db).isEmpty());
    }

    // Every case is a deposit. The first two messages name the kind. The rest name the
    // destination's amount caption, because they come from the amount check on that side.
    void refusalsWarnAndKeepTheDialogOpen_data() {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("warning");
        // The deposit preselects the wallet as its source, so choosing the wallet as the
        // destination makes both sides the same account.
        QTest::newRow("same account") << QStringLiteral("钱包") << QStringLiteral("10") << QStringLiteral("存款业务中两个账户不能相同!");
        QTest::newRow("zero amount") << QStringLiteral("工商银行") << QStringLiteral("0") << QStringLiteral("存款业务中发生金额不能是0!");
        QTest::newRow("not a number") << QStringLiteral("工商银行") << QStringLiteral("十元") << QStringLiteral("增加金额必须是数字！");
        // The side's amount rule, as income and tavenor-cli have it.
        QTest::newRow("negative") << QStringLiteral("工商银行") << QStringLiteral("-500") << QStringLiteral("增加金额不能是负数！");
        QTest::newRow("four decimals") << QStringLiteral("工商银行") << QStringLiteral("1.2345") << QStringLiteral("增加金额最多只能有3位小数！");
        // Digit groups that are not in threes make the text not a number, so this is refused
        // before the decimal count is checked.
        QTest::newRow("not in threes") << QStringLiteral("工商银行") << QStringLiteral("1,2,3.45678") << QStringLiteral("增加金额必须是数字！");
    }
    // Only the first warning is compared. Nothing is saved, the dialog stays open, and tSpeciBusi
    // must stay empty.
    void refusalsWarnAndKeepTheDialogOpen() {
        QFETCH(QString, dest);
        QFETCH(QString, amount);
        Books b;
        TSpeciBusiForm form(b.env(), b.prompts);
        form.show();
        QVERIFY(form.openNew(kSpeciSave));
        child<TFinaDBComboBox>(&form, "comboFinaAcctDest")->setValue(b.ids[dest]);
        typeAmount(&form, "edCurBal", amount);
        QSignalSpy saved(&form, &TSpeciBusiForm::saved);
        child<QPushButton>(&form, "btnOK")->click();
        QTEST(b.prompts.warnings.value(0), "warning");
        QCOMPARE(saved.count(), 0);
        QVERIFY(form.isVisible());
        QCOMPARE(b.count("SELECT count(*) FROM tSpeciBusi"), 0);
    }

    // The amount "1,000" uses grouping in threes, so it is accepted.
    void aSaveRemembersTheAccountsForTheNextDeposit() {
        Books b;
        TSpeciBusiForm form(b.env(), b.prompts);
        form.show();
        QVERIFY(form.openNew(kSpeciSave));
        child<TFinaDBComboBox>(&form, "comboFinaAcctSrc")->setValue(b.ids[QStringLiteral("零钱")]);
        typeAmount(&form, "edCurBal", QStringLiteral("1,000"));
        child<QLineEdit>(&form, "edMyMemo")->setText(QStringLiteral("存工资"));
        child<QPushButton>(&form, "btnOK")->click();
        QVERIFY(b.prompts.warnings.isEmpty());
        // The memo is written to both batch rows of the business: one for each side.
        QCOMPARE(b.count("SELECT count(*) FROM tFinaBatch WHERE SpeciID = 1 AND MyMemo = '存工资'"), 2);
        // Reopening a deposit preselects the source used in the last save (零钱) instead of the
        // default wallet.
        QVERIFY(form.openNew(kSpeciSave));
        QCOMPARE(comboText(&form, "comboFinaAcctSrc"), QStringLiteral("零钱"));
    }

    // The business is stored through postSpeciBusi, bypassing the form, so that openEdit has to
    // load every field from the data file.
    void editingHidesTheRadioGroupAndShowsTheStoredBusiness() {
        Books b;
        SpeciBusiDraft d;
        d.busiProp = kSpeciTransfer;
        d.finaId = b.ids[QStringLiteral("工商银行")];
        d.finaId2 = b.ids[QStringLiteral("钱包")];
        d.occurBal = *Money::parse(u"100");
        d.occurBal2 = *Money::parse(u"105");
        d.busiDate = store::Moment::of(QDate(2024, 5, 1), QTime(10, 0));
        const int speciId = postSpeciBusi(b.db, d).key;
        TSpeciBusiForm form(b.env(), b.prompts);
        form.show();
        QVERIFY(form.openEdit(speciId));
        // When editing, the kind is fixed, so the radio group is hidden.
        QVERIFY(!child<QGroupBox>(&form, "rgBusiProp")->isVisible());
        QCOMPARE(comboText(&form, "comboFinaAcctDest"), QStringLiteral("工商银行"));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal2")->text(), QStringLiteral("105.00"));
        // The fee is recomputed from the stored amounts: 105 − 100 = 5.00.
        QCOMPARE(text(&form, "lbFare"), QStringLiteral("手续费: 5.00 元"));
        child<QDateTimeEdit>(&form, "edBusiDate")->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        child<QPushButton>(&form, "btnOK")->click();
        // Both batch rows take the new business time, stored as 'yyyy-MM-dd hh:mm:ss'.
        QCOMPARE(b.count("SELECT count(*) FROM tFinaBatch WHERE SpeciID = 1 AND BusiDate = '2024-04-01 09:00:00'"), 2);
        QVERIFY(!form.openEdit(4711));
        // The list must hold exactly one warning, for the missing ID. This also shows that the
        // edit's save raised none.
        QCOMPARE(b.prompts.warnings, QStringList{kMsgSpeciGone});
    }

    // The loan of 500 raises the debtor from 1000 to 1500, because lending increases the
    // destination. The receipt then lowers it by 500, back to 1000.
    void repayingALoanOpensTheRepaymentKindWithTheFirstSideLocked() {
        Books b;
        SpeciBusiDraft d;
        d.busiProp = kSpeciPreOut;
        d.finaId = b.ids[QStringLiteral("张三")];
        d.finaId2 = b.ids[QStringLiteral("钱包")];
        d.occurBal = d.occurBal2 = *Money::parse(u"500");
        const int loan = postSpeciBusi(b.db, d).key;
        TSpeciBusiForm form(b.env(), b.prompts);
        form.show();
        // The repayment opens as a receipt whose debtor side and amount come from the loan and are
        // disabled. Only the remaining fields can be changed before OK.
        QVERIFY(form.openRepaymentOf(loan));
        QCOMPARE(form.windowTitle(), QStringLiteral("收款业务"));
        QVERIFY(!child<QGroupBox>(&form, "rgBusiProp")->isVisible());
        QVERIFY(!child<QComboBox>(&form, "comboFinaAcctDest")->isEnabled());
        QVERIFY(!child<QLineEdit>(&form, "edCurBal")->isEnabled());
        QCOMPARE(child<QLineEdit>(&form, "edMyMemo")->text(), QStringLiteral("收款业务"));
        child<QPushButton>(&form, "btnOK")->click();
        QVERIFY(b.prompts.warnings.isEmpty());
        QCOMPARE(b.count("SELECT CurBal FROM dFinaInfo WHERE FinaName = '张三'"), 1000);
        // Not a loan: refused with a warning.
        QVERIFY(!form.openRepaymentOf(2));
        // The list holds only this warning, so the receipt's save before it raised none.
        QCOMPARE(b.prompts.warnings, QStringList{kMsgSpeciNotLoan});
    }

    // The entry is opened over a deposit that is already open, so it must switch the form's kind
    // itself.
    void theRepaymentEntryTakesTheFirstAccountOfEachList() {
        Books b;
        TSpeciBusiForm form(b.env(), b.prompts);
        form.show();
        QVERIFY(form.openNew(kSpeciSave));
        QVERIFY(form.openRepaymentEntry(kSpeciBackIn));
        QCOMPARE(form.windowTitle(), QStringLiteral("付款业务"));
        // The credit card is the only seeded credit account, and the wallet is the first money
        // account in seeding order.
        QCOMPARE(comboText(&form, "comboFinaAcctDest"), QStringLiteral("信用卡"));
        QCOMPARE(comboText(&form, "comboFinaAcctSrc"), QStringLiteral("钱包"));
        QCOMPARE(child<QLineEdit>(&form, "edMyMemo")->text(), QStringLiteral("付款业务"));
        // Unlike the repayment of a stored loan, this entry leaves the kind selectable.
        QVERIFY(child<QGroupBox>(&form, "rgBusiProp")->isVisible());
    }

    void withoutAccountsTheDialogAsksForOneFirst() {
        Books b(false);
        TSpeciBusiForm form(b.env(), b.prompts);
        // With no user accounts, openNew refuses before showing anything and raises a single
        // warning.
        QVERIFY(!form.openNew(kSpeciSave));
        QVERIFY(!form.isVisible());
        QCOMPARE(b.prompts.warnings, QStringList{kMsgNoAccountsYet});
    }
};

int main(int argc, char** argv) {
    // Offscreen is the default only when no platform is set, so a run can still choose a visible
    // one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication must exist before any widget is created by the tests.
    QApplication app(argc, argv);
    SpeciBusiWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtest_speci_busi.moc"
