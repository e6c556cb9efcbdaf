// The ledger's pages inside the main window: the category page opened by message 1132 with the
// kind's radio button checked, and an account added on its page listed after message 1129.
#include "AppTestSupport.h"
#include "app/MainMessages.h"
#include "app/StandardHooks.h"
#include "app/forms/LedgerPages.h"
#include "app/forms/uMain.h"
#include "ledger/forms/uFinaInfoEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tavenor;
using namespace tavenor::testing;

class LedgerPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        dm_ = std::make_unique<app::TDM>(folder_->paths);
        window_ = std::make_unique<app::TfrmMain>(*dm_, app::standardHooks(), &prompts_);
        windows_ = app::installLedgerPages(*window_, *dm_);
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

    void message1132OpensTheCategoryPageOfTheKind() {
        app::postMainMessage(window_.get(), app::MainMessage::FinaItemSet, 2);
        QCoreApplication::sendPostedEvents(window_.get());
        QCOMPARE(window_->currentPage(), 4);
        QCOMPARE(window_->navPage(4)->currentAction(), QStringLiteral("DefFinaItemAction"));
        QVERIFY(window_->findChild<QRadioButton*>(QStringLiteral("radioFinaItem2"))->isChecked());
        auto* tree = window_->findChild<QTreeWidget*>(QStringLiteral("treeFinaItem"));
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("餐饮"));
    }

    void accountAddedOnItsPageIsListedAfterTheMessages() {
        QVERIFY(window_->navPage(1)->selectItem(QStringLiteral("FinaTypeBankAction")));
        QWidget* page = window_->navPage(1)->itemPage(QStringLiteral("FinaTypeBankAction"));
        QVERIFY(page);
        page->findChild<QAction*>(QStringLiteral("FinaInfoAddAction"))->trigger();
        ledger::TFinaInfoEditForm* form = windows_.finaInfoEdit;
        QVERIFY(form->isVisible());
        form->findChild<QComboBox*>(QStringLiteral("cbFinaName"))->setEditText(QStringLiteral("工资卡"));
        form->findChild<QLineEdit*>(QStringLiteral("edCurBal"))->setText(QStringLiteral("2500"));
        form->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        QVERIFY(prompts_.warnings.isEmpty());
        auto* grid = page->findChild<QTableWidget*>(QStringLiteral("gridFinaInfo"));
        QCOMPARE(grid->rowCount(), 0); // listed when message 1129 arrives
        QCoreApplication::sendPostedEvents(window_.get());
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("工资卡"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("2500 元"));
        QCOMPARE(dm_->ledgerDicts.dicFinaInfo.size(), 1);
    }

private:
    std::unique_ptr<ProgramFolder> folder_;
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    app::LedgerWindows windows_;
};

QTEST_MAIN(LedgerPagesTest)
#include "test_ledger_pages.moc"
