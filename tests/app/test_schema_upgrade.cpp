// Older data files brought up to date: every historical version, the steps each one runs, the
// rows each step transforms, and the files that must be refused untouched.
#include "AppTestSupport.h"
#include "HistoricalFiles.h"
#include "app/SchemaUpgrade.h"
#include "app/StandardHooks.h"
#include "store/ConfigStore.h"
#include "store/Schema.h"

#include <QTest>

using namespace tavenor;
using namespace tavenor::testing;

namespace {

QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    return store::scalar(db, sql, binds);
}

QList<int> stepsAbove(int version) {
    QList<int> out;
    for (int s : app::upgradeSteps())
        if (s > version)
            out << s;
    return out;
}

// Records the progress text and the page opened besides the boxes.
struct UpgradePrompts : ScriptedPrompts {
    QStringList progress;
    void showProgress(const QString& t) override { progress << t; }
    void hideProgress() override { progress << QStringLiteral("<hidden>"); }
};

} // namespace

class SchemaUpgradeTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString freshPath(const QString& name) { return dir_.filePath(name); }

    store::AppPaths pathsFor(const QString& programFolder) {
        return store::AppPaths::with(programFolder + "/tavenor", dir_.filePath("safety"));
    }

private Q_SLOTS:
    void everyHistoricalFileReachesTheTemplate_data() {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<int>("version");
        for (const auto& [text, number] : historicalVersions())
            QTest::newRow(qPrintable(text)) << text << number;
    }
    void everyHistoricalFileReachesTheTemplate() {
        QFETCH(QString, versionText);
        QFETCH(int, version);
        const QString path = freshPath("v" + versionText + ".dat");
        buildHistoricalFile(path, versionText, version);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(report.outcome, app::UpgradeOutcome::Upgraded);
        QCOMPARE(report.fileVersion, version);
        QCOMPARE(report.stepsDone, stepsAbove(version));
        QVERIFY(report.stepsSkipped.isEmpty());
        store::ensureIndexes(db);
        // The copy taken before the first step holds the file as the older program left it.
        QVERIFY(report.safetyCopy.startsWith(dir_.filePath("safety/bakdata/data_before_upgrade_")));
        QSqlDatabase before = store::openDatabase(report.safetyCopy, store::OpenMode::ReadOnly);
        QCOMPARE(value(before, "SELECT SqlVer FROM dSysCfg").toString(), versionText);
        QCOMPARE(value(before, "SELECT group_concat(BatchNo) FROM tFinaBatch").toString(), QStringLiteral("1,2,3,4,5,6"));
        store::closeDatabase(before);
        QFile::remove(report.safetyCopy);

        QCOMPARE(store::missingSchemaParts(db), QStringList());
        QCOMPARE(value(db, "SELECT SqlVer FROM dSysCfg").toString(), QStringLiteral("1.573"));
        // Account types moved by the sign of the old debts; the type table is the new one.
        QCOMPARE(value(db, "SELECT group_concat(FinaTypeID) FROM (SELECT FinaTypeID FROM dFinaInfo "
                           "WHERE FinaID BETWEEN 1001 AND 1004 ORDER BY FinaID)").toString(),
                 QStringLiteral("1,31,32,2"));
        QCOMPARE(value(db, "SELECT group_concat(FinaTypeID) FROM (SELECT FinaTypeID FROM dFinaType "
                           "ORDER BY FinaTypeID)").toString(),
                 QStringLiteral("1,2,4,31,32"));
        QCOMPARE(value(db, "SELECT count(*) FROM dFinaInfo WHERE Status IS NULL").toInt(), 0);
        // The item of both kinds is an income item; item number 0 is gone.
        QCOMPARE(value(db, "SELECT FinaItemType FROM dFinaItemInfo WHERE FinaItemID=1").toInt(), 1);
        QCOMPARE(value(db, "SELECT count(*) FROM dFinaItemInfo WHERE FinaItemID=0").toInt(), 0);
        // The orphan became a top-level item when the renumbering ran.
        const bool renumbered = version < 1551;
        QCOMPARE(value(db, "SELECT FinaItemGroup FROM dFinaItemInfo WHERE FinaItemID=4").toInt(),
                 renumbered ? 0 : 99);
        // Counterpart accounts and the account counter clear of every number in use.
        QCOMPARE(value(db, "SELECT count(*) FROM dFinaInfo WHERE FinaID IN (101,102) AND Status=2").toInt(), 2);
        QVERIFY(store::nextId(db, "FinaID") > 1004);
        // Running balances rebuilt in (BusiDate, ID) order when step 1552 ran.
        const QString balances = value(db, "SELECT group_concat(CurBal) FROM (SELECT CurBal FROM "
                                           "tFinaBatch ORDER BY BatchNo)").toString();
        if (version < 1552) {
            QCOMPARE(balances, QStringLiteral("100.0,70.0,89.5,50.0,-20.0,89.5"));
            QCOMPARE(value(db, "SELECT CurBal FROM dFinaInfo WHERE FinaID=1001").toDouble(), 89.5);
            QCOMPARE(value(db, "SELECT OccurBal FROM tFinaBatch WHERE BatchNo=6").toDouble(), 0.0);
        } else {
            QCOMPARE(balances, QStringLiteral("0.0,0.0,0.0,0.0,0.0,0.0"));
        }
        // The view joins details, batches and rates.
        QCOMPARE(value(db, "SELECT count(*) FROM vFinaDetail").toInt(), 6);
        QCOMPARE(value(db, "SELECT OccurBalTran FROM vFinaDetail WHERE BatchNo=3").toDouble(), -10.5);
        // Rows of the other tables carried through their steps.
        QCOMPARE(value(db, "SELECT count(*) FROM dPlanInfo").toInt(), 1);
        QCOMPARE(value(db, "SELECT count(*) FROM dCustInfo WHERE CustName='张三'").toInt(), 1);
        if (version < 1200) {
            QCOMPARE(value(db, "SELECT OccurBal2 FROM tSpeciBusi").toDouble(), 12.5);
            QCOMPARE(value(db, "SELECT StockType || '|' || typeof(CurNum) FROM dStockInfo").toString(),
                     QStringLiteral("股票|real"));
            QCOMPARE(value(db, "SELECT group_concat(DefText, '|') FROM (SELECT DefText FROM dDefInfo "
                               "WHERE DefType='FinaDebit' ORDER BY RecNo)").toString(),
                     store::starterPickList("FinaDebit").join('|'));
        }
        if (version < 1542)
            QCOMPARE(value(db, "SELECT CustBirth FROM dCustInfo").toString(),
                     QStringLiteral("1980-01-01 00:00:00"));
        if (version >= 1530) {
            const QString order = value(db, "SELECT group_concat(GoodsTypeNo || ':' || RecNo) FROM "
                                            "(SELECT * FROM dGoodsType ORDER BY GoodsTypeNo)").toString();
            // By reading: 日用 (ri) before 食品 (shi), 零食 (ling) before 饮料 (yin).
            QCOMPARE(order, renumbered ? QStringLiteral("01:2,0101:2,0102:1,02:1")
                                       : QStringLiteral("01:7,0101:7,0102:7,02:7"));
        }
        QCOMPARE(value(db, "SELECT SoftTitle FROM dSysCfg").toString(),
                 version < 1100 ? QStringLiteral("Tavenor") : QStringLiteral("旧账本"));
        store::closeDatabase(db);
    }

    void currentFileRunsNoStepAndShowsNothing() {
        ProgramFolder folder;
        QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
        bool started = false;
        app::UpgradeObserver observer;
        observer.started = [&] { started = true; };
        const app::UpgradeReport report = app::upgradeSchema(db, folder.paths, observer);
        QCOMPARE(report.outcome, app::UpgradeOutcome::UpToDate);
        QVERIFY(report.stepsDone.isEmpty());
        QVERIFY(!started);
        QVERIFY(report.safetyCopy.isEmpty());
        QCOMPARE(QDir(folder.paths.safetyFolder + "bakdata").entryList(QDir::Files | QDir::Hidden), QStringList());
        store::closeDatabase(db);
    }

    void file155RunsTheLaterStepsOnly() {
        const QString path = freshPath("only-later.dat");
        buildHistoricalFile(path, "1.55", 1550);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(report.stepsDone, (QList<int>{1551, 1552, 1560, 1570, 1572}));
        store::closeDatabase(db);
    }

    // A file restored from a newer copy that already has the mail table skips that step whole:
    // its item counter is not set again.
    void existingMailTableSkipsItsStep() {
        const QString path = freshPath("has-mail.dat");
        buildHistoricalFile(path, "1.56", 1560);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        store::exec(db, store::createTableSql(*store::findTable("tGroupMail")));
        store::exec(db, "UPDATE dIDInfo SET IDValue=2 WHERE IDType='FinaItemID'");
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(report.stepsSkipped, QList<int>{1570});
        QCOMPARE(report.stepsDone, QList<int>{1572});
        QCOMPARE(value(db, "SELECT IDValue FROM dIDInfo WHERE IDType='FinaItemID'").toInt(), 2);
        QCOMPARE(value(db, "SELECT SqlVer FROM dSysCfg").toString(), QStringLiteral("1.573"));
        store::closeDatabase(db);
    }

    // A step that fails half-way leaves nothing of itself behind.
    void failedStepIsUndoneWhole() {
        const QString path = freshPath("half.dat");
        buildHistoricalFile(path, "1.55", 1550);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        // Step 1551 adds RecNo to the goods types, then numbers them; a trigger makes the
        // numbering fail after the column was added.
        store::exec(db, "CREATE TRIGGER stop_numbering BEFORE UPDATE ON dGoodsType "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QVERIFY(report.stepsSkipped.contains(1551));
        QVERIFY(!store::columnNames(db, "dGoodsType").contains("RecNo"));
        QVERIFY(report.stepsDone.contains(1552));
        store::closeDatabase(db);
    }

    void refusedFilesAreLeftAlone_data() {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("noRoomForTheCopy");
        QTest::newRow("newer program") << "1.6" << int(app::UpgradeOutcome::NewerFile) << false;
        QTest::newRow("not a number") << "abc" << int(app::UpgradeOutcome::UnreadableVersion) << false;
        QTest::newRow("empty") << "" << int(app::UpgradeOutcome::UnreadableVersion) << false;
        // The copy before the first step cannot be written: no step runs.
        QTest::newRow("no copy before upgrading") << "1.55" << int(app::UpgradeOutcome::NoSafetyCopy) << true;
    }
    void refusedFilesAreLeftAlone() {
        QFETCH(QString, versionText);
        QFETCH(int, outcome);
        QFETCH(bool, noRoomForTheCopy);
        ProgramFolder folder;
        if (noRoomForTheCopy) { // a file where the copies' folder should be
            QDir().mkpath(folder.paths.safetyFolder);
            QFile blocker(folder.paths.safetyFolder + "bakdata");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        {
            QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
            store::exec(db, "UPDATE dSysCfg SET SqlVer = ?", {versionText});
            store::closeDatabase(db);
        }
        const QByteArray before = folder.dataBytes();
        QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
        const app::UpgradeReport report = app::upgradeSchema(db, folder.paths);
        store::closeDatabase(db);
        QCOMPARE(int(report.outcome), outcome);
        QVERIFY(!report.message.isEmpty());
        QCOMPARE(folder.dataBytes(), before);
    }

    // Through the start-up hook: the progress text while steps run, the refusal with the web
    // site's address and its download page.
    void hookShowsProgressAndRefusesNewerFiles() {
        ProgramFolder folder;
        QFile::remove(folder.paths.dataFile());
        buildHistoricalFile(folder.paths.dataFile(), "1.5", 1500);
        UpgradePrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts, app::standardHooks());
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2());
        QCOMPARE(prompts.progress, (QStringList{"正在新版本的数据升级.", "<hidden>"}));
        QCOMPARE(dm.sysConfig().sqlVer, QStringLiteral("1.573"));
        QCOMPARE(dm.sysConfig().appVer, QStringLiteral("newest version:2.2.0.4"));
        dm.closeConnection();

        QSqlDatabase db = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
        store::exec(db, "UPDATE dSysCfg SET SqlVer='2.0'");
        store::closeDatabase(db);
        UpgradePrompts again;
        app::TDM dm2(folder.paths);
        app::Lifecycle life2(dm2, again, app::standardHooks());
        QVERIFY(life2.stage1().ok);
        QVERIFY(!life2.stage2());
        QCOMPARE(again.warnings, QStringList{"您目前使用的版本比较旧！需要下载新的版本。https://www.tavenor.example/"});
        QCOMPARE(again.urls, QStringList{"https://www.tavenor.example/download.html"});
        QVERIFY(again.progress.isEmpty());
    }

    void oldAutomaticCopiesMoveToTheSafetyFolder() {
        QTemporaryDir prog;
        const store::AppPaths paths = store::AppPaths::with(prog.filePath("tavenor"), prog.filePath("safety"));
        QDir().mkpath(prog.filePath("autobackup"));
        QDir().mkpath(paths.autoBackupFolder());
        for (const char* name : {"data_20100101.dat", "data_20100102.dat", "readme.txt"}) {
            QFile f(prog.filePath(QStringLiteral("autobackup/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        QFile stale(paths.autoBackupFolder() + "data_20100101.dat");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();
        const QString path = prog.filePath("data.dat");
        buildHistoricalFile(path, "1.551", 1551);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        app::upgradeSchema(db, paths);
        store::closeDatabase(db);
        QCOMPARE(QDir(paths.autoBackupFolder()).entryList(QDir::Files),
                 (QStringList{"data_20100101.dat", "data_20100102.dat"}));
        QFile moved(paths.autoBackupFolder() + "data_20100101.dat");
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("data_20100101.dat"));
    }

    void titleFollowsTheProgramPath() {
        QTemporaryDir prog;
        QDir().mkpath(prog.filePath("Pelbrook"));
        const QString path = prog.filePath("Pelbrook/data.dat");
        buildHistoricalFile(path, "1.0", 1000);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        app::upgradeSchema(db, store::AppPaths::with(prog.filePath("Pelbrook/tavenor"), prog.filePath("s")));
        QCOMPARE(value(db, "SELECT SoftTitle FROM dSysCfg").toString(), QStringLiteral("Quillow"));
        store::closeDatabase(db);
    }

    // Without a counter row for accounts none is made; the counter service then starts past
    // the largest account number in use, so the next account clashes with none.
    void missingAccountCounterStaysMissing() {
        const QString path = freshPath("no-counter.dat");
        buildHistoricalFile(path, "1.55", 1550);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        store::exec(db, "DELETE FROM dIDInfo WHERE IDType='FinaID'");
        app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(value(db, "SELECT count(*) FROM dIDInfo WHERE IDType='FinaID'").toInt(), 0);
        QCOMPARE(store::nextId(db, "FinaID"), 1005);
        store::closeDatabase(db);
    }

    // Step 1570 follows the largest item number but never sets the counter back below numbers
    // of purged items, which old batch details may still name.
    void itemCounterNeverGoesBack_data() {
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("after");
        QTest::newRow("behind the items") << 2 << 4;
        QTest::newRow("ahead after purging") << 40 << 40;
    }
    void itemCounterNeverGoesBack() {
        QFETCH(int, counter);
        QFETCH(int, after);
        const QString path = freshPath(QStringLiteral("items-%1.dat").arg(counter));
        buildHistoricalFile(path, "1.56", 1560);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        store::exec(db, "UPDATE dIDInfo SET IDValue=? WHERE IDType='FinaItemID'", {counter});
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QVERIFY(report.stepsDone.contains(1570));
        QCOMPARE(value(db, "SELECT IDValue FROM dIDInfo WHERE IDType='FinaItemID'").toInt(), after);
        QCOMPARE(store::nextId(db, "FinaItemID"), after + 1);
        store::closeDatabase(db);
    }

    // A table remake that fails is no "work already done": its step is undone, the upgrade
    // stops there with a message, the file is stamped with the version it really reached, the
    // rename switch is off again, and the next start finishes the work.
    void failingRebuildFailsItsStep_data() {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<int>("version");
        QTest::addColumn<QList<int>>("doneBefore");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("first step") << "1.1" << 1100 << QList<int>{} << "1.1";
        QTest::newRow("after a step") << "1.0" << 1000 << QList<int>{1100} << "1.100";
    }
    void failingRebuildFailsItsStep() {
        QFETCH(QString, versionText);
        QFETCH(int, version);
        QFETCH(QList<int>, doneBefore);
        QFETCH(QString, stamp);
        const QString path = freshPath("rebuild-" + versionText + ".dat");
        buildHistoricalFile(path, versionText, version);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        // Step 1200 remakes dStockInfo (its quantity becomes a double); the name of the
        // table it builds is taken.
        store::exec(db, "CREATE TABLE dStockInfo__rebuild(x)");
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(report.outcome, app::UpgradeOutcome::StepFailed);
        QCOMPARE(report.stepsFailed, QList<int>{1200});
        QCOMPARE(report.stepsDone, doneBefore);
        QVERIFY(report.message.contains("第 1200 步"));
        QVERIFY(report.message.contains(report.safetyCopy));
        QCOMPARE(value(db, "SELECT SqlVer FROM dSysCfg").toString(), stamp);
        QCOMPARE(value(db, "PRAGMA legacy_alter_table").toInt(), 0);
        QVERIFY(!store::columnNames(db, "dStockInfo").contains("StockType")); // undone
        QVERIFY(!store::tableExists(db, "dFinaTimer"));                       // later steps not run

        store::exec(db, "DROP TABLE dStockInfo__rebuild");
        const app::UpgradeReport again = app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(again.outcome, app::UpgradeOutcome::Upgraded);
        QCOMPARE(again.stepsDone, stepsAbove(1100));
        store::ensureIndexes(db);
        QCOMPARE(store::missingSchemaParts(db), QStringList());
        QCOMPARE(value(db, "SELECT StockType || '|' || typeof(CurNum) FROM dStockInfo").toString(),
                 QStringLiteral("股票|real"));
        store::closeDatabase(db);
    }

    // Columns this program does not know (added by another tool, with any name and type) come
    // through a table remake with their values, their names quoted.
    void unknownColumnsComeThroughARemake() {
        const QString path = freshPath("odd-columns.dat");
        buildHistoricalFile(path, "1.1", 1100);
        QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
        store::exec(db, R"(ALTER TABLE dStockInfo ADD COLUMN "备注 ""甲"", x" VARCHAR(8))");
        store::exec(db, R"(ALTER TABLE dStockInfo ADD COLUMN "Drop" "odd type")");
        store::exec(db, R"(UPDATE dStockInfo SET "备注 ""甲"", x" = '长期持有', "Drop" = 7)");
        const app::UpgradeReport report = app::upgradeSchema(db, pathsFor(dir_.path()));
        QCOMPARE(report.stepsDone, stepsAbove(1100));
        QCOMPARE(value(db, R"(SELECT "备注 ""甲"", x" || '|' || "Drop" || '|' || typeof(CurNum) FROM dStockInfo)").toString(),
                 QStringLiteral("长期持有|7|real"));
        QCOMPARE(value(db, "PRAGMA legacy_alter_table").toInt(), 0);
        store::closeDatabase(db);
    }
};

QTEST_GUILESS_MAIN(SchemaUpgradeTest)
#include "test_schema_upgrade.moc"
