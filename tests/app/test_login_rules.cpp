// The rules behind the login panel and the frame, without windows: the attempt counter, the
// password checks against their hashes, the password page's settings, the function rights,
// the idle check and the frame's hit test.
#include "AppTestSupport.h"
#include "app/FrameHitTest.h"
#include "app/Calculator.h"
#include "app/FuncRights.h"
#include "app/GoodsRouting.h"
#include "app/IdleWatch.h"
#include "app/Login.h"
#include "store/ConfigStore.h"
#include "store/PasswordHash.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;
using app::LoginOutcome;

// Checks the login and frame rules as plain functions, with no window shown: LoginGate's counting
// of presses and answers, the hashed password and recovery-answer comparisons, what the password
// page writes into the data file, the function-rights lists, IdleWatch's latch and the frame hit
// test. Most cases are Qt data-driven tests: each X_data slot adds named rows and slot X fetches
// the columns with QFETCH and compares one call's result. Tests that touch stored settings open
// the data file through OpenBooks and read it back afterwards. FrameArea is registered as a
// metatype so it can be a column type in frameHitTest_data.
Q_DECLARE_METATYPE(app::FrameArea)

namespace {
// The template's data file, opened for the length of one test.
struct OpenBooks {
    // Declared before db so the folder, and with it the data file, exists when db's initialiser
    // runs; members are built in declaration order.
    ProgramFolder folder;
    QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
    // Closes the connection when the test's local goes out of scope, including when a failed
    // QVERIFY returns early.
    ~OpenBooks() { store::closeDatabase(db); }
    // Reads the settings afresh on each call, so a test sees what the previous call wrote rather
    // than an earlier copy.
    store::SysConfig cfg() const { return store::readSysConfig(db); }
};
} // namespace

