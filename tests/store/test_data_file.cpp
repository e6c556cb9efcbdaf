// Opening the data file: bad input is refused and left exactly as it was; a good file is
// compacted in place and stays in stored form. Copies are consistent and in stored form.
#include "TestDataFile.h"
#include "store/DataFile.h"
#include "store/StoredForm.h"

#include <QRandomGenerator>
#include <sqlite3.h>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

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

// A folder whose permission bits are honoured: false when running as a user (root) who writes
// anyway, where a read-only case cannot be set up.
bool permissionsAreEnforced(const QString& folder) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    const bool written = probe.open(QIODevice::WriteOnly);
    if (written) {
        probe.close();
        probe.remove();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return !written;
}

struct BadInput {
    const char* name;
    OpenFailure failure;
    // Puts the bad file at `path` (in a folder of its own). False: the case cannot be set up
    // here and is skipped.
    bool (*make)(const QString& path);
    bool readOnlyFolder = false;
    bool readOnlyFile = false;
};

void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

bool makeNothing(const QString&) { return true; }

bool makeRandomBytes(const QString& path) {
    QByteArray bytes(8192, '\0');
    QRandomGenerator rng(7);
    for (char& c : bytes)
        c = char(rng.bounded(256));
    return writeFileBytes(path, bytes);
}

bool makeEmpty(const QString& path) { return writeFileBytes(path, {}); }

bool makeText(const QString& path) {
    return writeFileBytes(path, QStringLiteral("2024-03-05 买菜 12.50\n2024-03-06 工资 8000\n")
                                    .repeated(50)
                                    .toUtf8());
}

