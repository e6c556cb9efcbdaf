// The journal inside the main window: after login it shows quick view 1 in the account style on
// the 记账 page; an account saved on its page (messages 1129 and 1128) shows up in the account
// combo at the next visit of the page and its opening batch in the journal.
#include "AppTestSupport.h"
#include "app/MainMessages.h"
#include "app/StandardHooks.h"
#include "app/forms/JournalPage.h"
#include "app/forms/LedgerPages.h"
#include "app/forms/uMain.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "reports/forms/uFinaLog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

class JournalPageInWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        dm_ = std::make_unique<app::TDM>(folder_->paths);
        window_ = std::make_unique<app::TfrmMain>(*dm_, app::standardHooks(), &prompts_);
        windows_ = app::installLedgerPages(*window_, *dm_);
        journal_ = app::installJournalPage(*window_, *dm_);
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

    void afterLoginTheJournalShowsQuickViewOne() {
        QCOMPARE(journal_->lastTag(), 1);
        QCOMPARE(journal_->style(), reports::JournalStyle::Account);
        QVERIFY(window_->showPage(2));
        auto* grid = window_->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        QVERIFY(grid && grid->isVisible());
        QVERIFY(grid->model()->isOpen());
    }

    void savedAccountReachesTheJournal() {
        QVERIFY(window_->showPage(2));
        auto* accounts = window_->findChild<QComboBox*>(QStringLiteral("cbFinaInfoAcct"));
        QCOMPARE(accounts->count(), 1); // "所有账户" only
        QVERIFY(window_->showPage(1));
        QVERIFY(window_->navPage(1)->selectItem(QStringLiteral("FinaTypeMoneyAction")));
        QWidget* page = window_->navPage(1)->itemPage(QStringLiteral("FinaTypeMoneyAction"));
        page->findChild<QAction*>(QStringLiteral("FinaInfoAddAction"))->trigger();
        windows_.finaInfoEdit->findChild<QComboBox*>(QStringLiteral("cbFinaName"))->setEditText(QStringLiteral("钱包"));
        windows_.finaInfoEdit->findChild<QLineEdit*>(QStringLiteral("edCurBal"))->setText(QStringLiteral("88.5"));
        windows_.finaInfoEdit->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        QCoreApplication::sendPostedEvents(window_.get()); // 1129 and 1128
        QVERIFY(window_->showPage(2));
        QCOMPARE(accounts->count(), 2);
        QCOMPARE(accounts->itemText(1), QStringLiteral("钱包"));
        // The opening batch is dated 2009-01-01 but recorded now: quick view 1 lists it.
        auto* grid = window_->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("lbFinaBatchSum"))->text(),
                 QStringLiteral("【合计】 管理:88.5元 "));
    }

private:
    std::unique_ptr<ProgramFolder> folder_;
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    app::LedgerWindows windows_;
    reports::TFinaLogPage* journal_ = nullptr;
};

QTEST_MAIN(JournalPageInWindowTest)
#include "test_journal_page.moc"
