// Opening the data file: bad input is refused and left exactly as it was; a good file is
// compacted in place and stays in stored form. Copies are consistent and in stored form.
#include "LockHolder.h"
#include "TestDataFile.h"
#include "Unprivileged.h"
#include "store/DataFile.h"
#include "store/DataFileLock.h"
#include "store/StoredForm.h"

#include <QRandomGenerator>
#include <QStorageInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Inserts count rows into tFinaBatch in one transaction, so they become visible together only at
// the commit below. BatchNo runs from 1 to count, and every row has OccurBal -12.5 and a
// 120-character memo. The tests that keep BatchNo 1..10 therefore expect 10 rows summing to 10 ×
// -12.5 = -125.0.
void addBatches(const QSqlDatabase& db, int count) {
    Transaction tx(db);
    for (int i = 0; i < count; ++i)
        exec(db,
             QStringLiteral("INSERT INTO tFinaBatch(BatchNo, FinaID, FinaItemType, BatchName, "
                            "OccurBal, MyMemo, BusiDate) VALUES(?, 1001, 2, '买菜', -12.5, ?, "
                            "'2024-03-05 00:00:00')"),
             {i + 1, QString(120, QChar(u'菜'))});
    tx.commit();
}

// One refused case. The name labels the test and its printed output, failure is the OpenFailure
// openDataFile must report, and make builds the input. The two flags remove write permission from
// the folder or the file inside the check, after make has run.
struct BadInput {
    const char* name;
    OpenFailure failure;
    // Puts the bad file at `path` (in a folder of its own). False: the case cannot be set up
    // here and is skipped.
    bool (*make)(const QString& path);
    // When set, the check leaves the folder readable and enterable but not writable; TearDown
    // gives write permission back so the temporary folder can be removed.
    bool readOnlyFolder = false;
    bool readOnlyFile = false;
};

// googletest calls this to print a case, so failures show the case name instead of the struct's
// raw bytes.
void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

// Leaves nothing at the path, for the Missing case. It returns true, because a false result from a
// maker fails the assertion in the test body.
bool makeNothing(const QString&) { return true; }

// A fixed seed of 7 makes every run write the same 8192 bytes, so a failure on this case can be
// reproduced.
bool makeRandomBytes(const QString& path) {
    QByteArray bytes(8192, '\0');
    QRandomGenerator rng(7);
    for (char& c : bytes)
        c = char(rng.bounded(256));
    return writeFileBytes(path, bytes);
}

// A zero-length file is expected to be refused as NotADataFile, not as Damaged.
bool makeEmpty(const QString& path) { return writeFileBytes(path, {}); }

// Fifty copies of two UTF-8 text lines give a plain text file that is not a database.
bool makeText(const QString& path) {
    return writeFileBytes(path, QStringLiteral("2024-03-05 买菜 12.50\n2024-03-06 工资 8000\n")
                                    .repeated(50)
                                    .toUtf8());
}

