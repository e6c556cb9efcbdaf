// The copies of the books on real data files: the dated automatic copy and its retention, the
// integrity check of the run and what it allows, the copy as one consistent state, and the
// reminder of a manual backup.
#include "../support/DamagedBooks.h"
#include "AppTestSupport.h"
#include "app/Backup.h"
#include "app/IntegrityCheck.h"
#include "app/SafetyCopies.h"
#include "app/StandardHooks.h"
#include "store/DataFile.h"
#include "store/StoredForm.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

using namespace tavenor;
using namespace tavenor::testing;

namespace {

// Fixed "today" passed to runAutomaticBackup and overdueBackupDays, so dated names and day counts
// do not follow the clock; for example, 2026-11-28 lies 15 days before it (2 days left in November
// plus 13), and 2026-06-13 lies 183 days before it.
const QDate kToday(2026, 12, 13);

// Creates the parent folders first, so writing into the automatic backup folder also creates that
// folder. A failed open records a test failure and returns from this helper only; the calling test
// goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Yields an empty array when the file cannot be opened, so a missing file read before and after
// compares equal to itself.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder) {
    // Hidden files are listed too and the list is sorted by name, so it can be compared directly
    // with a sorted expected list that includes the notice file.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The names data_20261201.dat … for `count` days from `first`.
QStringList datedNames(const QDate& first, int count) {
    // Names come out in ascending date order; for example, first 2026-12-01 and count 10 give
    // data_20261201.dat through data_20261210.dat.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << app::automaticCopyName(first.addDays(i), QStringLiteral("data.dat"));
    return names;
}

// Many batches in one statement (the per-row helper commits each row).
void addManyBatches(const QString& path, int count) {
    // The recursive CTE yields i from 1 to the bound count, and each row gets BatchNo i, CurBal 10
    // * i and the memo "memo i". The single INSERT runs as one statement instead of count separate
    // commits.
    QSqlDatabase db = store::openDatabase(path, store::OpenMode::ReadWrite);
    store::exec(db, QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, FinaItemType, "
                        "BatchName, OccurBal, CurBal, SpeciID, MyMemo) SELECT i, '2024-01-01 08:00:00', "
                        "'2024-01-01 08:00:00', 1001, 1, '工资', 10, 10 * i, 0, 'memo ' || i FROM n"),
                {count});
    store::closeDatabase(db);
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void automaticBackup_data() {
        // existing holds the files placed in the folder beforehand, logins the number of runs on
        // the same day, and removed the names the first run is expected to delete.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("logins");
        QTest::addColumn<QStringList>("removed");
        // Built from the bare name "data.dat" so the last row can place today's copy; the test
        // later builds the name from the real data file path and must get the same name.
        const QString today = app::automaticCopyName(kToday, QStringLiteral("data.dat"));
        QTest::newRow("the first copy makes the folder") << QStringList{} << 1 << QStringList{};
        QTest::newRow("two logins on one day make one copy") << QStringList{} << 2 << QStringList{};
        // Ten old copies plus the new one for today: one goes, and it is the smallest name,
        // data_20261201.dat.
        QTest::newRow("eleven dated copies: the oldest by name goes")
            << datedNames(QDate(2026, 12, 1), 10) << 1 << QStringList{"data_20261201.dat"};
        // The five 2025 copies and the five 2026 copies plus today's make eleven. The 2025 gap
        // does not matter; only the count and the name order do.
        QTest::newRow("ten days of use, not ten calendar days")
            << datedNames(QDate(2025, 3, 1), 5) + datedNames(QDate(2026, 11, 1), 5) << 1
            << QStringList{"data_20250301.dat"};
        // Nine dated copies plus today's make ten, so nothing goes. The names without a date, or
        // with a seven-digit date, are neither counted nor removed.
        QTest::newRow("a user's own files are neither counted nor deleted")
            << datedNames(QDate(2026, 12, 2), 9) +
                   QStringList{"mine.dat", "data_old.dat", "data_2026121.dat", "readme.txt"}
            << 1 << QStringList{};
        QTest::newRow("today's copy already there") << QStringList{today} << 1 << QStringList{};
    }
    void automaticBackup() {
        QFETCH(QStringList, existing);
        QFETCH(int, logins);
        QFETCH(QStringList, removed);
        ProgramFolder folder;
        addBatches(folder.paths.dataFile(), 3);
        const QString autoFolder = folder.paths.autoBackupFolder();
        for (const QString& name : existing)
            writeFile(autoFolder + name, name.toUtf8());
        // The folder is created by writeFile only when something was placed, so an empty list
        // means the run itself creates the folder and, with it, the notice file.
        const bool folderExisted = !existing.isEmpty();

        const QString todayName = app::automaticCopyName(kToday, folder.paths.dataFile());
        const bool todayExisted = existing.contains(todayName);
        QList<app::AutomaticBackupResult> results;
        for (int i = 0; i < logins; ++i)
            results << app::runAutomaticBackup(folder.paths.dataFile(), folder.paths, kToday);

        // Only the first run can write; when today's name was already placed it reports
        // AlreadyToday and leaves that file alone.
        QCOMPARE(results.first().outcome, todayExisted ? app::AutomaticBackupResult::AlreadyToday
                                                       : app::AutomaticBackupResult::Written);
        for (int i = 1; i < logins; ++i)
            QCOMPARE(results[i].outcome, app::AutomaticBackupResult::AlreadyToday);
        // Deletions are checked on the first result only; later runs on the same day write nothing
        // and so have nothing to prune.
        QCOMPARE(results.first().removed, removed);

        // The expected listing is the placed files, minus the deleted ones, plus today's copy if
        // it was new, plus the notice if the folder was new.
        QStringList expected = existing;
        for (const QString& r : removed)
            expected.removeAll(r);
        if (!todayExisted)
            expected << todayName;
        if (!folderExisted)
            expected << app::kNoticeFileName;
        expected.sort();
        QCOMPARE(filesIn(autoFolder), expected);
        QVERIFY(app::automaticCopies(autoFolder).size() <= app::kAutomaticCopiesKept);

        // The content checks apply only to a copy written by the run; a placed today's file holds
        // only its name.
        if (!todayExisted) {
            // A whole copy of the books, in stored form.
            QCOMPARE(store::detectFileForm(autoFolder + todayName), store::FileForm::Stored);
            QCOMPARE(countRows(autoFolder + todayName, "tFinaBatch"), 3);
            QVERIFY(app::checkIntegrity(autoFolder + todayName).passed);
        }
        if (!folderExisted) {
            // The notice is decoded as UTF-8 and any byte order mark is dropped before the
            // comparison; the text must end in exactly one newline.
            QCOMPARE(QString::fromUtf8(readFile(autoFolder + app::kNoticeFileName)).remove(QChar(0xFEFF)),
                     app::kNoticeText + QLatin1Char('\n'));
        }
        // The folder takes the next day's copy.
        QVERIFY(QFileInfo(autoFolder).permissions() & QFile::WriteOwner);
    }

