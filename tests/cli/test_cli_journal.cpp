// tavenor-cli journal: the page's rows and totals line as text, amounts exact; wrong options are
// refused with a message and the usage.
#include "../store/TestDataFile.h"
#include "cli/CliCommands.h"

namespace tavenor::store::test {
namespace {

// Fixture with two accounts and four journal batches. The last batch falls just after the range
// most tests use.
class CliJournalTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        exec(db(), QStringLiteral("INSERT INTO dFinaInfo(FinaID, FinaTypeID, FinaNo, FinaName, CurType, CurBal, "
                                  "Status) VALUES (1001, 1, 0, '现金', 0, 0, 0), (1003, 31, 0, '张三', 0, 0, 0)"));
        // Columns of each row: BatchNo, FinaID, FinaItemType, date and amount. The same date is
        // used for both OccurDate and BusiDate.
        const char* rows[][5] = {{"1", "1001", "2", "2025-03-01 09:00:00", "-12.3456"},
                                 {"2", "1001", "1", "2025-03-02 09:00:00", "1234567.5"},
                                 {"3", "1003", "10", "2025-03-03 09:00:00", "-80"},
                                 {"4", "1001", "2", "2025-03-04 00:00:00", "-1"}}; // after the range
        for (const auto& r : rows)
            exec(db(),
                 QStringLiteral("INSERT INTO tFinaBatch(BatchNo, OccurDate, BusiDate, FinaID, FinaItemType, "
                                "BatchName, OccurBal, CurBal, MyMemo, SpeciID, CurType, GoodsBatchID, Status) "
                                "VALUES (?, ?, ?, ?, ?, '项目', ?, 0, '', 0, 0, 0, 0)"),
                 {QString::fromLatin1(r[0]), QString::fromLatin1(r[3]), QString::fromLatin1(r[3]),
                  QString::fromLatin1(r[1]), QString::fromLatin1(r[2]), QString::fromLatin1(r[4]).toDouble()});
        closeDb();
    }
    // Runs the journal in-process and returns stdout's non-empty lines. The exit status and stderr
    // are handed back only where pointers are given.
    QStringList run(QStringList args, int* status = nullptr, QString* errors = nullptr) {
        QString input, out, err;
        QTextStream in(&input, QIODevice::ReadOnly), o(&out), e(&err);
        const int s = cli::runCli(QStringList{QStringLiteral("--data"), dataPath(), QStringLiteral("journal")} + args,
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

TEST_F(CliJournalTest, RowsAndTotalsOfADateRange) {
    int status = -1;
    // --to 2025-03-03 leaves out the batch at 2025-03-04 00:00:00.
    const QStringList lines = run({QStringLiteral("--from"), QStringLiteral("2025-03-01"), QStringLiteral("--to"),
                                   QStringLiteral("2025-03-03")},
                                  &status);
    EXPECT_EQ(status, 0);
    // Lines run newest first. Incomes go in 收入 and negative amounts appear unsigned in 支出.
    // -12.3456 keeps its four decimals, and account 1003's -80 shows as 买入, which the totals line
    // counts apart from 支出.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("发生日期\t收支项目\t科目\t业务\t类型\t账户\t收入\t支出\t余额"),
                                  QStringLiteral("2025-03-03\t项目\t\t买入\t应收款\t张三\t\t80\t0"),
                                  QStringLiteral("2025-03-02\t项目\t\t收入\t现金\t现金\t1234567.5\t\t0"),
                                  QStringLiteral("2025-03-01\t项目\t\t支出\t现金\t现金\t\t12.3456\t0"),
                                  QStringLiteral("【合计】 收入:1234567.5元 支出:12.3456元 买入:80元")}));
}

TEST_F(CliJournalTest, OptionsNarrowAndSort) {
    struct Case {
        QStringList args;
        QStringList firstColumn; // dates of the rows, then the totals line's start
    };
    const QStringList range{QStringLiteral("--from"), QStringLiteral("2025-03-01"), QStringLiteral("--to"),
                            QStringLiteral("2025-03-04")};
    // The range here runs to 03-04, so all four batches are in it before the options narrow them.
    const Case cases[] = {
        {range + QStringList{QStringLiteral("--only-my")}, {"2025-03-04", "2025-03-02", "2025-03-01"}},
        {range + QStringList{QStringLiteral("--account"), QStringLiteral("1003")}, {"2025-03-03"}},
        {range + QStringList{QStringLiteral("--group"), QStringLiteral("收入")}, {"2025-03-02"}},
        {range + QStringList{QStringLiteral("--sort"), QStringLiteral("业务:desc")},
         {"2025-03-03", "2025-03-04", "2025-03-01", "2025-03-02"}},
        {range + QStringList{QStringLiteral("--style"), QStringLiteral("business"), QStringLiteral("--sort"),
                             QStringLiteral("BusiDate")},
         {"2025-03-01", "2025-03-02", "2025-03-03", "2025-03-04"}},
    };
    for (const Case& c : cases) {
        const QStringList lines = run(c.args);
        QStringList dates;
        // mid(1) skips the header; the totals line is skipped by its 【合计】 start.
        for (const QString& l : lines.mid(1))
            if (!l.startsWith(QStringLiteral("【合计】")))
                dates << l.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(dates, c.firstColumn) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CliJournalTest, WrongOptionsAreRefused) {
    // 2025-13-01 is not a date. The other cases mix options or values that the journal refuses.
    const QStringList cases[] = {
        {QStringLiteral("--view"), QStringLiteral("6")},
        {QStringLiteral("--view"), QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("2025-01-01")},
        {QStringLiteral("--from"), QStringLiteral("2025-13-01"), QStringLiteral("--to"), QStringLiteral("2025-12-01")},
        {QStringLiteral("--group"), QStringLiteral("收入")},
        {QStringLiteral("--view"), QStringLiteral("1"), QStringLiteral("--sort"), QStringLiteral("余额")},
        {QStringLiteral("--style"), QStringLiteral("fancy")},
        {QStringLiteral("--bogus")},
    };
    for (const QStringList& args : cases) {
        int status = -1;
        QString errors;
        const QStringList lines = run(args, &status, &errors);
        // Every case exits 2, prints nothing on stdout and shows the usage on stderr.
        EXPECT_EQ(status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(errors.contains(QStringLiteral("usage: tavenor-cli journal")));
    }
}

} // namespace
} // namespace tavenor::store::test