// Another program's database, written by SQLite itself.
bool makeForeignPlain(const QString& path) {
    sqlite3* h = nullptr;
    // The last argument of the open below names SQLite's built-in unix VFS, so this file is
    // written by plain SQLite whichever other VFS has been registered.
    registerStoredFormVfs();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix") != SQLITE_OK)
        return false;
    // The result is kept so the handle is closed before the success of the statements is reported.
    const int rc = sqlite3_exec(h,
                                "CREATE TABLE photos(id INTEGER PRIMARY KEY, name TEXT);"
                                "INSERT INTO photos(name) VALUES('holiday.jpg'),('cat.png');",
                                nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_OK;
}

// A database in our stored form that does not hold books.
bool makeForeignStored(const QString& path) {
    // Opening with OpenMode::Create writes the stored form. The maker returns true only if
    // detectFileForm confirms that form, so the case really tests a stored-form database holding a
    // table that is not part of the books.
    QSqlDatabase db = openDatabase(path, OpenMode::Create);
    exec(db, QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)"));
    exec(db, QStringLiteral("INSERT INTO notes(text) VALUES('不是账本')"));
    closeDatabase(db);
    return detectFileForm(path) == FileForm::Stored;
}

// Grows a copy of the template with 3000 batches, then keeps only the first half of its bytes. The
// start of the file survives, and the expected failure is Damaged rather than NotADataFile.
bool makeTruncated(const QString& path) {
    if (!QFile::copy(pristineTemplate(), path))
        return false;
    // The copy is made owner read-write before it is opened for writing below.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase db = openDatabase(path, OpenMode::ReadWrite);
    addBatches(db, 3000);
    closeDatabase(db);
    const QByteArray whole = fileBytes(path);
    return writeFileBytes(path, whole.left(whole.size() / 2));
}

// A pipe (opening it for reading would wait for a writer for ever) and a folder.
bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
// The path itself becomes a directory, which must be refused as NotADataFile.
bool makeFolder(const QString& path) { return QDir().mkdir(path); }

// Gives the read-only cases a file that is otherwise good, so the expected failure can only come
// from the permissions set later in the check.
bool makeTemplateCopy(const QString& path) {
    if (!QFile::copy(pristineTemplate(), path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The last two cases share the same maker and differ only in which read-only flag is set.
const BadInput kBadInputs[] = {
    {"Missing", OpenFailure::Missing, makeNothing},
    {"RandomBytes", OpenFailure::NotADataFile, makeRandomBytes},
    {"EmptyFile", OpenFailure::NotADataFile, makeEmpty},
    {"TextFile", OpenFailure::NotADataFile, makeText},
    {"ForeignSqlite", OpenFailure::NotADataFile, makeForeignPlain},
    {"ForeignStored", OpenFailure::NotADataFile, makeForeignStored},
    {"Truncated", OpenFailure::Damaged, makeTruncated},
    {"Fifo", OpenFailure::NotADataFile, makeFifo},
    {"Folder", OpenFailure::NotADataFile, makeFolder},
    {"ReadOnlyFolder", OpenFailure::FolderNotWritable, makeTemplateCopy, true, false},
    {"ReadOnlyFile", OpenFailure::FileNotWritable, makeTemplateCopy, false, true},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {
protected:
    // Restores owner read, write and execute on the folder, so QTemporaryDir can empty and remove
    // it after a ReadOnlyFolder case.
    void TearDown() override {
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_P(BadInputTest, IsRefusedAndLeftUnchanged) {
    const BadInput& input = GetParam();
    const QString path = dir_.filePath(QStringLiteral("data.dat"));
    // A maker that returns false fails the test here.
    ASSERT_TRUE(input.make(path));
    // The whole check, permission changes included, runs in one call: either directly, or through
    // asUnprivileged for the read-only cases.
    auto check = [&] {
        if (input.readOnlyFile) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
        }
        if (input.readOnlyFolder) {
            ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner));
        }

        // Existence, bytes and the folder listing are taken before the open. The listing includes
        // hidden entries, so a dot-named working file left behind would show up.
        const bool existed = QFile::exists(path);
        const QByteArray before = fileBytes(path);
        const QStringList entriesBefore = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);

        // A refusal must come with no open connection, a detail message that contains Chinese
        // text, and no compaction.
        OpenedDataFile opened = openDataFile(path);
        EXPECT_EQ(opened.failure, input.failure);
        EXPECT_FALSE(opened.ok());
        EXPECT_FALSE(opened.db.isOpen());
        EXPECT_TRUE(hasChinese(opened.detail)) << opened.detail.toStdString();
        EXPECT_FALSE(opened.compacted);
        // The connection is closed even though it is expected never to have opened.
        closeDatabase(opened.db);

        EXPECT_EQ(QFile::exists(path), existed);
        EXPECT_TRUE(fileBytes(path) == before) << "the file was changed";
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), entriesBefore);
    };
    // Root writes into read-only files and folders: those cases run as an ordinary user.
    if (input.readOnlyFolder || input.readOnlyFile)
        tavenor::testing::asUnprivileged(dir_.path(), check);
    else
        check();
}

// The name lambda gives each case a readable test name such as
// Cases/BadInputTest.IsRefusedAndLeftUnchanged/Truncated.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Runs on the DataFileTest fixture, whose db(), closeDb(), dataPath(), folder() and pathIn() these
// tests use.
class DataFileOpenTest : public DataFileTest {};
} // namespace

