// The journal inside the main window: after login it shows quick view 1 in the account style on
// the 记账 page; an account saved on its page (heard through the change hub) shows up in the account
// combo at the next visit of the page and its opening batch in the journal. The journal's menu
// routes each row by its business type to the window that owns it, docked above the journal,
// in both styles; deletion asks first and restores the balances; 调整余额 and 详情 open theirs.
#include "AppTestSupport.h"
#include "app/MainMessages.h"
#include "app/StandardHooks.h"
#include "app/forms/EntryPages.h"
#include "app/forms/JournalActions.h"
#include "app/forms/JournalPage.h"
#include "app/forms/InvestPages.h"
#include "app/forms/ScheduleEntry.h"
#include "app/forms/SpeciBusiEntry.h"
#include "app/forms/uBookkeepingPage.h"
#include "app/forms/LedgerPages.h"
#include "app/forms/uMain.h"
#include "ledger/Accounts.h"
#include "ledger/BalanceEngine.h"
#include "ledger/BatchDeletion.h"
#include "ledger/FinaBatchPosting.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uFinaBalEdit.h"
#include "ledger/forms/uFinaBatch.h"
#include "ledger/forms/uFinaBatchDetail.h"
#include "ledger/forms/uFinaBatchSimple.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "ledger/forms/uFinaTimer.h"
#include "ledger/forms/uFinaTimerEdit.h"
#include "ledger/forms/uSpeciBusi.h"
#include "store/Database.h"
#include "store/forms/DockHost.h"
#include "reports/forms/uFinaLog.h"
#include "trade/forms/uImportData.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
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
        journal_ = app::installJournalPage(*window_, *dm_, &windows_);
        app::installInvestPages(*window_, *dm_, windows_);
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

    // At 1024×700 the window keeps its size whatever the names and totals: long account names
    // in the combos, totals of every kind in the label; the journal's columns fill the width.
    void theWindowKeepsItsSizeWithLongNamesAndTotals() {
        window_->resize(1024, 700);
        QCoreApplication::processEvents();
        const QString longName = QStringLiteral("中国工商银行股份有限公司北京分行营业部工资卡账户");
        for (int i = 0; i < 3; ++i) {
            ledger::AccountDraft d;
            d.finaTypeId = i == 2 ? ledger::kFinaTypeDebit : ledger::kFinaTypeBank;
            d.name = longName + QString::number(i);
            d.balanceText = QStringLiteral("123456789.12");
            QVERIFY(ledger::saveAccount(dm_->conn(), d).ok());
        }
        dm_->ledgerDicts.requeryAccounts(dm_->conn());
        QVERIFY(window_->showPage(2));
        journal_->reloadView();
        journal_->enterPage();
        journal_->setStyle(reports::JournalStyle::Business);
        QCoreApplication::processEvents();
        QCOMPARE(window_->width(), 1024);
        journal_->setStyle(reports::JournalStyle::Account);
        for (int page = 1; page <= 5; ++page)
            window_->showPage(page);
        window_->showPage(2);
        QCoreApplication::processEvents();
        QCOMPARE(window_->width(), 1024);
        QVERIFY2(window_->minimumSizeHint().width() <= 1024,
                 qPrintable(QString::number(window_->minimumSizeHint().width())));
        auto* grid = window_->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        QVERIFY(grid->horizontalHeader()->stretchLastSection());
    }

    // 导入 opens the 导入数据 window for income and expense records over the main window.
    void importOpensTheImportWindow() {
        journal_->action(QStringLiteral("FinaLogImportAction"))->trigger();
        auto* form = window_->findChild<trade::TImportDataForm*>(QStringLiteral("TImportDataForm"));
        QVERIFY(form && form->isVisible());
        QVERIFY(form->isModal());
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QStringLiteral("收支记录导入"));
        form->close();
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
        QCoreApplication::processEvents(); // the change hub tells the views
        QVERIFY(window_->showPage(2));
        QCOMPARE(accounts->count(), 2);
        QCOMPARE(accounts->itemText(1), QStringLiteral("钱包"));
        // The opening batch is dated 2009-01-01 but recorded now: quick view 1 lists it.
        auto* grid = window_->findChild<store::DataGrid*>(QStringLiteral("gridFinaBatch"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("lbFinaBatchSum"))->text(),
                 QStringLiteral("【合计】 管理:88.5元 "));
    }

    // 修改 on a row of each business type, in both styles: the window that owns the type docks
    // on the page above the journal, or the types not built yet say so.
    void editRoutesByBusinessType_data() {
        QTest::addColumn<bool>("businessStyle");
        QTest::addColumn<int>("finaItemType");
        QTest::addColumn<QString>("opens");
        for (bool business : {false, true}) {
            const char* style = business ? "business style" : "account style";
            QTest::addRow("%s: 0 opening", style) << business << 0 << "correction";
            QTest::addRow("%s: 1 income", style) << business << 1 << "simple";
            QTest::addRow("%s: 2 expense of two lines", style) << business << 2 << "business";
            QTest::addRow("%s: 3 deposit", style) << business << 3 << "special";
            QTest::addRow("%s: 5 lending", style) << business << 5 << "special";
            QTest::addRow("%s: 9 securities", style) << business << 9 << "trade";
        }
    }
    void editRoutesByBusinessType() {
        QFETCH(bool, businessStyle);
        QFETCH(int, finaItemType);
        QFETCH(QString, opens);
        postOneOfEachType();
        QVERIFY(selectRowOfType(finaItemType, businessStyle));
        journal_->action(QStringLiteral("FinaLogEditAction"))->trigger();

        QWidget* shown = page()->dock()->current();
        const QHash<QString, QWidget*> windows{
            {QStringLiteral("correction"), actions()->balanceForm()},
            {QStringLiteral("simple"), windows_.entry->simple()},
            {QStringLiteral("business"), windows_.entry->business()},
            {QStringLiteral("special"), windows_.speciBusi->form()},
            {QStringLiteral("trade"), window_->findChild<QWidget*>(QStringLiteral("TStockBatchForm"))}};
        QCOMPARE(shown, windows.value(opens));
        if (opens == QLatin1String("coming soon"))
            QCOMPARE(prompts_.infos, QStringList{ledger::kMsgUnderConstruction});
        else
            QVERIFY(prompts_.infos.isEmpty() && prompts_.warnings.isEmpty());
        if (shown) {
            QVERIFY(shown->isVisible());
            QVERIFY(journal_->isVisible()); // one page: the window on top, the journal below
            QVERIFY(shown->mapTo(page(), QPoint()).y() < journal_->mapTo(page(), QPoint()).y());
        }
        if (finaItemType == 2)
            QCOMPARE(windows_.entry->business()->grid()->rowCount(), 2);
    }

    // 删除: refused at the question nothing goes; confirmed the row's batch or business goes
    // with every balance restored, "删除完毕!", the journal shorter; types not built say so.
    void deleteAsksThenRestoresTheBalances_data() {
        QTest::addColumn<bool>("businessStyle");
        QTest::addColumn<int>("finaItemType");
        QTest::addColumn<int>("rowsGone"); // in the account style
        QTest::newRow("expense") << false << 2 << 1;
        QTest::newRow("deposit, account style") << false << 4 << 2;
        QTest::newRow("deposit, business style") << true << 3 << 2;
        QTest::newRow("securities") << false << 9 << 1;
    }
    void deleteAsksThenRestoresTheBalances() {
        QFETCH(bool, businessStyle);
        QFETCH(int, finaItemType);
        QFETCH(int, rowsGone);
        postOneOfEachType();
        const int before = batches();
        QVERIFY(selectRowOfType(finaItemType, businessStyle));
        prompts_.answers = {false};
        journal_->action(QStringLiteral("FinaLogDelBackAction"))->trigger();
        QCOMPARE(prompts_.questions, QStringList{ledger::kMsgDeleteAsk});
        QCOMPARE(batches(), before);

        prompts_.answers = {true};
        journal_->action(QStringLiteral("FinaLogDelBackAction"))->trigger();
        QCOMPARE(batches(), before - rowsGone);
        if (rowsGone == 0) {
            QCOMPARE(prompts_.warnings, QStringList{ledger::kMsgUnderConstruction});
            return;
        }
        QCOMPARE(prompts_.infos, QStringList{ledger::kMsgDeleteDone});
        QVERIFY(ledger::findBalanceViolations(dm_->conn()).isEmpty());
        QCoreApplication::processEvents(); // the change hub tells the journal
        journal_->setStyle(reports::JournalStyle::Account);
        QCOMPARE(grid()->model()->rowCount(), before - rowsGone); // requeried
    }

    // 调整余额 opens the correction of the row's account and day, docked; 详情 explains the row
    // clicked; the loan actions apply to lending and borrowing rows only.
    void correctionDetailAndLoanActions() {
        postOneOfEachType();
        QVERIFY(selectRowOfType(2, false));
        journal_->action(QStringLiteral("FinaLogEditBalAction"))->trigger();
        QCOMPARE(page()->dock()->current(), actions()->balanceForm());
        QCOMPARE(actions()->balanceForm()->findChild<QLabel*>(QStringLiteral("lbFinaName"))->text(),
                 QStringLiteral("钱包"));

        Q_EMIT journal_->detailRequested(journal_->currentRow(), QPoint(40, 40));
        QVERIFY(actions()->detailForm()->isVisible());
        QVERIFY(actions()->detailForm()->detail().sentences.contains(QStringLiteral("钱包")));
        actions()->detailForm()->hide();

        // The loan actions follow the stored business, not the batch's name: an expense named
        // like a lending offers none of them, the lending's batches offer its own in both styles.
        store::exec(dm_->conn(), QStringLiteral("UPDATE tFinaBatch SET BatchName = ? WHERE FinaItemType = 2"),
                    {ledger::speciKind(ledger::kSpeciPreOut).name});
        QCoreApplication::processEvents(); // the change hub tells the journal
        QVERIFY(selectRowOfType(2, false));
        journal_->popupMenu(QPoint(10, 10)); // on the expense
        QVERIFY(!journal_->action(QStringLiteral("FinaLogBackOutAction"))->isEnabled());
        QVERIFY(!journal_->action(QStringLiteral("FinaLogSetPaidAction"))->isEnabled());
        for (const bool businessStyle : {true, false}) {
            QVERIFY(selectRowOfType(5, businessStyle)); // the lending
            journal_->popupMenu(QPoint(10, 10));
            QVERIFY(journal_->action(QStringLiteral("FinaLogBackOutAction"))->isEnabled());
            QVERIFY(!journal_->action(QStringLiteral("FinaLogBackInAction"))->isEnabled());
            QVERIFY(journal_->action(QStringLiteral("FinaLogSetPaidAction"))->isEnabled());
        }
        journal_->action(QStringLiteral("FinaLogBackOutAction"))->trigger();
        QCOMPARE(page()->dock()->current(), windows_.speciBusi->form());
        QVERIFY(prompts_.warnings.isEmpty());
    }

    // 定期收支 docks the schedule list; adding puts the editor in its place, "确定" brings the
    // list back with the new schedule, "取消" in the editor hides both.
    void schedulesDockOnThePage() {
        postOneOfEachType();
        QVERIFY(window_->navPage(2)->selectItem(QStringLiteral("FinaLogTimerAction")));
        ledger::TFinaTimerForm* list = windows_.schedules->list();
        QCOMPARE(page()->dock()->current(), list);
        list->findChild<QPushButton*>(QStringLiteral("btnAddPay"))->click();
        QCOMPARE(page()->dock()->current(), windows_.schedules->editor());
        windows_.schedules->editor()->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        QCOMPARE(prompts_.infos, QStringList{QStringLiteral("增加成功!")});
        QCOMPARE(page()->dock()->current(), list);
        QCoreApplication::processEvents(); // the change hub tells the list
        QCOMPARE(list->grid()->rowCount(), 1);
        list->findChild<QPushButton*>(QStringLiteral("btnAddGet"))->click();
        windows_.schedules->editor()->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QCOMPARE(page()->dock()->current(), nullptr);
        QVERIFY(!page()->dock()->isVisible());
        QCOMPARE(list->grid()->rowCount(), 1);
    }

