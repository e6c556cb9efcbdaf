// Exports of a statement's rows in every format, read back by real readers, on a data file
// made from the template.
#include "ExportReaders.h"

#include "../store/TestDataFile.h"
#include "store/Database.h"
#include "store/export/GridExport.h"
#include "store/export/PrintDocument.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Texts that break naive writers: separators, quotes, line breaks, markup, RTF control
// characters, a backslash and an emoji outside the basic plane.
const QString kTrickyName = QStringLiteral("工资, \"奖金\"\n第二行 <b>&</b> {\\rtf} 😀");

// SetUp adds two batches: one named kTrickyName with a memo, and one with a negative three-decimal
// amount and a null memo.
class GridExportTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        addBatch(1, QStringLiteral("2024-03-01 08:30:00"), kTrickyName, 1234.5, QStringLiteral("备注一"));
        addBatch(2, QStringLiteral("2024-03-02 23:59:59"), QStringLiteral("午餐"), -36.125, QString());
    }

    void addBatch(int batchNo, const QString& when, const QString& name, double amount,
                  const QString& memo) {
        // Both date columns get the same moment; an empty memo is bound as a null QVariant, so it
        // is stored as NULL.
        exec(db(),
             QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, "
                            "FinaItemType, BatchName, OccurBal, CurBal, SpeciID, MyMemo) "
                            "VALUES(?, ?, ?, 1001, 1, ?, ?, 0, 0, ?)"),
             {batchNo, when, when, name, amount, memo.isEmpty() ? QVariant() : QVariant(memo)});
    }

    // The journal-like grid: a hidden key, then date, name, amount, moment and memo.
    std::unique_ptr<RowSource> rows(const QString& where = QStringLiteral("1=1")) {
        // where is pasted into the SQL text as it is. BusiDate is read twice, once as a date and
        // once as a moment.
        return std::make_unique<SqlRowSource>(
            db(),
            QStringLiteral("SELECT ID, BusiDate, BatchName, OccurBal, MyMemo FROM tFinaBatch "
                           "WHERE ") + where + QStringLiteral(" ORDER BY BatchNo"),
            QVariantList{},
            QList<SqlColumn>{
                {{QStringLiteral("ID"), ExportKind::Integer, false}, QStringLiteral("ID"), {}},
                {{QStringLiteral("日期"), ExportKind::Date, true}, QStringLiteral("BusiDate"), {}},
                {{QStringLiteral("项目名"), ExportKind::Text, true}, QStringLiteral("BatchName"), {}},
                {{QStringLiteral("金额"), ExportKind::Money, true}, QStringLiteral("OccurBal"), {}},
                {{QStringLiteral("时间"), ExportKind::DateTime, true}, QStringLiteral("BusiDate"), {}},
                {{QStringLiteral("备注"), ExportKind::Text, true}, QStringLiteral("MyMemo"), {}},
            });
    }

    // EXPECT_TRUE does not stop the test, so the path is returned even on failure, with the error
    // text printed.
    QString exportTo(const QString& name, ExportFormat format, const QString& where = QStringLiteral("1=1")) {
        const QString path = pathIn(name);
        auto source = rows(where);
        const ExportOutcome outcome = exportRows(*source, path, format, QStringLiteral("账户变动查询"));
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        return path;
    }
};

// The shown titles in order; the hidden ID never appears.
const QStringList kTitles{QStringLiteral("日期"), QStringLiteral("项目名"), QStringLiteral("金额"),
                          QStringLiteral("时间"), QStringLiteral("备注")};

TEST_F(GridExportTest, XlsHoldsDatesAmountsAndTextsUnderTheVisibleTitles) {
    const auto sheets = readXls(exportTo(QStringLiteral("a.xls"), ExportFormat::Xls));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("账户变动查询"));
    // Three rows: the titles and the two batches.
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[0].rows[0], kTitles);
    EXPECT_EQ(sheets[0].rows[1],
              (QStringList{QStringLiteral("2024-03-01"), kTrickyName, QStringLiteral("1234.5"),
                           QStringLiteral("2024-03-01 08:30:00"), QStringLiteral("备注一")}));
    EXPECT_EQ(sheets[0].types[1],
              (QStringList{QStringLiteral("date"), QStringLiteral("text"), QStringLiteral("number"),
                           QStringLiteral("datetime"), QStringLiteral("text")}));
    // The negative amount keeps all three decimals.
    EXPECT_EQ(sheets[0].rows[2][2], QStringLiteral("-36.125"));
    EXPECT_EQ(sheets[0].rows[2][3], QStringLiteral("2024-03-02 23:59:59"));
    EXPECT_EQ(sheets[0].types[2][4], QStringLiteral("empty")); // null memo
}

