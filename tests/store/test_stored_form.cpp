// The stored form on disk: the signature is in place at every moment the file exists, and a
// plain SQLite file is taken over.
#include "TestDataFile.h"
#include "store/DataFile.h"
#include "store/Schema.h"
#include "store/StoredForm.h"

#include <QProcess>
#include <QRandomGenerator>
#include <sqlite3.h>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Only the first 16 bytes are compared, the span where the stored signature and SQLite's plain
// header string differ; the rest of the header is checked by the tests that need it.
QByteArray head16(const QString& path) { return fileBytes(path).left(16); }

// Built once, at static initialisation, from the signature helpers, so every test compares against
// the same two 16-byte heads.
const QByteArray kStoredHead = signatureBytes(storedSignature());
const QByteArray kPlainHead = signatureBytes(plainSignature());

// Each row gets BatchNo i + 1 and a 100-character memo, so a few thousand rows are enough to grow
// the file well past the template's pages.
void insertBatches(const QSqlDatabase& db, int count) {
    for (int i = 0; i < count; ++i)
        exec(db,
             QStringLiteral("INSERT INTO tFinaBatch(BatchNo, FinaID, FinaItemType, BatchName, "
                            "MyMemo) VALUES(?, 1001, 1, '工资', ?)"),
             {i + 1, QString(100, QChar(u'收'))});
}

class StoredFormTest : public DataFileTest {};

} // namespace

TEST_F(StoredFormTest, TemplateStartsWithSignatureNotSqliteHeader) {
    EXPECT_EQ(head16(dataPath()), kStoredHead);
    EXPECT_NE(head16(dataPath()), kPlainHead);
    EXPECT_EQ(detectFileForm(dataPath()), FileForm::Stored);
}

// Undoing the transformation on the bytes of the file must give SQLite's own header with the
// page size the engine reports: the blocks are really transformed, not merely relabelled.
TEST_F(StoredFormTest, HeaderBytesDecodeToTheEnginesHeader) {
    // The page size is read through the open connection before closing it, because the raw header
    // bytes are read only after the engine has released the file.
    const int pageSize = scalar(db(), QStringLiteral("PRAGMA page_size")).toInt();
    closeDb();
    QByteArray head = fileBytes(dataPath()).left(kHeaderSpan);
    ASSERT_EQ(head.size(), kHeaderSpan);
    transformHeader(reinterpret_cast<unsigned char*>(head.data()), 0, kHeaderSpan, false);
    EXPECT_EQ(head.left(16), kPlainHead);
    const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
    const int headerPageSize = b[16] << 8 | b[17];
    EXPECT_EQ(headerPageSize == 1 ? 65536 : headerPageSize, pageSize);
}

