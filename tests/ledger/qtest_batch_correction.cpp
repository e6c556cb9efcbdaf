// The correction dialog and the detail viewer offscreen, driven by object name on a real data
// file: the day's balance on opening and on a date change, a correction and an edit written
// through the dialog, unchanged and bad input refused without writing, and the viewer's texts.
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uFinaBalEdit.h"
#include "ledger/forms/uFinaBatchDetail.h"
#include "store/Database.h"
#include "store/Template.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavenor;
using namespace tavenor::ledger;

namespace {

// Collects every warning so a test can compare the first one with its expected text; info messages
// are dropped and every question is answered yes, so any confirmation the dialog asks for goes
// ahead.
struct Prompts : store::UserPrompts {
    QStringList warnings;
    void info(const QString&) override {}
    void warn(const QString& t) override { warnings << t; }
    bool ask(const QString&) override { return true; }
};

// A fresh data file per test, built from the template, with a cash account opened at 2000, a bank
// account opened at 100, and a transfer of 500 from cash into the bank on 2024-05-03 at 10:00.
struct Books {
    QTemporaryDir dir;
    QSqlDatabase db;
    Prompts prompts;
    // The two account ids and the key of the transfer, for the tests to open windows on.
    int cash = 0, bank = 0, speciId = 0;

    Books() {
        store::buildTemplateFile(dir.filePath(QStringLiteral("data.dat")));
        db = store::openDatabase(dir.filePath(QStringLiteral("data.dat")), store::OpenMode::ReadWrite);
        cash = account(kFinaTypeMoney, "钱包", "2000");
        bank = account(kFinaTypeBank, "工商银行", "100");
        SpeciBusiDraft d;
        d.busiProp = kSpeciSave;
        d.finaId = bank;
        d.finaId2 = cash;
        // Both sides move 500, so after the transfer cash stands at 2000 − 500 = 1500 and the bank
        // at 100 + 500 = 600.
        d.occurBal = d.occurBal2 = *Money::parse(u"500");
        d.busiDate = store::Moment::fromStored(QStringLiteral("2024-05-03 10:00:00"));
        speciId = postSpeciBusi(db, d).key;
    }
    // The body runs before the members are destroyed, so the connection is closed while the
    // temporary directory still exists.
    ~Books() { store::closeDatabase(db); }
    int account(int type, const char* name, const char* balance) {
        AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QString::fromLatin1(balance);
        return int(saveAccount(db, d).key);
    }
    // Joins the row count with each batch's amount, balance, date and memo, so a write that adds a
    // row or changes one of these columns changes the string, and comparing it before and after
    // tells whether the dialog wrote.
    QString fingerprint() {
        return store::scalar(db, QStringLiteral("SELECT count(*) || ':' || group_concat(OccurBal || '@' || CurBal || "
                                                "'@' || BusiDate || '@' || MyMemo) FROM tFinaBatch"))
            .toString();
    }
    // The batch with FinaItemType 0 for an account, which these tests use as its opening entry.
    int opening(int finaId) {
        return store::scalar(db, QStringLiteral("SELECT BatchNo FROM tFinaBatch WHERE FinaID = ? AND FinaItemType = 0"),
                             {finaId})
            .toInt();
    }
};

// Finds a widget by object name and stops the whole run with qFatal when it is missing, so a
// renamed widget shows up as a named failure.
template <typename T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

} // namespace

class BatchCorrectionWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cash balance at the end of each day: 2000 before the transfer, 1500 on its day because
    // the 10:00 transfer falls inside it, and 0 before the opening entry, which is dated
    // 2009-01-01.
    void newCorrectionShowsTheDaysBalance_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("current");
        QTest::newRow("before the deposit") << "2024-05-01" << "2000.00";
        QTest::newRow("the deposit's day") << "2024-05-03" << "1500.00";
        QTest::newRow("before the opening") << "2008-12-31" << "0.00";
    }
    // Opened on 2024-06-01, the dialog shows 1500, the balance after the transfer. Changing the
    // date must recompute the current balance, and the new balance starts equal to it.
    void newCorrectionShowsTheDaysBalance() {
        QFETCH(QString, day);
        QFETCH(QString, current);
        Books b;
        TFinaBalEditForm form(b.db, b.prompts);
        QVERIFY(form.openNew(b.cash, QDate(2024, 6, 1)));
        QCOMPARE(form.windowTitle(), QStringLiteral("调整余额"));
        QCOMPARE(child<QLabel>(&form, "lbFinaName")->text(), QStringLiteral("钱包"));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal")->text(), QStringLiteral("1500.00"));
        child<QDateEdit>(&form, "dtBusiDate")->setDate(QDate::fromString(day, Qt::ISODate));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal")->text(), current);
        QCOMPARE(child<QLineEdit>(&form, "edNewBal")->text(), current);
        QVERIFY(child<QLineEdit>(&form, "edCurBal")->isReadOnly());
    }

    // Against a current balance of 1500.00, only a different number writes; typing the same value
    // back is refused silently, while a word and an amount over the limit each give a warning.
    void confirmWritesOrRefuses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("writes");
        QTest::newRow("raised") << "1600" << "" << true;
        QTest::newRow("unchanged") << "1500.00" << "" << false;
        QTest::newRow("a word") << "很多" << "调整后余额必须是数字！" << false;
        QTest::newRow("out of range") << "1000000000000" << "调整后余额超出范围，不能超过900000000000！" << false;
    }
    void confirmWritesOrRefuses() {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(bool, writes);
        Books b;
        const QString before = b.fingerprint();
        TFinaBalEditForm form(b.db, b.prompts);
        QVERIFY(form.openNew(b.cash, QDate(2024, 5, 3)));
        // Shown so that isVisible afterwards tells whether the confirmation closed the dialog.
        form.QDialog::show();
        child<QLineEdit>(&form, "edNewBal")->setText(typed);
        child<QPlainTextEdit>(&form, "edMemo")->setPlainText(QStringLiteral("盘点"));
        QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
        QCOMPARE(b.prompts.warnings.value(0), warning);
        // The dialog stays open exactly when a warning was given; it closes on success and on an
        // unchanged balance.
        QCOMPARE(form.isVisible(), !warning.isEmpty());
        QCOMPARE(b.fingerprint() != before, writes);
        // Whatever happened, the stored balances must still agree with the batches.
        QVERIFY(findBalanceViolations(b.db).isEmpty());
        if (writes) {
            // Typing 1600 over a day-end balance of 1500 must book a correction of +100, so the
            // day-end balance reads 1600 afterwards.
            QCOMPARE(GetDayEndBal(b.db, b.cash, QDate(2024, 5, 3)), *Money::parse(typed));
            QCOMPARE(store::scalar(b.db, QStringLiteral("SELECT MyMemo FROM tFinaBatch WHERE BatchNo = ?"),
                                   {form.outcome().key})
                         .toString(),
                     QStringLiteral("盘点"));
        }
    }

    // A balance of three decimals shows whole, and confirmed untouched it writes nothing (shown
    // rounded to 100.01 it used to book a +0.005 correction).
    void anUntouchedBalanceWritesNothing_data() {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three decimals") << "100.005" << "100.005";
        QTest::newRow("whole") << "100" << "100.00";
        QTest::newRow("negative") << "-0.125" << "-0.125";
    }
    // A second wallet is opened with the row's balance. The dialog must show that balance
    // unrounded in both fields, and confirming it untouched must close without a warning, add no
    // batch and leave the outcome key at 0.
    void anUntouchedBalanceWritesNothing() {
        QFETCH(QString, balance);
        QFETCH(QString, shown);
        Books b;
        const int wallet = b.account(kFinaTypeMoney, "零钱", balance.toLatin1().constData());
        const QString before = b.fingerprint();
        TFinaBalEditForm form(b.db, b.prompts);
        QVERIFY(form.openNew(wallet, QDate(2024, 5, 3)));
        form.QDialog::show();
        QCOMPARE(child<QLineEdit>(&form, "edCurBal")->text(), shown);
        QCOMPARE(child<QLineEdit>(&form, "edNewBal")->text(), shown);
        QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
        QCOMPARE(b.prompts.warnings, QStringList());
        QVERIFY(!form.isVisible());
        QCOMPARE(b.fingerprint(), before);
        QCOMPARE(form.outcome().key, 0);
    }

    // The opening entry opens at its own date, 2009-01-01, with 2000. Raising it to 2100 lifts the
    // current balance by 100: 2000 − 500 + 100 = 1600.
    void editingTheOpening() {
        Books b;
        TFinaBalEditForm form(b.db, b.prompts);
        QVERIFY(form.openEdit(b.opening(b.cash)));
        QCOMPARE(child<QDateEdit>(&form, "dtBusiDate")->date(), QDate(2009, 1, 1));
        QCOMPARE(child<QLineEdit>(&form, "edCurBal")->text(), QStringLiteral("2000.00"));
        child<QLineEdit>(&form, "edNewBal")->setText(QStringLiteral("2100"));
        QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
        QVERIFY(b.prompts.warnings.isEmpty());
        QCOMPARE(store::scalar(b.db, QStringLiteral("SELECT CurBal FROM dFinaInfo WHERE FinaID = ?"), {b.cash}).toDouble(),
                 1600.0);
        QVERIFY(findBalanceViolations(b.db).isEmpty());
        // A batch gone meanwhile: a warning, no dialog.
        QVERIFY(!form.openEdit(987654));
        QCOMPARE(b.prompts.warnings.value(0), kMsgBatchGone);
    }

    // For the transfer, the viewer writes one sentence per side with the balance right after it
    // (bank 600.00, cash 1500.00), shows the memo passed in, and hides the detail grid. For the
    // bank's opening it names the account in the panel, and for an unknown batch it returns false.
    void detailViewerShowsTheSentences() {
        Books b;
        TFinaBatchDetailForm view(b.db);
        QVERIFY(view.showFor(3, b.speciId, QStringLiteral("工资存入"), QPoint(40, 50)));
        QVERIFY(view.isVisible());
        QVERIFY(view.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(child<QPlainTextEdit>(&view, "mmSentence")->toPlainText(),
                 QStringLiteral("2024年05月03日 转入500.00到工商银行账户，工商银行账户当时余额是600.00\n"
                                "2024年05月03日 从钱包账户转出500.00，钱包账户当时余额是1500.00"));
        QCOMPARE(child<QLabel>(&view, "lbMemo")->text(), QStringLiteral("备注: 工资存入"));
        QVERIFY(child<QTableWidget>(&view, "gridDetail")->isHidden());
        view.hide();
        QVERIFY(view.showFor(0, b.opening(b.bank), QString(), QPoint(40, 50)));
        QVERIFY(child<QLabel>(&view, "lbPanel")->text().startsWith(QStringLiteral("账户:工商银行")));
        QVERIFY(!view.showFor(0, 987654, QString(), QPoint(0, 0)));
    }
};

QTEST_MAIN(BatchCorrectionWindows)
#include "qtest_batch_correction.moc"