// Another program's database, written by SQLite itself.
bool makeForeignPlain(const QString& path) {
    sqlite3* h = nullptr;
    registerStoredFormVfs();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix") != SQLITE_OK)
        return false;
    const int rc = sqlite3_exec(h,
                                "CREATE TABLE photos(id INTEGER PRIMARY KEY, name TEXT);"
                                "INSERT INTO photos(name) VALUES('holiday.jpg'),('cat.png');",
                                nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_OK;
}

// A database in our stored form that does not hold books.
bool makeForeignStored(const QString& path) {
    QSqlDatabase db = openDatabase(path, OpenMode::Create);
    exec(db, QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)"));
    exec(db, QStringLiteral("INSERT INTO notes(text) VALUES('不是账本')"));
    closeDatabase(db);
    return detectFileForm(path) == FileForm::Stored;
}

bool makeTruncated(const QString& path) {
    if (!QFile::copy(pristineTemplate(), path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase db = openDatabase(path, OpenMode::ReadWrite);
    addBatches(db, 3000);
    closeDatabase(db);
    const QByteArray whole = fileBytes(path);
    return writeFileBytes(path, whole.left(whole.size() / 2));
}

bool makeTemplateCopy(const QString& path) {
    if (!QFile::copy(pristineTemplate(), path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

const BadInput kBadInputs[] = {
    {"Missing", OpenFailure::Missing, makeNothing},
    {"RandomBytes", OpenFailure::NotADataFile, makeRandomBytes},
    {"EmptyFile", OpenFailure::NotADataFile, makeEmpty},
    {"TextFile", OpenFailure::NotADataFile, makeText},
    {"ForeignSqlite", OpenFailure::NotADataFile, makeForeignPlain},
    {"ForeignStored", OpenFailure::NotADataFile, makeForeignStored},
    {"Truncated", OpenFailure::Damaged, makeTruncated},
    {"ReadOnlyFolder", OpenFailure::FolderNotWritable, makeTemplateCopy, true, false},
    {"ReadOnlyFile", OpenFailure::FileNotWritable, makeTemplateCopy, false, true},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {
protected:
    void TearDown() override {
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_P(BadInputTest, IsRefusedAndLeftUnchanged) {
    const BadInput& input = GetParam();
    const QString path = dir_.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(input.make(path));
    if ((input.readOnlyFolder || input.readOnlyFile) && !permissionsAreEnforced(dir_.path()))
        GTEST_SKIP() << "permission bits are not enforced for this user";
    if (input.readOnlyFile)
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    if (input.readOnlyFolder)
        ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner));

    const bool existed = QFile::exists(path);
    const QByteArray before = fileBytes(path);
    const QStringList entriesBefore = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);

    OpenedDataFile opened = openDataFile(path);
    EXPECT_EQ(opened.failure, input.failure);
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.db.isOpen());
    EXPECT_TRUE(hasChinese(opened.detail)) << opened.detail.toStdString();
    EXPECT_FALSE(opened.compacted);
    closeDatabase(opened.db);

    EXPECT_EQ(QFile::exists(path), existed);
    EXPECT_TRUE(fileBytes(path) == before) << "the file was changed";
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
class DataFileOpenTest : public DataFileTest {};
} // namespace

TEST_F(DataFileOpenTest, GoodFileIsCompactedAndStaysInStoredForm) {
    addBatches(db(), 4000);
    exec(db(), QStringLiteral("DELETE FROM tFinaBatch WHERE BatchNo > 10"));
    closeDb();
    const qint64 before = QFileInfo(dataPath()).size();

    OpenedDataFile opened = openDataFile(dataPath());
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_TRUE(opened.compacted);
    EXPECT_TRUE(opened.db.isOpen());
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 10);
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT sum(OccurBal) FROM tFinaBatch")).toDouble(), -125.0);
    // The connection writes, and functions are there.
    exec(opened.db, QStringLiteral("UPDATE dSysCfg SET UserName = '王五'"));
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT datepart('yyyy', BusiDate) FROM tFinaBatch LIMIT 1")).toInt(),
              2024);
    closeDatabase(opened.db);

    EXPECT_LT(QFileInfo(dataPath()).size(), before / 4);
    EXPECT_EQ(detectFileForm(dataPath()), FileForm::Stored);
    EXPECT_TRUE(workingFiles(folder()).isEmpty()) << workingFiles(folder()).join(' ').toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.dat")});

    QSqlDatabase check = openDatabase(dataPath(), OpenMode::ReadOnly);
    EXPECT_EQ(scalar(check, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(check, QStringLiteral("SELECT UserName FROM dSysCfg")).toString(), QStringLiteral("王五"));
    closeDatabase(check);
}

TEST_F(DataFileOpenTest, CopyIsInStoredFormAndHoldsTheSameRows) {
    addBatches(db(), 300);
    const QString target = pathIn(QStringLiteral("FinaData/bakdata/data.dat"));
    // Copied while the source connection is open, as the closing copy is.
    copyDataFile(dataPath(), target);
    closeDb();

    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(detectFileForm(target), FileForm::Stored);
    QSqlDatabase copy = openDatabase(target, OpenMode::ReadOnly);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 300);
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT count(*) FROM dFinaItemInfo")).toInt(),
              scalar(db(), QStringLiteral("SELECT count(*) FROM dFinaItemInfo")).toInt());
    EXPECT_EQ(scalar(copy, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    closeDatabase(copy);
    EXPECT_TRUE(workingFiles(QFileInfo(target).absolutePath()).isEmpty());
}

TEST_F(DataFileOpenTest, CopyReplacesAnExistingTarget) {
    const QString target = pathIn(QStringLiteral("backup.dat"));
    ASSERT_TRUE(writeFileBytes(target, QByteArray("an old backup that is not even a database")));
    addBatches(db(), 25);
    closeDb();
    copyDataFile(dataPath(), target);

    EXPECT_EQ(detectFileForm(target), FileForm::Stored);
    OpenedDataFile opened = openDataFile(target);
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 25);
    closeDatabase(opened.db);
    EXPECT_TRUE(workingFiles(folder()).isEmpty()) << workingFiles(folder()).join(' ').toStdString();
}
