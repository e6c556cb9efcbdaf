// The ledger's pages inside the main window: the category page opened by message 1132 with the
// kind's radio button checked, and an account added on its page listed after message 1129.
#include "AppTestSupport.h"
#include "app/MainMessages.h"
#include "app/Navigation.h"
#include "app/StandardHooks.h"
#include "app/forms/LedgerPages.h"
#include "app/forms/uMain.h"
#include "app/forms/AccountEditorRoute.h"
#include "ledger/forms/uFinaAcct.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "ledger/forms/uFinaInfoSelect.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QScreen>
#include <QLabel>
#include <QTest>
#include <QToolButton>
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

    // The picker's "增加…账户" opens the account dialog for the picker, which shows the new
    // account afterwards; a page that docks the dialog meanwhile takes it over, and the
    // account saved there is listed on the pages instead.
    void accountDialogAnswersWhoAskedForIt_data() {
        QTest::addColumn<bool>("pageTakesOver");
        QTest::newRow("picker keeps it") << false;
        QTest::newRow("page takes it over") << true;
    }
    void accountDialogAnswersWhoAskedForIt() {
        QFETCH(bool, pageTakesOver);
        using Asker = app::AccountEditorRoute::Asker;
        auto* route = window_->findChild<app::AccountEditorRoute*>();
        QVERIFY(route);
        ledger::TFinaInfoSelectForm* picker = windows_.finaInfoSelect;
        ledger::TBoundField field;
        picker->showFor(ledger::TFinaPickerConfig{{}, ledger::kFinaTypeBank, false, false}, &field,
                        nullptr, nullptr, nullptr);
        picker->findChild<QToolButton*>(QStringLiteral("btnAddAcct"))->click();
        ledger::TFinaInfoEditForm* form = windows_.finaInfoEdit;
        QVERIFY(form->isVisible());
        QCOMPARE(route->asker(), Asker::Picker);

        QVERIFY(window_->navPage(1)->selectItem(QStringLiteral("FinaTypeBankAction")));
        QWidget* page = window_->navPage(1)->itemPage(QStringLiteral("FinaTypeBankAction"));
        if (pageTakesOver) {
            page->findChild<QAction*>(QStringLiteral("FinaInfoAddAction"))->trigger();
            QVERIFY(qobject_cast<ledger::TFinaAcctPage*>(form->parentWidget()));
            QCOMPARE(route->asker(), Asker::Page);
        }
        form->findChild<QComboBox*>(QStringLiteral("cbFinaName"))->setEditText(QStringLiteral("工资卡"));
        form->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        QCOMPARE(route->asker(), Asker::Nobody);
        QVERIFY(!picker->isVisible());
        QCoreApplication::sendPostedEvents(window_.get());
        auto* grid = page->findChild<QTableWidget*>(QStringLiteral("gridFinaInfo"));
        QCOMPARE(picker->isVisible(), !pageTakesOver);
        QCOMPARE(grid->rowCount(), pageTakesOver ? 1 : 0);
        if (!pageTakesOver)
            QCOMPARE(picker->currentFinaId(), 1001);
        QCOMPARE(route->takeSavedAsker(), Asker::Nobody); // taken by message 1129
    }

    // "增加应收账户" from the picker, after the dialog was docked on a page (stretched to it): a
    // window of its own, sized to its fields, wholly on the screen, taking the typing at once.
    void accountDialogFromThePickerIsOnScreenAndTakesTheTyping() {
        window_->resize(1024, 700);
        QVERIFY(window_->navPage(1)->selectItem(QStringLiteral("FinaTypeBankAction")));
        QWidget* page = window_->navPage(1)->itemPage(QStringLiteral("FinaTypeBankAction"));
        page->findChild<QAction*>(QStringLiteral("FinaInfoAddAction"))->trigger();
        ledger::TFinaInfoEditForm* form = windows_.finaInfoEdit;
        form->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();

        ledger::TFinaInfoSelectForm* picker = windows_.finaInfoSelect;
        ledger::TBoundField field;
        picker->showFor(ledger::TFinaPickerConfig{{}, ledger::kFinaTypeDebit, false, false}, &field,
                        nullptr, nullptr, nullptr);
        picker->findChild<QToolButton*>(QStringLiteral("btnAddAcct"))->click();
        QVERIFY(form->isVisible() && form->isWindow());
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QStringLiteral("增加应收款账户"));
        QVERIFY(QTest::qWaitForWindowActive(form));
        const QRect area = form->screen()->availableGeometry();
        QVERIFY2(area.contains(form->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(form->frameGeometry().x()).arg(form->frameGeometry().y())
                                .arg(form->frameGeometry().width()).arg(form->frameGeometry().height())));
        QCOMPARE(form->size(), form->sizeHint().expandedTo(form->minimumSize())); // not stretched
        auto* name = form->findChild<QComboBox*>(QStringLiteral("cbFinaName"));
        // The dialog's own focus is its name field (the offscreen platform hands the activation
        // back to the main window afterwards, which a window manager does not).
        QWidget* focus = form->focusWidget();
        QVERIFY2(focus && (focus == name || name->isAncestorOf(focus)),
                 focus ? qPrintable(focus->objectName()) : "none");
        QTest::keyClicks(focus, QStringLiteral("zhangsan"));
        QCOMPARE(name->currentText(), QStringLiteral("zhangsan"));
        form->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }

    // The shut-down closes the data file while the ledger windows still exist: none of them
    // may hold the connection, or Qt reports it "still in use" when it goes.
    void closingLeavesNoConnectionInUse() {
        QVERIFY(window_->navPage(1)->selectItem(QStringLiteral("FinaTypeBankAction")));
        window_->showPage(4);
        QVERIFY(window_->navPage(4)->selectItem(QStringLiteral("DefFinaItemAction")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("removeDatabase|still in use")));
        window_->close();
        QVERIFY(!dm_->isOpen());
    }

    // Every editable combo of every page keeps what is typed: none completes inline.
    void noEditableComboCompletesInline() {
        for (const app::NavGroup& group : app::navigationGroups())
            for (const app::NavItem& item : group.items)
                if (!item.hiddenByDesign && item.action != QLatin1String("ToolCalcAction"))
                    window_->navPage(group.page)->selectItem(item.action);
        windows_.finaInfoEdit->openNew(ledger::kFinaTypeBank);
        QList<QComboBox*> combos = window_->findChildren<QComboBox*>();
        for (QWidget* top : QApplication::topLevelWidgets())
            combos += top->findChildren<QComboBox*>();
        int editable = 0;
        for (QComboBox* combo : std::as_const(combos)) {
            if (!combo->isEditable())
                continue;
            ++editable;
            QVERIFY2(!combo->completer() ||
                         combo->completer()->completionMode() != QCompleter::InlineCompletion,
                     qPrintable(combo->objectName()));
        }
        QVERIFY(editable >= 2); // the account name and the recovery question at least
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