TEST_F(DataFileOpenTest, GoodFileIsCompactedAndStaysInStoredForm) {
    // Adding 4000 rows and then deleting BatchNo 11..4000 leaves 10 rows and a file that is mostly
    // free space. After the open, the file must be under a quarter of its size.
    addBatches(db(), 4000);
    exec(db(), QStringLiteral("DELETE FROM tFinaBatch WHERE BatchNo > 10"));
    closeDb();
    // The size is measured after closeDb, so it is the size of the closed, uncompacted file.
    const qint64 before = QFileInfo(dataPath()).size();

    OpenedDataFile opened = openDataFile(dataPath());
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_TRUE(opened.compacted);
    EXPECT_TRUE(opened.db.isOpen());
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 10);
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT sum(OccurBal) FROM tFinaBatch")).toDouble(), -125.0);
    // The connection writes, and functions are there.
    exec(opened.db, QStringLiteral("UPDATE dSysCfg SET UserName = '王五'"));
    // datepart is an SQL function the opened connection must provide. Its 'yyyy' part of
    // '2024-03-05 00:00:00' is 2024.
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT datepart('yyyy', BusiDate) FROM tFinaBatch LIMIT 1")).toInt(),
              2024);
    closeDatabase(opened.db);

    // A quarter of the old size is the bound the compaction must beat.
    EXPECT_LT(QFileInfo(dataPath()).size(), before / 4);
    EXPECT_EQ(detectFileForm(dataPath()), FileForm::Stored);
    EXPECT_TRUE(workingFiles(folder()).isEmpty()) << workingFiles(folder()).join(' ').toStdString();
    // Besides having no working files, the folder must hold nothing but data.dat.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.dat")});

    // A separate read-only connection shows that the update was saved and that the compacted file
    // passes SQLite's integrity check.
    QSqlDatabase check = openDatabase(dataPath(), OpenMode::ReadOnly);
    EXPECT_EQ(scalar(check, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(check, QStringLiteral("SELECT UserName FROM dSysCfg")).toString(), QStringLiteral("王五"));
    closeDatabase(check);
}

TEST_F(DataFileOpenTest, CopyIsInStoredFormAndHoldsTheSameRows) {
    addBatches(db(), 300);
    // The test expects copyDataFile to leave the copy at this path, two folders deep.
    const QString target = pathIn(QStringLiteral("FinaData/bakdata/data.dat"));
    // Copied while the source connection is open, as the closing copy is.
    copyDataFile(dataPath(), target);
    closeDb();

    // The copy must exist and be in stored form, and it must hold all 300 rows.
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(detectFileForm(target), FileForm::Stored);
    QSqlDatabase copy = openDatabase(target, OpenMode::ReadOnly);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 300);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT count(*) FROM dFinaItemInfo")).toInt(),
              scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo")).toInt());
    EXPECT_EQ(scalar(copy, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    closeDatabase(copy);
    // The folder the copy went into must have no working files left.
    EXPECT_TRUE(workingFiles(QFileInfo(target).absolutePath()).isEmpty());
}

TEST_F(DataFileOpenTest, CopyReplacesAnExistingTarget) {
    const QString target = pathIn(QStringLiteral("backup.dat"));
    // The existing target is not a database at all, so a copy that merely added to it could not
    // pass the checks below.
    ASSERT_TRUE(writeFileBytes(target, QByteArray("an old backup that is not even a database")));
    addBatches(db(), 25);
    closeDb();
    copyDataFile(dataPath(), target);

    EXPECT_EQ(detectFileForm(target), FileForm::Stored);
    // The copy is opened through openDataFile, so the replaced target must be accepted as good
    // books.
    OpenedDataFile opened = openDataFile(target);
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 25);
    closeDatabase(opened.db);
    EXPECT_TRUE(workingFiles(folder()).isEmpty()) << workingFiles(folder()).join(' ').toStdString();
}