    // A change that is not committed yet is not in the copy; the copy is one committed state.
    void copyHoldsTheCommittedStateWhileTheProgramWrites() {
        ProgramFolder folder;
        addBatches(folder.paths.dataFile(), 2);
        // A second connection that holds an open write transaction while the backup reads the same
        // file.
        QSqlDatabase writer = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
        {
            // The DELETE stays uncommitted while the backup runs, so the copy must show the two
            // committed rows. Only after the commit does the data file show zero.
            store::Transaction tx(writer);
            store::exec(writer, QStringLiteral("DELETE FROM tFinaBatch"));
            const QString copy = folder.dir.filePath(QStringLiteral("copy.dat"));
            const app::AutomaticBackupResult r =
                app::runAutomaticBackup(folder.paths.dataFile(), folder.paths, kToday);
            QCOMPARE(r.outcome, app::AutomaticBackupResult::Written);
            QCOMPARE(countRows(r.target, "tFinaBatch"), 2);
            tx.commit();
        }
        store::closeDatabase(writer);
        QCOMPARE(countRows(folder.paths.dataFile(), "tFinaBatch"), 0);
    }

    void reminder_data() {
        // The columns are strings because they are written as settings text; an empty days or
        // lastDate string means that key is not written at all.
        QTest::addColumn<QString>("remind");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<int>("asked"); // -1: no question
        QTest::newRow("reminder off") << "false" << "15" << "2026-01-01" << -1;
        // A missing last date counts as today: zero days passed is below the limit of one.
        QTest::newRow("no last date counts as today") << "true" << "1" << "" << -1;
        QTest::newRow("one day short") << "true" << "15" << "2026-11-29" << -1;
        QTest::newRow("the limit reached") << "true" << "15" << "2026-11-28" << 15;
        QTest::newRow("well past the limit") << "true" << "15" << "2026-06-13" << 183;
        QTest::newRow("no day limit stored: 15") << "true" << "" << "2026-11-28" << 15;
        // A future last date gives a negative count, which never reaches the limit.
        QTest::newRow("a last date in the future") << "true" << "1" << "2027-01-01" << -1;
    }
    void reminder() {
        QFETCH(QString, remind);
        QFETCH(QString, days);
        QFETCH(QString, lastDate);
        QFETCH(int, asked);
        QTemporaryDir dir;
        store::SettingsFile settings(dir.filePath(QStringLiteral("finaDataCfg.ini")));
        settings.setValue("System", "BakTip", remind);
        if (!days.isEmpty())
            settings.setValue("System", "BakTipDay", days);
        if (!lastDate.isEmpty())
            settings.setValue("System", "BakTipLastDate", lastDate);
        // No value means no question is asked; -1 stands in for that case in the comparison with
        // asked.
        const std::optional<int> overdue = app::overdueBackupDays(settings, kToday);
        QCOMPARE(overdue.value_or(-1), asked);
        // The question text carries the day count itself, for example 183 for the June date.
        if (overdue)
            QCOMPARE(app::backupReminderQuestion(*overdue),
                     QStringLiteral("您有%1天没有手工备份数据了，现在备份吗？").arg(asked));
    }

