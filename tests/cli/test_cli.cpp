// tavenor-cli run in-process on real data files: what it prints, its exit status, and that
// inspection leaves the file as it was.
#include "../store/TestDataFile.h"
#include "LockHolder.h"
#include "CliRun.h"
#include "cli/CliCommands.h"
#include "store/DataFileLock.h"
#include "store/StoredForm.h"

#include <QThread>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>

namespace tavenor::store::test {
namespace {

class CliTest : public DataFileTest {
protected:
    CliRun cli(const QStringList& args) { return runCliOn(dataPath(), args); }
};

TEST_F(CliTest, InfoNamesVersionTitleAndRowCounts) {
    const CliRun r = cli({QStringLiteral("info")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("schema version\t1.573")));
    EXPECT_TRUE(lines.contains(QStringLiteral("title\tTavenor")));
    EXPECT_TRUE(lines.contains(QStringLiteral("form\tstored")));
    EXPECT_TRUE(lines.contains(QStringLiteral("rows dFinaType\t5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("rows tFinaBatch\t0")));
}

TEST_F(CliTest, DefaultDataFileIsTheOneNextToTheProgram) {
    const CliRun r = runCli({QStringLiteral("info")}, folder());
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("schema version\t1.573")));
}

TEST_F(CliTest, VerifyAcceptsTheTemplateWithoutChangingIt) {
    const QByteArray before = fileBytes(dataPath());
    const CliRun r = cli({QStringLiteral("verify")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("ok\n"));
    EXPECT_EQ(fileBytes(dataPath()), before);
}

TEST_F(CliTest, VerifyNamesAMissingColumnAndTable) {
    exec(db(), QStringLiteral("ALTER TABLE dCustInfo DROP COLUMN P5"));
    exec(db(), QStringLiteral("DROP TABLE tGroupMail"));
    closeDb();
    const CliRun r = cli({QStringLiteral("verify")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("缺少列 dCustInfo.P5"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("缺少表 tGroupMail")));
}

TEST_F(CliTest, VerifyReportsADamagedFile) {
    QByteArray bytes = fileBytes(dataPath());
    // Overwrite the middle of the file, well past the header page.
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
        bytes[i] = char(0x5a);
    ASSERT_TRUE(writeFileBytes(dataPath(), bytes));
    const CliRun r = cli({QStringLiteral("verify")});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE((r.out + r.err).trimmed().isEmpty());
    EXPECT_EQ(fileBytes(dataPath()), bytes);
}

// Balances written in entry order instead of date order: the check names the first batch
// in account order, and the recomputation repairs both.
TEST_F(CliTest, VerifyNamesTheFirstBatchWithAWrongBalanceAndRecalcRepairsIt) {
    exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, "
                              "CurBal, BankID, BankLogin, IsUpdate, Status) "
                              "VALUES(1001, 1, 0, '现金', 0, 30, 0, '', 0, 0)"));
    exec(db(), QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                              "BatchName, OccurBal, CurBal, SpeciID) VALUES"
                              "(7, '2024-01-02 00:00:00', '2024-01-02 00:00:00', 1001, 1, '工资', 20, 20, 0),"
                              "(8, '2024-01-03 00:00:00', '2024-01-01 00:00:00', 1001, 1, '奖金', 10, 30, 0)"));
    closeDb();
    const CliRun bad = cli({QStringLiteral("verify")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, QStringLiteral(
                           "balance: batch ID 2 (BatchNo 8, account 1001, 2024-01-01 00:00:00) holds "
                           "30.0000, running sum 10.0000\n"
                           "balance: batch ID 1 (BatchNo 7, account 1001, 2024-01-02 00:00:00) holds "
                           "20.0000, running sum 30.0000\n"));

    const CliRun recalc = cli({QStringLiteral("recalc")});
    EXPECT_EQ(recalc.status, 0) << recalc.err.toStdString();
    EXPECT_EQ(recalc.out, QStringLiteral("batches changed\t2\naccounts changed\t0\n"));
    EXPECT_EQ(cli({QStringLiteral("verify")}).out, QStringLiteral("ok\n"));
}

TEST_F(CliTest, QueryPrintsHeaderAndTabSeparatedRows) {
    const CliRun r = cli({QStringLiteral("query"),
                          QStringLiteral("SELECT FinaTypeID, FinaTypeName FROM dFinaType "
                                         "WHERE FinaTypeID > 30 ORDER BY FinaTypeID")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("FinaTypeID\tFinaTypeName\n31\t应收款\n32\t应付款\n"));
}

TEST_F(CliTest, QueryCannotWrite) {
    const QByteArray before = fileBytes(dataPath());
    for (const char* sql : {"DELETE FROM dFinaType", "DROP TABLE dFinaType",
                            "UPDATE dSysCfg SET SqlVer='9'"}) {
        const CliRun r = cli({QStringLiteral("query"), QString::fromLatin1(sql)});
        EXPECT_EQ(r.status, 1) << sql;
        EXPECT_FALSE(r.err.isEmpty()) << sql;
    }
    EXPECT_EQ(fileBytes(dataPath()), before);
}

TEST_F(CliTest, ExportPlainWritesAnOrdinarySqliteFile) {
    const QString out = pathIn(QStringLiteral("plain copy.db"));
    const CliRun r = cli({QStringLiteral("export-plain"), out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(detectFileForm(out), FileForm::Plain);
    EXPECT_EQ(detectFileForm(dataPath()), FileForm::Stored);
    // Another tool, without our VFS, reads it.
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(out).constData(), &plain, SQLITE_OPEN_READONLY,
                              "unix"),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(plain, "SELECT count(*) FROM dFinaType", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 5);
    sqlite3_finalize(stmt);
    sqlite3_close(plain);
    // An existing file is never overwritten.
    const CliRun again = cli({QStringLiteral("export-plain"), out});
    EXPECT_EQ(again.status, 1);
}

// A writing command never runs while the program has the file (under any name of it);
// reading commands do. Once the program is gone the command runs.
TEST_F(CliTest, WritingCommandsWaitForTheProgramReadingOnesDoNot) {
    const QString link = pathIn(QStringLiteral("books-link.dat"));
    ASSERT_TRUE(QFile::link(dataPath(), link));
    const QByteArray before = fileBytes(dataPath());
    {
        testing::LockHolder program(dataPath(), testing::LockHolder::Program);
        ASSERT_TRUE(program.held()) << program.answer().toStdString();
        for (const QString& name : {dataPath(), link}) {
            const CliRun r = runCli({QStringLiteral("--data"), name, QStringLiteral("recalc")});
            EXPECT_EQ(r.status, 1) << name.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("Tavenor 正在使用数据文件"))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::number(program.pid()))) << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty());
        }
        EXPECT_EQ(cli({QStringLiteral("info")}).status, 0);
        EXPECT_EQ(cli({QStringLiteral("verify")}).status, 0);
    }
    EXPECT_EQ(fileBytes(dataPath()), before);
    const CliRun r = cli({QStringLiteral("recalc")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

// A second writer that meets the lock just taken, before its holder has written its line, or
// over the line of a program that has ended, still names the command that holds the file.
TEST_F(CliTest, TheRefusalNamesTheHolderWhileItsLineIsBeingWritten) {
    testing::LockHolder command(dataPath(), testing::LockHolder::Command);
    ASSERT_TRUE(command.held()) << command.answer().toStdString();
    const QString holderFile = DataFileLock::holderFileOf(dataPath());
    const QByteArray line = fileBytes(holderFile);
    ASSERT_TRUE(line.startsWith("command ")) << line.toStdString();
    for (const QByteArray& meanwhile : {QByteArray(), QByteArray("program 999999999\n")}) {
        ASSERT_TRUE(writeFileBytes(holderFile, meanwhile));
        std::thread restore([&] {
            QThread::msleep(60);
            writeFileBytes(holderFile, line);
        });
        const CliRun r = runCli({QStringLiteral("--data"), dataPath(), QStringLiteral("recalc")});
        restore.join();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("命令行工具 tavenor-cli 正在写入数据文件"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::number(command.pid()))) << r.err.toStdString();
    }
}

// One statement at a time, said in words; a rate far beyond what the currency dialog takes
// (an old file, another tool) makes a sum too large for the totals: said so, not in the
// engine's words.
TEST_F(CliTest, QueryTakesOneStatementAndOverflowingSumsAreSaidInWords) {
    const CliRun two = cli({QStringLiteral("query"), QStringLiteral("select 1; delete from tFinaBatch")});
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(two.err.endsWith(QStringLiteral("一次只能执行一条SQL语句！\n"))) << two.err.toStdString();
    EXPECT_FALSE(two.err.contains(QStringLiteral("not an error")));

    QSqlDatabase db = openDatabase(dataPath(), OpenMode::ReadWrite);
    exec(db, QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, Status) "
                            "VALUES (4801, 1, 0, '美元现金', 2, 0, 0)"));
    exec(db, QStringLiteral("UPDATE dCurInfo SET CurRate = 1e17 WHERE CurType = 2"));
    const QString lunch = scalar(db, QStringLiteral("SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemName = '午餐'"))
                              .toString();
    closeDatabase(db);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(cli({QStringLiteral("expense"), QStringLiteral("--account"), QStringLiteral("4801"),
                       QStringLiteral("--line"), lunch + QStringLiteral(":1000"), QStringLiteral("--date"),
                       QStringLiteral("2024-05-03 10:00:00")})
                      .status,
                  0);
    const CliRun stats = cli({QStringLiteral("stats"), QStringLiteral("compare"), QStringLiteral("--from"),
                              QStringLiteral("2024-05-01"), QStringLiteral("--to"), QStringLiteral("2024-05-31")});
    EXPECT_EQ(stats.status, 1);
    EXPECT_TRUE(stats.err.contains(QStringLiteral("合计超出范围"))) << stats.err.toStdString();
    EXPECT_FALSE(stats.err.contains(QStringLiteral("overflow"))) << stats.err.toStdString();
}

// Files a reading command meets after a crash or from other tools. A change cut short is
// rolled back first (as any writing open does) and the command reads the books as they were
// before it; a WAL-mode file is refused rather than left with -wal/-shm files beside it; a pipe
// is refused at once instead of hanging the command.
struct OddFile {
    const char* name;
    // Makes the odd file at `path` from the books at `books`.
    void (*make)(const QString& books, const QString& path);
    int status;
    const char* says; // in standard error, for a refusal
};

void PrintTo(const OddFile& f, std::ostream* os) { *os << f.name; }

void copyFile(const QString& from, const QString& to) {
    ASSERT_TRUE(writeFileBytes(to, fileBytes(from))) << to.toStdString();
}

// The state a killed recalc leaves: pages of an unfinished transaction in the file and its
// hot journal beside it (copied while the transaction is open, as a crash would leave them).
void makeHotJournal(const QString& books, const QString& path) {
    QSqlDatabase db = openDatabase(books, OpenMode::ReadWrite);
    exec(db, QStringLiteral("PRAGMA cache_size=5"));
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 0; i < 400; ++i)
        exec(db, QStringLiteral("INSERT INTO tFinaBatch(BatchNo, FinaID, FinaItemType, BatchName, OccurBal, "
                                "MyMemo, BusiDate) VALUES(?, 1001, 2, '未完成', 1, ?, '2024-01-01 00:00:00')"),
             {i + 1, QString(300, QChar(u'记'))});
    copyFile(books, path);
    copyFile(books + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
    exec(db, QStringLiteral("ROLLBACK"));
    closeDatabase(db);
}

void makeWal(const QString& books, const QString& path) {
    copyFile(books, path);
    ASSERT_TRUE(switchHeader(path, FileForm::Plain));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h); // the last connection removes -wal and -shm
}