TEST_F(GridExportTest, XlsWithEmptyTextsStaysReadable) {
    // Both text columns of batch 2 become empty strings.
    exec(db(), QStringLiteral("UPDATE tFinaBatch SET BatchName = '', MyMemo = '' WHERE BatchNo = 2"));
    const auto sheets = readXls(exportTo(QStringLiteral("empty-texts.xls"), ExportFormat::Xls));
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    // Empty strings come back as empty cells, and the amount between them is still read.
    EXPECT_EQ(sheets[0].types[2][1], QStringLiteral("empty"));
    EXPECT_EQ(sheets[0].types[2][4], QStringLiteral("empty"));
    EXPECT_EQ(sheets[0].rows[2][2], QStringLiteral("-36.125"));
}

TEST_F(GridExportTest, XlsxHoldsDatesAmountsAndTextsUnderTheVisibleTitles) {
    const QString path = exportTo(QStringLiteral("a.xlsx"), ExportFormat::Xlsx);
    EXPECT_EQ(xlsxSheetNames(path), QStringList{QStringLiteral("账户变动查询")});
    const ReadSheet sheet = readXlsxSheet(path, 1);
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[0], kTitles);
    EXPECT_EQ(sheet.rows[1][1], kTrickyName);
    EXPECT_EQ(sheet.rows[1][2], QStringLiteral("1234.5"));
    // 2024-03-01 is day 45352 of the 1900 system; the moment keeps its time of day.
    EXPECT_EQ(sheet.rows[1][0], QStringLiteral("45352"));
    // 08:30 is 8.5 / 24 = 0.3541666… of a day, so the moment starts with 45352.35416.
    EXPECT_TRUE(sheet.rows[1][3].startsWith(QStringLiteral("45352.35416")));
    EXPECT_TRUE(sheet.types[1][0].startsWith(QStringLiteral("number:")));
    EXPECT_NE(sheet.types[1][0], sheet.types[1][2]); // a date style, not the amount's
    EXPECT_EQ(sheet.types[1][1], QStringLiteral("text"));
}

TEST_F(GridExportTest, CsvIsRfc4180WithAByteOrderMark) {
    const QString path = exportTo(QStringLiteral("a.csv"), ExportFormat::Csv);
    // The file starts with the byte-order mark, which the sqlite3 import in readCsv skips.
    EXPECT_TRUE(fileBytes(path).startsWith("\xEF\xBB\xBF"));
    const auto records = readCsv(path, 5);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], kTitles);
    // CSV writes the amount 1234.5 as "1234.50", while the .xls cell holds the number 1234.5.
    EXPECT_EQ(records[1],
              (QStringList{QStringLiteral("2024-03-01"), kTrickyName, QStringLiteral("1234.50"),
                           QStringLiteral("2024-03-01 08:30:00"), QStringLiteral("备注一")}));
    // A third decimal is kept and not rounded to two.
    EXPECT_EQ(records[2][2], QStringLiteral("-36.125"));
}

TEST_F(GridExportTest, TxtIsTabSeparatedWithAByteOrderMark) {
    const QByteArray bytes = fileBytes(exportTo(QStringLiteral("a.txt"), ExportFormat::Txt));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Lines end in \r\n.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // three rows and the empty rest after the last line end
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')), kTitles);
    const QStringList first = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 5);
    // A line break inside a cell would split the row: it is a space in a tab-separated file.
    EXPECT_EQ(first[1], QString(kTrickyName).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // The null memo becomes an empty last field.
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')),
              (QStringList{QStringLiteral("2024-03-02"), QStringLiteral("午餐"),
                           QStringLiteral("-36.125"), QStringLiteral("2024-03-02 23:59:59"),
                           QString()}));
}

// A grid of zero rows still writes its titles, in every format.
class EmptyGridExport : public GridExportTest, public ::testing::WithParamInterface<ExportFormat> {};