// The disk cannot take a second copy, or a tavenor-cli command writes the file: the books open
// as they are, nothing is renamed over them, and the user is told why.
struct SkippedCompaction {
    // Labels the case in test names and output.
    const char* name;
    // When true, a LockHolder takes the command lock on the data file for the whole open.
    bool commandWrites;
    // When true, keepFreeBytes is set beyond the size of the disk.
    bool diskFull;
    // UTF-8 text that the notice must contain.
    const char* noticeSays;
};

// Prints the case by its name in googletest output.
void PrintTo(const SkippedCompaction& c, std::ostream* os) { *os << c.name; }

// Combines the data file fixture with a parameter, so every case starts from the fixture's data
// file.
class SkippedCompactionTest : public DataFileTest,
                              public ::testing::WithParamInterface<SkippedCompaction> {};

TEST_P(SkippedCompactionTest, OpensUncompactedAndSaysWhy) {
    const SkippedCompaction& c = GetParam();
    // After the delete below, 10 of the 500 rows remain. The file has space to reclaim, but it
    // must still open uncompacted.
    addBatches(db(), 500);
    exec(db(), QStringLiteral("DELETE FROM tFinaBatch WHERE BatchNo > 10"));
    closeDb();
    // The bytes are taken after closeDb; the file must be identical to them after the uncompacted
    // open and close.
    const QByteArray before = fileBytes(dataPath());
    // Emplaced only for the CommandWrites case. It lives to the end of the test, so the lock is
    // held across openDataFile and closeDatabase.
    std::optional<tavenor::testing::LockHolder> command;
    if (c.commandWrites) {
        command.emplace(dataPath(), tavenor::testing::LockHolder::Command);
        ASSERT_TRUE(command->held()) << command->answer().toStdString();
    }
    OpenOptions options;
    // One byte more than the disk's whole capacity can never be free. For example, a total of 100
    // GB asks for 100 GB + 1 byte.
    if (c.diskFull) // more room than any disk here has
        options.keepFreeBytes = QStorageInfo(folder()).bytesTotal() + 1;

    OpenedDataFile opened = openDataFile(dataPath(), options);
    // Skipping compaction is not a failure: the open must succeed, without compaction and with a
    // notice.
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_FALSE(opened.compacted);
    EXPECT_TRUE(opened.notice.contains(QString::fromUtf8(c.noticeSays))) << opened.notice.toStdString();
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 10);
    closeDatabase(opened.db);
    EXPECT_TRUE(fileBytes(dataPath()) == before) << "the file was rewritten";
    EXPECT_TRUE(workingFiles(folder()).isEmpty()) << workingFiles(folder()).join(' ').toStdString();
}