private:
    app::TBookkeepingPage* page() { return app::TBookkeepingPage::of(*window_); }
    app::TJournalActions* actions() { return journal_->findChild<app::TJournalActions*>(); }
    store::DataGrid* grid() { return journal_->currentGrid(); }
    int batches() { return store::scalar(dm_->conn(), QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(); }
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
    // Openings (0), an income of one line (1), an expense of two (2), a deposit (3, 4), a
    // lending (5, 6) and a securities batch (9), all recorded today; then the journal of today.
    void postOneOfEachType() {
        const QSqlDatabase& db = dm_->conn();
        const int cash = account(ledger::kFinaTypeMoney, "钱包");
        const int bank = account(ledger::kFinaTypeBank, "工商银行");
        const int debtor = account(ledger::kFinaTypeDebit, "张三");
        ledger::FinaBatchDraft income = ledger::newFinaBatchDraft(ledger::kFinaGetKind);
        income.finaId = bank;
        income.lines = {{item("工资"), Money::fromUnits(3000 * Money::kScale), QString(), QString()}};
        QVERIFY(ledger::postFinaBatch(db, income, dm_->pickLists()).ok());
        ledger::FinaBatchDraft expense = ledger::newFinaBatchDraft(ledger::kFinaPayKind);
        expense.finaId = cash;
        expense.lines = {{item("午餐"), Money::fromUnits(10 * Money::kScale), QString(), QString()},
                         {item("早餐"), Money::fromUnits(20 * Money::kScale), QString(), QString()}};
        QVERIFY(ledger::postFinaBatch(db, expense, dm_->pickLists()).ok());
        for (const auto& [kind, first, second] : {std::tuple{ledger::kSpeciSave, bank, cash},
                                                  std::tuple{ledger::kSpeciPreOut, debtor, cash}}) {
            ledger::SpeciBusiDraft d;
            d.busiProp = kind;
            d.finaId = first;
            d.finaId2 = second;
            d.occurBal = d.occurBal2 = Money::fromUnits(100 * Money::kScale);
            d.busiDate = store::Moment::now();
            QVERIFY(ledger::postSpeciBusi(db, d).ok());
        }
        store::exec(db, QStringLiteral("INSERT INTO tFinaBatch (BatchNo, FinaID, FinaItemType, BatchName, BusiDate, "
                                       "OccurBal, CurBal, CurType, OccurDate, SpeciID, GoodsBatchID) "
                                       "VALUES (990001, ?, 9, '卖出', ?, 0, (SELECT CurBal FROM dFinaInfo WHERE FinaID = ?), 0, ?, 0, 0)"),
                    {bank, store::Moment::now().toStored(), bank, store::Moment::now().toStored()});
        dm_->ledgerDicts.load(db);
        QVERIFY(window_->showPage(2));
        journal_->chooseQuickView(1);
        prompts_ = {};
    }
    bool selectRowOfType(int finaItemType, bool businessStyle) {
        journal_->setStyle(businessStyle ? reports::JournalStyle::Business : reports::JournalStyle::Account);
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->model()->value(r, QStringLiteral("FinaItemType")).toInt() == finaItemType) {
                grid()->selectRow(r);
                return journal_->currentRow() == r;
            }
        return false;
    }

    std::unique_ptr<ProgramFolder> folder_;
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    app::LedgerWindows windows_;
    reports::TFinaLogPage* journal_ = nullptr;
};

QTEST_MAIN(JournalPageInWindowTest)
#include "test_journal_page.moc"
