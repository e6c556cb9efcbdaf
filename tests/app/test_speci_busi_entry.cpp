// The special-business entry points in the main window: the side bar's items and the
// "存取转账" menu dock the one dialog in the 记账 page with the right kind; the main window's
// actions and the journal's functions open it there too; a save asks the journal to reload.
#include "AppTestSupport.h"
#include "app/MainMessages.h"
#include "app/StandardHooks.h"
#include "app/forms/LedgerPages.h"
#include "app/forms/SpeciBusiEntry.h"
#include "app/forms/uMain.h"
#include "ledger/Accounts.h"
#include "ledger/SpeciBusiChoices.h"
#include "ledger/SpeciBusiPosting.h"
#include "ledger/forms/uFinaDBCombo.h"
#include "ledger/forms/uSpeciBusi.h"
#include "store/Database.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

// Each test function runs against a fresh program folder, data module and main window that init()
// logs in and fills with three accounts, and that cleanup() tears down again, so no business saved
// by one test reaches the next.
class SpeciBusiEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row. The order matters: the window needs the
    // data module, and the ledger pages must be installed before show() so the start sequence sees
    // them.
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        dm_ = std::make_unique<app::TDM>(folder_->paths);
        window_ = std::make_unique<app::TfrmMain>(*dm_, app::standardHooks(), &prompts_);
        windows_ = app::installLedgerPages(*window_, *dm_);
        // The spy is attached before show() so a startFinished emitted during showing is not
        // missed; the wait allows up to ten seconds.
        QSignalSpy finished(window_.get(), &app::TfrmMain::startFinished);
        window_->show();
        QVERIFY(finished.wait(10000));
        // Pressing Return in the login password field logs in with what the template holds, and
        // loggedIn confirms it.
        QTest::keyClick(window_->findChild<QLineEdit*>(QStringLiteral("edLoginPwd")), Qt::Key_Return);
        QVERIFY(dm_->loggedIn);
        // Three accounts of money, bank and debit type, each opening at 1000; ids_ keeps each
        // name's key for later lookups and balance checks.
        for (const auto& [type, name] : {std::pair{ledger::kFinaTypeMoney, "钱包"},
                                         std::pair{ledger::kFinaTypeBank, "工商银行"},
                                         std::pair{ledger::kFinaTypeDebit, "张三"}}) {
            ledger::AccountDraft d;
            d.finaTypeId = type;
            d.name = QString::fromUtf8(name);
            d.balanceText = QStringLiteral("1000");
            ids_[d.name] = int(ledger::saveAccount(dm_->conn(), d).key);
        }
        // Reloads the account dictionaries so the dialog's account lists include the three
        // accounts just saved.
        dm_->ledgerDicts.requeryAccounts(dm_->conn());
        form_ = windows_.speciBusi->form();
    }
    // Destroys in reverse order of creation: the window refers to the data module, and both use
    // files in the program folder.
    void cleanup() {
        window_->close();
        window_.reset();
        dm_.reset();
        folder_.reset();
    }

    // Each row names a side-bar action on page 2 and the caption the docked dialog must show for
    // it.
    void sideBarItemsDockTheDialogWithTheirKind_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::newRow("借出") << QStringLiteral("FinaLogPreoutAction") << QStringLiteral("借出业务");
        QTest::newRow("借入") << QStringLiteral("FinaLogPreinAction") << QStringLiteral("借入业务");
        QTest::newRow("收款") << QStringLiteral("FinaLogNewBackOutAction") << QStringLiteral("收款业务");
        QTest::newRow("付款") << QStringLiteral("FinaLogNewBackInAction") << QStringLiteral("付款业务");
    }
    void sideBarItemsDockTheDialogWithTheirKind() {
        QFETCH(QString, action);
        QVERIFY(window_->showPage(2));
        QVERIFY(window_->navPage(2)->selectItem(action));
        // Lets work queued by the selection run before the title and visibility are checked.
        QCoreApplication::processEvents();
        QTEST(form_->windowTitle(), "caption");
        QVERIFY(form_->isVisible());
        QVERIFY(window_->navPage(2)->isAncestorOf(form_));
        // A second click on the same item opens a fresh business again.
        form_->findChild<QLineEdit*>(QStringLiteral("edMyMemo"))->setText(QStringLiteral("草稿"));
        QVERIFY(window_->navPage(2)->selectItem(action));
        QCoreApplication::processEvents();
        QVERIFY(form_->findChild<QLineEdit*>(QStringLiteral("edMyMemo"))->text() != QStringLiteral("草稿"));
    }

    // The docked dialog and the keyboard: the first field takes the focus, Enter saves from any
    // field and on a focused 确定, Esc closes it.
    void keyboardFirstFieldEnterSavesEscCloses() {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Each save through FinaLogSaveAction writes two tFinaBatch rows, so the count goes from
        // before to before+2 after the first Enter, to before+4 after the second, and stays at
        // before+4 after Esc.
        auto batches = [this] {
            return store::scalar(dm_->conn(), QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt();
        };
        // FinaLogSaveAction opens the dialog as a deposit (see the next test); both amount fields
        // get 30 so the save is accepted.
        auto open = [this] {
            window_->findChild<QAction*>(QStringLiteral("FinaLogSaveAction"))->trigger();
            QCoreApplication::processEvents();
            QVERIFY(form_->isVisible());
            form_->findChild<QLineEdit*>(QStringLiteral("edCurBal"))->setText(QStringLiteral("30"));
            form_->findChild<QLineEdit*>(QStringLiteral("edCurBal2"))->setText(QStringLiteral("30"));
        };
        open();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && form_->isAncestorOf(focus),
                 focus ? qPrintable(focus->objectName()) : "no focus");
        const int before = batches();
        auto* memo = form_->findChild<QLineEdit*>(QStringLiteral("edMyMemo"));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(batches(), before + 2);
        QVERIFY(!form_->isVisible());

        open();
        auto* ok = form_->findChild<QPushButton*>(QStringLiteral("btnOK"));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(batches(), before + 4);

        open();
        // Esc goes to whichever field holds the focus, not to the dialog itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form_->isVisible());
        QCOMPARE(batches(), before + 4);
    }

    // The transfer item opens a pop-up menu instead of the dialog; its four actions keep this
    // order, and FinaLogTranMenu7 opens the transfer kind.
    void theTransferMenuOffersItsFourKinds() {
        QVERIFY(window_->showPage(2));
        QVERIFY(window_->navPage(2)->selectItem(QStringLiteral("FinaLogTranAction")));
        QCoreApplication::processEvents();
        QMenu* menu = windows_.speciBusi->tranMenu();
        QVERIFY(menu->isVisible());
        QStringList captions;
        for (QAction* a : menu->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"存款", "取款", "转账", "兑换"}));
        menu->findChild<QAction*>(QStringLiteral("FinaLogTranMenu7"))->trigger();
        // Hides the pop-up by hand so it does not stay open over the checks that follow.
        menu->hide();
        QCOMPARE(form_->windowTitle(), QStringLiteral("转账业务"));
        QVERIFY(form_->isVisible());
    }

    // The actions switch to page 2 and re-dock the one dialog, so a second action replaces the
    // first kind. With 工商银行 as the default destination, a 300 deposit raises its 1000 to 1300, and
    // the journal gets exactly one reload request.
    void theMainWindowsActionsOpenTheirKindAndASaveReloadsTheJournal() {
        window_->findChild<QAction*>(QStringLiteral("FinaLogExchangeAction"))->trigger();
        QCOMPARE(window_->currentPage(), 2);
        QCOMPARE(form_->windowTitle(), QStringLiteral("兑换业务"));
        window_->findChild<QAction*>(QStringLiteral("FinaLogSaveAction"))->trigger();
        QCOMPARE(form_->windowTitle(), QStringLiteral("存款业务"));
        QCoreApplication::processEvents();
        QCOMPARE(form_->windowTitle(), QStringLiteral("存款业务")); // no late reopening
        QVERIFY(form_->isVisible());
        QCOMPARE(form_->findChild<QComboBox*>(QStringLiteral("comboFinaAcctDest"))->currentText(),
                 QStringLiteral("工商银行"));
        form_->findChild<QLineEdit*>(QStringLiteral("edCurBal"))->setText(QStringLiteral("300"));
        form_->findChild<QLineEdit*>(QStringLiteral("edCurBal2"))->setText(QStringLiteral("300"));
        QCoreApplication::processEvents(); // the accounts of init() told first
        // Flushes posted events as well, so the reload counter below only sees messages caused by
        // the save.
        QCoreApplication::sendPostedEvents();
        int reloads = 0;
        // The handler only counts RefreshFinaBatch messages; nothing else is done with them.
        window_->setMessageHandler(app::MainMessage::RefreshFinaBatch,
                                   [&reloads](const app::MainMessageEvent&) { ++reloads; });
        form_->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        QVERIFY(prompts_.warnings.isEmpty());
        QVERIFY(!form_->isVisible());
        QCoreApplication::processEvents(); // the change hub, then its message 1128
        // A second pass is needed because the reload message is posted only while the first pass
        // handles the change hub.
        QCoreApplication::processEvents();
        QCOMPARE(reloads, 1);
        QCOMPARE(store::scalar(dm_->conn(), QStringLiteral("SELECT CurBal FROM dFinaInfo WHERE FinaID = ?"),
                               {ids_[QStringLiteral("工商银行")]}).toInt(), 1300);
    }

    // A 500 loan from 张三 to 钱包 is posted directly, and its batch is found by SpeciID. Opening that
    // batch gives the lending kind with the destination open. Its repayment gives the receiving
    // kind with the destination locked. Marking it repaid works once; the second attempt fails
    // with exactly one warning.
    void theJournalOpensABusinessItsRepaymentAndTheRepaidMark() {
        ledger::SpeciBusiDraft d;
        d.busiProp = ledger::kSpeciPreOut;
        d.finaId = ids_[QStringLiteral("张三")];
        d.finaId2 = ids_[QStringLiteral("钱包")];
        d.occurBal = d.occurBal2 = *Money::parse(u"500");
        const int loan = ledger::postSpeciBusi(dm_->conn(), d).key;
        const qint64 batch = store::scalar(dm_->conn(), QStringLiteral("SELECT ID FROM tFinaBatch WHERE SpeciID = ? "
                                                                       "AND FinaItemType = 5"), {loan}).toLongLong();
        QCOMPARE(ledger::loanKindOf(dm_->conn(), loan), ledger::kSpeciPreOut);

        QVERIFY(windows_.speciBusi->openEditOfBatch(batch));
        QCOMPARE(window_->currentPage(), 2);
        QCOMPARE(form_->windowTitle(), QStringLiteral("借出业务"));
        QVERIFY(form_->findChild<QWidget*>(QStringLiteral("comboFinaAcctDest"))->isEnabled());

        QVERIFY(windows_.speciBusi->openRepaymentOfBatch(batch));
        QCOMPARE(form_->windowTitle(), QStringLiteral("收款业务"));
        QVERIFY(!form_->findChild<QWidget*>(QStringLiteral("comboFinaAcctDest"))->isEnabled());

        QVERIFY(windows_.speciBusi->markRepaidOfBatch(batch));
        QVERIFY(!windows_.speciBusi->markRepaidOfBatch(batch));
        QCOMPARE(prompts_.warnings, QStringList{ledger::kMsgSpeciAlreadyRepaid});
    }

private:
    std::unique_ptr<ProgramFolder> folder_;
    // Declared before dm_ and window_, which receive its address, so it outlives them; it records
    // the warnings that the dialogs raise.
    ScriptedPrompts prompts_;
    std::unique_ptr<app::TDM> dm_;
    std::unique_ptr<app::TfrmMain> window_;
    app::LedgerWindows windows_;
    // Not owned; it points at the dialog inside windows_.speciBusi and is set again by each
    // init().
    ledger::TSpeciBusiForm* form_ = nullptr;
    QMap<QString, int> ids_;
};

// QTEST_MAIN supplies main(), which runs each private slot with init() before it and cleanup()
// after it, once per data row.
QTEST_MAIN(SpeciBusiEntryTest)
#include "test_speci_busi_entry.moc"
