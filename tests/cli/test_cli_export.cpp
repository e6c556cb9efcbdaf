// tavenor-cli writing rows to a file through the grid export, the format chosen by the name.
#include "../export/ExportReaders.h"
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"

namespace tavenor::store::test {
namespace {

// Fixture that runs the command line in-process on the fixture's data file, rather than as a child
// process.
class CliExportTest : public DataFileTest {
protected:
    int cli(QStringList args, QString* out = nullptr, QString* err = nullptr) {
        args = QStringList{QStringLiteral("--data"), dataPath()} + args;
        QString input, o, e;
        QTextStream in(&input, QIODevice::ReadOnly), os(&o), es(&e);
        const int status = cli::runCli(args, QString(), in, os, es);
        // Both streams are flushed so that all buffered text is in o and e before they are copied.
        os.flush();
        es.flush();
        if (out)
            *out = o;
        if (err)
            *err = e;
        return status;
    }
};

TEST_F(CliExportTest, QueryOutWritesAWorkbookWithKindsFromTheDeclaredTypes) {
    exec(db(), QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, FinaItemType, "
                              "BatchName, OccurBal, CurBal, SpeciID) VALUES(7, '2024-05-06 07:08:09', "
                              "'2024-05-06 07:08:09', 1001, 2, '早餐', -12.5, -12.5, 0)"));
    // The fixture's own connection is closed before the command line opens the file.
    closeDb();
    // The .xls extension chooses the workbook format.
    const QString path = pathIn(QStringLiteral("q.xls"));
    QString out;
    ASSERT_EQ(cli({QStringLiteral("query"), QStringLiteral("SELECT BatchNo, BusiDate, BatchName, OccurBal FROM tFinaBatch"),
                   QStringLiteral("--out"), path}, &out), 0);
    // The count covers data rows only; the header row is not counted.
    EXPECT_EQ(out, QStringLiteral("1 rows written to %1\n").arg(path));
    const auto sheets = readXls(path);
    ASSERT_EQ(sheets.size(), 1u);
    // Two rows: the column names from the SELECT, then the single inserted batch.
    ASSERT_EQ(sheets[0].rows.size(), 2u);
    EXPECT_EQ(sheets[0].rows[0], (QStringList{QStringLiteral("BatchNo"), QStringLiteral("BusiDate"),
                                              QStringLiteral("BatchName"), QStringLiteral("OccurBal")}));
    EXPECT_EQ(sheets[0].rows[1], (QStringList{QStringLiteral("7"), QStringLiteral("2024-05-06 07:08:09"),
                                              QStringLiteral("早餐"), QStringLiteral("-12.5")}));
    // Cell kinds come from the columns' declared types: BusiDate is written as a datetime and
    // OccurBal as a number, not as text.
    EXPECT_EQ(sheets[0].types[1][1], QStringLiteral("datetime"));
    EXPECT_EQ(sheets[0].types[1][3], QStringLiteral("number"));
}

// An unknown extension is refused with status 2, and the message lists every accepted extension.
TEST_F(CliExportTest, ANameWithoutAKnownExtensionIsRefusedAndNothingIsWritten) {
    QString err;
    const QString path = pathIn(QStringLiteral("q.pdf"));
    EXPECT_EQ(cli({QStringLiteral("query"), QStringLiteral("SELECT 1"), QStringLiteral("--out"), path},
                  nullptr, &err), 2);
    EXPECT_TRUE(err.contains(QStringLiteral(".xls, .xlsx, .htm, .rtf, .txt or .csv")));
    // The refusal happens before the file is created.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The item name mixes %, _, a backslash, double quotes and an emoji, to check that these survive
// into the CSV unchanged.
TEST_F(CliExportTest, JournalOutWritesTheShownColumnsWithBusinessTexts) {
    exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, Status) "
                              "VALUES (1001, 1, 0, '现金', 0, 0, 0)"));
    exec(db(), QStringLiteral("INSERT INTO tFinaBatch(BatchNo, BusiDate, OccurDate, FinaID, FinaItemType, "
                              "BatchName, OccurBal, CurBal, SpeciID, MyMemo) VALUES(7, '2024-05-06 07:08:09', "
                              "'2024-05-06 07:08:09', 1001, 2, '早餐 5%_\\ \"引号\" 😀', -12.5, -12.5, 0, '')"));
    closeDb();
    QString lines;
    // Printing the journal without --out gives the tab-separated text that the CSV is compared
    // with.
    ASSERT_EQ(cli({QStringLiteral("journal"), QStringLiteral("--from"), QStringLiteral("2024-05-01"),
                   QStringLiteral("--to"), QStringLiteral("2024-05-31")}, &lines), 0);
    const QString path = pathIn(QStringLiteral("j.csv"));
    QString out;
    ASSERT_EQ(cli({QStringLiteral("journal"), QStringLiteral("--from"), QStringLiteral("2024-05-01"),
                   QStringLiteral("--to"), QStringLiteral("2024-05-31"), QStringLiteral("--out"), path}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("1 rows written to %1\n").arg(path));
    // The same titles and texts as the printed journal, the amount as a number.
    const QStringList header = lines.split(QLatin1Char('\n')).first().split(QLatin1Char('\t'));
    const QStringList row = lines.split(QLatin1Char('\n')).at(1).split(QLatin1Char('\t'));
    // readCsv is told the column count taken from the printed header.
    const auto records = readCsv(path, int(header.size()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], header);
    const int type = int(header.indexOf(QStringLiteral("类型")));
    ASSERT_GE(type, 0);
    // The 类型 column must hold the same business text as the printed journal.
    EXPECT_EQ(records[1][type], row[type]);
    EXPECT_EQ(records[1][header.indexOf(QStringLiteral("收支项目"))], QStringLiteral("早餐 5%_\\ \"引号\" 😀"));
    // The -12.5 spent appears unsigned in 支出 with two decimals. The balance keeps its sign as
    // -12.50.
    EXPECT_EQ(records[1][header.indexOf(QStringLiteral("支出"))], QStringLiteral("12.50"));
    EXPECT_EQ(records[1][header.indexOf(QStringLiteral("余额"))], QStringLiteral("-12.50"));
}

} // namespace
} // namespace tavenor::store::test
