// The order of a run and what each stage leaves behind in the data file, the settings file and
// the safety folder.
#include "AppTestSupport.h"
#include "app/Lifecycle.h"
#include "app/StandardHooks.h"
#include "store/ConfigStore.h"
#include "store/PasswordHash.h"
#include "store/StoredForm.h"

#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

// Runs the start-up, login and shut-down stages of Lifecycle against a throwaway ProgramFolder and
// checks what each stage leaves in the data file, the settings file and the safety folder. Each
// test builds its own folder, TDM and Lifecycle, and calls the stages in the order stage1, stage2,
// stage3, afterLogin, shutdown, stopping where the case ends. recordingHooks swaps the hooked work
// for lambdas that log their names, so the order can be compared as a list. Other tests use the
// standard hooks or no hooks argument at all, and setBusiDate edits the file before the TDM opens
// it.
class LifecycleTest : public QObject {
    Q_OBJECT

    // Hooks that write their names into `calls`.
    static app::LifecycleHooks recordingHooks(QStringList& calls) {
        // Every lambda captures `calls` by reference, so the list must outlive the Lifecycle that
        // holds these hooks; each test declares `calls` before `life` for this reason.
        app::LifecycleHooks h;
        // Returning true lets stage2 go on past the schema upgrade;
        // refusedUpgradeEndsTheRunAndBlocksClosingMeanwhile covers the false case.
        h.upgradeSchema = [&calls](app::TDM&, app::UserPrompts&) { calls << QStringLiteral("upgrade"); return true; };
        // Only the first date is logged: with BusiDate 2026-03-01 and a start on 2026-03-02, the
        // entry reads "roll 2026-03-01", the last day of use.
        h.rollPeriodBalances = [&calls](app::TDM&, const QDate& day, const QDate&) {
            calls << QStringLiteral("roll ") + day.toString(Qt::ISODate);
        };
        h.postDueSchedules = [&calls](app::TDM&, app::UserPrompts&) { calls << QStringLiteral("schedules"); };
        h.loadDictionaries = [&calls](app::TDM&) { calls << QStringLiteral("dictionaries"); };
        h.prepareWindows = [&calls](app::TDM&) { calls << QStringLiteral("windows"); };
        h.openWorkingFace = [&calls](app::TDM&) { calls << QStringLiteral("face"); };
        h.automaticBackup = [&calls](app::TDM&) { calls << QStringLiteral("autobackup"); };
        h.backupReminder = [&calls](app::TDM&) { calls << QStringLiteral("reminder"); };
        h.saveWindowLayouts = [&calls](app::TDM&) { calls << QStringLiteral("layouts"); };
        return h;
    }

