// tavenor-cli backup and restore in-process on real data files: the copy, the refusals of bad
// sources and targets with the data file left byte for byte as it was, the lock of a running
// program, and a restore round trip compared table by table.
#include "../store/TestDataFile.h"
#include "../support/DamagedBooks.h"
#include "app/Backup.h"
#include "LockHolder.h"
#include "CliRun.h"
#include "cli/CliCommands.h"
#include "ledger/Accounts.h"
#include "store/DataFile.h"
#include "store/StoredForm.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <sys/mount.h>
#include <sys/stat.h>

namespace tavenor::store::test {
namespace {

// Fixture for backup and restore. It points XDG_DATA_HOME into the test's own folder, so the
// folder where restore keeps replaced books lands inside the test folder. TearDown puts back the
// environment, the folder's permissions and any small file system that a case mounted.
class CliBackupTest : public DataFileTest {
public:
    // Public so the make functions of the parameter tables, which receive the fixture by
    // reference, can give the data file itself as a target or source.
    QString books() const { return dataPath(); }

protected:
    // The previous XDG_DATA_HOME is saved before it is overwritten, so TearDown can put it back
    // for the tests that follow.
    void SetUp() override {
        DataFileTest::SetUp();
        // The safety folder of these books lives inside the test's folder.
        oldDataHome_ = qgetenv("XDG_DATA_HOME");
        // bakdata() below builds on this "xdg" folder, so the path must match the one used here.
        qputenv("XDG_DATA_HOME", pathIn(QStringLiteral("xdg")).toUtf8());
    }
    void TearDown() override {
        // Restores the variable saved in SetUp, so one test's data folder does not leak into the
        // next.
        qputenv("XDG_DATA_HOME", oldDataHome_);
        // The ReadOnlyFolder case removes the owner's write permission from the test folder. This
        // gives it back before the base teardown works on the folder.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::umount2(QFile::encodeName(pathIn(QStringLiteral("full"))).constData(), MNT_DETACH);
        DataFileTest::TearDown();
    }
    // Runs the command in-process on the books without closing the fixture's own connection.
    // BackupWritesAWholeCopyInStoredForm relies on this to back up while its own transaction is
    // open.
    CliRun cli(const QStringList& args) { return runCliOn(dataPath(), args); }
    // The folder where a restore keeps the books it replaced. Tests check whether it exists, and
    // what it holds, to see whether a restore went ahead.
    QString bakdata() const { return pathIn(QStringLiteral("xdg/Tavenor/FinaData/bakdata")); }