void makeFifo(const QString&, const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

class OddFileTest : public CliTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddFileTest, ReadingCommandsReadTheBooksOrRefuseClearly) {
    const OddFile& f = GetParam();
    const QString path = pathIn(QStringLiteral("odd.dat"));
    f.make(dataPath(), path);
    if (::testing::Test::HasFatalFailure())
        return;
    const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    ASSERT_EQ(before.contains(QStringLiteral("odd.dat-journal")), f.make == makeHotJournal);
    const QStringList commands[] = {{QStringLiteral("info")},
                                    {QStringLiteral("verify")},
                                    {QStringLiteral("query"), QStringLiteral("SELECT count(*) AS n FROM tFinaBatch")},
                                    {QStringLiteral("export-plain"), pathIn(QStringLiteral("out.db"))}};
    for (QStringList args : commands) {
        const QString command = args.first();
        args.prepend(path);
        args.prepend(QStringLiteral("--data"));
        const CliRun r = runCli(args);
        EXPECT_EQ(r.status, f.status) << command.toStdString() << ": " << r.err.toStdString();
        if (f.status != 0)
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(f.says))) << r.err.toStdString();
        if (command == QLatin1String("query") && f.status == 0)
            EXPECT_EQ(r.out, QStringLiteral("n\n0\n")); // the unfinished rows are gone
        QFile::remove(pathIn(QStringLiteral("out.db")));
    }
    QStringList after = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList expected = before;
    expected.removeAll(QStringLiteral("odd.dat-journal")); // rolled back and gone
    EXPECT_EQ(after, expected);
}

