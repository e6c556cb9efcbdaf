// The main window frame driven offscreen by object name: login, navigation before and after
// login, the goods face, function rights at the next start, the idle lock, the password page
// and messages posted to the window.
#include "AppTestSupport.h"
#include "../support/TypeText.h"
#include "app/IdleWatch.h"
#include "app/Login.h"
#include "app/MainMessages.h"
#include "app/forms/uCapitalTool.h"
#include "app/forms/uComingSoon.h"
#include "app/forms/uFuncRight.h"
#include "app/forms/uBookkeepingPage.h"
#include "app/forms/uMain.h"
#include "app/forms/uMainStatus.h"
#include "organizer/forms/DateWin.h"
#include "store/ConfigStore.h"
#include "store/PasswordHash.h"

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavenor;
using namespace tavenor::testing;

namespace {

// Drives the real main window on an offscreen platform, finding its widgets and actions by object
// name and checking the data module's state, the scripted prompts and the stored settings after
// each step. Each test builds a Session: a program folder whose data file can first be changed
// through writeBooks, then a data module and TfrmMain created by start, which waits for the
// window's startFinished signal. Message boxes and input dialogs go to ScriptedPrompts, which
// records warnings, infos and prompts and hands back queued inputs, so no dialog blocks. Tests of
// the next start call restart and start on the same folder, so the data file carries settings
// across. Where the window acts through posted messages, QTRY_ macros run the event loop until the
// result appears.
void writeBooks(const QString& path, const std::function<void(const QSqlDatabase&)>& change) {
    QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
    change(db);
    store::closeDatabase(db);
}

// One program folder, its data module and the main window, started up to the login face.
struct Session {
    // Members are destroyed in reverse order, so the window goes before the data module it was
    // given and the folder goes last.
    ProgramFolder folder;
    // Records every warning, info and input prompt the window shows and answers input dialogs from
    // its inputs list in order.
    ScriptedPrompts prompts;
    std::unique_ptr<app::TDM> dm;
    std::unique_ptr<app::TfrmMain> window;

    // prepare writes into the data file before anything opens it, since dm and window are only
    // created by start.
    explicit Session(const std::function<void(const QSqlDatabase&)>& prepare = {}) {
        if (prepare)
            writeBooks(folder.paths.dataFile(), prepare);
    }
    // Returns true only when startFinished arrives within 10 s and the data module reports it
    // started.
    bool start() {
        dm = std::make_unique<app::TDM>(folder.paths);
        window = std::make_unique<app::TfrmMain>(*dm, app::LifecycleHooks{}, &prompts);
        // The spy is attached before show, so a signal emitted while showing is not missed.
        QSignalSpy finished(window.get(), &app::TfrmMain::startFinished);
        window->show();
        return finished.wait(10000) && dm->started;
    }
    // Closes the window, then destroys it before the data module, leaving the folder and its data
    // file in place for the next start.
    void restart() {
        window->close();
        window.reset();
        dm.reset();
    }
    template <typename T> T* find(const char* name) const {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QLineEdit* password() const { return find<QLineEdit>("edLoginPwd"); }
    QPushButton* loginButton() const { return find<QPushButton>("btnLogin"); }
    // setText replaces the field outright; the button is then clicked as a user would.
    void typeAndLogin(const QString& typed) {
        password()->setText(typed);
        QTest::mouseClick(loginButton(), Qt::LeftButton);
    }
    // Relies on the field being prefilled with the factory password, which happens only while no
    // other password is stored.
    void loginWithFactoryPassword() {
        QTest::keyClick(password(), Qt::Key_Return);
        QVERIFY(dm->loggedIn);
    }
    // Looks the button up by the object name mainPages lists for that page index.
    QToolButton* pageButton(int page) const {
        return find<QToolButton>(app::mainPages().at(page).button.toLatin1().constData());
    }
};

} // namespace

class MainFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh data file keeps the factory password 654321, which the window types in; Enter in the
    // field logs in like the button.
    void factoryPasswordIsPrefilledAndEnterLogsIn() {
        Session s;
        QVERIFY(s.start());
        QCOMPARE(s.password()->text(), QStringLiteral("654321"));
        QVERIFY(s.loginButton()->isEnabled());
        QCOMPARE(s.loginButton()->toolTip(), QStringLiteral("输入正确密码后点登录，进入理财管理。"));
        QVERIFY(!s.find<QPushButton>("lbPwdFound")->isEnabled());
        QTest::keyClick(s.password(), Qt::Key_Return);
        QVERIFY(s.dm->loggedIn);
        QVERIFY(s.prompts.warnings.isEmpty());
        QVERIFY(s.find<QFrame>("panelLogin")->isHidden());
        QVERIFY(s.password()->text().isEmpty()); // nothing typed stays behind
        // The working face opens on "我的账户" with its overview chosen.
        QCOMPARE(s.window->currentPage(), 1);
        QCOMPARE(s.window->navPage(1)->currentAction(), QStringLiteral("FinaInfoShowAction"));
        // Pages 1 to 5 all become reachable after login; page 0 is the welcome face.
        for (int page = 1; page <= 5; ++page)
            QVERIFY(s.pageButton(page)->isEnabled());
    }