// Each entry sets exactly one of the two causes, and the notice text must name it.
const SkippedCompaction kSkippedCompactions[] = {
    {"CommandWrites", true, false, "tavenor-cli 正在写入数据文件"},
    {"NoRoomForACopy", false, true, "磁盘空间不足"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SkippedCompactionTest, ::testing::ValuesIn(kSkippedCompactions),
                         [](const auto& info) { return std::string(info.param.name); });

// Working files of a killed compaction or copy go at the next open; a live one (its writer
// holds it flock()ed), the user's own files and the journal of the live one stay.
TEST_F(DataFileOpenTest, StaleWorkingFilesAreRemovedBeforeCompacting) {
    // Every file gets 256 KiB of junk content.
    const QByteArray junk(256 * 1024, 'x');
    // Of these names, the test expects .12345.dat, .12345.dat-journal, .599599.dat and
    // .77.dat-journal to be removed, and all the others to stay.
    for (const char* name : {".12345.dat", ".12345.dat-journal", ".599599.dat", ".77.dat-journal",
                             ".4242.dat", ".4242.dat-journal", "notes.dat", ".hidden.dat", ".1.dat"})
        ASSERT_TRUE(writeFileBytes(pathIn(QString::fromLatin1(name)), junk)) << name;
    // A compaction of another process still writing .4242.dat.
    const int live = ::open(QFile::encodeName(pathIn(QStringLiteral(".4242.dat"))).constData(), O_RDONLY);
    // A read-only descriptor is enough for flock. The exclusive, non-blocking lock must be taken
    // at once, or the case cannot stand for a live writer.
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    // The open runs while the lock on .4242.dat is still held; the descriptor is closed only after
    // closeDatabase.
    OpenedDataFile opened = openDataFile(dataPath());
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_TRUE(opened.compacted);
    closeDatabase(opened.db);
    ::close(live);
    // Sorting by name makes the comparison independent of directory order.
    QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, (QStringList{".1.dat", ".4242.dat", ".4242.dat-journal", ".hidden.dat",
                                 "data.dat", "notes.dat"}));
}

// A data file reached through a symbolic link: the file it points to is compacted in place
// and the link stays a link, so later postings still reach the books.
TEST_F(DataFileOpenTest, CompactionFollowsASymbolicLink) {
    // 2000 rows cut to 10 leave a file that must shrink to under half its size.
    addBatches(db(), 2000);
    exec(db(), QStringLiteral("DELETE FROM tFinaBatch WHERE BatchNo > 10"));
    closeDb();
    QDir().mkpath(pathIn(QStringLiteral("program")));
    const QString link = pathIn(QStringLiteral("program/data.dat"));
    // The link target is relative to program/, so it resolves to data.dat in the fixture folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("../data.dat"), link)); // a relative link
    const qint64 before = QFileInfo(dataPath()).size();

    // The open goes through the link, not through the real path.
    OpenedDataFile opened = openDataFile(link);
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_TRUE(opened.compacted);
    exec(opened.db, QStringLiteral("UPDATE dSysCfg SET UserName = '经由链接'"));
    closeDatabase(opened.db);

    // The link must still be a symbolic link, not a regular file that has replaced it, while the
    // file it points to has shrunk.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_LT(QFileInfo(dataPath()).size(), before / 2);
    QSqlDatabase books = openDatabase(dataPath(), OpenMode::ReadOnly);
    EXPECT_EQ(scalar(books, QStringLiteral("SELECT UserName FROM dSysCfg")).toString(), QStringLiteral("经由链接"));
    EXPECT_EQ(scalar(books, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 10);
    closeDatabase(books);
    // Neither the link's folder nor the target's folder may keep working files.
    EXPECT_TRUE(workingFiles(folder()).isEmpty());
    EXPECT_TRUE(workingFiles(pathIn(QStringLiteral("program"))).isEmpty());
}

// Folder names with "%1" or "%2" in them are names like any other.
TEST_F(DataFileOpenTest, FoldersNamedWithPercentPlaceholdersWork) {
    // The folder name holds the literal text %1 and %2.
    const QString books = pathIn(QStringLiteral("账本 %1 %2"));
    ASSERT_TRUE(QDir().mkpath(books));
    const QString data = books + QStringLiteral("/data.dat");
    ASSERT_TRUE(QFile::copy(dataPath(), data));
    // The copied file is made owner read-write, so the open can compact it in place.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);

    OpenedDataFile opened = openDataFile(data);
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_TRUE(opened.compacted);
    closeDatabase(opened.db);
    // The copy's folder has the markers in the other order, and bakdata nested beneath it.
    const QString copy = pathIn(QStringLiteral("%2%1 备份/bakdata/data.dat"));
    copyDataFile(data, copy);
    EXPECT_EQ(detectFileForm(copy), FileForm::Stored);
    // Each of the two folders must hold nothing but data.dat.
    EXPECT_EQ(QDir(books).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.dat")});
    EXPECT_EQ(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("data.dat")});
}