TEST_P(EmptyGridExport, WritesTheTitlesOnly) {
    const ExportFormat format = GetParam();
    // BatchNo < 0 matches neither batch, so only the titles are written.
    const QString path = exportTo(QStringLiteral("empty.") + exportExtension(format), format,
                                  QStringLiteral("BatchNo < 0"));
    switch (format) {
    case ExportFormat::Xls: {
        const auto sheets = readXls(path);
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_EQ(sheets[0].rows.size(), 1u);
        EXPECT_EQ(sheets[0].rows[0], kTitles);
        break;
    }
    case ExportFormat::Xlsx: {
        const ReadSheet sheet = readXlsxSheet(path, 1);
        ASSERT_EQ(sheet.rows.size(), 1u);
        EXPECT_EQ(sheet.rows[0], kTitles);
        break;
    }
    case ExportFormat::Csv: {
        const auto records = readCsv(path, 5);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], kTitles);
        break;
    }
    default: {
        const QString text = QString::fromUtf8(fileBytes(path));
        // For RTF the raw bytes are not searched for the titles; every other format in this branch
        // must contain each title as text.
        for (const QString& title : kTitles)
            EXPECT_TRUE(text.contains(title) || format == ExportFormat::Rtf) << title.toStdString();
        // No data row may appear.
        EXPECT_FALSE(text.contains(QStringLiteral("午餐")));
    }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, EmptyGridExport,
                         ::testing::Values(ExportFormat::Xls, ExportFormat::Xlsx, ExportFormat::Htm,
                                           ExportFormat::Rtf, ExportFormat::Txt, ExportFormat::Csv));

// Every format makes a file as any new file is made (the user's umask), and a replaced file
// keeps the permissions it had.
class ExportPermissions : public GridExportTest, public ::testing::WithParamInterface<ExportFormat> {};

TEST_P(ExportPermissions, AreThoseOfANewFileOrOfTheReplacedOne) {
    const ExportFormat format = GetParam();
    // With umask 022, a new file gets 0666 & ~022 = 0644: read and write for the owner, read for
    // group and others.
    const mode_t oldMask = ::umask(022);
    const QString name = QStringLiteral("perm.") + exportExtension(format);
    const QString path = exportTo(name, format);
    QFileInfo written(path);
    // The mask 0x7777 keeps Qt's permission flags, one hex digit each for owner, user, group and
    // other.
    EXPECT_EQ(written.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                  QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // The file is narrowed to 0640 before it is replaced.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    exportTo(name, format);
    written.refresh();
    // The replaced file keeps 0640 and not the 0644 that a new file gets.
    EXPECT_EQ(written.permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    ::umask(oldMask);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ExportPermissions,
                         ::testing::Values(ExportFormat::Xls, ExportFormat::Xlsx, ExportFormat::Htm,
                                           ExportFormat::Rtf, ExportFormat::Txt, ExportFormat::Csv));

TEST_F(GridExportTest, SeventyThousandRowsGoOnToASecondXlsSheetWithTheTitlesRepeated) {
    {
        Transaction unit(db());
        // Batches 3 to 70000, named 行i with amount i; with the two from SetUp that makes 70000
        // rows.
        for (int i = 3; i <= 70000; ++i)
            addBatch(i, QStringLiteral("2024-04-01 09:00:00"), QStringLiteral("行%1").arg(i), i, {});
        unit.commit();
    }
    const auto sheets = readXls(exportTo(QStringLiteral("big.xls"), ExportFormat::Xls));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows.size(), 65536u); // the titles and 65,535 rows
    // The second sheet holds batches 65536 to 70000, that is 4465 rows, plus its titles: 4466.
    EXPECT_EQ(sheets[1].rows.size(), 70000u - 65535u + 1u);
    EXPECT_EQ(sheets[1].rows[0], kTitles);
    // Sheet 1 ends with batch 65535, and sheet 2 goes on with 65536 right after its titles.
    EXPECT_EQ(sheets[0].rows.back()[1], QStringLiteral("行65535"));
    EXPECT_EQ(sheets[1].rows[1][1], QStringLiteral("行65536"));
    EXPECT_EQ(sheets[1].rows.back()[1], QStringLiteral("行70000"));
    EXPECT_EQ(sheets[1].rows.back()[2], QStringLiteral("70000"));
    EXPECT_NE(sheets[0].name, sheets[1].name);
}

TEST_F(GridExportTest, SelectedRowsOnly) {
    // Indexes 7 and -1 fall outside the two rows and are skipped; only index 1, the second batch,
    // is written.
    SelectedRowsSource selected(rows(), {1, 7, -1});
    const QString path = pathIn(QStringLiteral("sel.csv"));
    ASSERT_TRUE(exportRows(selected, path, ExportFormat::Csv).ok);
    const auto records = readCsv(path, 5);
    // The titles and the one selected row.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][1], QStringLiteral("午餐"));
}

// The extension rule of the save dialog.
struct ExtensionCase {
    // The path as chosen, the format of the chosen filter, and the path the rule must give.
    const char* chosen;
    ExportFormat format;
    const char* written;
};

class ExportExtensionRule : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExportExtensionRule, AppendsTheFormatsExtensionUnlessItIsThere) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(withExportExtension(QString::fromUtf8(c.chosen), c.format), QString::fromUtf8(c.written));
}

