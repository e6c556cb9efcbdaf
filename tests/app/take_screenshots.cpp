// Saves pictures of the main window for the documentation: the login face, every page after
// login, the password page and the rights window. It runs the real program parts on the
// program folder it is given (a copy of the template), under whatever display it gets
// (scripts/screenshots.sh starts it under Xvfb).
//
//   take-screenshots PROGRAM_FOLDER OUTPUT_FOLDER
#include "../support/Screenshots.h"
#include "app/Navigation.h"
#include "app/StandardHooks.h"
#include "app/forms/uFuncRight.h"
#include "app/forms/DesktopTools.h"
#include "app/forms/DiaryPage.h"
#include "app/forms/uInfoTip.h"
#include "organizer/forms/uDesktop.h"
#include "organizer/forms/uWarnInfoEdit.h"
#include "app/forms/JournalPage.h"
#include "app/forms/GoodsPages.h"
#include "app/forms/InvestPages.h"
#include "app/forms/OverviewPage.h"
#include "app/forms/LedgerPages.h"
#include "reports/forms/uFinaLog.h"
#include "app/forms/uMain.h"
#include "ledger/forms/uFinaInfoEdit.h"
#include "store/AppPaths.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "trade/Goods.h"
#include "trade/forms/GoodsTypeTree.h"
#include "trade/forms/uGoodsBatch.h"
#include "trade/forms/uGoodsInfoSelect.h"
#include "ledger/Accounts.h"
#include <QTableWidget>
#include "trade/forms/uGoodsInfo.h"
#include "trade/forms/uGoodsInfoEdit.h"
#include "invest/forms/uFinaSave.h"
#include "invest/forms/uLifeInfo.h"
#include "invest/forms/uPropInfo.h"
#include "ledger/forms/uFinaInfoSelect.h"
#include "../support/TypeText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <cstdio>

using tavenor::testing::TerminalPrompts;