// Two thousand inserts in one transaction, then an update in autocommit, then a close: the
// signature must survive both commit paths and the final close.
TEST_F(StoredFormTest, SignatureStaysAfterWritesAndClose) {
    {
        Transaction tx(db());
        insertBatches(db(), 2000);
        tx.commit();
    }
    exec(db(), QStringLiteral("UPDATE dSysCfg SET UserName = '张三'"));
    closeDb();
    EXPECT_EQ(head16(dataPath()), kStoredHead);
    // A larger file than the pristine template shows the inserts really reached disk, so the
    // signature check is not passing on an untouched copy.
    EXPECT_GT(QFileInfo(dataPath()).size(), QFileInfo(pristineTemplate()).size());

    // Opening read-only again and counting rows proves the file in stored form is still readable
    // by the engine and intact, not just correctly labelled.
    QSqlDatabase again = openDatabase(dataPath(), OpenMode::ReadOnly);
    EXPECT_EQ(scalar(again, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 2000);
    EXPECT_EQ(scalar(again, QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    closeDatabase(again);
}

TEST_F(StoredFormTest, SignatureOnDiskWhileTransactionIsOpen) {
    // A small cache makes the engine write pages into the file before the commit.
    exec(db(), QStringLiteral("PRAGMA cache_size=8"));
    // IMMEDIATE takes the write lock at once, so the transaction stays open across the checks
    // below until the explicit COMMIT.
    exec(db(), QStringLiteral("BEGIN IMMEDIATE"));
    insertBatches(db(), 3000);
    // Without this spill the signature check below would only see the untouched template header,
    // so the test stops if no pages were written early.
    ASSERT_GT(QFileInfo(dataPath()).size(), QFileInfo(pristineTemplate()).size())
        << "pages were expected on disk before the commit";
    // A rollback journal beside the file is the sign that the transaction is still open while the
    // header is being checked.
    EXPECT_TRUE(QFile::exists(dataPath() + QStringLiteral("-journal")));
    EXPECT_EQ(head16(dataPath()), kStoredHead);
    exec(db(), QStringLiteral("COMMIT"));
    EXPECT_EQ(head16(dataPath()), kStoredHead);
}

TEST_F(StoredFormTest, KilledWriterLeavesReadableStoredFile) {
    QProcess writer;
    writer.setReadChannel(QProcess::StandardOutput);
    // The helper writer program gets the data file's path as its only argument and is expected to
    // print "ready" once it is mid-transaction.
    writer.start(QStringLiteral(TAVENOR_TEST_WRITER), {dataPath()});
    ASSERT_TRUE(writer.waitForStarted(30000));
    QByteArray out;
    // The loop gathers output until "ready" appears or the process stops running; each wait gives
    // up after 60 seconds, so a silent writer fails the assertion below instead of hanging.
    while (!out.contains("ready") && writer.state() == QProcess::Running)
        if (writer.waitForReadyRead(60000))
            out += writer.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready")) << writer.readAllStandardError().toStdString();
    writer.kill(); // SIGKILL: no chance to finish or roll back
    ASSERT_TRUE(writer.waitForFinished(30000));
    // CrashExit confirms the kill landed before the writer could exit on its own, so the journal
    // left behind is really hot.
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(head16(dataPath()), kStoredHead);
    // A leftover journal is what makes the next open roll back the unfinished transaction; without
    // it the test would not exercise recovery.
    ASSERT_TRUE(QFile::exists(dataPath() + QStringLiteral("-journal"))) << "no hot journal";

    // Opening through openDataFile lets the engine replay the hot journal on the stored-form file;
    // ok() false means recovery or the open failed, and detail says why.
    OpenedDataFile opened = openDataFile(dataPath());
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_EQ(scalar(opened.db, QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    // Only the three committed transactions of the writer survive.
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT count(*) FROM tFinaBatch")).toInt(), 1500);
    closeDatabase(opened.db);
    // After a successful open and close the hot journal has been consumed, and the header written
    // back must still carry the signature.
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral("-journal")));
    EXPECT_EQ(head16(dataPath()), kStoredHead);
}

namespace {

// Two ways to come by a plain SQLite data file.
struct PlainSource {
    // Used as the gtest parameter name, both in PrintTo output and in the instantiation's name
    // generator.
    const char* name;
    // Builds a plain SQLite file at the given path; it reports problems through gtest assertions
    // rather than a return value.
    void (*make)(const QString& path);
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's raw bytes.
void PrintTo(const PlainSource& source, std::ostream* os) { *os << source.name; }

void plainBySwitch(const QString& path) {
    ASSERT_TRUE(QFile::copy(pristineTemplate(), path));
    // The copy is made owner read-write so switchHeader and the later open can write it, whatever
    // permissions the template file has.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Turns the stored header of the template copy back into SQLite's plain one, giving a plain
    // file with the template's contents.
    ASSERT_TRUE(switchHeader(path, FileForm::Plain));
}

// Written by SQLite's own unix VFS, as any other SQLite tool would write it.
void plainBySqliteApi(const QString& path) {
    registerStoredFormVfs(); // the default VFS is ours; "unix" must still write plain files
    sqlite3* h = nullptr;
    // Naming the "unix" VFS explicitly bypasses the stored-form VFS even though it is now the
    // default.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"),
              SQLITE_OK);
    QStringList sql;
    for (const TableDef& t : schemaTables())
        sql << createTableSql(t);
    sql << finaDetailViewSql();
    sql << QStringLiteral("INSERT INTO dSysCfg(LoginPwd, SqlVer, UserName) VALUES('', '1.573', "
                          "'李四')");
    // Every table, the detail view and one config row are created, so the file has the same schema
    // as a template, including the SqlVer value the test reads back.
    for (const QString& s : sql)
        ASSERT_EQ(sqlite3_exec(h, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << s.toStdString() << ": " << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// Each test runs once per PlainSource listed in the instantiation below.
class PlainFileTest : public ::testing::TestWithParam<PlainSource> {};

} // namespace

TEST_P(PlainFileTest, OpensAndIsWrittenBackInStoredForm) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    // An ASSERT inside make only returns from make itself, so the test checks for a fatal failure
    // before going on with a missing or half-written file.
    GetParam().make(path);
    if (::testing::Test::HasFatalFailure())
        return;
    // The starting file must really be plain, or the later check that it was written back in
    // stored form would prove nothing.
    ASSERT_EQ(head16(path), kPlainHead);

    OpenedDataFile opened = openDataFile(path);
    ASSERT_TRUE(opened.ok()) << opened.detail.toStdString();
    EXPECT_EQ(scalar(opened.db, QStringLiteral("SELECT SqlVer FROM dSysCfg")).toString(),
              QStringLiteral("1.573"));
    // A write is needed so the close has something to write back; the new title read later proves
    // the file was both taken over and updated.
    exec(opened.db, QStringLiteral("UPDATE dSysCfg SET SoftTitle = '我的账本'"));
    closeDatabase(opened.db);

    EXPECT_EQ(detectFileForm(path), FileForm::Stored);
    QSqlDatabase again = openDatabase(path, OpenMode::ReadOnly);
    EXPECT_EQ(scalar(again, QStringLiteral("SELECT SoftTitle FROM dSysCfg")).toString(),
              QStringLiteral("我的账本"));
    EXPECT_EQ(scalar(again, QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    closeDatabase(again);
    // The directory must hold no working files after the close; the failure message lists any that
    // remain.
    EXPECT_TRUE(workingFiles(dir.path()).isEmpty()) << workingFiles(dir.path()).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, PlainFileTest,
                         ::testing::Values(PlainSource{"HeaderSwitch", plainBySwitch},
                                           PlainSource{"SqliteApi", plainBySqliteApi}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredFormTest, SwitchHeaderRoundTripsByteForByte) {
    const QByteArray original = fileBytes(dataPath());
    ASSERT_TRUE(switchHeader(dataPath(), FileForm::Plain));
    const QByteArray plain = fileBytes(dataPath());
    ASSERT_EQ(plain.size(), original.size());
    EXPECT_EQ(plain.left(16), kPlainHead);
    // Bytes 116 to 135 are left alone by the switch, and so is everything from kHeaderSpan on.
    EXPECT_EQ(plain.mid(116, 20), original.mid(116, 20)); // between the two blocks
    EXPECT_EQ(plain.mid(kHeaderSpan), original.mid(kHeaderSpan));
    // Every byte from 16 to 115 must change; a transformation that left any of them equal would
    // fail here.
    for (int p = 16; p < 116; ++p)
        ASSERT_NE(plain[p], original[p]) << "byte " << p << " not transformed";

    // Switching a file that is already plain succeeds without touching it, so a repeated switch is
    // harmless.
    EXPECT_TRUE(switchHeader(dataPath(), FileForm::Plain)); // already plain: nothing to do
    EXPECT_EQ(fileBytes(dataPath()), plain);
    ASSERT_TRUE(switchHeader(dataPath(), FileForm::Stored));
    // Switching back to stored must reproduce the original bytes exactly, proving the two
    // directions invert each other on a whole file.
    EXPECT_EQ(fileBytes(dataPath()), original);
}

TEST_F(StoredFormTest, SwitchHeaderRefusesFilesWithNeitherHeader) {
    // A missing file is refused, and the failed switch must not create it.
    EXPECT_FALSE(switchHeader(pathIn(QStringLiteral("missing.dat")), FileForm::Plain));
    EXPECT_FALSE(QFile::exists(pathIn(QStringLiteral("missing.dat"))));

    const QString text = pathIn(QStringLiteral("notes.txt"));
    // A text file large enough to cover the whole header span, so the refusal comes from its
    // content not matching either head, not from its size.
    const QByteArray content = QStringLiteral("不是数据库的文本文件，只有几行字。\n").repeated(20).toUtf8();
    ASSERT_TRUE(writeFileBytes(text, content));
    EXPECT_FALSE(switchHeader(text, FileForm::Stored));
    EXPECT_FALSE(switchHeader(text, FileForm::Plain));
    // Both refused switches leave the text file byte for byte as it was.
    EXPECT_EQ(fileBytes(text), content);
}

// The VFS transforms whatever slice of the header a read or write touches, so a slice must
// give the same bytes as the whole, and the way back must restore the input.
TEST(TransformHeader, IsItsOwnInverseOnAnySlice) {
    QByteArray plain(400, '\0');
    // A fixed seed keeps the random header bytes the same on every run, so a failing slice can be
    // reproduced.
    QRandomGenerator rng(20240101);
    for (char& c : plain)
        c = char(rng.bounded(256));
    // The first 16 bytes are set to the plain head so that transforming the whole buffer can be
    // checked against the stored head.
    plain.replace(0, 16, kPlainHead);

    QByteArray whole = plain;
    transformHeader(reinterpret_cast<unsigned char*>(whole.data()), 0, int(whole.size()), true);
    EXPECT_EQ(whole.left(16), kStoredHead);
    EXPECT_EQ(whole.mid(116, 20), plain.mid(116, 20));
    EXPECT_EQ(whole.mid(kHeaderSpan), plain.mid(kHeaderSpan));

    // The slices start at, end at or straddle the offsets 16, 100, 116 and 136, and some lie
    // beyond them, so both partial blocks and untouched regions are tried.
    const std::pair<int, int> slices[] = {{0, 400}, {0, 16}, {0, 100}, {10, 50},  {16, 100},
                                          {100, 40}, {115, 22}, {135, 2}, {200, 100}, {236, 64}};
    for (const auto& [offset, length] : slices) {
        SCOPED_TRACE(::testing::Message() << "offset " << offset << " length " << length);
        QByteArray slice = plain.mid(offset, length);
        // The offset tells transformHeader where in the file the slice starts, so it transforms
        // each byte by its position and gives the same bytes as the whole-buffer run.
        transformHeader(reinterpret_cast<unsigned char*>(slice.data()), offset, length, true);
        EXPECT_EQ(slice, whole.mid(offset, length));
        transformHeader(reinterpret_cast<unsigned char*>(slice.data()), offset, length, false);
        EXPECT_EQ(slice, plain.mid(offset, length));
    }
}