// A known extension is matched whatever its case and kept as typed. Another format's extension
// gets the chosen format's appended, so a.xls as Csv becomes a.xls.csv.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportExtensionRule,
    ::testing::Values(ExtensionCase{"/tmp/账户.XLS", ExportFormat::Xls, "/tmp/账户.XLS"},
                      ExtensionCase{"/tmp/a.xLs", ExportFormat::Xls, "/tmp/a.xLs"},
                      ExtensionCase{"/tmp/a", ExportFormat::Xls, "/tmp/a.xls"},
                      ExtensionCase{"/tmp/a.xls", ExportFormat::Csv, "/tmp/a.xls.csv"},
                      ExtensionCase{"/tmp/a.xls", ExportFormat::Xlsx, "/tmp/a.xls.xlsx"},
                      ExtensionCase{"/tmp/a.XLSX", ExportFormat::Xlsx, "/tmp/a.XLSX"},
                      ExtensionCase{"/tmp/a.htm", ExportFormat::Htm, "/tmp/a.htm"},
                      // Three letters without the dot are no extension.
                      ExtensionCase{"/tmp/月报txt", ExportFormat::Txt, "/tmp/月报txt.txt"}));

TEST(ExportFilters, TheSaveDialogOffersTheFormatsInOrder) {
    const QStringList filters = exportFilters();
    // Six filters; an index maps to a format, with 1 as Xlsx and 5 as Csv.
    ASSERT_EQ(filters.size(), 6);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Excel表格(*.XLS")));
    EXPECT_TRUE(filters[1].startsWith(QStringLiteral("Excel 2007表格(*.XLSX")));
    EXPECT_TRUE(filters[5].startsWith(QStringLiteral("逗号分隔文本格式(*.CSV")));
    EXPECT_EQ(exportFormatAt(1), ExportFormat::Xlsx);
    EXPECT_EQ(exportFormatAt(5), ExportFormat::Csv);
    // The extension is matched whatever its case, and a .pdf path has no export format.
    EXPECT_EQ(exportFormatForPath(QStringLiteral("x/out.CSV")), ExportFormat::Csv);
    EXPECT_FALSE(exportFormatForPath(QStringLiteral("x/out.pdf")).has_value());
}

// A failure leaves an older file of the same name as it was, and nothing half-written beside it.
class FailedExport : public GridExportTest, public ::testing::WithParamInterface<ExportFormat> {};

TEST_P(FailedExport, OnAFullDiskKeepsTheOlderFileAndLeavesNoTemporaryFile) {
    const ExportFormat format = GetParam();
    {
        Transaction unit(db());
        // 5998 more rows with long names give every format more to write than the limit below
        // allows.
        for (int i = 3; i <= 6000; ++i)
            addBatch(i, QStringLiteral("2024-04-01 09:00:00"), QStringLiteral("一行较长的项目名称%1").arg(i), i, {});
        unit.commit();
    }
    closeDb();
    const QString target = pathIn(QStringLiteral("old.") + exportExtension(format));
    ASSERT_TRUE(writeFileBytes(target, "older contents"));
    // Listed before the export, hidden files included, for comparison afterwards.
    const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::Hidden);

    // A file size limit stands in for a full disk: writes past 100 KB fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails instead of ending the process. The old
    // limits are kept so they can be restored.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered.
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExportOutcome outcome;
    {
        auto source = rows();
        outcome = exportRows(*source, target, format);
    }
    // The limit is lifted before the checks, so reading the files back is not limited.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(outcome.ok);
    // The older file is unchanged and the folder holds the same files as before.
    EXPECT_EQ(fileBytes(target), QByteArray("older contents"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), before);
}