// Each private slot is one test case run by QTest::qExec; a slot named X_data supplies the rows
// for slot X.
class LoginRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From a fresh start the third press ends the program; after a login, the fourth.
    void attemptCounter_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<int>>("outcomes");
        // The enum values are kept as int so the expected sequence fits one QList<int> column.
        const int ok = int(LoginOutcome::Accepted), wrong = int(LoginOutcome::WrongPassword),
                  close = int(LoginOutcome::CloseProgram);
        QTest::newRow("right at once") << QStringList{"secret"} << QList<int>{ok};
        QTest::newRow("two wrong, then the third press closes even when right")
            << QStringList{"x", "y", "secret"} << QList<int>{wrong, wrong, close};
        QTest::newRow("one wrong, then right") << QStringList{"x", "secret"}
                                               << QList<int>{wrong, ok};
        // Trace: the first press logs in, then a, b and c are each wrong, and the fifth press gets
        // CloseProgram although it is right.
        QTest::newRow("after a login three wrong, the fourth closes")
            << QStringList{"secret", "a", "b", "c", "secret"}
            << QList<int>{ok, wrong, wrong, wrong, close};
    }
    void attemptCounter() {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, outcomes);
        // Hashed once for all rows, since a function-local static is initialised on first use
        // only; the gate is built fresh per row, so each row starts with a new counter.
        static const QString stored = store::hashSecret(QStringLiteral("secret"));
        app::LoginGate gate;
        QList<int> got;
        // Every press goes to the same gate, so its count carries from one typed string to the
        // next.
        for (const QString& t : typed)
            got << int(gate.press(stored, t));
        QCOMPARE(got, outcomes);
    }

    // Recovery answers count on the login's counter ("a:" an answer, "p:" a press of 登录).
    void recoveryAnswersCountAsTries_data() {
        QTest::addColumn<QStringList>("tries");
        QTest::addColumn<QList<int>>("outcomes");
        const int ok = int(LoginOutcome::Accepted), wrong = int(LoginOutcome::WrongPassword),
                  close = int(LoginOutcome::CloseProgram);
        QTest::newRow("right answer at once") << QStringList{"a:小明"} << QList<int>{ok};
        QTest::newRow("two wrong answers, the third try closes even when right")
            << QStringList{"a:x", "a:y", "a:小明"} << QList<int>{wrong, wrong, close};
        QTest::newRow("a wrong press and a wrong answer use up the tries")
            << QStringList{"p:x", "a:y", "p:secret"} << QList<int>{wrong, wrong, close};
        // Trace: the wrong answer uses one try, the right answer is accepted, and the following
        // press with the right password is accepted too.
        QTest::newRow("a wrong answer, a right one, then the login")
            << QStringList{"a:x", "a:小明", "p:secret"} << QList<int>{wrong, ok, ok};
        QTest::newRow("locked again after a login: three wrong answers, the fourth try closes")
            << QStringList{"p:secret", "a:1", "a:2", "a:3", "a:小明"}
            << QList<int>{ok, wrong, wrong, wrong, close};
    }
    void recoveryAnswersCountAsTries() {
        QFETCH(QStringList, tries);
        QFETCH(QList<int>, outcomes);
        // A default SysConfig with only the fields the gate reads filled in; no data file is
        // opened.
        store::SysConfig cfg;
        cfg.loginPwd = store::hashSecret(QStringLiteral("secret"));
        cfg.pwdFoundEnabled = true;
        cfg.pwdAnswer = store::hashSecret(QStringLiteral("小明"));
        app::LoginGate gate;
        QList<int> got;
        // Anything not starting with "a:" is treated as a press; mid(2) drops the two-character
        // prefix in both cases.
        for (const QString& t : tries)
            got << int(t.startsWith(QLatin1String("a:")) ? gate.answer(cfg, t.mid(2))
                                                         : gate.press(cfg.loginPwd, t.mid(2)));
        QCOMPARE(got, outcomes);
    }

    // Each row gives a button number, whether someone is logged in, and the expected route: its
    // kind, page index (-1 when no page opens) and item caption (empty when only the page opens).
    void goodsButtonRoutes_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("item");
        using K = app::GoodsRoute::Kind;
        QTest::newRow("登录 before login") << 1002 << false << int(K::ShowLogin) << -1 << "";
        QTest::newRow("退出 before login") << 1003 << false << int(K::Exit) << -1 << "";
        QTest::newRow("商品管理 before login") << 1011 << false << int(K::LoginFirst) << -1 << "";
        QTest::newRow("商品管理") << 1011 << true << int(K::OpenPage) << 4 << "商品管理";
        QTest::newRow("采购销售查询: the page only") << 1032 << true << int(K::OpenPage) << 2 << "";
        QTest::newRow("no such button") << 1099 << true << int(K::Nothing) << -1 << "";
    }
    void goodsButtonRoutes() {
        QFETCH(int, number);
        QFETCH(bool, loggedIn);
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(QString, item);
        // routeGoodsButton maps only the number and the login state, so no window is needed.
        const app::GoodsRoute route = app::routeGoodsButton(number, loggedIn);
        QCOMPARE(int(route.kind), kind);
        QCOMPARE(route.page, page);
        QCOMPARE(route.item, item);
    }

    // The first known calculator on the search path, in the order of preference; files that
    // cannot be run do not count.
    void calculatorDiscovery_data() {
        QTest::addColumn<QStringList>("installed"); // "name" runnable, "name!" not runnable
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("only xcalc") << QStringList{"xcalc"} << "xcalc";
        QTest::newRow("GNOME before xcalc") << QStringList{"xcalc", "gnome-calculator"}
                                            << "gnome-calculator";
        QTest::newRow("kcalc not runnable") << QStringList{"kcalc!", "galculator"} << "galculator";
        QTest::newRow("unknown programs") << QStringList{"calc", "bc"} << "";
    }
    void calculatorDiscovery() {
        QFETCH(QStringList, installed);
        QFETCH(QString, found);
        // The temporary folder is the only directory passed to findCalculator, so programs
        // installed elsewhere on the machine cannot change the result.
        QTemporaryDir bin;
        for (QString name : installed) {
            // A trailing ! marks a file given read permission only; it is removed before naming
            // the file, so "kcalc!" creates a file called kcalc.
            const bool runnable = !name.endsWith(QLatin1Char('!'));
            name.remove(QLatin1Char('!'));
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A shell script header is enough content; only the name and the owner's execute bit
            // are under test.
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(runnable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
        // The expected result is the full path inside the folder, or a null QString when no row
        // name should be found; for "kcalc not runnable" that is the galculator path.
        const QString program = app::findCalculator({bin.path()});
        QCOMPARE(program, found.isEmpty() ? QString() : bin.filePath(found));
    }

    // Each stored value is hashed before comparing, so these rows check how typed text is
    // normalised: outer blanks are trimmed, inner blanks and letter case are kept.
    void passwordComparison_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << "654321" << "654321" << true;
        QTest::newRow("outer blanks ignored") << "654321" << "  654321\t" << true;
        QTest::newRow("inner blanks count") << "65 4321" << "654321" << false;
        QTest::newRow("inner blanks kept") << "65 4321" << " 65 4321 " << true;
        QTest::newRow("letter case counts") << "Abc" << "abc" << false;
        // With no stored password, a field that trims to empty matches and anything else does not.
        QTest::newRow("no password: empty field") << "" << "" << true;
        QTest::newRow("no password: blanks only") << "" << "   " << true;
        QTest::newRow("no password: something typed") << "" << "1" << false;
        QTest::newRow("a password: empty field") << "654321" << "" << false;
    }
    void passwordComparison() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(app::passwordMatches(store::hashSecret(stored), typed), matches);
    }

    // Runs on the data file as first created, which holds the factory password; a wrong old
    // password must be refused and leave that password in place.
    void changeNeedsTheOldPassword() {
        OpenBooks books;
        const app::Outcome refused =
            app::changePassword(books.db, QStringLiteral("111111"), QStringLiteral("abc"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, QStringLiteral("原密码不对!"));
        QVERIFY(store::isFactoryPassword(books.cfg().loginPwd));

        // Both arguments carry outer blanks: the old one still matches after trimming, and the new
        // one is stored as "a b", as the check below confirms.
        const app::Outcome done =
            app::changePassword(books.db, QStringLiteral(" 654321 "), QStringLiteral(" a b "));
        QVERIFY(done.ok);
        QCOMPARE(done.message, QStringLiteral("密码修改完成! "));
        const QString stored = books.cfg().loginPwd;
        QVERIFY(store::isSecretHash(stored)); // never the clear text
        QVERIFY(app::passwordMatches(stored, QStringLiteral("a b")));

        // An empty new password removes the password.
        QVERIFY(app::changePassword(books.db, QStringLiteral("a b"), QString()).ok);
        // A removed password is stored as an empty string, not as a hash of one.
        QCOMPARE(books.cfg().loginPwd, QString());
    }

    // With recovery on and no answer stored yet, an empty answer field is refused with a message;
    // once an answer is stored, an empty field keeps it.
    void recoveryAnswerIsKeptAsAHash() {
        OpenBooks books;
        QCOMPARE(app::saveRecoverySettings(books.db, true, QStringLiteral("我最爱的人叫什么?"), QString())
                     .message,
                 QStringLiteral("请填写问题的答案！"));
        const app::Outcome saved = app::saveRecoverySettings(
            books.db, true, QStringLiteral("我最爱的人叫什么?"), QStringLiteral(" 小明"));
        QVERIFY(saved.ok);
        QCOMPARE(saved.message, QStringLiteral("密码提示设置完成! "));
        store::SysConfig cfg = books.cfg();
        QVERIFY(cfg.pwdFoundEnabled);
        QCOMPARE(cfg.pwdQuestion, QStringLiteral("我最爱的人叫什么?"));
        QVERIFY(store::isSecretHash(cfg.pwdAnswer));
        // The answer is kept exactly as typed, leading blank included, so only " 小明" matches,
        // unlike the login password, whose outer blanks are trimmed.
        QVERIFY(app::recoveryAnswerMatches(cfg, QStringLiteral(" 小明")));
        QVERIFY(!app::recoveryAnswerMatches(cfg, QStringLiteral("小明"))); // no trimming

        // An empty answer field keeps the stored answer.
        QVERIFY(app::saveRecoverySettings(books.db, true, QStringLiteral("新问题?"), QString()).ok);
        QVERIFY(app::recoveryAnswerMatches(books.cfg(), QStringLiteral(" 小明")));
        // Switched off, no answer opens anything.
        QVERIFY(app::saveRecoverySettings(books.db, false, QStringLiteral("新问题?"), QString()).ok);
        QVERIFY(!app::recoveryAnswerMatches(books.cfg(), QStringLiteral(" 小明")));
    }

    // A config switched on but holding no answer hash must not accept an empty answer.
    void emptyStoredAnswerNeverMatches() {
        store::SysConfig cfg;
        cfg.pwdFoundEnabled = true;
        QVERIFY(!app::recoveryAnswerMatches(cfg, QString()));
    }

    void userNameAndTitle() {
        OpenBooks books;
        // 21 characters is one over the 20 the password page's field allows, and the save is
        // refused.
        QVERIFY(!app::saveUserName(books.db, QString(21, QLatin1Char('x'))));
        // Outer blanks are trimmed before saving, as the next comparison shows.
        QVERIFY(app::saveUserName(books.db, QStringLiteral("  张三 ")));
        QCOMPARE(books.cfg().userName, QStringLiteral("张三"));
    }

    void windowTitle_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // The title is the caption, a hyphen and the trimmed name in 【】; an existing bracketed
        // suffix is replaced rather than extended, and a blank name drops it.
        QTest::newRow("a name") << "Tavenor" << "张三" << "Tavenor-【张三】";
        QTest::newRow("a name replaces the old one") << "Tavenor-【李四】" << " 张三 "
                                                     << "Tavenor-【张三】";
        QTest::newRow("a blank name") << "Tavenor-【李四】" << " " << "Tavenor";
    }
    void windowTitle() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(app::titleWithUserName(caption, name), title);
    }

    void idleSettingsAreWritten() {
        OpenBooks books;
        // Minutes in, seconds out: 3 is stored as WaitInputTime 180, and enabled as NeedCheckInput
        // -1; readSetting's last argument is returned when the key is missing.
        app::saveIdleSettings(books.db, true, 3);
        QCOMPARE(store::readSetting(books.db, "Param", "NeedCheckInput", "0"), QStringLiteral("-1"));
        QCOMPARE(store::readSetting(books.db, "Param", "WaitInputTime", "120"), QStringLiteral("180"));
        // Turning the check off writes 0 to NeedCheckInput; WaitInputTime is not checked here.
        app::saveIdleSettings(books.db, false, 3);
        QCOMPARE(store::readSetting(books.db, "Param", "NeedCheckInput", "0"), QStringLiteral("0"));
    }

    void rightsTreeFollowsTheSideBars() {
        // Five groups, checked by caption and item list for the first, by item list for the fourth
        // and by count for the fifth.
        const QList<app::RightsGroup> groups = app::rightsGroups();
        QCOMPARE(groups.size(), 5);
        QCOMPARE(groups[0].caption, QStringLiteral("我的账户"));
        QCOMPARE(groups[0].functions,
                 (QStringList{"资金分布", "现金", "银行", "应收款", "应付款", "定期存贷",
                              "理财产品", "私家财物", "商品库存"}));
        QCOMPARE(groups[3].functions,
                 (QStringList{"收支科目", "商品管理", "登录密码", "通讯录", "网址录",
                              "理财计划", "记事", "文摘", "心灵对话", "人生规划"}));
        QCOMPARE(groups[4].functions.size(), 15);
    }

    void rightsHideItemsAndEmptiedGroups_data() {
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("hiddenGroups");
        QTest::newRow("nothing off") << QStringList{} << QStringList{};
        QTest::newRow("one item") << QStringList{"现金"} << QStringList{};
        QTest::newRow("every item of a group") << QStringList{"买入", "卖出"}
                                               << QStringList{"投资"};
        // The item kept hidden by design does not keep its group visible.
        QTest::newRow("a group with a hidden item")
            << QStringList{"收支科目", "商品管理"} << QStringList{"基础资料"};
    }
    void rightsHideItemsAndEmptiedGroups() {
        QFETCH(QStringList, off);
        QFETCH(QStringList, hiddenGroups);
        // Hides every switched-off item and, besides, each navigation group left with no visible
        // item.
        const app::HiddenNavigation hidden =
            app::planHiddenNavigation(app::navigationGroups(), off);
        // Compared as sets, so order and duplicates in the off list do not matter.
        QCOMPARE(hidden.items, QSet<QString>(off.begin(), off.end()));
        QCOMPARE(hidden.groups, QSet<QString>(hiddenGroups.begin(), hiddenGroups.end()));
    }

    void rightsAreStoredOnePerLine() {
        OpenBooks books;
        // A fresh data file has no switched-off functions.
        QCOMPARE(app::readSwitchedOffFunctions(books.db), QStringList());
        app::writeSwitchedOffFunctions(books.db, {QStringLiteral("现金"), QStringLiteral("帮助")});
        // One caption per line, joined with a bare newline and no trailing one.
        QCOMPARE(store::readSetting(books.db, "FuncRight", "Orlisk", ""), QStringLiteral("现金\n帮助"));
        // Written directly with Windows line ends and blank lines, to show that reading drops the
        // carriage returns and the empty entries.
        store::writeSetting(books.db, "FuncRight", "Orlisk", QStringLiteral("现金\r\n\r\n帮助\r\n"));
        QCOMPARE(app::readSwitchedOffFunctions(books.db), (QStringList{"现金", "帮助"}));
    }

    void idleCheck_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("sinceInputMs");
        QTest::addColumn<bool>("idle");
        QTest::newRow("off") << false << qint64(10'000'000) << false;
        // With a 120 s limit, 119 999 ms since input is not idle and 120 000 ms is, so the limit
        // is inclusive.
        QTest::newRow("just short") << true << qint64(119'999) << false;
        QTest::newRow("reached") << true << qint64(120'000) << true;
    }
    void idleCheck() {
        QFETCH(bool, enabled);
        QFETCH(qint64, sinceInputMs);
        QFETCH(bool, idle);
        qint64 now = 5'000'000;
        // The lambdas give the clock and the time of the last input; they capture by reference, so
        // the watch reads now and sinceInputMs when it checks.
        app::IdleWatch watch([&] { return now; }, [&] { return now - sinceInputMs; });
        // check takes the switch and the limit in seconds on each call rather than holding them.
        QCOMPARE(watch.check(enabled, 120), idle);
    }

    // Once locked, fresh input does not unlock; only a login clears the flag.
    void idleLockHoldsUntilCleared() {
        qint64 now = 0, lastInput = 0;
        app::IdleWatch watch([&] { return now; }, [&] { return lastInput; });
        // 60 s since the last input against a 61 s limit: not idle.
        now = 60'000;
        QVERIFY(!watch.check(true, 60 + 1));
        // Exactly 61 s: idle, and the watch latches it.
        now = 61'000;
        QVERIFY(watch.check(true, 61));
        // Fresh input makes the gap zero, yet the next check still reports idle because the latch
        // holds.
        lastInput = now;
        QVERIFY(watch.check(true, 61));
        // clear drops the latch; with the gap still zero the watch reports not idle.
        watch.clear();
        QVERIFY(!watch.check(true, 61));
    }

    void frameHitTest_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<app::FrameArea>("area");
        using A = app::FrameArea;
        // A window of 800 × 600: right edge from x 776, bottom edge from y 576.
        QTest::newRow("middle") << 400 << 300 << A::Caption;
        QTest::newRow("left edge") << 4 << 300 << A::Left;
        // The left and top bands cover pixels 0 to 4; the right and bottom bands cover 776 to 799
        // and 576 to 599.
        QTest::newRow("just off the left edge") << 5 << 300 << A::Caption;
        QTest::newRow("top edge") << 400 << 0 << A::Top;
        QTest::newRow("just below the top edge") << 400 << 5 << A::Caption;
        QTest::newRow("right edge") << 776 << 300 << A::Right;
        QTest::newRow("just left of the right edge") << 775 << 300 << A::Caption;
        QTest::newRow("bottom edge") << 400 << 576 << A::Bottom;
        QTest::newRow("just above the bottom edge") << 400 << 575 << A::Caption;
        QTest::newRow("top-left corner") << 4 << 4 << A::TopLeft;
        // x 790 lies in the right band and y 2 in the top band, so the corner wins over either
        // edge.
        QTest::newRow("top-right corner") << 790 << 2 << A::TopRight;
        QTest::newRow("bottom-left corner") << 0 << 599 << A::BottomLeft;
        QTest::newRow("bottom-right corner") << 776 << 576 << A::BottomRight;
    }
    void frameHitTest() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(app::FrameArea, area);
        // The hit test depends only on the point and the window's width and height.
        QCOMPARE(app::frameHitTest(x, y, 800, 600), area);
    }

    void maximisedIsOnePixelShort() {
        // Width and height each lose one pixel while the origin stays: 1920 × 1050 becomes 1919 ×
        // 1049.
        QCOMPARE(app::maximisedGeometry(QRect(0, 30, 1920, 1050)), QRect(0, 30, 1919, 1049));
    }
};

// A QCoreApplication is enough, since no test here creates a widget.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LoginRulesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_login_rules.moc"