    // XDG_DATA_HOME as it was before SetUp.
    QByteArray oldDataHome_;
};

// Inserts count batch rows with BatchNo 1 to count through a connection of its own, and closes it
// before returning. The rows are otherwise identical.
void addBatchRows(const QString& path, int count) {
    QSqlDatabase db = openDatabase(path, OpenMode::ReadWrite);
    for (int i = 1; i <= count; ++i)
        exec(db, QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, FinaItemType, "
                                "BatchName, OccurBal, CurBal, SpeciID) VALUES(?, '2024-01-01 08:00:00', "
                                "'2024-01-01 08:00:00', 1001, 1, '工资', 10, 10, 0)"),
             {i});
    closeDatabase(db);
}

// Every table of a plain copy, its rows in rowid order as text.
QMap<QString, QStringList> tablesOf(const QString& plainCopy) {
    QMap<QString, QStringList> tables;
    QSqlDatabase db = openDatabase(plainCopy, OpenMode::ReadOnly);
    QStringList names;
    // Table names in sorted order, so two files with the same tables give equal key lists.
    QSqlQuery q = exec(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    // All names are read before any row query runs on the same connection.
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : names) {
        // Rows come in rowid order, so two files holding the same rows in the same order give
        // equal lists. The name is quoted so any table name works.
        QSqlQuery rows = exec(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        QStringList lines;
        while (rows.next()) {
            QStringList cells;
            // Each row becomes one line with its cells joined by '|', in column order, so a row
            // differs as soon as any cell's text differs.
            for (int i = 0; i < rows.record().count(); ++i)
                cells << rows.value(i).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        tables.insert(name, lines);
    }
    closeDatabase(db);
    return tables;
}

// A file system of 128 KB, too small for the books: the system refuses writes with "no space
// left" as on a full disk. Mounting needs root; elsewhere the case is skipped.
QString smallFileSystem(const QString& folder) {
    // The mount point lies inside the test folder, so TearDown can find it by the same "full"
    // name.
    const QString mountPoint = folder + QStringLiteral("/full");
    QDir().mkpath(mountPoint);
    // Mounting fails without the right privileges. The empty return then makes the FullDisk case
    // skip rather than fail.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=128k") != 0)
        return {};
    return mountPoint;
}

TEST_F(CliBackupTest, BackupWritesAWholeCopyInStoredForm) {
    // Four committed rows. The copy must hold exactly these.
    addBatchRows(dataPath(), 4);
    // The program has the file open and is writing: the copy holds the committed state.
    const QString target = pathIn(QStringLiteral("copy/备份.dat"));
    QDir().mkpath(pathIn(QStringLiteral("copy")));
    CliRun r;
    {
        // A write transaction on the fixture's connection deletes every row but does not commit
        // until the backup has run. A copy with four rows therefore shows that backup takes the
        // committed state, not the pending delete.
        Transaction tx(db());
        exec(db(), QStringLiteral("DELETE FROM tFinaBatch"));
        r = cli({QStringLiteral("backup"), target});
        tx.commit();
    }
    // Closed before the copy is opened, so the fixture holds no connection while the copy is
    // checked.
    closeDb();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // On success the command prints the target path and nothing else.
    EXPECT_EQ(r.out.trimmed(), target);
    EXPECT_EQ(detectFileForm(target), FileForm::Stored);
    QSqlDatabase copy = openDatabase(target, OpenMode::ReadOnly);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 4);
    // The copy must also pass SQLite's own consistency check, not just hold the right row count.
    EXPECT_EQ(scalar(copy, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    closeDatabase(copy);
    // No working files may be left beside the finished copy.
    EXPECT_TRUE(workingFiles(pathIn(QStringLiteral("copy"))).isEmpty());
}

// One refused backup target: the case name for the test's name, a piece of the expected error
// text, and a function that prepares the case.
struct BadTarget {
    const char* name;
    const char* message; // a part of the complaint
    // Prepares the case and returns the target path; empty: cannot be set up here.
    QString (*make)(CliBackupTest& t, const QString& folder);
};

class CliBackupBadTarget : public CliBackupTest, public ::testing::WithParamInterface<BadTarget> {};

TEST_P(CliBackupBadTarget, IsRefusedWithAMessageAndChangesNothing) {
    const BadTarget& c = GetParam();
    // The make function may change the folder (its permissions, a mount, an existing file) before
    // the target path is known.
    const QString target = c.make(*this, folder());
    if (target.isEmpty())
        GTEST_SKIP() << "cannot be set up for this user";
    // Bytes of the books and the folder's file list, hidden files included, are taken before the
    // run. Any change, or any working file left behind, then shows.
    const QByteArray before = fileBytes(dataPath());
    const QStringList entries = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    const CliRun r = cli({QStringLiteral("backup"), target});
    // Backup and restore refusals end with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_TRUE(fileBytes(dataPath()) == before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), entries);
    // Write permission comes back right after the refusal, so the checks below do not run against
    // a read-only folder.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(workingFiles(QFileInfo(target).absolutePath()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CliBackupBadTarget,
    ::testing::Values(
        BadTarget{"ReadOnlyFolder", "不能在这里写入备份文件",
                  [](CliBackupTest&, const QString& folder) {
                      // Root writes into any folder; /proc takes no new files from anyone.
                      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
                      // When a file can still be created in the read-only folder, as it can for
                      // root, the case moves its target under /proc, where no new file can be
                      // created.
                      QFile probe(folder + QStringLiteral("/probe"));
                      if (probe.open(QIODevice::WriteOnly)) {
                          probe.remove();
                          QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                          // The folder is not the target on this path, so it is made writable
                          // again.
                          return QStringLiteral("/proc/data_1213.dat");
                      }
                      return folder + QStringLiteral("/data_1213.dat");
                  }},
        BadTarget{"FullDisk", "磁盘空间不足",
                  [](CliBackupTest&, const QString& folder) {
                      // An empty result from smallFileSystem stays empty, so the test skips.
                      const QString full = smallFileSystem(folder);
                      return full.isEmpty() ? full : full + QStringLiteral("/data_1213.dat");
                  }},
        BadTarget{"TheDataFileItself", "目标数据文件不能就是当前使用的数据文件",
                  [](CliBackupTest& t, const QString&) { return t.books(); }},
        BadTarget{"AnExistingFile", "exists",
                  [](CliBackupTest&, const QString& folder) {
                      // A file that already exists must not be overwritten. The expected message
                      // names it as existing.
                      const QString path = folder + QStringLiteral("/old.dat");
                      writeFileBytes(path, "an older backup");
                      return path;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused restore source, laid out as BadTarget is.
struct BadSource {
    const char* name;
    const char* message;
    QString (*make)(CliBackupTest& t, const QString& folder);
};

// Each BadSource case runs as its own test of the same body.
class CliRestoreBadSource : public CliBackupTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(CliRestoreBadSource, IsRefusedAndTheDataFileStaysAsItWas) {
    const BadSource& c = GetParam();
    // Two rows are added so the books differ from a freshly created file before the restore is
    // tried.
    addBatchRows(dataPath(), 2);
    const QString source = c.make(*this, folder());
    const QByteArray before = fileBytes(dataPath());
    const CliRun r = cli({QStringLiteral("restore"), source});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_TRUE(fileBytes(dataPath()) == before) << "the data file was changed";
    // No bakdata folder means the refusal came before the replaced books would have been kept.
    EXPECT_FALSE(QFileInfo::exists(bakdata()));
    EXPECT_TRUE(workingFiles(folder()).isEmpty());
}

// Writes a copy of the books as source.dat in the given folder and returns its path. Cases that
// alter or damage a source start from this copy.
QString copyOfTheBooks(CliBackupTest& t, const QString& folder) {
    const QString path = folder + QStringLiteral("/source.dat");
    copyDataFile(t.books(), path);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CliRestoreBadSource,
    ::testing::Values(
        BadSource{"RandomBytes", "不是本软件的数据文件",
                  [](CliBackupTest&, const QString& folder) {
                      // 8192 bytes from a fixed formula, so every run writes the same file, and it
                      // does not open as the program's data.
                      QByteArray bytes;
                      for (int i = 0; i < 8192; ++i)
                          bytes.append(char((i * 7919 + 13) % 251));
                      writeFileBytes(folder + QStringLiteral("/random.dat"), bytes);
                      return folder + QStringLiteral("/random.dat");
                  }},
        BadSource{"TruncatedCopy", "已损坏",
                  [](CliBackupTest& t, const QString& folder) {
                      // A real copy cut to half its size, so its content ends early.
                      const QString path = copyOfTheBooks(t, folder);
                      QFile f(path);
                      f.open(QIODevice::ReadWrite);
                      f.resize(f.size() / 2);
                      return path;
                  }},
        BadSource{"TextFile", "不是本软件的数据文件",
                  [](CliBackupTest&, const QString& folder) {
                      writeFileBytes(folder + QStringLiteral("/notes.dat"), "这是一个文本文件\n");
                      return folder + QStringLiteral("/notes.dat");
                  }},
        BadSource{"NewerSchema", "新版本软件的数据",
                  [](CliBackupTest& t, const QString& folder) {
                      const QString path = copyOfTheBooks(t, folder);
                      QSqlDatabase db = openDatabase(path, OpenMode::ReadWrite);
                      // The recorded schema version in dSysCfg is raised, so the copy reads as
                      // written by a newer program.
                      exec(db, QStringLiteral("UPDATE dSysCfg SET SqlVer = '1.600'"));
                      closeDatabase(db);
                      return path;
                  }},
        BadSource{"AnotherDatabase", "不是本软件的数据文件",
                  [](CliBackupTest&, const QString& folder) {
                      const QString path = folder + QStringLiteral("/other.db");
                      // A valid SQLite database with only a notes table: readable, but not the
                      // program's data.
                      QSqlDatabase db = openDatabase(path, OpenMode::Create);
                      exec(db, QStringLiteral("CREATE TABLE notes(text)"));
                      closeDatabase(db);
                      return path;
                  }},
        BadSource{"DamagedIndex", "已损坏",
                  [](CliBackupTest& t, const QString& folder) {
                      const QString path = copyOfTheBooks(t, folder);
                      // A copy of the books whose index is damaged by the shared test helper.
                      tavenor::testing::damageIndex(path);
                      return path;
                  }},
        BadSource{"TheDataFileItself", "原来备份过的数据文件不能就是当前使用的数据文件",
                  [](CliBackupTest& t, const QString&) { return t.books(); }},
        BadSource{"AMissingFile", "找不到要恢复的数据文件",
                  [](CliBackupTest&, const QString& folder) { return folder + QStringLiteral("/gone.dat"); }},
        BadSource{"AFifo", "不是一个普通文件",
                  [](CliBackupTest&, const QString& folder) {
                      const QString path = folder + QStringLiteral("/pipe.dat");
                      ::mkfifo(QFile::encodeName(path).constData(), 0600);
                      return path;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliBackupTest, RestoreIsRefusedWhileTheProgramRunsOnTheFile) {
    const QString source = copyOfTheBooks(*this, folder());
    const QByteArray before = fileBytes(dataPath());
    {
        // Holds the books' lock as the running program would. The test cannot mean anything if the
        // lock was not taken, so it stops with the holder's answer.
        testing::LockHolder program(dataPath(), testing::LockHolder::Program);
        ASSERT_TRUE(program.held()) << program.answer().toStdString();
        const CliRun r = cli({QStringLiteral("restore"), source});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Tavenor 正在使用数据文件"))) << r.err.toStdString();
        EXPECT_TRUE(fileBytes(dataPath()) == before);
        // A refusal made because of the lock must also keep nothing in bakdata.
        EXPECT_FALSE(QFileInfo::exists(bakdata()));
    }
    // Once the holder is out of scope, the same restore succeeds. This shows the lock alone caused
    // the refusal above.
    EXPECT_EQ(cli({QStringLiteral("restore"), source}).status, 0);
}

// A restore killed after staging its copy leaves a working file as large as the backup beside
// the books; the next command that writes (as the next start of the program) removes it.
TEST_F(CliBackupTest, AKilledRestoresStagedCopyGoesWithTheNextWrite) {
    // The fixture's connection is closed, so only the CLI commands touch the books.
    closeDb();
    // A hidden copy of the books beside them, standing for the copy a killed restore left staged.
    const QString staged = pathIn(QStringLiteral(".31337.dat"));
    ASSERT_TRUE(QFile::copy(dataPath(), staged));
    // info only reads, so the staged copy must survive it.
    ASSERT_EQ(cli({QStringLiteral("info")}).status, 0);
    EXPECT_TRUE(QFile::exists(staged)) << "a reading command changes nothing";
    // recalc writes, and before writing removes the staged copy.
    const CliRun r = cli({QStringLiteral("recalc")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(staged));
}

// books → backup → more postings → restore: the books equal the backup, table by table, and
// the books that were replaced are kept.
TEST_F(CliBackupTest, RestoreRoundTrip) {
    // Three rows make up the state the backup must hold.
    addBatchRows(dataPath(), 3);
    const QString backup = pathIn(QStringLiteral("backup.dat"));
    ASSERT_EQ(cli({QStringLiteral("backup"), backup}).status, 0);

    // After the backup, a new account and two more rows change the books, so the restore has
    // something to undo.
    ledger::AccountDraft draft;
    draft.finaTypeId = 2;
    draft.name = QStringLiteral("工商银行");
    draft.balanceText = QStringLiteral("1234.56");
    ASSERT_TRUE(ledger::saveAccount(db(), draft).ok());
    addBatchRows(dataPath(), 2);
    closeDb();
    // The bytes of the books just before the restore. The kept copy in bakdata must equal them.
    const QByteArray replaced = fileBytes(dataPath());

    const CliRun r = cli({QStringLiteral("restore"), backup});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The output names the restored data file on a "restored" line, tab-separated.
    EXPECT_TRUE(r.out.contains(QStringLiteral("restored\t") + dataPath())) << r.out.toStdString();

    const QString plainBooks = pathIn(QStringLiteral("books.plain.db"));
    const QString plainBackup = pathIn(QStringLiteral("backup.plain.db"));
    // Both files are exported in plain form before comparing, since the books are in stored form.
    ASSERT_EQ(cli({QStringLiteral("export-plain"), plainBooks}).status, 0);
    CliRun exported;
    {
        // cli() always works on the books, so runCli is called directly with --data set to the
        // backup and an empty input stream.
        QString none;
        QTextStream in(&none, QIODevice::ReadOnly);
        QTextStream out(&exported.out), err(&exported.err);
        exported.status = cli::runCli({QStringLiteral("--data"), backup, QStringLiteral("export-plain"), plainBackup},
                                      QString(), in, out, err);
    }
    ASSERT_EQ(exported.status, 0);
    const QMap<QString, QStringList> books = tablesOf(plainBooks);
    const QMap<QString, QStringList> copy = tablesOf(plainBackup);
    // The same tables in the same order, then each table's rows compared, with the table named on
    // any mismatch.
    EXPECT_EQ(books.keys(), copy.keys());
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        EXPECT_EQ(books.value(it.key()), it.value()) << "table " << it.key().toStdString();

    // The restore keeps exactly one data_*.dat file, byte for byte the books it replaced, and
    // reports it on a "kept" line.
    const QStringList kept = QDir(bakdata()).entryList({QStringLiteral("data_*.dat")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(fileBytes(bakdata() + QLatin1Char('/') + kept.first()) == replaced);
    EXPECT_TRUE(r.out.contains(QStringLiteral("kept\t")));
    EXPECT_TRUE(workingFiles(folder()).isEmpty());
}

} // namespace
} // namespace tavenor::store::test