// A row that cannot be read (here: an overflow the second row raises while the statement steps,
// as a busy file, an I/O error or damage would) is a failure, never the end of the rows.
TEST_P(FailedExport, OnAReadErrorKeepsTheOlderFileAndLeavesNoTemporaryFile) {
    const ExportFormat format = GetParam();
    const QString target = pathIn(QStringLiteral("old.") + exportExtension(format));
    ASSERT_TRUE(writeFileBytes(target, "older contents"));
    const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    // Batch 1 passes. From batch 2 on, abs() gets the smallest 64-bit integer, written as
    // -9223372036854775807 - 1 because 9223372036854775808 does not fit, and SQLite raises an
    // integer overflow while stepping.
    const QString failsOnTheSecondRow =
        QStringLiteral("abs(CASE WHEN BatchNo >= 2 THEN -9223372036854775807 - 1 ELSE 1 END) > 0");
    auto source = rows(failsOnTheSecondRow);
    const ExportOutcome outcome = exportRows(*source, target, format);
    EXPECT_FALSE(outcome.ok);
    // The error text carries the database's message.
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("overflow"))) << outcome.error.toStdString();
    EXPECT_EQ(fileBytes(target), QByteArray("older contents"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), before);

    auto printed = rows(failsOnTheSecondRow);
    // Printing meets the same failure as a DbError and does not yield a shorter document.
    EXPECT_THROW(printDocumentFrom(*printed, QStringLiteral("打印"), QString()), DbError);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FailedExport,
                         ::testing::Values(ExportFormat::Xls, ExportFormat::Xlsx, ExportFormat::Htm,
                                           ExportFormat::Rtf, ExportFormat::Txt, ExportFormat::Csv));

TEST_F(GridExportTest, AFolderThatTakesNoFilesOrATargetThatIsAFolderFails) {
    // The targets are a file in /proc, a file in a missing folder, and the folder itself.
    for (const QString& target :
         {QStringLiteral("/proc/tavenor-export.csv"), pathIn(QStringLiteral("missing/a.xls")),
          folder()}) {
        for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xls, ExportFormat::Xlsx}) {
            auto source = rows();
            const ExportOutcome outcome = exportRows(*source, target, format);
            EXPECT_FALSE(outcome.ok) << target.toStdString();
            // Each failure comes with a message.
            EXPECT_FALSE(outcome.error.isEmpty());
        }
    }
}

} // namespace

namespace {

// Stored dates and moments as the text formats write them. A moment is a wall-clock time: it
// is written as stored in any time zone, also one that skipped that hour (Shanghai kept
// summer time from 1986 to 1991). Texts that are no date stay as stored.
struct MomentCase {
    // The stored text, its expected Date text and its expected DateTime text.
    const char* stored;
    const char* asDate;
    const char* asMoment;
};

class StoredMoments : public ::testing::TestWithParam<MomentCase> {
protected:
    void SetUp() override {
        // TZ is saved, set to Asia/Shanghai and applied with tzset so that the C library's local
        // time follows it.
        oldZone_ = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void TearDown() override {
        // A null saved value means TZ was unset before, so it is unset again.
        if (oldZone_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldZone_);
        tzset();
    }
    QByteArray oldZone_;
};

TEST_P(StoredMoments, AreWrittenAsStored) {
    const MomentCase& c = GetParam();
    const QVariant stored(QString::fromUtf8(c.stored));
    EXPECT_EQ(cellText(stored, ExportKind::Date), QString::fromUtf8(c.asDate));
    EXPECT_EQ(cellText(stored, ExportKind::DateTime), QString::fromUtf8(c.asMoment));
    const QDateTime m = cellMoment(stored);
    // Only moments kept exactly as stored that also parse are checked here: 2024-03-01 08:30:00,
    // and 1988-04-10 02:30:00, which must still read 02:30 in this zone.
    if (QString::fromUtf8(c.asMoment) == QString::fromUtf8(c.stored) && m.isValid())
        EXPECT_EQ(m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(c.asMoment));
}

// A date alone gets 00:00:00, and a T separator or missing seconds are normalised. Surrounding
// spaces are trimmed. An impossible day or hour and plain text stay as stored, and the bad hour
// stays even as a Date.
INSTANTIATE_TEST_SUITE_P(
    Forms, StoredMoments,
    ::testing::Values(MomentCase{"2024-03-01 08:30:00", "2024-03-01", "2024-03-01 08:30:00"},
                      MomentCase{"2024-03-01", "2024-03-01", "2024-03-01 00:00:00"},
                      MomentCase{"2024-03-01T08:30:05", "2024-03-01", "2024-03-01 08:30:05"},
                      MomentCase{"2024-03-01 08:30", "2024-03-01", "2024-03-01 08:30:00"},
                      MomentCase{" 2024-12-31 23:59:59 ", "2024-12-31", "2024-12-31 23:59:59"},
                      MomentCase{"1988-04-10 02:30:00", "1988-04-10", "1988-04-10 02:30:00"},
                      MomentCase{"2024-02-30", "2024-02-30", "2024-02-30"},
                      MomentCase{"2024-03-01 25:00:00", "2024-03-01 25:00:00", "2024-03-01 25:00:00"},
                      MomentCase{"明天", "明天", "明天"}));

} // namespace