    // The whole run on good books: the check passes after the start, the automatic copy
    // follows the login, and the close writes its copy.
    void passedCheckAllowsEveryCopy() {
        ProgramFolder folder;
        addBatches(folder.paths.dataFile(), 4);
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts, app::standardHooks());
        // The stages run in order: stage1 opens the books, stage2 must succeed, stage3 starts the
        // work, and afterLogin allows the automatic copy.
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2());
        life.stage3();
        life.afterLogin();
        // The automatic copy runs after the check and arrives asynchronously, so the test polls
        // for it for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(dm.safetyCopies.automaticBackupResult().has_value(), 10000);
        QCOMPARE(dm.safetyCopies.checkState(), app::SafetyCopies::CheckState::Passed);
        QCOMPARE(dm.safetyCopies.automaticBackupResult()->outcome, app::AutomaticBackupResult::Written);
        // Lifecycle is not given kToday, so the dated name uses the real current date.
        const QString dated = folder.paths.autoBackupFolder() +
                              app::automaticCopyName(QDate::currentDate(), folder.paths.dataFile());
        QCOMPARE(countRows(dated, "tFinaBatch"), 4);
        // The close writes the closing copy, which holds the same four batches as the data file.
        life.shutdown();
        QCOMPARE(countRows(folder.paths.closingCopy(), "tFinaBatch"), 4);
        QVERIFY(prompts.warnings.isEmpty());
    }

    // A close right after the start waits for the check, then writes the closing copy.
    void closeWaitsForTheCheck() {
        ProgramFolder folder;
        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        app::Lifecycle life(dm, prompts, app::standardHooks());
        QVERIFY(life.stage1().ok);
        QVERIFY(life.stage2());
        life.stage3();
        // The close comes straight after stage3, so the check is still running; Passed afterwards
        // shows that the shutdown waited for it before writing the closing copy.
        life.shutdown();
        QCOMPARE(dm.safetyCopies.checkState(), app::SafetyCopies::CheckState::Passed);
        QVERIFY(QFile::exists(folder.paths.closingCopy()));
    }

    // A damaged data file: the check fails, no automatic copy is made and none is deleted, the
    // closing copy stays as it was, and the newest copy that passes is offered.
    void damagedFileTakesNoCopies_data() {
        QTest::addColumn<bool>("closingCopy");
        QTest::addColumn<bool>("closingCopyDamaged");
        QTest::addColumn<int>("datedCopies");
        // The offered column holds the expected copy: "closing", "dated" for the newest dated
        // copy, or "" when no good copy exists.
        QTest::addColumn<QString>("offered"); // "closing", "dated" (the newest dated) or ""
        QTest::newRow("the closing copy is the newest good one") << true << false << 10 << "closing";
        QTest::newRow("a damaged closing copy is passed over") << true << true << 3 << "dated";
        QTest::newRow("no copies at all") << false << false << 0 << "";
    }
    void damagedFileTakesNoCopies() {
        QFETCH(bool, closingCopy);
        QFETCH(bool, closingCopyDamaged);
        QFETCH(int, datedCopies);
        QFETCH(QString, offered);
        ProgramFolder folder;
        addBatches(folder.paths.dataFile(), 2);
        // Good copies from earlier days, the closing copy the newest of them.
        const QStringList dated = datedNames(QDate(2026, 11, 1), datedCopies);
        // The dated copies get modification times from forty days ago, one day apart, so the last
        // name is the newest. The closing copy, written afterwards, is newer than all of them.
        const QDateTime past = QDateTime::currentDateTime().addDays(-40);
        for (int i = 0; i < dated.size(); ++i) {
            const QString path = folder.paths.autoBackupFolder() + dated[i];
            store::copyDataFile(folder.paths.dataFile(), path);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(past.addDays(i), QFileDevice::FileModificationTime));
        }
        if (closingCopy) {
            store::copyDataFile(folder.paths.dataFile(), folder.paths.closingCopy());
            if (closingCopyDamaged)
                damageIndex(folder.paths.closingCopy());
        }
        // The data file is damaged only after the good copies were taken from it.
        damageIndex(folder.paths.dataFile());
        // Snapshots of the closing copy and the folder listing, against which the test later shows
        // that neither was touched.
        const QByteArray closingBefore = readFile(folder.paths.closingCopy());
        const QStringList autoBefore = filesIn(folder.paths.autoBackupFolder());

        ScriptedPrompts prompts;
        app::TDM dm(folder.paths);
        // The spy is attached before the lifecycle starts, so a failure reported early is still
        // caught.
        QSignalSpy failed(&dm.safetyCopies, &app::SafetyCopies::checkFailed);
        app::Lifecycle life(dm, prompts, app::standardHooks());
        QVERIFY(life.stage1().ok); // it opens and compacts as if whole
        QVERIFY(life.stage2());
        life.stage3();
        life.afterLogin();
        QVERIFY(failed.wait(10000));
        QCOMPARE(dm.safetyCopies.checkState(), app::SafetyCopies::CheckState::Failed);
        // The first signal argument is the list of findings, which must not be empty. The second
        // is the absolute path of the copy offered, or an empty string when none passes.
        QVERIFY(!failed.first().at(0).toStringList().isEmpty());
        QString expected;
        if (offered == QLatin1String("closing"))
            expected = QFileInfo(folder.paths.closingCopy()).absoluteFilePath();
        else if (offered == QLatin1String("dated"))
            expected = QFileInfo(folder.paths.autoBackupFolder() + dated.last()).absoluteFilePath();
        QCOMPARE(failed.first().at(1).toString(), expected);
        // A short pause lets any automatic copy that came late show up before the test asserts
        // that there is none.
        QTest::qWait(50);
        QVERIFY(!dm.safetyCopies.automaticBackupResult());
        life.shutdown();
        // Even the shutdown leaves both the dated copies and the closing copy byte for byte as
        // they were.
        QCOMPARE(filesIn(folder.paths.autoBackupFolder()), autoBefore);
        QCOMPARE(readFile(folder.paths.closingCopy()), closingBefore);
    }

    // A posting made while the check reads goes through at once; the check starts over and
    // still passes.
    void checkGivesWayToAPosting() {
        ProgramFolder folder;
        // Sixty thousand rows keep the integrity check reading long enough for the probe to catch
        // it holding its lock.
        addManyBatches(folder.paths.dataFile(), 60000);
        QSqlDatabase writer = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
        app::giveWayToWrites(writer);
        // A probe connection that never waits tells when the check holds its read lock.
        QSqlDatabase probe = store::openDatabase(folder.paths.dataFile(), store::OpenMode::ReadWrite);
        // With a zero busy timeout, BEGIN EXCLUSIVE fails at once with SQLITE_BUSY while any other
        // connection holds a lock, instead of waiting for it.
        sqlite3_busy_timeout(store::nativeHandle(probe), 0);

        app::IntegrityResult result;
        std::unique_ptr<QThread> check;
        bool reading = false;
        // On a busy machine the check may end before the probe sees it reading: try again.
        for (int attempt = 0; attempt < 5 && !reading; ++attempt) {
            // The thread writes into result by reference. A thread from an earlier attempt has
            // already been waited for before reset replaces it.
            check.reset(QThread::create([&] { result = app::checkIntegrity(folder.paths.dataFile()); }));
            check->start();
            while (!reading && !check->isFinished()) {
                try {
                    // The exclusive lock is taken only to see whether it can be taken, and is
                    // released at once so the probe never blocks the check.
                    store::exec(probe, QStringLiteral("BEGIN EXCLUSIVE"));
                    store::exec(probe, QStringLiteral("ROLLBACK"));
                } catch (const store::DbError& e) {
                    // The mask reduces an extended result code to its primary code. Any error
                    // other than busy leaves reading false and the polling goes on.
                    reading = (e.nativeCode() & 0xff) == SQLITE_BUSY;
                }
                QThread::msleep(1); // leaves the check a moment to take its lock
            }
            if (!reading)
                check->wait();
        }
        // The probe is closed before the posting, so the only reader left is the check.
        store::closeDatabase(probe);
        QVERIFY2(reading, "the check never held its read lock while the probe looked");
        {
            store::Transaction tx(writer);
            store::exec(writer, QStringLiteral("UPDATE tFinaBatch SET MyMemo = '检查时记账' WHERE BatchNo = 1"));
            tx.commit(); // a busy check would make this fail after two seconds
        }
        // The check is awaited only after the commit; its result must pass, with at least one
        // restart caused by the posting.
        check->wait();
        store::closeDatabase(writer);
        QVERIFY(result.passed);
        QVERIFY(result.restarts >= 1);
    }
};

// No widgets are needed here, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(BackupTest)
#include "test_backup.moc"