// Runs the whole program on a given program folder and saves a picture of each screen: the login
// face, the main pages after login, then scenes it sets up itself. It builds those scenes by
// adding goods, accounts, customers and reminders through library calls, and by clicking and
// typing into the forms. All steps run in one fixed order on one window, so each scene starts from
// the state the last one left; that is why dialogs are cancelled or hidden after their picture.
// Every saveScreenshot result is folded into ok, so a failed picture does not stop the run but
// makes the exit code 1. A wrong argument count gives 2, and a start that does not finish or a
// failed login gives 1 at once.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Windows that are pictured and then hidden or closed must not end the application while later
    // steps still need it.
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    // arguments() includes the program's own name, so two arguments make three entries.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: take-screenshots PROGRAM_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    // The locale and font are fixed, so numbers, dates and Chinese text come out the same on
    // whatever display the run gets.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    const QString out = args[2];
    QDir().mkpath(out);

    using namespace tavenor;
    // The program paths are built from the entry named tavenor inside the given folder.
    const auto paths = store::AppPaths::forProgram(QDir(args[1]).filePath(QStringLiteral("tavenor")));
    TerminalPrompts prompts;
    app::TDM dm(paths);
    app::TfrmMain window(dm, app::standardHooks(), &prompts);
    const auto ledgerWindows = app::installLedgerPages(window, dm);
    reports::TFinaLogPage* journal = app::installJournalPage(window, dm, &ledgerWindows);
    app::installDiaryPage(window, dm, dm.hub());
    app::installGoodsPages(window, dm, &dm.hub());
    app::installInvestPages(window, dm, ledgerWindows);
    app::installOverviewPage(window, dm);
    // The spy is attached before show(), so a startFinished emitted during start-up is not missed.
    // Without that signal within 60 seconds, or with dm.started false, the run ends with 1.
    QSignalSpy finished(&window, &app::TfrmMain::startFinished);
    window.resize(1100, 720);
    window.show();
    if (!finished.wait(60000) || !dm.started)
        return 1;
    // From here on, every picture's result is and-ed into ok, so one failed save does not stop the
    // later pictures but makes the exit code 1.
    bool ok = tavenor::testing::saveScreenshot(&window, out, QStringLiteral("login"));

    // Logs in through the form's own button; if that leaves dm.loggedIn false, there is nothing
    // more to picture.
    window.findChild<QPushButton*>(QStringLiteral("btnLogin"))->click();
    if (!dm.loggedIn)
        return 1;
    for (const app::MainPage& page : app::mainPages()) {
        // Index 0 is skipped; every other main page gets a picture named by its index, for example
        // page-3.
        if (page.index == 0)
            continue;
        window.showPage(page.index);
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("page-%1").arg(page.index));
    }
    // The journal of this month in both styles.
    window.showPage(2);
    // Quick view 5 is chosen before both pictures, and the journal is set to the account style
    // afterwards, before the page is left.
    journal->chooseQuickView(5);
    ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("journal"));
    journal->setStyle(reports::JournalStyle::Business);
    ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("journal-business"));
    journal->setStyle(reports::JournalStyle::Account);
    window.showPage(1);
    window.navPage(1)->selectItem(QStringLiteral("FinaTypeMoneyAction"));
    ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("accounts"));
    // The account dialog docked beside the list, for the type with the longest hints.
    window.navPage(1)->selectItem(QStringLiteral("FinaTypeDebitAction"));
    // Each step here is guarded: the add action is triggered only when the page and the action
    // exist, and the dialog is pictured only if it became visible.
    if (QWidget* page = window.navPage(1)->itemPage(QStringLiteral("FinaTypeDebitAction")))
        if (auto* add = page->findChild<QAction*>(QStringLiteral("FinaInfoAddAction")))
            add->trigger();
    if (ledgerWindows.finaInfoEdit->isVisible())
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("account-dialog"));
    window.showPage(5);
    window.navPage(5)->selectItem(QStringLiteral("ToolCapitalAction"));
    // The capital-amount tool is pictured only when its entry field exists, after its button has
    // converted the amount.
    if (auto* amount = window.findChild<QLineEdit*>(QStringLiteral("edAmount"))) {
        amount->setText(QStringLiteral("1234.50"));
        window.findChild<QPushButton*>(QStringLiteral("btnConvert"))->click();
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("capitals"));
    }
    window.showPage(4);
    window.navPage(4)->selectItem(QStringLiteral("DefFinaItemAction"));
    ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("items"));
    // The goods catalogue: a few types and goods, the goods window open on the page, the stock.
    {
        // addGoodsType() takes the parent's key (0 for a top-level type) and returns the new key,
        // so 果汁 goes under 饮料 and 文具 stands beside 饮料.
        const qint64 drinks = trade::addGoodsType(dm.conn(), 0, QStringLiteral("饮料")).key;
        const qint64 juice = trade::addGoodsType(dm.conn(), drinks, QStringLiteral("果汁")).key;
        trade::addGoodsType(dm.conn(), 0, QStringLiteral("文具"));
        const char* const names[] = {"苹果汁500ml", "橙汁1L", "葡萄汁", "矿泉水"};
        // Four goods with stock 10, 20, 30 and 40 and the same prices; the first three go under
        // 果汁, 矿泉水 under 饮料, and only the first one has a 规格.
        for (int i = 0; i < 4; ++i) {
            trade::GoodsDraft d = trade::newGoodsDraft(dm.conn());
            d.goodsName = QString::fromUtf8(names[i]);
            d.specifi = i == 0 ? QStringLiteral("500ml") : QString();
            d.stock = QString::number(10 * (i + 1));
            d.priceIn = QStringLiteral("2.5");
            d.priceOut = QStringLiteral("4");
            trade::addGoods(dm.conn(), i < 3 ? juice : drinks, d, dm.pickLists());
        }
    }
    window.navPage(4)->selectItem(QStringLiteral("DefGoodsInfoAction"));
    if (auto* goods = window.findChild<trade::TGoodsInfoPage*>()) {
        // The grid is reloaded on the key stored in the third-level item under the tree's first
        // top-level item; the chain of calls needs those items to exist.
        goods->reload(goods->tree()->topLevelItem(0)->child(0)->child(0)->data(0, Qt::UserRole).toLongLong());
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("goods"));
        // A current row gives the edit action something to edit. The edit form is cancelled after
        // its picture so later steps do not find it open.
        goods->grid()->setCurrentIndex(goods->grid()->model()->index(0, 0));
        goods->findChild<QAction*>(QStringLiteral("GoodsInfoEditAction"))->trigger();
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("goods-edit"));
        goods->editForm()->cancel();
    }
    window.showPage(1);
    window.navPage(1)->selectItem(QStringLiteral("GoodsStockAction"));
    ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("goods-stock"));
    // A sale bill on the 记账 page: a cash account to settle on, a line typed by name, a payment;
    // then the goods picker that a text naming several goods opens.
    {
        ledger::AccountDraft cash;
        cash.finaTypeId = ledger::kFinaTypeMoney;
        cash.name = QStringLiteral("钱包");
        cash.balanceText = QStringLiteral("500");
        ledger::saveAccount(dm.conn(), cash);
    }
    window.showPage(2);
    window.navPage(2)->selectItem(QStringLiteral("FinaLogGoodsSaleAction"));
    // The bill is filled only when the sale action has opened its form and the form is visible.
    if (auto* bill = window.findChild<trade::TGoodsBatchForm*>(); bill && bill->isVisible()) {
        bill->grid()->item(0, trade::TGoodsBatchForm::ColName)->setText(QStringLiteral("橙汁"));
        // Events are processed after each cell, so the form reacts to the name before the quantity
        // is set, as it would between a user's edits.
        QCoreApplication::processEvents();
        bill->grid()->item(0, trade::TGoodsBatchForm::ColQty)->setText(QStringLiteral("3"));
        QCoreApplication::processEvents();
        bill->findChild<QLineEdit*>(QStringLiteral("editGoodsBal"))->setText(QStringLiteral("12"));
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("bill-sale"));
        bill->appendLine();
        // A name part that matches several goods opens the picker, which is pictured as its own
        // window and then hidden.
        bill->grid()->item(1, trade::TGoodsBatchForm::ColName)->setText(QStringLiteral("汁"));
        QCoreApplication::processEvents();
        if (bill->picker()->isVisible()) {
            ok &= tavenor::testing::saveScreenshot(bill->picker(), out, QStringLiteral("bill-picker"));
            bill->picker()->hide();
        }
        // Leaves the bill form through its cancel button before moving on to the registers.
        bill->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    }
    // The registers, typed into as a user does: keys into a cell, Enter; a refused rate; the
    // account picker on the account column; a delete answered No.
    auto typeCell = [](store::DataGrid* grid, int row, const QString& field, const QString& text) {
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, grid->model()->columnOf(field)));
        tavenor::testing::typeText(grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == grid) {
            std::fprintf(stderr, "no editor for %s\n", qPrintable(field));
            return;
        }
        tavenor::testing::typeText(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(50);
    };
    window.showPage(1);
    window.navPage(1)->selectItem(QStringLiteral("FinaSaveAction"));
    if (auto* savings = window.findChild<invest::TFinaSavePage*>()) {
        savings->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        QTest::qWait(50);
        typeCell(savings->grid(), 0, QStringLiteral("SaveAmt"), QStringLiteral("50000 元"));
        typeCell(savings->grid(), 0, QStringLiteral("SaveRate"), QStringLiteral("120")); // refused
        typeCell(savings->grid(), 0, QStringLiteral("SaveRate"), QStringLiteral("2.75"));
        savings->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        QTest::qWait(50);
        typeCell(savings->grid(), 1, QStringLiteral("SaveType"), QStringLiteral("贷款"));
        typeCell(savings->grid(), 1, QStringLiteral("SaveName"), QStringLiteral("商业贷款"));
        typeCell(savings->grid(), 1, QStringLiteral("SaveAmt"), QStringLiteral("120000"));
        typeCell(savings->grid(), 1, QStringLiteral("SaveRate"), QStringLiteral("4.9"));
        // The timer is armed before F2 because the account picker may hold its own event loop. It
        // fires 400 ms later, pictures the picker and hides it; the 800 ms wait below gives it
        // time to fire before the delete.
        QTimer::singleShot(400, [&] {
            ok &= tavenor::testing::saveScreenshot(ledgerWindows.finaInfoSelect, out, QStringLiteral("savings-picker"));
            ledgerWindows.finaInfoSelect->hide(); // closed without a choice
        });
        // F2 is pressed on row 1, column 1, to open the picker.
        savings->grid()->setCurrentIndex(savings->grid()->model()->index(1, 1));
        QTest::keyClick(savings->grid(), Qt::Key_F2);
        QTest::qWait(800);
        savings->findChild<QPushButton*>(QStringLiteral("btnDelete"))->click(); // answered No
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("savings"));
    }
    window.navPage(1)->selectItem(QStringLiteral("PropInfoAction"));
    if (auto* property = window.findChild<invest::TPropInfoPage*>()) {
        property->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        QTest::qWait(50);
        typeCell(property->grid(), 0, QStringLiteral("PropName"), QStringLiteral("冰箱"));
        typeCell(property->grid(), 0, QStringLiteral("PropBuyAmt"), QStringLiteral("3200"));
        typeCell(property->grid(), 0, QStringLiteral("PropNowAmt"), QStringLiteral("1500.5 元"));
        typeCell(property->grid(), 0, QStringLiteral("PropBuyDate"), QStringLiteral("2020-13-01")); // refused
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("property"));
    }
    window.showPage(4);
    window.navPage(4)->selectItem(QStringLiteral("LifeInfoAction"));
    if (auto* life = window.findChild<invest::TLifeInfoPage*>()) {
        life->initAction()->trigger();
        QTest::qWait(50);
        typeCell(life->grid(), 29, QStringLiteral("MyWish"), QStringLiteral("买房"));
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("life-plan"));
    }
    window.showPage(4);
    window.navPage(4)->selectItem(QStringLiteral("DefPwdAction"));
    ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("password"));
    // The 记事 page with today's note being written, then its month as a calendar.
    window.navPage(4)->selectItem(QStringLiteral("LogInfoAction"));
    // The note scene runs only when the 记事 form's memo boxes are found; RzDBMemo7 gets the plan
    // and RzDBMemo5 gets the text.
    if (auto* plan = window.findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo7"))) {
        plan->setPlainText(QStringLiteral("M1 交房租\nM2 给爸妈打电话\nM4 整理书架"));
        window.findChild<QPlainTextEdit*>(QStringLiteral("RzDBMemo5"))
            ->setPlainText(QStringLiteral("房租已交；电话打了半小时。\n午饭 25 元，比预算少。"));
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("diary"));
        // The memo viewer on the plan box (a double click), pictured, then closed with "OK".
        QTimer::singleShot(300, [&] {
            if (QWidget* viewer = QApplication::activeModalWidget()) {
                ok &= tavenor::testing::saveScreenshot(viewer, out, QStringLiteral("diary-memo"));
                if (auto* button = viewer->findChild<QPushButton*>(QStringLiteral("btnOK")))
                    button->click();
            }
        });
        QTest::mouseDClick(plan->viewport(), Qt::LeftButton);
        // The calendar style is pictured, then the page is switched back to the plain style.
        window.findChild<QRadioButton*>(QStringLiteral("rbDiaryCalendar"))->click();
        ok &= tavenor::testing::saveScreenshot(&window, out, QStringLiteral("diary-calendar"));
        window.findChild<QRadioButton*>(QStringLiteral("rbDiaryPlain"))->click();
    }
    // The desktop panel: its reminder page with a few reminders, the edit window, the data
    // search, and the tip of a reminder whose advance has begun.
    if (app::TDesktopTools* tools = window.desktopTools()) {
        using namespace tavenor::organizer;
        const Moment now = Moment::now();
        // Adds one reminder at `when` with the given type, frequency and state, taking its month
        // day from `when`. Types whose tens digit is 2 get a task command and have isWarn turned
        // off.
        auto add = [&](const char* title, int type, Moment when, int freq = 1, int state = 0) {
            Reminder r = newReminder(when);
            r.title = QString::fromUtf8(title);
            r.warnType = type;
            r.freqType = freq;
            r.freqMonthTime = when.date().day();
            r.state = state;
            if (type / 10 == 2) {
                r.taskName = QStringLiteral("/usr/bin/true");
                r.isWarn = false;
            }
            saveReminder(dm.conn(), r);
        };
        // Times are built from the start of today, so the list shows the same reminders whatever
        // day the run happens on.
        add("交电费", 11, now.startOfDay().addSecs(9 * 3600));
        add("接孩子放学", 13, now.startOfDay().addSecs(16 * 3600 + 30 * 60));
        add("每月对账", 13, now.startOfDay(), 3);
        add("备份账本", 23, now.startOfDay().addSecs(22 * 3600));
        add("健身（暂停）", 13, now.startOfDay().addSecs(19 * 3600), 1, 1);
        // Lets queued events run after the saves, before the panel is shown.
        QCoreApplication::processEvents();
        TDesktopForm* panel = tools->panel();
        panel->showPage(TDesktopForm::Page::Reminders);
        panel->findChild<QRadioButton*>(QStringLiteral("rbAll"))->click();
        ok &= tavenor::testing::saveScreenshot(panel, out, QStringLiteral("desktop-reminders"));
        // The new reminder's edit form gets a type and a title, is pictured, and is then closed
        // through its cancel button.
        panel->findChild<QAction*>(QStringLiteral("WarnAddAction"))->trigger();
        if (auto* kind = panel->editForm()->findChild<QComboBox*>(QStringLiteral("cbWarnType")))
            kind->setCurrentIndex(kind->findText(QStringLiteral("间隔提醒")));
        panel->editForm()->findChild<QLineEdit*>(QStringLiteral("edtWarnTitle"))->setText(QStringLiteral("喝水"));
        ok &= tavenor::testing::saveScreenshot(panel->editForm(), out, QStringLiteral("reminder-edit"));
        panel->editForm()->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        panel->showPage(TDesktopForm::Page::Search);
        // Two customers whose names contain 王 are added, so the search on 王 has hits to show.
        store::exec(dm.conn(), QStringLiteral("INSERT INTO dCustInfo(CustName, Tel, Address) VALUES"
                                              "('王小明', '13800001234', '北京市海淀区'), ('王芳', '13900005678', '上海')"));
        panel->findChild<QComboBox*>(QStringLiteral("cbSearchText"))->setEditText(QStringLiteral("王"));
        panel->search();
        ok &= tavenor::testing::saveScreenshot(panel, out, QStringLiteral("desktop-search"));
        panel->hide();
        // A reminder five minutes ahead of now. checkNow() runs the alarm check at once instead of
        // waiting for it, and the tip it raises is pictured and then hidden.
        add("开会", 11, now.addSecs(300));
        QCoreApplication::processEvents();
        tools->alarm()->checkNow();
        ok &= tavenor::testing::saveScreenshot(tools->tip(), out, QStringLiteral("reminder-tip"));
        tools->tip()->hide();
    }
    // The rights window is requested through a posted message, so events are processed before it
    // is looked up.
    app::postMainMessage(&window, app::MainMessage::FuncRight);
    QCoreApplication::processEvents();
    if (auto* rights = window.findChild<app::TFuncRightForm*>())
        ok &= tavenor::testing::saveScreenshot(rights, out, QStringLiteral("rights"));
    // Closes the main window; the exit code is 0 only if every picture was saved.
    window.close();
    return ok ? 0 : 1;
}