const OddFile kOddFiles[] = {
    {"HotJournal", makeHotJournal, 0, ""},
    {"WalMode", makeWal, 1, "WAL"},
    {"Fifo", makeFifo, 1, "不是普通文件"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OddFileTest, ::testing::ValuesIn(kOddFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, UsageErrors) {
    struct Case {
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("--data"), dataPath(), QStringLiteral("frobnicate")}, 2},
        {{QStringLiteral("--data"), dataPath(), QStringLiteral("query")}, 2},
        {{QStringLiteral("--data"), pathIn(QStringLiteral("nothing.dat")), QStringLiteral("info")}, 1},
    };
    for (const Case& c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// Capitals and initials need no data file: none exists in the program folder here.
TEST(CliLineCommands, OneResultLinePerArgument) {
    const QTemporaryDir empty;
    const CliRun capitals = runCli(
        {QStringLiteral("capitals"), QStringLiteral("1234.5"), QStringLiteral("0"),
         QStringLiteral("100000")},
        empty.path());
    EXPECT_EQ(capitals.status, 0) << capitals.err.toStdString();
    EXPECT_EQ(capitals.out, QStringLiteral("壹仟贰佰叁拾肆元伍角\n\n壹拾万元整\n"));

    const CliRun initials = runCli(
        {QStringLiteral("initials"), QStringLiteral("苹果汁500ml"), QStringLiteral("a b")},
        empty.path());
    EXPECT_EQ(initials.status, 0) << initials.err.toStdString();
    EXPECT_EQ(initials.out, QStringLiteral("PGZ500ML\nA_B\n"));
}

TEST(CliLineCommands, StandardInputWhenNoArgument) {
    const QTemporaryDir empty;
    const CliRun capitals = runCli({QStringLiteral("capitals")}, empty.path(),
                                   QStringLiteral("10\n1005.20\n0.05\n"));
    EXPECT_EQ(capitals.status, 0) << capitals.err.toStdString();
    EXPECT_EQ(capitals.out, QStringLiteral("壹拾元整\n壹仟零伍元贰角\n伍分\n"));

    const CliRun initials =
        runCli({QStringLiteral("initials")}, empty.path(), QStringLiteral("abc\nab-1\n"));
    EXPECT_EQ(initials.status, 0) << initials.err.toStdString();
    EXPECT_EQ(initials.out, QStringLiteral("ABC\nAB_1\n"));
}

TEST(CliLineCommands, AnInputThatIsNoAmountKeepsItsLineAndFails) {
    const QTemporaryDir empty;
    const CliRun r = runCli({QStringLiteral("capitals")}, empty.path(),
                            QStringLiteral("12\nzwölf\n-5\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringLiteral("壹拾贰元整\n\n\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("zwölf"))) << r.err.toStdString();
}

// lunar: the date, month, day, leap flag and the texts, tab-separated; the same from arguments
// and from standard input; dates outside the table get zeros and no lunar text; a line that is
// no date keeps its (empty) line and fails the run.
TEST(CliLineCommands, LunarGivesOneTabSeparatedLinePerDate) {
    const QTemporaryDir empty;
    const QString expected = QStringLiteral(
        "2034-01-01\t11\t11\t1\t闰冬十一\t\t\t元旦节\t癸丑牛\t摩羯座\n"
        "2010-02-14\t1\t1\t0\t正月初一\t\t春节\t情人节\t庚寅虎\t水瓶座\n"
        "2020-12-21\t11\t7\t0\t冬月初七\t冬至\t\t\t庚子鼠\t射手座\n"
        "1900-06-01\t0\t0\t0\t\t\t\t儿童节\t庚子鼠\t双子座\n");
    const CliRun args = runCli({QStringLiteral("lunar"), QStringLiteral("2034-01-01"),
                                QStringLiteral("2010-02-14"), QStringLiteral("2020-12-21"),
                                QStringLiteral("1900-06-01")},
                               empty.path());
    EXPECT_EQ(args.status, 0) << args.err.toStdString();
    EXPECT_EQ(args.out, expected);

    const CliRun lines = runCli({QStringLiteral("lunar")}, empty.path(),
                                QStringLiteral("2034-01-01\n2010-02-14\n2020-12-21\n1900-06-01\n"));
    EXPECT_EQ(lines.status, 0) << lines.err.toStdString();
    EXPECT_EQ(lines.out, expected);

    const CliRun bad = runCli({QStringLiteral("lunar")}, empty.path(),
                              QStringLiteral("2021-02-30\n2010-2-14\n2051-01-01\n"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, QStringLiteral("\n\n2051-01-01\t0\t0\t0\t\t\t\t元旦节\t辛未羊\t摩羯座\n"));
    EXPECT_TRUE(bad.err.contains(QStringLiteral("2021-02-30"))) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral("2010-2-14"))) << bad.err.toStdString();
}

} // namespace
} // namespace tavenor::store::test
