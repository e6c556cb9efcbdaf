// tavenor-cli query-page: the rows and totals label of the query tabs as text, amounts exact and
// signed; the "账户" column by the account option; detail lines by item or item group; batches by
// business type; search texts taken literally; --out through the tab's export; wrong options
// refused with a message and the usage.
#include "../export/ExportReaders.h"
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"

namespace tavenor::store::test {
namespace {

// Runs query-page through cli::runCli on a data file with two accounts and four batches, and
// compares the printed lines with the rows and totals label of each query tab. The first argument
// picks the tab: 1 account changes, 2 item detail lines, 3 batches by business type, 4 one day's
// history; any other is refused. SetUp inserts accounts and batches with plain SQL and closes the
// database. run prepends --data and query-page, returns the non-empty output lines and hands back
// the status and error text when asked.
class CliQueryPageTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                                  "Status) VALUES (1001, 1, 0, '现金', 0, 0, 0), (1002, 2, 0, '工行', 0, 0, 0)"));
        // Columns: BatchNo, FinaID, FinaItemType, date, OccurBal and MyMemo. Rows of type 3 get
        // the batch name 存款业务 and the others 项目; the memos hold % so that searches can show it
        // taken literally.
        const char* rows[][6] = {{"1", "1001", "2", "2025-03-01 09:00:00", "-12.3456", "100%满意"},
                                 {"2", "1001", "1", "2025-03-02 09:00:00", "1234567.5", "1000满意"},
                                 {"3", "1002", "3", "2025-03-02 10:00:00", "300", ""},
                                 {"4", "1001", "2", "2025-03-04 00:00:00", "-1", ""}}; // after the range
        for (const auto& r : rows)
            exec(db(),
                 QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                                "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, 0, 0)"),
                 {QString::fromLatin1(r[0]), QString::fromLatin1(r[3]), QString::fromLatin1(r[3]), QString::fromLatin1(r[1]),
                  QString::fromLatin1(r[2]), r[2][0] == '3' ? QStringLiteral("存款业务") : QStringLiteral("项目"),
                  QString::fromLatin1(r[4]).toDouble(), QString::fromUtf8(r[5])});
        closeDb();
    }
    // Output is split on line breaks with empty parts dropped, so a refusal that prints nothing
    // yields an empty list.
    QStringList run(QStringList args, int* status = nullptr, QString* errors = nullptr) {
        QString input, out, err;
        QTextStream in(&input, QIODevice::ReadOnly), o(&out), e(&err);
        const int s = cli::runCli(QStringList{QStringLiteral("--data"), dataPath(), QStringLiteral("query-page")} + args,
                                  QString(), in, o, e);
        o.flush();
        e.flush();
        if (status)
            *status = s;
        if (errors)
            *errors = err;
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// Tab 1 from 1 to 3 March 2025; the batch at 00:00 on the 4th falls outside.
const QStringList kMarch{QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("2025-03-01"),
                         QStringLiteral("--to"), QStringLiteral("2025-03-03")};

TEST_F(CliQueryPageTest, AccountChangesWithTheAccountColumnForTypesOnly) {
    // Rows come newest first, amounts exact, while the label rounds to two places: 1234567.5 -
    // 12.3456 = 1234555.1544, shown as 1234555.15. The type 3 row counts only toward 存入, and the
    // 账户 column is dropped when one account is chosen.
    const struct {
        QStringList options;
        QStringList lines;
    } cases[] = {
        {{},
         {"日期\t项目名\t类型\t收入\t支出\t账户\t余额\t备注", "2025-03-02\t存款业务\t转入\t300\t\t工行\t0\t",
          "2025-03-02\t项目\t收入\t1234567.5\t\t现金\t0\t1000满意", "2025-03-01\t项目\t支出\t\t-12.3456\t现金\t0\t100%满意",
          "收入:1234567.50元 支出:-12.35元 结余:1234555.15元 存入:300.00元"}},
        {{"--account", "1001"},
         {"日期\t项目名\t类型\t收入\t支出\t余额\t备注", "2025-03-02\t项目\t收入\t1234567.5\t\t0\t1000满意",
          "2025-03-01\t项目\t支出\t\t-12.3456\t0\t100%满意", "收入:1234567.50元 支出:-12.35元 结余:1234555.15元"}},
        {{"--account-type", "2"},
         {"日期\t项目名\t类型\t收入\t支出\t账户\t余额\t备注", "2025-03-02\t存款业务\t转入\t300\t\t工行\t0\t",
          "收入:0.00元 支出:0.00元 结余:0.00元 存入:300.00元"}},
        // "%" is the character itself: 1000满意 does not match "0%满".
        {{"--text", "0%满"},
         {"日期\t项目名\t类型\t收入\t支出\t账户\t余额\t备注", "2025-03-01\t项目\t支出\t\t-12.3456\t现金\t0\t100%满意",
          "收入:0.00元 支出:-12.35元 结余:-12.35元"}},
    };
    for (const auto& c : cases) {
        int status = -1;
        EXPECT_EQ(run(kMarch + c.options, &status), c.lines) << c.options.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(status, 0);
    }
}

TEST_F(CliQueryPageTest, HistoryOfOneDay) {
    int status = -1;
    // Tab 4 shows times of day and keeps the 账户 column; the other days' batches are left out.
    EXPECT_EQ(run({QStringLiteral("4"), QStringLiteral("--day"), QStringLiteral("2025-03-02")}, &status),
              (QStringList{"日期\t项目\t账户\t收入\t支出\t余额\t备注", "2025-03-02 10:00:00\t存款业务\t工行\t300\t\t0\t",
                           "2025-03-02 09:00:00\t项目\t现金\t1234567.5\t\t0\t1000满意",
                           "收入:1234567.50元 支出:0.00元 结余:1234567.50元 存入:300.00元"}));
    EXPECT_EQ(status, 0);
}

TEST_F(CliQueryPageTest, ItemLinesAndBusinessBatches) {
    // Two lines of one expense item on batch 1, one income line on batch 2.
    const QVariant lunch = scalar(db(), QStringLiteral("SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemType = 2 "
                                                       "AND FinaItemLevel = 2 AND IsDel = 0 ORDER BY ID LIMIT 1"));
    const QVariant group = scalar(db(), QStringLiteral("SELECT FinaItemGroup FROM dFinaItemInfo WHERE FinaItemID = ?"),
                                  {lunch});
    const QVariant salary = scalar(db(), QStringLiteral("SELECT FinaItemID FROM dFinaItemInfo WHERE FinaItemType = 1 "
                                                        "AND FinaItemLevel = 2 AND IsDel = 0 ORDER BY ID LIMIT 1"));
    auto name = [&](const QVariant& id) {
        return scalar(db(), QStringLiteral("SELECT FinaItemName FROM dFinaItemInfo WHERE FinaItemID = ?"), {id}).toString();
    };
    const QString lunchName = name(lunch), salaryName = name(salary);
    // The detail lines hang on batches 1 and 2 from SetUp, which supply the date, the batch name
    // and the account shown.
    exec(db(), QStringLiteral("INSERT INTO tFinaDetail(RecNo, BatchNo, FinaItemID, OccurBal, MyMemo) VALUES "
                              "(1, 1, ?, 10, '午饭 100%'), (2, 1, ?, 2.3456, '午饭_加'), (1, 2, ?, 1234567.5, '奖金')"),
         {lunch, lunch, salary});
    closeDb();
    const QString itemHeader = QStringLiteral("日期\t项目\t科目\t说明\t收入\t支出\t结算账户\t余额");
    const QString line1 = QStringLiteral("2025-03-01\t项目\t%1\t午饭 100%\t\t10\t现金\t0").arg(lunchName);
    const QString line2 = QStringLiteral("2025-03-01\t项目\t%1\t午饭_加\t\t2.3456\t现金\t0").arg(lunchName);
    const QString line3 = QStringLiteral("2025-03-02\t项目\t%1\t奖金\t1234567.5\t\t现金\t0").arg(salaryName);
    const QStringList range{QStringLiteral("--from"), QStringLiteral("2025-03-01"), QStringLiteral("--to"),
                            QStringLiteral("2025-03-03")};
    const QString businessHeader = QStringLiteral("日期\t项目\t账户\t金额\t余额\t备注");
    // Tab 2 prints spending unsigned and its label exact: 10 + 2.3456 = 12.3456 spent and
    // 1234567.5 - 12.3456 = 1234555.1544 left, where tab 1 rounds to two places.
    const struct {
        QStringList args;
        QStringList lines;
    } cases[] = {
        {QStringList{"2"} + range,
         {itemHeader, line3, line1, line2, "收入:1234567.5元 支出:12.3456元 结余:1234555.1544元"}},
        {QStringList{"2", "--item", lunch.toString()} + range,
         {itemHeader, line1, line2, "收入:0元 支出:12.3456元 结余:-12.3456元"}},
        {QStringList{"2", "--group", group.toString()} + range,
         {itemHeader, line1, line2, "收入:0元 支出:12.3456元 结余:-12.3456元"}},
        // "_" is the character itself; without lines there is no label.
        {QStringList{"2", "--text", "_"} + range, {itemHeader, line2, "收入:0元 支出:2.3456元 结余:-2.3456元"}},
        {QStringList{"2", "--text", "午饭%"} + range, {itemHeader}},
        // The business combo starts on 收入.
        {QStringList{"3"} + range,
         {businessHeader, "2025-03-02\t项目\t现金\t1234567.5\t0\t1000满意", "合计金额: 1234567.5 元"}},
        {QStringList{"3", "--type", "3"} + range,
         {businessHeader, "2025-03-02\t存款业务\t工行\t300\t0\t", "合计金额: 300 元"}},
        {QStringList{"3", "--type", "0"} + range, {businessHeader, "合计金额: 0 元"}},
    };
    for (const auto& c : cases) {
        int status = -1;
        EXPECT_EQ(run(c.args, &status), c.lines) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(status, 0);
    }
}

TEST_F(CliQueryPageTest, OutWritesTheShownColumnsAsTheTabExportsThem) {
    // A workbook: the shown columns only, the type as its text, amounts as numbers, dates as dates.
    const QString xlsx = pathIn(QStringLiteral("changes.xlsx"));
    // --account-type 0 keeps all three March rows and the 账户 column; with --out only the count
    // line is printed.
    QStringList out = run(kMarch + QStringList{QStringLiteral("--account-type"), QStringLiteral("0"),
                                               QStringLiteral("--out"), xlsx});
    EXPECT_EQ(out, QStringList{QStringLiteral("3 rows written to %1").arg(xlsx)});
    const ReadSheet sheet = readXlsxSheet(xlsx, 1);
    // Header plus three rows; the last row is the oldest, the 1 March expense.
    ASSERT_EQ(sheet.rows.size(), 4u);
    EXPECT_EQ(sheet.rows[0], (QStringList{"日期", "项目名", "类型", "收入", "支出", "账户", "余额", "备注"}));
    EXPECT_EQ(sheet.rows[3][2], QStringLiteral("支出"));
    EXPECT_EQ(sheet.rows[3][4].toDouble(), -12.3456);
    EXPECT_TRUE(sheet.types[3][4].startsWith(QStringLiteral("number"))) << sheet.types[3][4].toStdString();
    EXPECT_TRUE(sheet.types[3][0].startsWith(QStringLiteral("number"))) << sheet.types[3][0].toStdString(); // a date
    EXPECT_EQ(sheet.rows[3][7], QStringLiteral("100%满意"));

    // Comma-separated text of one day; without the 账户 column for one account.
    const QString csv = pathIn(QStringLiteral("day.csv"));
    int status = -1;
    out = run({QStringLiteral("4"), QStringLiteral("--day"), QStringLiteral("2025-03-02"), QStringLiteral("--out"), csv},
              &status);
    EXPECT_EQ(status, 0);
    // The header and the two rows of 2 March.
    const auto records = readCsv(csv, 7);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (QStringList{"日期", "项目", "账户", "收入", "支出", "余额", "备注"}));
    EXPECT_EQ(records[1][1], QStringLiteral("存款业务"));
    const QString one = pathIn(QStringLiteral("one.csv"));
    // Choosing account 1002 drops the 账户 column from the file too.
    run(kMarch + QStringList{QStringLiteral("--account"), QStringLiteral("1002"), QStringLiteral("--out"), one}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readCsv(one, 7).at(0), (QStringList{"日期", "项目名", "类型", "收入", "支出", "余额", "备注"}));

    // A name without a known extension: refused, nothing written.
    const QString bad = pathIn(QStringLiteral("changes.pdf"));
    // The unknown extension is refused before any file is created.
    run(kMarch + QStringList{QStringLiteral("--out"), bad}, &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST_F(CliQueryPageTest, WrongOptionsAreRefused) {
    // Each line is refused: no tab, tabs 5 and x, --day outside tab 4, --text on tabs 4 and 3, 30
    // February, account type 3, both account options together, a range ending before it starts,
    // --text without a value, a non-numeric item, --item with --group, --day on tab 2 and business
    // type 13.
    const QStringList cases[] = {
        {},
        {QStringLiteral("5")},
        {QStringLiteral("x")},
        {QStringLiteral("1"), QStringLiteral("--day"), QStringLiteral("2025-03-01")},
        {QStringLiteral("4"), QStringLiteral("--text"), QStringLiteral("a")},
        {QStringLiteral("4"), QStringLiteral("--day"), QStringLiteral("2025-02-30")},
        {QStringLiteral("1"), QStringLiteral("--account-type"), QStringLiteral("3")},
        {QStringLiteral("1"), QStringLiteral("--account"), QStringLiteral("1001"), QStringLiteral("--account-type"),
         QStringLiteral("1")},
        {QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("2025-03-02"), QStringLiteral("--to"),
         QStringLiteral("2025-03-01")},
        {QStringLiteral("1"), QStringLiteral("--text")},
        {QStringLiteral("2"), QStringLiteral("--item"), QStringLiteral("x")},
        {QStringLiteral("2"), QStringLiteral("--item"), QStringLiteral("1"), QStringLiteral("--group"), QStringLiteral("2")},
        {QStringLiteral("2"), QStringLiteral("--day"), QStringLiteral("2025-03-01")},
        {QStringLiteral("3"), QStringLiteral("--type"), QStringLiteral("13")},
        {QStringLiteral("3"), QStringLiteral("--text"), QStringLiteral("a")},
    };
    for (const QStringList& args : cases) {
        int status = -1;
        QString err;
        // A refusal prints nothing on standard output, exits 2 and writes the usage into the error
        // text.
        EXPECT_TRUE(run(args, &status, &err).isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(status, 2);
        EXPECT_TRUE(err.contains(QStringLiteral("usage: tavenor-cli query-page"))) << err.toStdString();
    }
}

} // namespace
} // namespace tavenor::store::test
