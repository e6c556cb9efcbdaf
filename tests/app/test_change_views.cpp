// Every writer reaches every open view through the data module's change hub, once: a posting,
// a special business, a correction, a deletion, a recalculation, an account and a schedule
// saved. The journal (shown) and the account and schedule lists reload
// once on the turn of the event loop after the write; a query tab with a result that is not in
// view runs again once when it is shown; a view whose kinds did not change does not reload.
#include "AppTestSupport.h"
#include "app/StandardHooks.h"
#include "app/forms/JournalPage.h"
#include "app/forms/LedgerPages.h"
#include "app/forms/QueryPage.h"
#include "app/forms/ScheduleEntry.h"
#include "app/forms/uMain.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchCorrection.h"
#include "ledger/BatchDeletion.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/Schedules.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uFinaAcct.h"
#include "ledger/forms/uFinaTimer.h"
#include "reports/forms/uFinaLog.h"
#include "reports/forms/uQueryPage.h"
#include "reports/forms/uQueryTab.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

namespace {

enum class Writer { Income, SpeciBusi, Correction, Deletion, Recalc, Account, Schedule };

} // namespace

Q_DECLARE_METATYPE(Writer)

class ChangeViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        dm_ = std::make_unique<app::TDM>(folder_->paths);
        window_ = std::make_unique<app::TfrmMain>(*dm_, app::standardHooks(), &prompts_);
        windows_ = app::installLedgerPages(*window_, *dm_);
        journal_ = app::installJournalPage(*window_, *dm_, &windows_);
        queries_ = app::installQueryPage(*window_, *dm_, &windows_);
        QSignalSpy finished(window_.get(), &app::TfrmMain::startFinished);
        window_->show();
        QVERIFY(finished.wait(10000));
        QTest::keyClick(window_->findChild<QLineEdit*>(QStringLiteral("edLoginPwd")), Qt::Key_Return);
        QVERIFY(dm_->loggedIn);
    }
    void cleanup() {
        window_->close();
        window_.reset();
        dm_.reset();
        folder_.reset();
    }

    void eachOpenViewReloadsOncePerChange_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("booksChange");    // batches or accounts: the journal and the query
        QTest::addColumn<bool>("accountsChange"); // the account list
        QTest::addColumn<bool>("schedulesChange"); // the schedule list (it names accounts)
        QTest::newRow("income posted") << Writer::Income << true << true << true;
        QTest::newRow("special business") << Writer::SpeciBusi << true << true << true;
        QTest::newRow("balance corrected") << Writer::Correction << true << true << true;
        QTest::newRow("batch deleted") << Writer::Deletion << true << true << true;
        // Only a batch's running balance was wrong: the accounts stay as they were.
        QTest::newRow("balances recalculated") << Writer::Recalc << true << false << false;
        QTest::newRow("account saved") << Writer::Account << true << true << true;
        QTest::newRow("schedule saved") << Writer::Schedule << false << false << true;
    }
    void eachOpenViewReloadsOncePerChange() {
        QFETCH(Writer, writer);
        QFETCH(bool, booksChange);
        QFETCH(bool, accountsChange);
        QFETCH(bool, schedulesChange);
        const int cash = account(ledger::kFinaTypeMoney, "钱包");
        const int bank = account(ledger::kFinaTypeBank, "工商银行");
        const int posted = postIncome(bank, 3000);
        QCoreApplication::processEvents(); // the books before the views open

        // The views open: the cash page (listed), the schedule list (docked), a query tab with
        // a result; then the 记账 page in view with its journal.
        QVERIFY(window_->showPage(1));
        QVERIFY(window_->navPage(1)->selectItem(QStringLiteral("FinaTypeMoneyAction")));
        auto* accounts = window_->navPage(1)
                             ->itemPage(QStringLiteral("FinaTypeMoneyAction"))
                             ->findChild<ledger::TFinaAcctPage*>();
        QVERIFY(accounts);
        QVERIFY(window_->showPage(3));
        auto* query = qobject_cast<reports::TQueryTab*>(queries_->tab(0));
        QVERIFY(query);
        query->showFromSideBar();
        QVERIFY(query->isOpen());
        QVERIFY(window_->showPage(2));
        QVERIFY(window_->navPage(2)->selectItem(QStringLiteral("FinaLogTimerAction")));
        ledger::TFinaTimerForm* schedules = windows_.schedules->list();
        QVERIFY(journal_->isVisible() && schedules->isVisible());
        if (writer == Writer::Recalc) // rows already right are not written: give it one to mend
            store::exec(dm_->conn(), QStringLiteral("UPDATE tFinaBatch SET CurBal = 0 WHERE BatchNo = ?"), {posted});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QSignalSpy journalRuns(journal_, &reports::TFinaLogPage::journalRan);
        QSignalSpy accountLists(accounts, &ledger::TFinaAcctPage::listed);
        QSignalSpy scheduleLists(schedules, &ledger::TFinaTimerForm::listed);
        QSignalSpy queryRuns(query, &reports::TQueryTab::queryRan);

        const QSqlDatabase& db = dm_->conn();
        switch (writer) {
        case Writer::Income: postIncome(cash, 50); break;
        case Writer::SpeciBusi: {
            ledger::SpeciBusiDraft d;
            d.busiProp = ledger::kSpeciSave;
            d.finaId = bank;
            d.finaId2 = cash;
            d.occurBal = d.occurBal2 = Money::fromUnits(100 * Money::kScale);
            QVERIFY(ledger::postSpeciBusi(db, d).ok());
            break;
        }
        case Writer::Correction: {
            ledger::CorrectionDraft d;
            d.finaId = cash;
            d.day = QDate::currentDate();
            d.target = Money::fromUnits(700 * Money::kScale);
            QVERIFY(ledger::postCorrection(db, d).ok());
            break;
        }
        case Writer::Deletion: QVERIFY(ledger::BatchDeletion(ledger::BatchRemovers{}).byType(db, 1, posted).ok()); break;
        case Writer::Recalc: ledger::RecalcAllBal(db); break;
        case Writer::Account: account(ledger::kFinaTypeMoney, "零钱"); break;
        case Writer::Schedule: {
            const ledger::ScheduleDraft d = ledger::newScheduleDraft(2, cash, item("午餐"));
            QVERIFY(ledger::saveSchedule(db, d).ok());
            break;
        }
        }
        QCOMPARE(journalRuns.count(), 0); // never inside the write
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(journalRuns.count(), booksChange ? 1 : 0);
        QCOMPARE(accountLists.count(), accountsChange ? 1 : 0);
        QCOMPARE(scheduleLists.count(), schedulesChange ? 1 : 0);
        QCOMPARE(queryRuns.count(), 0); // not in view
        QVERIFY(window_->showPage(3));
        QCoreApplication::processEvents();
        QCOMPARE(queryRuns.count(), booksChange ? 1 : 0);
        QVERIFY(window_->showPage(2));
        QCoreApplication::processEvents();
        QCOMPARE(journalRuns.count(), booksChange ? 1 : 0); // the visit adds no second run
    }

    // A file opened again under the windows (a restore at start) is a change of every kind.
    void aFileOpenedAgainIsEveryKindOfChange() {
        QList<store::DataKinds> heard;
        QObject view;
        dm_->hub().subscribe(&view, store::kAllData, [&](const store::DataChange& c) { heard << c.kinds; });
        QVERIFY(dm_->openDataFile().ok());
        QCoreApplication::processEvents();
        QCOMPARE(heard, QList<store::DataKinds>{store::kAllData});
        store::exec(dm_->conn(), QStringLiteral("UPDATE dSysCfg SET SoftTitle = SoftTitle"));
        QCoreApplication::processEvents();
        QCOMPARE(heard.size(), 2); // the hub hears the new connection
        QVERIFY(heard.last() & store::DataKind::Settings);
    }

private:
    int account(int type, const char* name) {
        ledger::AccountDraft d;
        d.finaTypeId = type;
        d.name = QString::fromUtf8(name);
        d.balanceText = QStringLiteral("1000");
        return int(ledger::saveAccount(dm_->conn(), d).key);
    }
    int item(const char* name) {
        return store::scalar(dm_->conn(), QStringLiteral("SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = ?"),
                             {QString::fromUtf8(name)}).toInt();
    }
    int postIncome(int finaId, int amount) {
        ledger::FinaBatchDraft income = ledger::newFinaBatchDraft(ledger::kFinaGetKind);
        income.finaId = finaId;
        income.lines = {{item("工资"), Money::fromUnits(amount * Money::kScale), QString(), QString()}};
        return ledger::postFinaBatch(dm_->conn(), income, dm_->pickLists()).key;
    }

    std::unique_ptr<ProgramFolder> folder_;
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    app::LedgerWindows windows_;
    reports::TFinaLogPage* journal_ = nullptr;
    reports::TQueryPage* queries_ = nullptr;
};

QTEST_MAIN(ChangeViewsTest)
#include "test_change_views.moc"