    // Opens the data file directly, sets BusiDate on every dSysCfg row, and closes it again so the
    // TDM opened afterwards reads the new value.
    static void setBusiDate(const QString& path, const QString& value) {
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        store::exec(db, QStringLiteral("UPDATE dSysCfg SET BusiDate = ?"), {value});
        store::closeDatabase(db);
    }

private Q_SLOTS:
    // The start moment falls on the day after the stored business day, so the roll hook is
    // expected to fire as well.
    void stepsRunInTheirOrder() {
        ProgramFolder folder;
        setBusiDate(folder.paths.dataFile(), QStringLiteral("2026-03-01 09:00:00"));
        QStringList calls;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts, recordingHooks(calls));
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2(store::Moment::of(QDate(2026, 3, 2), QTime(8, 0))));
        life.stage3();
        QVERIFY(dm.started);
        life.afterLogin();
        QVERIFY(dm.loggedIn);
        life.shutdown();
        // One list across all stages pins the order of the hooks from upgrade to saving layouts,
        // and shows that each hook runs exactly once.
        QCOMPARE(calls, (QStringList{"upgrade", "roll 2026-03-01", "schedules", "dictionaries",
                                     "windows", "face", "autobackup", "reminder", "layouts"}));
        QVERIFY(prompts.warnings.isEmpty());
    }

    // "stored" is the BusiDate written before the start, "now" is the start moment, and "rolls"
    // says whether the roll hook should fire and BusiDate move to "now".
    void dailyRoll_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("rolls");
        const QDateTime now(QDate(2026, 3, 2), QTime(8, 30, 5));
        // An earlier day rolls from the stored date 2026-02-27, and BusiDate becomes the full
        // start moment 2026-03-02 08:30:05.
        QTest::newRow("a later day rolls") << "2026-02-27 23:59:59" << now << true;
        // The same calendar day does not roll, and BusiDate keeps its midnight time rather than
        // taking 08:30:05.
        QTest::newRow("the same day does not") << "2026-03-02 00:00:00" << now << false;
        // A stored day after today neither rolls nor moves back, so BusiDate stays at the future
        // value.
        QTest::newRow("a future day changes nothing") << "2026-05-01 10:00:00" << now << false;
    }
    void dailyRoll() {
        QFETCH(QString, stored);
        QFETCH(QDateTime, now);
        QFETCH(bool, rolls);
        ProgramFolder folder;
        setBusiDate(folder.paths.dataFile(), stored);
        QStringList calls;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts, recordingHooks(calls));
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2(store::Moment::of(now.date(), now.time())));
        const QString busiDate = store::readSysConfig(dm.conn()).busiDate.toString();
        if (rolls) {
            // stored.left(10) is the date part, for example "2026-02-27", which is the day the
            // hook receives.
            QVERIFY(calls.contains(QStringLiteral("roll ") + stored.left(10)));
            QCOMPARE(busiDate, QStringLiteral("2026-03-02 08:30:05"));
        } else {
            QVERIFY(calls.filter(QStringLiteral("roll")).isEmpty());
            QCOMPARE(busiDate, stored);
        }
    }

    // The roll of the running program closes the period of a changed account on the last day
    // of use and opens the next one today.
    void dailyRollClosesPeriodsOfChangedAccounts() {
        // Real standard hooks run here, so the result is read back from the tables rather than
        // from a call log.
        ProgramFolder folder;
        {
            QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
            store::exec(db, "UPDATE dSysCfg SET BusiDate = '2026-03-01 09:00:00'");
            // Account 1001 is marked changed (IsUpdate 1) with a current balance of 88, which
            // becomes the closing balance of its period.
            store::exec(db, "INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                            "BankID, BankLogin, IsUpdate, Status) VALUES(1001, 1, 0, '现金', 0, 88, 0, '', 1, 0)");
            // One open period running from 2026-01-01 to 2050-12-31, with no EndBal yet.
            store::exec(db, "INSERT INTO tFinaBal(FinaID, BeginDate, BeginBal, EndDate) "
                            "VALUES(1001, '2026-01-01 00:00:00', 0, '2050-12-31 00:00:00')");
            store::closeDatabase(db);
        }
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts, app::standardHooks());
        QVERIFY(life.stage1().ok);
        // Business day 2026-03-01 and a start on 2026-03-04, so the two days in between belong to
        // no period.
        QVERIFY(life.stage2(store::Moment::of(QDate(2026, 3, 4), QTime(7, 0))));
        // The inner ORDER BY lists the periods earliest first, and coalesce prints '-' for a
        // missing EndBal. The result shows the old period ended on 2026-03-01 with 88.0, and a new
        // one starting 2026-03-04 that keeps the 2050 end and has no balance.
        QCOMPARE(store::scalar(dm.conn(), "SELECT group_concat(BeginDate || '~' || EndDate || '/' || "
                                          "coalesce(EndBal, '-'), ' ') FROM (SELECT * FROM tFinaBal "
                                          "ORDER BY BeginDate)").toString(),
                 QStringLiteral("2026-01-01 00:00:00~2026-03-01 00:00:00/88.0 "
                                "2026-03-04 00:00:00~2050-12-31 00:00:00/-"));
        // After its period is closed the account is no longer marked changed, so the next roll
        // leaves it alone.
        QCOMPARE(store::scalar(dm.conn(), "SELECT IsUpdate FROM dFinaInfo WHERE FinaID = 1001").toInt(), 0);
    }

    // A roll that fails leaves the day unchanged, so the next start rolls again.
    void failedRollKeepsTheDay() {
        // The business day is behind the start day, so stage2 calls the failing roll.
        ProgramFolder folder;
        setBusiDate(folder.paths.dataFile(), QStringLiteral("2026-03-01 09:00:00"));
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::LifecycleHooks hooks;
        // The hook writes a row before it throws, to show that partial roll work is undone along
        // with the day change.
        hooks.rollPeriodBalances = [](app::TDM& dm, const QDate&, const QDate&) {
            store::exec(dm.conn(), QStringLiteral("INSERT INTO tFinaBal(FinaID) VALUES(1001)"));
            throw store::DbError(QStringLiteral("disk full"));
        };
        app::Lifecycle life(dm, prompts, hooks);
        QVERIFY(life.stage1().ok);
        // The DbError reaches the caller of stage2 rather than being turned into a false result.
        QVERIFY_THROWS_EXCEPTION(store::DbError,
                                 life.stage2(store::Moment::of(QDate(2026, 3, 2), QTime(8, 0))));
        // BusiDate still being 2026-03-01 means the next start sees an earlier day and rolls
        // again.
        QCOMPARE(store::readSysConfig(dm.conn()).busiDate.date(), QDate(2026, 3, 1));
        // A count of zero means the row inserted by the hook was rolled back with the failed roll.
        QCOMPARE(store::scalar(dm.conn(), QStringLiteral("SELECT count(*) FROM tFinaBal")).toInt(), 0);
    }

    // The Lifecycle is built without a hooks argument, and stage3 is given 2026-12-01 as today's
    // date.
    void versionStampAndSettings() {
        ProgramFolder folder;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2());
        // The date passed here is the one stamped as BakTipLastDate below.
        life.stage3(QDate(2026, 12, 1));
        QCOMPARE(dm.sysConfig().appVer, QStringLiteral("newest version:2.2.0.4"));
        QCOMPARE(dm.settings()->text("System", "AppVer"), QStringLiteral("newest version:2.2.0.4"));
        QCOMPARE(dm.settings()->text("System", "BakTipLastDate"), QStringLiteral("2026-12-01"));
        // Reading the idle settings leaves them in the file with their defaults.
        QCOMPARE(store::readSetting(dm.conn(), "Param", "WaitInputTime", "x"), QStringLiteral("120"));
        QCOMPARE(store::readSetting(dm.conn(), "Param", "NeedCheckInput", "x"), QStringLiteral("0"));
        QCOMPARE(dm.idleSeconds, 120);
        QVERIFY(!dm.checkIdle);
    }

    // A fresh data file still has the factory password, so the login form may be filled in for the
    // user.
    void factoryPasswordIsOffered() {
        ProgramFolder folder;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        const app::Stage1Result r = life.stage1();
        QVERIFY(r.ok);
        // prefillPassword is the flag the login form uses to fill in the password for the user.
        QVERIFY(r.prefillPassword);
        QCOMPARE(r.title, QStringLiteral("Tavenor"));
        store::exec(dm.conn(), QStringLiteral("UPDATE dSysCfg SET LoginPwd = ?, SoftTitle = '家庭账本'"),
                    {store::hashSecret(QStringLiteral("secret"))});
        // Closes the TDM's connection so the second stage1 opens the file again and reads the new
        // password and title.
        dm.closeConnection();
        app::Lifecycle again(dm, prompts);
        const app::Stage1Result r2 = again.stage1();
        QVERIFY(!r2.prefillPassword);
        QCOMPARE(r2.title, QStringLiteral("家庭账本"));
    }

    // A password an older program left in the clear is hashed on the first start.
    void clearPasswordIsHashed() {
        // The password and the recovery answer are written in the clear, as an older program
        // stored them.
        ProgramFolder folder;
        {
            QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
            store::exec(db, QStringLiteral("UPDATE dSysCfg SET LoginPwd = '654321', PwdAnswer = '小猫'"));
            store::closeDatabase(db);
        }
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2());
        const store::SysConfig cfg = store::readSysConfig(dm.conn());
        QVERIFY(store::isSecretHash(cfg.loginPwd));
        // Even after hashing, the value is still recognised as the factory password, so a clear
        // '654321' counts as the factory one.
        QVERIFY(store::isFactoryPassword(cfg.loginPwd));
        QVERIFY(store::verifySecret(cfg.pwdAnswer, QStringLiteral("小猫")));
    }

    // With no data file, stage1 fails and creates no empty one, yet it still prepares the safety
    // folder.
    void missingDataFileIsNeverCreated() {
        // Passing false builds the folder without a data file.
        ProgramFolder folder(false);
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        const app::Stage1Result r = life.stage1();
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("没有数据文件:data.dat! "));
        QVERIFY(!QFile::exists(folder.paths.dataFile()));
        // The ini and bakdata subfolders exist even though no books were opened.
        QVERIFY(QDir(folder.paths.safetyFolder + "ini").exists());
        QVERIFY(QDir(folder.paths.safetyFolder + "bakdata").exists());
        // Shutdown after a failed stage1 must not try to copy books that were never opened.
        life.shutdown(); // closing without books copies nothing
        QVERIFY(!QFile::exists(folder.paths.closingCopy()));
    }

    // Three files that are not a database: text, zero bytes, and arbitrary binary bytes.
    void foreignFileIsRefusedUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("这不是数据库\n账本\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random") << QByteArray::fromHex("00ff13a7c4e9" + QByteArray(4000, 'a'));
    }
    // Each foreign file is refused with one warning, and its bytes stay exactly as written.
    void foreignFileIsRefusedUntouched() {
        QFETCH(QByteArray, content);
        ProgramFolder folder(false);
        QFile f(folder.paths.dataFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        const app::Stage1Result r = life.stage1();
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("无法打开数据文件:data.dat! "));
        QCOMPARE(prompts.warnings.size(), 1);
        QVERIFY(prompts.warnings.first().contains(QStringLiteral("data.dat")));
        // Byte-for-byte equality shows stage1 neither rewrote nor truncated the file it refused.
        QCOMPARE(folder.dataBytes(), content);
    }

    // The columns are the AppVer written to the settings file (empty writes none), the number of
    // batches in the current books, which backup copy exists, and whether the restore question is
    // expected.
    void restoreOffer_data() {
        QTest::addColumn<QString>("settingsAppVer");
        QTest::addColumn<int>("currentBatches");
        QTest::addColumn<QString>("candidate"); // "closing", "today", "none"
        QTest::addColumn<bool>("asked");
        QTest::newRow("new program, fresh books, closing copy") << "" << 0 << "closing" << true;
        QTest::newRow("only today's automatic copy") << "" << 9 << "today" << true;
        // Ten batches already count as real books, so no restore is offered even though a closing
        // copy exists; nine still count as new.
        QTest::newRow("ten batches are real books") << "" << 10 << "closing" << false;
        // When the settings file records this program's version, the run is not treated as a new
        // install and nothing is offered.
        QTest::newRow("same program version") << "newest version:2.2.0.4" << 0 << "closing" << false;
        QTest::newRow("no copy at all") << "" << 0 << "none" << false;
    }
    // prompts.answers is {true}, so whenever the question is asked it is accepted and the copy
    // with 25 batches replaces the books.
    void restoreOffer() {
        QFETCH(QString, settingsAppVer);
        QFETCH(int, currentBatches);
        QFETCH(QString, candidate);
        QFETCH(bool, asked);
        ProgramFolder folder;
        addBatches(folder.paths.dataFile(), currentBatches);
        folder.paths.prepareSafetyFolder();
        if (!settingsAppVer.isEmpty()) {
            store::SettingsFile s(folder.paths.settingsFile());
            s.setValue("System", "AppVer", settingsAppVer);
            s.sync();
        }
        QString copy;
        // "today" uses the real current date, because the automatic copy is looked up under
        // data_yyyyMMdd.dat for today.
        if (candidate == "closing")
            copy = folder.paths.closingCopy();
        else if (candidate == "today")
            copy = folder.paths.autoBackupFolder() + "data_" +
                   QDate::currentDate().toString("yyyyMMdd") + ".dat";
        if (!copy.isEmpty()) {
            QDir().mkpath(QFileInfo(copy).absolutePath());
            store::buildTemplateFile(copy);
            // 25 batches make the restored books easy to tell apart from the current ones, which
            // have 0, 9 or 10.
            addBatches(copy, 25);
        }
        ScriptedPrompts prompts;
        prompts.answers = {true};
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        QVERIFY(life.stage1().ok);
        QCOMPARE(!prompts.questions.isEmpty(), asked);
        // The books in use after stage1 hold 25 batches if the copy was restored, or their own
        // count if it was not.
        const int batches = store::scalar(dm.conn(), "SELECT count(*) FROM tFinaBatch").toInt();
        if (asked) {
            QCOMPARE(prompts.questions.first(),
                     QStringLiteral("您有历史备份数据，但发现当前使用数据是新的。您是否要恢复历史记账数据？"));
            QCOMPARE(batches, 25);
        } else {
            QCOMPARE(batches, currentBatches);
        }
        dm.closeConnection();
        // Whether or not a restore happened, the data file is left in the Stored form once the
        // connection closes.
        QCOMPARE(store::detectFileForm(folder.paths.dataFile()), store::FileForm::Stored);
    }

    // The closing copy exists and the books hold only 3 batches, so the question is asked, and
    // answering false keeps the 3.
    void declinedRestoreKeepsTheBooks() {
        ProgramFolder folder;
        addBatches(folder.paths.dataFile(), 3);
        folder.paths.prepareSafetyFolder();
        store::buildTemplateFile(folder.paths.closingCopy());
        ScriptedPrompts prompts;
        prompts.answers = {false};
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        QVERIFY(life.stage1().ok);
        QCOMPARE(prompts.questions.size(), 1);
        QCOMPARE(store::scalar(dm.conn(), "SELECT count(*) FROM tFinaBatch").toInt(), 3);
    }

    // Runs up to stage3, adds a pick-list entry and a log row, then checks what shutdown writes to
    // the books and to the closing copy.
    void shutdownSavesListsAndTakesTheClosingCopy() {
        ProgramFolder folder;
        // Leaves an update leftover next to the program; after the run it must be gone.
        QFile::copy(folder.paths.dataFile(), folder.paths.programFile + ".old");
        ScriptedPrompts prompts;
        {
            app::TDM dm(folder.paths);
            app::Lifecycle life(dm, prompts);
            QVERIFY(life.stage1().ok);
            QVERIFY(life.stage2());
            life.stage3();
            dm.pickLists().remember("BatchNamePay", "  午饭 ");
            store::exec(dm.conn(), "INSERT INTO tLogInfo(LogText) VALUES('今天记账')");
            life.shutdown();
            QVERIFY(!dm.isOpen());
        }
        // The leftover .old file is removed during the run.
        QVERIFY(!QFile::exists(folder.paths.programFile + ".old"));
        QCOMPARE(store::detectFileForm(folder.paths.closingCopy()), store::FileForm::Stored);
        QCOMPARE(countRows(folder.paths.closingCopy(), "tLogInfo"), 1);
        QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadOnly);
        // The remembered "  午饭 " is saved trimmed as the first entry of its list.
        QCOMPARE(store::scalar(db, "SELECT DefText FROM dDefInfo WHERE DefType='BatchNamePay' AND RecNo=1")
                     .toString(),
                 QStringLiteral("午饭"));
        store::closeDatabase(db);
        // No working files are left next to the books.
        QCOMPARE(QDir(folder.paths.programFolder).entryList({".*.dat"}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // Empty files under each leftover name are enough, because stage1 removes them by name.
    void updateLeftoversAreRemovedAtStart() {
        ProgramFolder folder;
        const QStringList leftovers = {folder.paths.programFile + ".new",
                                       folder.paths.programFile + ".old",
                                       folder.paths.programFolder + "_deleteme.bat"};
        for (const QString& f : leftovers) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts);
        QVERIFY(life.stage1().ok);
        for (const QString& f : leftovers)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
    }

    // The upgrade hook asks canClose while it runs, then refuses, so the test sees both closing
    // blocked during the upgrade and the run ending.
    void refusedUpgradeEndsTheRunAndBlocksClosingMeanwhile() {
        ProgramFolder folder;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        bool couldCloseDuringUpgrade = true;
        // Set only after construction, because the hook needs the Lifecycle it belongs to; the
        // hook first runs inside stage2, after the assignment.
        app::Lifecycle* lifePtr = nullptr;
        app::LifecycleHooks hooks;
        hooks.upgradeSchema = [&](app::TDM&, app::UserPrompts&) {
            couldCloseDuringUpgrade = lifePtr->canClose();
            return false;
        };
        app::Lifecycle life(dm, prompts, hooks);
        lifePtr = &life;
        QVERIFY(life.stage1().ok);
        // A refused upgrade makes stage2 return false, and afterwards closing is allowed again.
        QVERIFY(!life.stage2());
        QVERIFY(!couldCloseDuringUpgrade);
        QVERIFY(life.canClose());
    }
};

// These tests create no widgets, so they run under a main without a GUI application.
QTEST_GUILESS_MAIN(LifecycleTest)
#include "test_lifecycle.moc"