    // The password check (Argon2id, up to a second) runs off the window's thread: the window
    // keeps handling its events meanwhile, under the busy cursor. A wrong password does
    // nothing else, so every event handled during the press was handled during the check.
    void passwordCheckKeepsTheWindowPainting() {
        Session s;
        QVERIFY(s.start());
        int ticks = 0;
        bool busy = false;
        QTimer ticker;
        // A zero-interval timer fires whenever the event loop is free, so ticks counts event
        // rounds and busy records whether any of them saw the wait cursor.
        connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            busy = busy || (QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });
        ticker.start(0);
        // The click returns only after the check, so every tick counted happened while it ran.
        s.typeAndLogin(QStringLiteral("wrong"));
        ticker.stop();
        QCOMPARE(s.prompts.warnings, QStringList{app::kMsgWrongPassword});
        QVERIFY(ticks > 0);
        QVERIFY(busy);
        // The override cursor is restored once the check ends.
        QVERIFY(!QApplication::overrideCursor());
    }

    void loginPaths_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<bool>("closed");
        // stored is written through setPassword before start; each typed entry is one press of the
        // button.
        QTest::newRow("right") << "开门 123" << QStringList{"开门 123"} << true << 0 << false;
        QTest::newRow("outer blanks trimmed") << "开门 123" << QStringList{"  开门 123 "} << true << 0
                                              << false;
        QTest::newRow("inner blanks kept") << "开门 123" << QStringList{"开门123"} << false << 1
                                           << false;
        QTest::newRow("wrong, then right") << "abc" << QStringList{"abd", "abc"} << true << 1
                                           << false;
        // Trace: x and y give two warnings, and the third press closes the window and the data
        // module without logging in, although abc is right.
        QTest::newRow("third press closes the program")
            << "abc" << QStringList{"x", "y", "abc"} << false << 2 << true;
        QTest::newRow("no password, empty field") << "" << QStringList{""} << true << 0 << false;
    }
    void loginPaths() {
        QFETCH(QString, stored);
        QFETCH(QStringList, typed);
        QFETCH(bool, loggedIn);
        QFETCH(int, warnings);
        QFETCH(bool, closed);
        Session s([&](const QSqlDatabase& db) { app::setPassword(db, stored); });
        QVERIFY(s.start());
        QVERIFY(s.password()->text().isEmpty()); // only the factory password is typed in
        for (const QString& t : typed)
            s.typeAndLogin(t);
        QCOMPARE(s.dm->loggedIn, loggedIn);
        QCOMPARE(s.prompts.warnings.size(), warnings);
        for (const QString& w : s.prompts.warnings)
            QCOMPARE(w, QStringLiteral("您输入的密码不对，请重试！"));
        // Closed means both the window hidden and the data module shut.
        QCOMPARE(!s.window->isVisible(), closed);
        QCOMPARE(!s.dm->isOpen(), closed); // closing is the orderly shut-down
    }

    void pagesAreRefusedBeforeLogin() {
        Session s;
        QVERIFY(s.start());
        // Disabled, and drawn so: the text keeps the style's grey of disabled buttons.
        const QColor disabledText =
            QApplication::palette(s.pageButton(1)).color(QPalette::Disabled, QPalette::ButtonText);
        // Guards against a style whose disabled grey is black, which would make the per-button
        // comparison prove nothing.
        QVERIFY(disabledText != QColor(Qt::black));
        for (int page = 1; page <= 5; ++page) {
            QVERIFY(!s.pageButton(page)->isEnabled());
            QCOMPARE(s.pageButton(page)->palette().color(QPalette::Disabled, QPalette::ButtonText),
                     disabledText);
            // showPage reports refusal with false, and the window stays on page 0.
            QVERIFY(!s.window->showPage(page));
        }
        QCOMPARE(s.window->currentPage(), 0);
        QVERIFY(!s.find<QAction>("DefPwdAction")->isEnabled());
        auto* hint = s.find<QLabel>("lbWelcomeHint");
        // The welcome hint asks for a login only until one happens, and does not bring the request
        // back when page 0 is shown again.
        QVERIFY(hint->text().endsWith(QStringLiteral("请先到右上角登录。")));
        s.loginWithFactoryPassword();
        QVERIFY(!hint->text().contains(QStringLiteral("登录")));
        s.window->showPage(0);
        QVERIFY(!hint->text().contains(QStringLiteral("登录")));
        // Once logged in, clicking a page button works like showPage.
        QTest::mouseClick(s.pageButton(4), Qt::LeftButton);
        QCOMPARE(s.window->currentPage(), 4);
        // The current button is bold in red 255/0/128, the others regular black.
        QVERIFY(s.pageButton(4)->font().bold());
        QCOMPARE(s.pageButton(4)->palette().color(QPalette::ButtonText), QColor(255, 0, 128));
        QVERIFY(!s.pageButton(1)->font().bold());
        QCOMPARE(s.pageButton(1)->palette().color(QPalette::ButtonText), QColor(Qt::black));
    }

    // The window's place and size come back on the next run.
    void sizeAndPlaceAreRemembered() {
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        // The wanted rectangle is inset from the screen's free area so it fits; the comparison
        // uses the geometry the window actually got, since the platform may adjust it.
        const QRect area = s.window->screen()->availableGeometry();
        const QRect wanted(area.left() + 30, area.top() + 20, area.width() - 60, area.height() - 50);
        s.window->setGeometry(wanted);
        QCoreApplication::processEvents();
        const QRect had = s.window->geometry();
        // restart keeps the folder, so the second start reads what the first session left in the
        // data file.
        s.restart();
        QVERIFY(s.start());
        QCOMPARE(s.window->geometry(), had);
    }

    void selectingTheShownPageDoesNothing() {
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        // pageLeaving carries the index of the page being left as its first argument.
        QSignalSpy leaving(s.window.get(), &app::TfrmMain::pageLeaving);
        // Page 1 is already shown after login, so showing it again returns true but emits nothing.
        QVERIFY(s.window->showPage(1));
        QCOMPARE(leaving.size(), 0);
        QVERIFY(s.window->showPage(3));
        QCOMPARE(leaving.size(), 1);
        QCOMPARE(leaving.at(0).at(0).toInt(), 1);
    }

    void itemsWithoutTheirFunctionSayItIsComing() {
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        s.window->showPage(5);
        // Triggering the action selects its item in page 5's navigation; what opens is the
        // coming-soon page.
        s.find<QAction>("StockInfoHAAction")->trigger();
        auto* page = qobject_cast<app::TComingSoonPage*>(
            s.window->navPage(5)->itemPage(QStringLiteral("StockInfoHAAction")));
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->findChild<QLabel*>("lbComingSoon")->text(),
                 QStringLiteral("该功能正在建设中，敬请期待。"));
    }

    // Items of the 记账 page still being built dock their placeholder above the journal; the
    // page itself (with the journal) stays on view.
    void bookkeepingItemsDockTheirPlaceholder_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::newRow("买入") << "FinaLogStockBuyAction" << "买入";
        QTest::newRow("卖出") << "FinaLogStockSaleAction" << "卖出";
        QTest::newRow("采购") << "FinaLogGoodsBuyAction" << "采购";
        QTest::newRow("销售") << "FinaLogGoodsSaleAction" << "销售";
        QTest::newRow("POS收银") << "FinaLogGoodsPosAction" << "POS收银";
    }
    void bookkeepingItemsDockTheirPlaceholder() {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        // The bookkeeping page is looked up in the window before its page is shown.
        QWidget* bookkeeping = app::TBookkeepingPage::of(*s.window);
        s.window->showPage(2);
        QVERIFY(bookkeeping && bookkeeping->isVisible());
        s.find<QAction>(action.toLatin1().constData())->trigger();
        QVERIFY(bookkeeping->isVisible());
        auto* soon = bookkeeping->findChild<app::TComingSoonPage*>();
        QVERIFY(soon && soon->isVisible());
        // The coming-soon page sits inside the dock host above the journal, and no item page of
        // its own is registered for the action.
        QVERIFY(s.find<QWidget>("dockHost")->isAncestorOf(soon));
        QCOMPARE(soon->findChild<QLabel*>("lbComingSoonTitle")->text(), caption);
        QVERIFY(!s.window->navPage(2)->itemPage(action));
    }

    void goodsButtons_data() {
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("warnings");
        // The whole warning list is compared, so a row expecting none fails on any message shown.
        const QStringList loginFirst{QStringLiteral("请先登录！")};
        QTest::newRow("1011 before login") << false << 1011 << 0 << "" << loginFirst;
        QTest::newRow("1034 before login") << false << 1034 << 0 << "" << loginFirst;
        QTest::newRow("1011 商品管理") << true << 1011 << 4 << "DefGoodsInfoAction" << QStringList{};
        QTest::newRow("1012 账户管理") << true << 1012 << 1 << "FinaTypeMoneyAction" << QStringList{};
        // 1023 opens page 2 with the coming-soon page docked, so no current action is compared; an
        // empty action column skips that check.
        QTest::newRow("1023 POS收银 (docked on the journal)") << true << 1023 << 2 << ""
                                    << QStringList{};
        QTest::newRow("1032 the journal only") << true << 1032 << 2 << "" << QStringList{};
        QTest::newRow("1033 库存变动查询") << true << 1033 << 3 << "GoodsQueryStockAction"
                                      << QStringList{};
    }
    void goodsButtons() {
        QFETCH(bool, logIn);
        QFETCH(int, number);
        QFETCH(int, page);
        QFETCH(QString, action);
        QFETCH(QStringList, warnings);
        // Storing kGoodsEdition under System/default makes the welcome face open on the goods tab
        // with the welcome hint hidden.
        Session s([](const QSqlDatabase& db) {
            store::writeSetting(db, "System", "default", QString::fromLatin1(app::kGoodsEdition));
        });
        QVERIFY(s.start());
        auto* pgWelcome = s.find<QStackedWidget>("pgWelcome");
        QCOMPARE(pgWelcome->currentWidget()->objectName(), QStringLiteral("tabGoods"));
        QVERIFY(s.find<QLabel>("lbWelcomeHint")->isHidden());
        if (logIn) {
            // "登录" brings the login panel onto the goods face.
            QTest::mouseClick(s.find<QToolButton>("btnGoods1002"), Qt::LeftButton);
            QVERIFY(s.find<QFrame>("panelLogin")->isVisible());
            s.loginWithFactoryPassword();
        }
        // Returns to page 0, where the goods tab is, before clicking.
        s.window->showPage(0);
        // The button name is built from the number, such as btnGoods1011.
        QTest::mouseClick(s.find<QToolButton>(QStringLiteral("btnGoods%1").arg(number).toLatin1()),
                          Qt::LeftButton);
        QCOMPARE(s.prompts.warnings, warnings);
        QCOMPARE(s.window->currentPage(), page);
        if (!action.isEmpty())
            QCOMPARE(s.window->navPage(page)->currentAction(), action);
    }

    void exitButtonWorksBeforeLogin() {
        Session s;
        QVERIFY(s.start());
        // 1003 ends the program without a login, shutting the data module as well.
        QTest::mouseClick(s.find<QToolButton>("btnGoods1003"), Qt::LeftButton);
        QVERIFY(!s.window->isVisible());
        QVERIFY(!s.dm->isOpen());
    }

    // Rights set in the window take effect at the next start.
    void rightsHideItemsAndGroupsAtTheNextStart() {
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        // The rights form opens from a posted message, so it exists only after the event loop has
        // run; QTRY_VERIFY waits for it.
        app::postMainMessage(s.window.get(), app::MainMessage::FuncRight);
        QTRY_VERIFY(s.window->findChild<app::TFuncRightForm*>());
        auto* form = s.window->findChild<app::TFuncRightForm*>();
        QCOMPARE(form->windowTitle(), QStringLiteral("功能权限"));
        QCOMPARE(form->findChild<QLabel*>("lbNote")->text(),
                 QStringLiteral("提示：未设置的功能，下次启动时不显示"));
        auto* tree = form->findChild<QTreeWidget*>("checkTree");
        QCOMPARE(tree->topLevelItemCount(), 5);
        // Unchecking 现金 switches off one item; 买入 and 卖出 are every item of the 投资 group, so that
        // group's frame should also be hidden at the next start.
        for (const QString& caption : {QStringLiteral("现金"), QStringLiteral("买入"),
                                       QStringLiteral("卖出")})
            tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive)
                .first()
                ->setCheckState(0, Qt::Unchecked);
        // Enter in the tree saves, as "确定" does.
        QTest::keyClick(tree, Qt::Key_Return);
        // The saved message promises the change at the next start, which the check below confirms
        // by the 投资 frame still showing.
        QCOMPARE(s.prompts.infos, QStringList{QStringLiteral("权限设置成功，下次启动时生效！")});
        // Not before the next start.
        QVERIFY(!s.find<QFrame>("投资")->isHidden());

        s.restart();
        QVERIFY(s.start());
        // Finds the tool button whose default action has the given name; the cast gives both
        // returns one type so the lambda's return type can be deduced.
        auto button = [&](const char* action) {
            for (auto* b : s.window->findChildren<QToolButton*>())
                if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(action))
                    return b;
            return static_cast<QToolButton*>(nullptr);
        };
        // Only the switched-off item's button is hidden; its neighbour and the 借贷 group frame
        // stay.
        QVERIFY(button("FinaTypeMoneyAction")->isHidden());
        QVERIFY(!button("FinaTypeBankAction")->isHidden());
        QVERIFY(s.find<QFrame>("投资")->isHidden());
        QVERIFY(!s.find<QFrame>("借贷")->isHidden());
    }

    void idleLockReturnsToTheLoginFace() {
        Session s([](const QSqlDatabase& db) {
            // Two minutes is stored as 120 seconds, as dm->idleSeconds confirms after start.
            app::saveIdleSettings(db, true, 2);
            app::setPassword(db, QStringLiteral("pw"));
        });
        QVERIFY(s.start());
        QVERIFY(s.dm->checkIdle);
        QCOMPARE(s.dm->idleSeconds, 120);
        qint64 now = 1'000'000, lastInput = 1'000'000;
        // The watch is swapped for one on a clock the test controls before login, so time moves
        // only when now or lastInput change.
        s.window->setIdleWatch(app::IdleWatch([&] { return now; }, [&] { return lastInput; }));
        s.typeAndLogin(QStringLiteral("pw"));
        QVERIFY(s.dm->loggedIn);
        s.window->showPage(3);

        // 119 s without input is short of the 120 s limit; the extra second below reaches it. Ten
        // ticks are run each time so the window has several chances to check.
        now += 119'000;
        for (int i = 0; i < 10; ++i)
            s.window->timerTick();
        QVERIFY(s.dm->loggedIn);
        now += 1'000;
        for (int i = 0; i < 10; ++i)
            s.window->timerTick();
        QVERIFY(!s.dm->loggedIn);
        QVERIFY(s.window->isMinimized()); // no tray offscreen: minimised like any window
        // The lock logs out, returns to the welcome face and brings back the login panel with the
        // button ready.
        QCOMPARE(s.window->currentPage(), 0);
        QVERIFY(!s.find<QFrame>("panelLogin")->isHidden());
        QCOMPARE(s.loginButton()->text(), QStringLiteral("登录"));
        QVERIFY(s.loginButton()->isEnabled());
        QVERIFY(!s.window->showPage(3));
        QVERIFY(!s.pageButton(3)->isEnabled());

        // Input after the lock does not open the books again.
        lastInput = now;
        for (int i = 0; i < 10; ++i)
            s.window->timerTick();
        // Even when shown again, the window stays logged out; only a login clears the lock.
        s.window->showFromTray();
        QVERIFY(!s.dm->loggedIn);

        // After a lock three wrong passwords are answered; the fourth press closes.
        for (const char* typed : {"a", "b", "c"})
            s.typeAndLogin(QString::fromLatin1(typed));
        QCOMPARE(s.prompts.warnings.size(), 3);
        QVERIFY(s.window->isVisible());
        // The fourth press closes the window although pw is right, matching LoginGate's count
        // after a login.
        s.typeAndLogin(QStringLiteral("pw"));
        QVERIFY(!s.window->isVisible());
        QVERIFY(!s.dm->loggedIn);
    }

    void passwordPageChangesThePassword() {
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        s.window->showPage(4);
        // DefPwdAction opens the password page, TabSheet12, on page 4.
        s.find<QAction>("DefPwdAction")->trigger();
        auto* page = s.find<QWidget>("TabSheet12");
        QVERIFY(page && page->isVisible());
        QVERIFY(s.find<QGroupBox>("grpPwdChange")->isHidden());
        // The change group stays hidden until its button is pressed.
        QTest::mouseClick(s.find<QPushButton>("btnPwdChange"), Qt::LeftButton);
        QVERIFY(s.find<QGroupBox>("grpPwdChange")->isVisible());
        s.find<QLineEdit>("edPwd")->setText(QStringLiteral("111"));
        s.find<QLineEdit>("edPwdNew")->setText(QStringLiteral("new pw"));
        QTest::mouseClick(s.find<QPushButton>("btnPwdModify"), Qt::LeftButton);
        // A wrong old password is refused at once with a warning; the right one's message arrives
        // later through a posted message.
        QCOMPARE(s.prompts.warnings, QStringList{QStringLiteral("原密码不对!")});
        s.find<QLineEdit>("edPwd")->setText(QStringLiteral("654321"));
        QTest::mouseClick(s.find<QPushButton>("btnPwdModify"), Qt::LeftButton);
        // Shown through a posted message, like every text from inside an action.
        QTRY_COMPARE(s.prompts.infos, QStringList{QStringLiteral("密码修改完成! ")});
        // After success the group hides again and the old-password field is cleared.
        QVERIFY(s.find<QGroupBox>("grpPwdChange")->isHidden());
        QVERIFY(s.find<QLineEdit>("edPwd")->text().isEmpty());
        // Checked through the hash comparison, since only a hash is stored.
        QVERIFY(app::passwordMatches(s.dm->sysConfig().loginPwd, QStringLiteral("new pw")));
    }

    void passwordPageNameAndIdleLock() {
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        s.window->showPage(4);
        s.find<QAction>("DefPwdAction")->trigger();
        // The minutes field is hidden while the idle check is off; it shows the default 120 s as 2
        // minutes.
        QVERIFY(!s.find<QSpinBox>("edSafeTime")->isVisibleTo(s.window.get()));
        QCOMPARE(s.find<QSpinBox>("edSafeTime")->value(), 2); // 120 s
        s.find<QLineEdit>("edUserName")->setText(QStringLiteral(" 张三 "));
        QTest::mouseClick(s.find<QPushButton>("btnUserNameSet"), Qt::LeftButton);
        QCOMPARE(s.prompts.infos, QStringList{QStringLiteral("用户名设置完成! ")});
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Tavenor-【张三】"));
        QCOMPARE(s.find<QLabel>("panelTitle")->text(), QStringLiteral("Tavenor-【张三】"));
        // Typing stops at 20 characters; what the field shows is what is saved.
        auto* userName = s.find<QLineEdit>("edUserName");
        userName->clear();
        // 25 keystrokes are typed but the field keeps only 20, and that is what gets saved.
        QTest::keyClicks(userName, QString(25, QLatin1Char('x')));
        QCOMPARE(userName->text(), QString(20, QLatin1Char('x')));
        QTest::mouseClick(s.find<QPushButton>("btnUserNameSet"), Qt::LeftButton);
        QCOMPARE(s.prompts.infos.size(), 2);
        QCOMPARE(s.dm->sysConfig().userName, QString(20, QLatin1Char('x')));
        // The name is set back so the title can be checked after the restart; infos is cleared so
        // the next comparison sees only the idle message.
        userName->setText(QStringLiteral(" 张三 "));
        QTest::mouseClick(s.find<QPushButton>("btnUserNameSet"), Qt::LeftButton);
        s.prompts.infos.clear();

        s.find<QRadioButton>("rbSafeYes")->setChecked(true);
        QVERIFY(s.find<QSpinBox>("edSafeTime")->isVisibleTo(s.window.get()));
        // 5 minutes is stored as 300 seconds and survives the restart below.
        s.find<QSpinBox>("edSafeTime")->setValue(5);
        QTest::mouseClick(s.find<QPushButton>("btnSafeSet"), Qt::LeftButton);
        QCOMPARE(s.prompts.infos, QStringList{QStringLiteral("离开安全设置成功!")});
        QVERIFY(s.dm->checkIdle);
        QCOMPARE(s.dm->idleSeconds, 300);

        s.restart();
        QVERIFY(s.start());
        QVERIFY(s.dm->checkIdle);
        QCOMPARE(s.dm->idleSeconds, 300);
        s.loginWithFactoryPassword();
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Tavenor-【张三】"));
    }

    // The stored password cannot be shown: a right answer sets a new one.
    void recoveryLetsTheUserSetANewPassword() {
        Session s([](const QSqlDatabase& db) {
            app::setPassword(db, QStringLiteral("forgotten"));
            QVERIFY(app::saveRecoverySettings(db, true, QStringLiteral("我的出生日期是什么?"),
                                              QStringLiteral("1990-01-01"))
                        .ok);
        });
        QVERIFY(s.start());
        auto* link = s.find<QPushButton>("lbPwdFound");
        QVERIFY(link->isEnabled());
        // Queued answers for the input dialogs, taken in order: here one wrong answer.
        s.prompts.inputs = {QStringLiteral("1990-01-02")};
        QTest::mouseClick(link, Qt::LeftButton);
        // The dialog gets a title and the stored question joined by |.
        QCOMPARE(s.prompts.inputPrompts,
                 QStringList{QStringLiteral("找回密码|我的出生日期是什么?　　　　")});
        QCOMPARE(s.prompts.warnings, QStringList{QStringLiteral("答案不正确!")});

        // A right answer is followed by a second prompt for the new password, whose outer blanks
        // are trimmed, so 新的 logs in.
        s.prompts.inputs = {QStringLiteral("1990-01-01"), QStringLiteral(" 新的 ")};
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_COMPARE(s.prompts.infos, QStringList{app::kMsgRecoveredPasswordSet});
        // No message shown may contain the old password.
        for (const QString& shown : s.prompts.infos + s.prompts.warnings)
            QVERIFY(!shown.contains(QStringLiteral("forgotten")));
        s.typeAndLogin(QStringLiteral("新的"));
        QVERIFY(s.dm->loggedIn);
    }

    // Guessing answers at the locked window ends the program like wrong passwords do.
    void recoveryTriesAreLimitedLikeLoginTries() {
        Session s([](const QSqlDatabase& db) {
            QVERIFY(app::saveRecoverySettings(db, true, QStringLiteral("我最爱的人叫什么?"),
                                              QStringLiteral("小明"))
                        .ok);
        });
        QVERIFY(s.start());
        auto* link = s.find<QPushButton>("lbPwdFound");
        // Three clicks, one answer each: two wrong, then the right one on the third try, which is
        // refused because the tries are used up.
        s.prompts.inputs = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("小明")};
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(s.prompts.warnings, (QStringList{app::kMsgWrongAnswer, app::kMsgWrongAnswer}));
        QCOMPARE(s.prompts.inputPrompts.size(), 3); // the third try asks for no new password
        // The window closes asynchronously, so QTRY_VERIFY waits.
        QTRY_VERIFY(!s.window->isVisible());
        QVERIFY(!s.dm->loggedIn);
    }

    // "换算工具": the amount in capitals, or a warning and nothing to copy.
    void capitalToolConvertsAndCopies_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<QString>("warning");
        QTest::newRow("bill amount") << "1234.50" << "壹仟贰佰叁拾肆元伍角" << "";
        QTest::newRow("whole yuan, blanks around") << " 100000 " << "壹拾万元整" << "";
        // 999999999999.99 is the largest accepted amount; 0, negatives and 1000000000000 are out
        // of range, and text or an empty field is not a number.
        QTest::newRow("largest") << "999999999999.99"
                                 << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分" << "";
        QTest::newRow("text") << "一百" << "" << app::kMsgCapitalNotANumber;
        QTest::newRow("empty") << "" << "" << app::kMsgCapitalNotANumber;
        QTest::newRow("zero") << "0" << "" << app::kMsgCapitalOutOfRange;
        QTest::newRow("negative") << "-5" << "" << app::kMsgCapitalOutOfRange;
        QTest::newRow("too large") << "1000000000000" << "" << app::kMsgCapitalOutOfRange;
    }
    void capitalToolConvertsAndCopies() {
        QFETCH(QString, typed);
        QFETCH(QString, capitals);
        QFETCH(QString, warning);
        Session s;
        QVERIFY(s.start());
        s.loginWithFactoryPassword();
        QVERIFY(s.window->showPage(5));
        // selectItem picks the tool on page 5 directly instead of clicking its button.
        QVERIFY(s.window->navPage(5)->selectItem(QStringLiteral("ToolCapitalAction")));
        QVERIFY(s.find<QWidget>("CapitalToolPage")->isVisible());
        auto* amount = s.find<QLineEdit>("edAmount");
        auto* copy = s.find<QPushButton>("btnCopy");
        QVERIFY(amount && amount->isVisible());
        // Copy stays disabled until a conversion succeeds.
        QVERIFY(!copy->isEnabled());
        typeText(amount, typed);
        QTest::mouseClick(s.find<QPushButton>("btnConvert"), Qt::LeftButton);
        QCOMPARE(s.find<QLineEdit>("edCapital")->text(), capitals);
        // A failed conversion shows exactly one warning and leaves the capitals field empty.
        QCOMPARE(s.prompts.warnings, warning.isEmpty() ? QStringList{} : QStringList{warning});
        QCOMPARE(copy->isEnabled(), !capitals.isEmpty());
        if (capitals.isEmpty())
            return;
        // The clipboard is emptied first, so the comparison proves the copy wrote it.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), capitals);
        // Typing again clears the old result: nothing stale can be copied.
        QTest::keyClick(amount, Qt::Key_Backspace);
        QVERIFY(s.find<QLineEdit>("edCapital")->text().isEmpty());
        QVERIFY(!copy->isEnabled());
    }

    void postedMessagesReachTheirHandlers() {
        Session s;
        QVERIFY(s.start());
        QList<qintptr> seen;
        // The handler records the wParam of each RefreshFinaBatch message it receives.
        s.window->setMessageHandler(app::MainMessage::RefreshFinaBatch,
                                    [&](const app::MainMessageEvent& e) { seen << e.wParam; });
        app::postMainMessage(s.window.get(), app::MainMessage::RefreshFinaBatch, 7);
        QVERIFY(seen.isEmpty()); // queued: the sender finishes first
        QTRY_COMPARE(seen, QList<qintptr>{7});

        // Copy-data messages carry a tag; only kCopyDataShowText shows its text, so the message
        // tagged 1 adds no info.
        app::postCopyData(s.dm->mainWindow, app::kCopyDataShowText, QStringLiteral("正在导入"));
        app::postCopyData(s.dm->mainWindow, 1, QStringLiteral("别的标签"));
        QTRY_COMPARE(s.prompts.infos, QStringList{QStringLiteral("正在导入")});
        // The message numbers are fixed at these offsets above 1024.
        QCOMPARE(int(app::MainMessage::RefreshFinaBatch), 1024 + 104);
        QCOMPARE(int(app::MainMessage::FinaInputChange), 1024 + 201);
    }

    void statusBarAndTrayMenu() {
        Session s;
        QVERIFY(s.start());
        QCOMPARE(s.find<QLabel>("statusHelpTip")->text(), app::kFirstStatusTip);
        // Ten timer ticks move the status line from the first tip to the first entry of
        // statusTips.
        for (int i = 0; i < 10; ++i)
            s.window->timerTick();
        QCOMPARE(s.find<QLabel>("statusHelpTip")->text(), app::statusTips().at(0));
        auto* version = s.find<QToolButton>("btnVersion");
        QCOMPARE(version->text(), QStringLiteral("版本:2.2.0.4"));
        QCOMPARE(version->toolTip(), QStringLiteral("2010年5月25日 正式发布[版本号：2.2.0.4]"));
        QStringList entries;
        for (QAction* a : s.find<QMenu>("pmIcon")->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Entries of tools that are not built are not shown at all, rather than greyed.
        QCOMPARE(entries, (QStringList{"理财记账", "-", "退出"}));
        // Every entry that remains is enabled and visible.
        for (QAction* a : s.find<QMenu>("pmIcon")->actions())
            QVERIFY(a->isEnabled() && a->isVisible());
        // Quitting from the tray menu closes the window.
        s.find<QAction>("TrayQuitAction")->trigger();
        QVERIFY(!s.window->isVisible());
    }

    // The welcome page carries the lunar calendar in its calendar panel, on today.
    void welcomePageShowsTheLunarCalendar() {
        Session s;
        QVERIFY(s.start());
        auto* panel = s.find<QFrame>("panelCalendar");
        // The calendar form is a child of the panel and must fit inside it.
        auto* calendar = panel->findChild<organizer::TFRM_Date*>();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->windowTitle(), QStringLiteral("农历日历表"));
        QCOMPARE(calendar->chosenDate(), QDate::currentDate());
        QVERIFY(panel->rect().contains(calendar->geometry()));
        // lbl1 shows today's date in year-month-day form after its label text.
        QCOMPARE(calendar->findChild<QLabel*>(QStringLiteral("lbl1"))->text(),
                 QStringLiteral("选定日期为：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
};

int main(int argc, char** argv) {
    // Runs offscreen unless a platform is chosen in the environment, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each session closes its own window; without this the application would quit once the first
    // window closed.
    app.setQuitOnLastWindowClosed(false);
    MainFrameTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_frame.moc"
